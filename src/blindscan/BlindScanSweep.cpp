/*
 * Runs the blind scan position by position. runBlindScan runs the H sweep and then the V sweep as
 * the plan asks. Each sweep pumps window events and rereads the controls at every position, and it
 * serves a jump or stop request before anything else. It skips positions that fail the detection
 * rule and hands each passing one to searchAtPosition. Both sweeps share one ScanRunState and one
 * table, so foundThisRun counts carriers over the whole run; the text helpers at the end build the
 * refusal and label strings.
 */
#include "blindscan/BlindScanSweep.h"

#include <algorithm>

SweepEnd runPolarizationSweep(int paintPol, const SweepRange& range, SweepHost& host, TunerDevice& tuner,
                              Clock& clock, SignalInfoRec& record, ScanRunState& run, FoundCarrierTable& table) {
    int32_t pos = range.startPos;
    while (pos <= range.endPos) {
        host.pumpMessages();
        // Band, step and mode are read again at every position: changes apply at the next one.
        PositionContext ctx = host.readContext(paintPol);
        ctx.paintPol = paintPol;
        ctx.args = scanArguments(ctx.boxes);
        host.onPosition(pos, ctx);

        // A jump replaces the position outright, and `continue` returns to the loop top, so the
        // position jumped to still gets the stop check and the detection rule on the next pass.
        if (const std::optional<int32_t> jump = takeJumpRequest(host.jumpRequestKhz())) {
            pos = *jump;
            host.sleepMs(20);
            continue;
        }
        if (host.stopRequested()) return SweepEnd::Stopped;

        if (!positionPasses(host.specLast(), pos, range.startPos, host.mhzPerPixel(), host.thresholdDb())) {
            // The floor of 1 guarantees progress when sweepAdvance yields 0 or less; without it
            // the loop would test the same position forever.
            pos += std::max(1, sweepAdvance(ctx.boxes.stepBoxMhz, ctx.boxes.scanFactor));
            continue;
        }
        host.onSearch(pos);
        // Checked again so that a stop set while onSearch ran skips the library search.
        if (host.stopRequested()) return SweepEnd::Stopped;

        PositionResult result = searchAtPosition(pos, ctx, tuner, clock, record, run, table);
        switch (result.outcome) {
        case SearchOutcome::Failed: return SweepEnd::LibraryFailed;
        case SearchOutcome::TableFull: return SweepEnd::TableFull;
        case SearchOutcome::NotLocked:
        // Repeat proposes pos + 10 and NotLocked proposes pos + sweepAdvance; clamping to pos + 1
        // keeps the sweep moving forward even when that advance is 0.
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

BlindScanSummary runBlindScan(const BlindScanPlan& plan, BlindScanHost& host, TunerDevice& tuner, Clock& clock,
                              SignalInfoRec& record, FoundCarrierTable& table) {
    BlindScanSummary summary;
    ScanRunState run;  // last recorded carrier: polarization and frequency 0 at scan start
    for (int pol : {0, 1}) {
        if (pol == 0 ? !plan.sweepH : !plan.sweepV) continue;
        host.onSweepStart(pol);
        summary.end = runPolarizationSweep(pol, plan.range, host, tuner, clock, record, run, table);
        // LibraryFailed does not break, so V still runs after a failed H sweep; `end` then reports
        // only the last sweep that ran.
        if (summary.end == SweepEnd::Stopped || summary.end == SweepEnd::TableFull) break;
    }
    summary.found = run.foundThisRun;
    return summary;
}

QString blindScanRefusal(double mhzPerPixel, bool scanRunning) {
    if (scanRunning) return QStringLiteral(" Blindscan is running already: press STOP first");
    // Written as a negation so that a NaN scale is refused along with 0 and negative values.
    if (!(mhzPerPixel > 0)) return QStringLiteral(" No spectrum to scan: register or load a spectrum first");
    return QString();
}

QString scanProgressLabel(int64_t elapsedMs, int32_t count) {
    // Integer division truncates: 12999 ms with 5 rows gives "12s  K=5".
    return QString::number(elapsedMs / 1000) + QStringLiteral("s  K=") + QString::number(count);
}

QString scanPositionLabel(int64_t elapsedMs, int32_t count) {
    QString text = QString::number(elapsedMs / 1000) + QStringLiteral("s ");
    // With an empty table only the seconds show, e.g. "12s ".
    if (count > 0) text += QStringLiteral(" K=") + QString::number(count);
    return text;
}
