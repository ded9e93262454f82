// The simulated library's back-end and its own entry points: the program's clock drives the
// simulated one.
#include "Simulator.h"
#include "StreamReaderApi.h"

TunerBackend& tunerBackend() { return Simulator::instance(); }

extern "C" {

SR_API void SimSetTimeSource(int64_t (*nowMs)(void)) { Simulator::instance().setTimeSource(nowMs); }
SR_API void SimSetTimeAdvance(void (*advanceMs)(int64_t ms)) { Simulator::instance().setTimeAdvance(advanceMs); }

}  // extern "C"
