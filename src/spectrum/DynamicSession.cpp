#include "spectrum/DynamicSession.h"

#include "platform/Clock.h"
#include "tuner/TunerDevice.h"

namespace {
constexpr int kStartCycles = 330, kStart100Cycles = 1000;
}  // namespace

DynReadFn dynamicReader(TunerDevice& tuner, std::function<LofArgs()> lofs) {
    return [&tuner, lofs = std::move(lofs)](int32_t freqKhz, int32_t pol) -> std::optional<double> {
        double level = 0;
        const LofArgs l = lofs();
        if (tuner.RFScan(freqKhz, pol, l.lof1Khz, l.lof2Khz, l.lofSwKhz, &level) == 0) return std::nullopt;
        return level;
    };
}

DynamicLoopResult DynamicLoopSession::run(TunerDevice& tuner, Clock& clock, const DynamicLoopRequest& request,
                                          DynamicHost& host) {
    DynamicLoopResult r;
    const int64_t startMs = clock.nowMs();
    DynamicSpectrum& dyn = dyn_;
    dyn.bothPolarizations = request.bothPolarizations;
    const DynReadFn read = dynamicReader(tuner, [&host] { return host.lofs(); });
    // "V+h" / "H+v" ticked after the reference was taken: the other polarization's reference first,
    // without which its ratios would divide nothing by the readings.
    for (DynPolTrace* t : {&dyn.main, &dyn.other})
        if ((t == &dyn.main || dyn.bothPolarizations) && !t->Referenced) dyn.takeReference(*t, read, host.readOptions());
    dyn.startLoop();
    const int cycles = request.start100 ? kStart100Cycles : kStartCycles;
    const auto intermediate = [&host] { host.intermediateFrame(); };
    for (int j = 1; j <= cycles && !host.stopRequested(); ++j) {
        host.pumpMessages();
        // Closing the window, a scale change or the program's end asked to stop while messages ran.
        if (host.windowClosed() || host.stopRequested()) break;
        const DynReadOptions opts = host.readOptions();
        dyn.refreshPolarization(dyn.main, request.start100, read, opts, intermediate);
        if (dyn.bothPolarizations) dyn.refreshPolarization(dyn.other, request.start100, read, opts, intermediate);
        dyn.shift();
        host.cycleDone();
        ++r.cycles;
    }
    r.elapsedMs = clock.nowMs() - startMs;
    return r;
}
