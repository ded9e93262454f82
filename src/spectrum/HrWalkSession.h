// The HR walk as a measurement session: the column walk of the "dF" registration over its guide,
// with the searches on the default scrambling, and at its end the trace turned into one level per
// column in the spectrum's arrays. The host (HrWalkHost) shows the trace and the carriers, reads
// the threshold and the limits at every column and passes STOP.
#pragma once

#include <cstdint>

#include "spectrum/HrSpectrum.h"

class Clock;
class TunerDevice;
struct FoundCarrierTable;

struct HrWalkRequest {
    HrWalkParams walk;
    // The device selects the physical-layer scrambling: the searches run on the default one
    // (mode 0, code 1).
    bool defaultScrambling = false;
    // "Min level RF": levels below the noise - 1 dB are raised to it when the trace becomes levels.
    bool minLevelRf = false;
};

// The walk writes the search record, the found-carrier table, the trace and the arrays in place.
class HrWalkSession {
public:
    HrWalkSession(SignalInfoRec& record, FoundCarrierTable& table, HrTrace& trace, SpectrumArrays& arrays)
        : record_(record), table_(table), trace_(trace), arrays_(arrays) {}
    HrWalkResult run(TunerDevice& tuner, Clock& clock, const HrWalkRequest& request, HrWalkHost& host);

private:
    SignalInfoRec& record_;
    FoundCarrierTable& table_;
    HrTrace& trace_;
    SpectrumArrays& arrays_;
};
