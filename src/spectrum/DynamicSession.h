// The dynamic spectrum's refresh loop as a measurement session: "Start" (330 cycles of 6 probes) or
// "Start 100" (1000 cycles of 5 probes) over the references of the transponders window, read through
// the tuner device. The host paints the frames, reads the options and the oscillator arguments as
// they stand at every cycle and passes "Stop".
#pragma once

#include <cstdint>

#include "config/FrequencyPlan.h"
#include "spectrum/DynamicSpectrum.h"

class Clock;
class TunerDevice;

// One reading of the window through the device: RFScan with the oscillator arguments `lofs` gives
// when called; nothing when the call failed.
DynReadFn dynamicReader(TunerDevice& tuner, std::function<LofArgs()> lofs);

class DynamicHost {
public:
    virtual ~DynamicHost() = default;
    // Lets the window's controls act between cycles.
    virtual void pumpMessages() = 0;
    // "Stop", a scale change, closing the window or the program's end asked to stop.
    virtual bool stopRequested() = 0;
    // The window is gone or hidden (checked after the messages of each cycle).
    virtual bool windowClosed() = 0;
    // The oscillator arguments of the readings and the reading options, as they stand.
    virtual LofArgs lofs() = 0;
    virtual DynReadOptions readOptions() = 0;
    // The frame after the third probe of a polarization, and the frame of a finished cycle.
    virtual void intermediateFrame() = 0;
    virtual void cycleDone() = 0;
};

struct DynamicLoopRequest {
    bool start100 = false;          // "Start 100"
    bool bothPolarizations = false; // "V+H"
};

struct DynamicLoopResult {
    int cycles = 0;
    int64_t elapsedMs = 0;
};

// The loop over `dyn`: a missing reference (the other polarization ticked after the start) is read
// first, then the cycles until STOP or the count.
class DynamicLoopSession {
public:
    explicit DynamicLoopSession(DynamicSpectrum& dyn) : dyn_(dyn) {}
    DynamicLoopResult run(TunerDevice& tuner, Clock& clock, const DynamicLoopRequest& request, DynamicHost& host);

private:
    DynamicSpectrum& dyn_;
};
