// The blind scan guided by the registered spectrum: the carrier candidates of each polarization's
// curve (the narrow ones read again at a finer step), one library search aimed at each with a band
// and a lowest symbol rate from its width, one retry wider and lower when nothing locks, and a
// further candidate wherever a locked carrier leaves part of its region unexplained. Carriers are
// recorded through the sweep's own path (table row, marks, texts).
#pragma once

#include <cstdint>
#include <vector>

#include "blindscan/BlindScanSweep.h"
#include "blindscan/CarrierCandidates.h"

class GuidedScanHost : public BlindScanHost {
public:
    // The registered curve of a polarization (0 H/L, 1 V/R) over the scanned range; empty when that
    // polarization has none.
    virtual LevelCurve registeredCurve(int paintPol) = 0;
    // Before each search: candidates done and in all, and the time the rest should take (ms).
    virtual void onGuidedProgress(int /*paintPol*/, int /*done*/, int /*total*/, int64_t /*leftMs*/) {}
    // A candidate nothing locked on, after its retry.
    virtual void onUnlockedCandidate(int /*paintPol*/, const CarrierCandidate& /*candidate*/) {}
};

struct GuidedScanPlan {
    bool scanH = true;           // "H" checked
    bool scanV = false;          // ShowV
    double bandSwitchMhz = 0;    // where the floor may step (the LNB's band switch); 0: none
    double fineStepMhz = 0.25;   // step of the readings that resolve a coarse candidate
};

// Figures of one polarization's scan.
struct GuidedPolarizationStats {
    bool scanned = false;
    int candidates = 0;     // after refinement, with those added behind locked carriers
    int searches = 0;       // library searches
    int readings = 0;       // level readings of the refinement
    int found = 0;          // carriers recorded
    int unlocked = 0;       // candidates left without lock
    int64_t durationMs = 0; // on the scan's clock
};

struct GuidedScanSummary {
    SweepEnd end = SweepEnd::Finished;
    int found = 0;
    GuidedPolarizationStats stats[2];  // 0 H/L, 1 V/R
};

// The library's arguments for a candidate of `widthMhz` (-3 dB): the search band (kHz), and the
// lowest symbol rate (S/s): half the width less one reading width, in 100 kS/s, at least 100 kS/s.
// The retry searches twice the width plus 2 MHz down to 100 kS/s.
struct CandidateSearchArgs {
    int32_t bandKhz = 0;
    int32_t minRateSps = 0;
};
CandidateSearchArgs firstSearchArgs(double widthMhz);
CandidateSearchArgs retrySearchArgs(double widthMhz);

GuidedScanSummary runGuidedScan(const GuidedScanPlan& plan, GuidedScanHost& host, TunerDevice& tuner, Clock& clock,
                                SignalInfoRec& record, FoundCarrierTable& table);

// " Searching the spectrum's carriers  H/L (18V):  12 / 40,  about 9 s left "
QString guidedProgressText(int paintPol, int done, int total, int64_t leftMs);
