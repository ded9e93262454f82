/*
 * Each sweep is one registration over the clamped span, run into a scratch set of arrays through
 * runRegistration with the tuner's RFScan as the reading. The span's levels are then copied out of
 * the scratch SpecPol half and handed to the host. Before every point that starts a reading, and
 * after every sweep, the host pumps its messages and is asked whether to stop. The result counts
 * only complete sweeps; a sweep stopped midway is dropped.
 */
#include "spectrum/LiveSweep.h"

#include <algorithm>
#include <memory>

#include "platform/Clock.h"
#include "tuner/TunerDevice.h"

LiveSweepResult runLiveSweep(TunerDevice& tuner, Clock& clock, const LiveSweepRequest& request, LiveSweepHost& host) {
    LiveSweepResult result;
    RegistrationParams p = request.Registration;
    const int32_t bandFirst = p.Plan.BandMinMhz;
    // Offsets are MHz above the band start, in either order: with band 10700, From 11000 and To
    // 10950 give first 250 and last 300.
    const int32_t first = std::clamp(std::min(request.FromMhz, request.ToMhz) - bandFirst, 0, kPolHalfPoints);
    const int32_t last = std::clamp(std::max(request.FromMhz, request.ToMhz) - bandFirst, 0, kPolHalfPoints);
    if (last - first < 2) return result;  // the registration needs a span of 2 MHz or more
    p.Add = false;
    p.Pgc = false;
    if (p.Mode == kModeDf) p.Mode = kMode1Mhz;  // the HR walk's guide step; no column searches
    p.Plan.RegStartOffsetMhz = first;
    p.Plan.RegStopOffsetMhz = last;
    p.Plan.RegStartMhz = bandFirst + first;
    p.Plan.RegStopMhz = bandFirst + last;
    const int32_t offset = polOffsetOf(p.Polarization);

    const int64_t startMs = clock.nowMs();
    auto scratch = std::make_unique<SpectrumArrays>();
    std::vector<float> levels(size_t(last - first + 1));
    // A count of 0 or less keeps sweeping until the host stops it.
    while (request.Sweeps <= 0 || result.Sweeps < request.Sweeps) {
        const int64_t sweepStart = clock.nowMs();
        scratch->SpecStd = request.Standard;
        // The scratch arrays are reused across sweeps; with Add off, start resets them to the
        // noise level.
        Registration reg(*scratch, clock);
        reg.start(p);
        const RegistrationResult r = runRegistration(
            reg,
            [&](const ReadingRequest& q, double& level) {
                return tuner.RFScan(q.FreqKhz, q.Polarization, q.Lof1Khz, q.Lof2Khz, q.LofSwitchKhz, &level) != 0;
            },
            [&](const ReadingRequest&, const RegistrationProgress&) {
                host.pumpMessages();
                return !host.stopRequested();
            });
        if (r.Stopped) {
            result.Stopped = true;
            break;
        }
        for (int32_t i = first; i <= last; ++i) levels[size_t(i - first)] = scratch->SpecPol[size_t(offset + i)];
        ++result.Sweeps;
        const int64_t now = clock.nowMs();
        host.sweepDone({result.Sweeps, p.Polarization, first, levels, now - sweepStart, now - startMs});
        host.pumpMessages();
        if (host.stopRequested()) {
            // A stop that arrives right after the last asked sweep is not counted as stopped; in
            // the until-stopped mode it always is.
            result.Stopped = request.Sweeps <= 0 || result.Sweeps < request.Sweeps;
            break;
        }
    }
    result.ElapsedMs = clock.nowMs() - startMs;
    return result;
}
