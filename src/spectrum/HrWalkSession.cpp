#include "spectrum/HrWalkSession.h"

#include "platform/Clock.h"
#include "tuner/TunerDevice.h"

HrWalkResult HrWalkSession::run(TunerDevice& tuner, Clock& clock, const HrWalkRequest& request, HrWalkHost& host) {
    if (request.defaultScrambling) tuner.PLSSel(0, 1);
    const HrWalkResult r = runHrWalk(request.walk, host, tuner, clock, record_, table_, trace_);
    // One level per column: the curve "Paint HR" repaints from, in the walked polarization's half.
    hrTraceToLevels(trace_, request.walk.Geometry, request.minLevelRf, arrays_, polOffsetOf(request.walk.Polarization));
    return r;
}
