#include "blindscan/BlindScanSweep.h"

#include <algorithm>

SweepEnd runPolarizationSweep(int paintPol, const SweepRange& range, SweepHost& host, ScanTuner& tuner,
                              SignalInfoRec& record, ScanRunState& run, FoundCarrierTable& table) {
    int32_t pos = range.startPos;
    while (pos <= range.endPos) {
        host.pumpMessages();
        // Band, step and mode are read again at every position: changes apply at the next one.
        PositionContext ctx = host.readContext(paintPol);
        ctx.paintPol = paintPol;
        ctx.args = scanArguments(ctx.boxes);
        host.onPosition(pos, ctx);

        if (const std::optional<int32_t> jump = takeJumpRequest(host.jumpRequestKhz())) {
            pos = *jump;
            host.sleepMs(20);
            continue;
        }
        if (host.stopRequested()) return SweepEnd::Stopped;

        if (!positionPasses(host.specLast(), pos, range.startPos, host.mhzPerPixel(), host.thresholdDb())) {
            pos += std::max(1, sweepAdvance(ctx.boxes.stepBoxMhz, ctx.boxes.scanFactor));
            continue;
        }
        host.onSearch(pos);
        if (host.stopRequested()) return SweepEnd::Stopped;

        PositionResult result = searchAtPosition(pos, ctx, tuner, record, run, table);
        switch (result.outcome) {
        case SearchOutcome::Failed: return SweepEnd::LibraryFailed;
        case SearchOutcome::TableFull: return SweepEnd::TableFull;
        case SearchOutcome::NotLocked:
        case SearchOutcome::Repeat: pos = std::max(result.nextPos, pos + 1); break;
        case SearchOutcome::NewCarrier:
            // A library that reports a carrier far below the search frequency must not walk the
            // sweep backwards into an endless loop: it always moves on.
            pos = std::max(result.nextPos, pos + 1);
            host.onNewCarrier(*result.carrier, pos);
            host.sleepMs(20);
            break;
        }
    }
    return SweepEnd::Finished;
}
