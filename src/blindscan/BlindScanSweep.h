// The sweep of one polarization: walks the positions S..E, applies the detection rule, serves jump
// and stop requests and runs the library search at each passing position. The window code supplies
// the controls' current values and draws through SweepHost; everything decided here is testable
// with a scripted tuner.
#pragma once

#include <span>

#include "blindscan/CandidateScan.h"

class SweepHost {
public:
    virtual ~SweepHost() = default;
    // Lets pending window events run (STOP, popup menu, slider, boxes).
    virtual void pumpMessages() = 0;
    // The search context as the controls read now (band/step/mode boxes, standard, oscillators).
    virtual PositionContext readContext(int paintPol) = 0;
    virtual double thresholdDb() = 0;          // ThresholdDb now (the slider takes effect at once)
    virtual bool stopRequested() = 0;          // ScanStopFlag = 1
    virtual int32_t& jumpRequestKhz() = 0;     // ScanJumpKhz
    virtual std::span<const float> specLast() = 0;  // painted columns of the curve
    virtual double mhzPerPixel() = 0;
    virtual void sleepMs(int ms) = 0;
    // Before each position (Shape3 shown, its width from the current band).
    virtual void onPosition(int32_t /*pos*/, const PositionContext& /*ctx*/) {}
    // A position passed the rule and is about to be searched.
    virtual void onSearch(int32_t /*pos*/) {}
    // A new carrier was recorded; the sweep goes on at `nextPos`.
    virtual void onNewCarrier(const NewCarrier& /*carrier*/, int32_t /*nextPos*/) {}
};

enum class SweepEnd {
    Finished,       // P went past E
    Stopped,        // ScanStopFlag
    LibraryFailed,  // a search call failed: this polarization ends, the next one may follow
    TableFull,      // the found-carrier table has no room: the scan stops
};

SweepEnd runPolarizationSweep(int paintPol, const SweepRange& range, SweepHost& host, TunerDevice& tuner,
                              Clock& clock, SignalInfoRec& record, ScanRunState& run, FoundCarrierTable& table);

// The whole scan: the H sweep (when "H" is checked), then the V sweep (when V is set), each begun
// with `onSweepStart` (header strip, caption). A stop or a full table skips what is left; a failed
// library call ends only the sweep it happened in.
class BlindScanHost : public SweepHost {
public:
    virtual void onSweepStart(int /*paintPol*/) {}
};

struct BlindScanPlan {
    bool sweepH = true;   // "H" checked
    bool sweepV = false;  // ShowV
    SweepRange range;
};

struct BlindScanSummary {
    SweepEnd end = SweepEnd::Finished;  // how the last sweep ended
    int found = 0;                      // carriers recorded in this run
};

BlindScanSummary runBlindScan(const BlindScanPlan& plan, BlindScanHost& host, TunerDevice& tuner, Clock& clock,
                              SignalInfoRec& record, FoundCarrierTable& table);

// Why a scan cannot start: no painted spectrum (scale 0), or a scan already running (a second click
// while the first one processes messages). Empty when it can start.
QString blindScanRefusal(double mhzPerPixel, bool scanRunning);

// Spectrum window Label2 during and after the scan: "12s  K=5"; while sweeping "12s " + " K=5" only
// once the table has rows.
QString scanProgressLabel(int64_t elapsedMs, int32_t count);
QString scanPositionLabel(int64_t elapsedMs, int32_t count);
