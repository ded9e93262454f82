// The live sweep: the visible span registered again and again on one polarization at the step of
// the registration, each sweep made by the registration's own arithmetic (Registration and its
// reading loop) on a scratch copy of the arrays, so that the band outside the span keeps its curve.
// After each sweep the host gets the span's new levels (it copies them into the spectrum, feeds the
// hold traces and repaints); the run ends after the asked number of sweeps (0 = until stopped), or
// when the host says stop, checked before every scan point.
#pragma once

#include <cstdint>
#include <span>

#include "spectrum/Registration.h"
#include "spectrum/SpectrumArrays.h"

class TunerDevice;
class Clock;

struct LiveSweepRequest {
    // The registration a sweep is: mode (the dF mode sweeps at 1 MHz), polarization, frequency plan,
    // noise level, readings per point. Add, the PGC readings and the texts are not used.
    RegistrationParams Registration;
    int32_t FromMhz = 10700, ToMhz = 12750;  // the span; clamped into the band of the plan
    int32_t Sweeps = 0;                      // 0: until stopped
    SpecArray Standard{};                    // "Calibr" of the 6 MHz step subtracts it
};

struct LiveSweepDone {
    int32_t Sweep = 0;          // 1, 2, ...
    int32_t Polarization = 0;
    int32_t FirstIndex = 0;     // index of Levels[0] in the polarization's half (MHz above the band start)
    std::span<const float> Levels;  // dBm per MHz over the span
    int64_t SweepMs = 0;        // what this sweep took on the clock
    int64_t ElapsedMs = 0;      // since the run started
};

class LiveSweepHost {
public:
    virtual ~LiveSweepHost() = default;
    virtual void pumpMessages() = 0;
    virtual bool stopRequested() = 0;
    virtual void sweepDone(const LiveSweepDone& sweep) = 0;
};

struct LiveSweepResult {
    int32_t Sweeps = 0;          // complete sweeps
    bool Stopped = false;        // ended by the host before the asked count
    int64_t ElapsedMs = 0;
    double sweepsPerSecond() const { return ElapsedMs > 0 ? Sweeps * 1000.0 / double(ElapsedMs) : 0.0; }
};

LiveSweepResult runLiveSweep(TunerDevice& tuner, Clock& clock, const LiveSweepRequest& request, LiveSweepHost& host);
