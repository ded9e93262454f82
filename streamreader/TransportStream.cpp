// Stream filters of the simulated tuner: the transport stream of the locked carrier (and of its
// selected input stream) described for the generator and delivered on a thread of its own.
#include <algorithm>

#include "CarrierInfo.h"
#include "Simulator.h"
#include "TsFilter.h"

namespace {

constexpr int32_t kWholeStreamPid = 8192;

}  // namespace

TsCarrierInfo Simulator::carrierInfo(const CarrierView& c, uint8_t streamId) const {
    return describeCarrier(sky_, c, streamId, &testCards_);
}

int32_t Simulator::setFilter(int32_t pid, StreamCallback callback, int32_t* handle) {
    ensureLoaded();
    std::lock_guard lock(mutex_);
    if (!started() || !callback || !handle || pid != kWholeStreamPid) return 0;
    const int64_t now = spend(sky_.scenario().signalMs);
    if (!tuned_.active || !refreshLock(now)) return 0;
    const CarrierView& c = *tunedCarrier();
    const Transponder& t = sky_.transponder(c);
    uint8_t stream = 0;
    if (!t.inputStreams.empty()) {
        const bool selected = misEnabled_ && std::find(t.inputStreams.begin(), t.inputStreams.end(), misStream_) !=
                                                 t.inputStreams.end();
        stream = selected ? misStream_ : t.inputStreams.front();
    }
    const uint64_t seed = sky_.scenario().seed * 0x9E3779B97F4A7C15ull ^
                          (uint64_t(c.satellite) << 40 | uint64_t(c.transponder) << 8 | stream);
    *handle = filters_.add(std::make_unique<TsFilter>(carrierInfo(c, stream), seed, callback, timeSource_));
    return 1;
}

int32_t Simulator::deleteFilter(int32_t handle) { return filters_.remove(mutex_, handle); }
