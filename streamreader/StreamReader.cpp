// The tuner library's C entry points: each forwards to the one simulator instance.
#include "Simulator.h"
#include "StreamReaderApi.h"

namespace {
Simulator& sim() { return Simulator::instance(); }
}  // namespace

extern "C" {

SR_API int32_t CheckForDVB(void) { return sim().checkForDvb(); }
SR_API int32_t StartDVBEx(int32_t device) { return sim().startDevice(device); }
SR_API int32_t StopDVB(void) { return sim().stopDevice(); }
SR_API int32_t GetCaps(void) { return sim().caps(); }

SR_API int32_t SetChannelExEx(int32_t freqKhz, int32_t symbolRateSps, int32_t polarization, int32_t,
                              int32_t lof1Khz, int32_t lof2Khz, int32_t lofSwitchKhz, int32_t, int32_t, int32_t,
                              int32_t) {
    return sim().setChannel(freqKhz, symbolRateSps, polarization, lof1Khz, lof2Khz, lofSwitchKhz);
}

SR_API int32_t GetSignalEx(float* snrDb, float* ber) { return sim().getSignal(snrDb, ber); }

SR_API int32_t GetSignalExEx(uint8_t* locked, uint8_t* qualityPercent, int32_t* levelDbm, float* snrDb, float* ber) {
    return sim().getSignalEx(locked, qualityPercent, levelDbm, snrDb, ber);
}

SR_API int32_t SignalInfo(SignalInfoRec* record) { return sim().signalInfo(record); }

SR_API int32_t RFScan(int32_t freqKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz, int32_t lofSwitchKhz,
                      double* levelDbm) {
    return sim().rfScan(freqKhz, polarization, lof1Khz, lof2Khz, lofSwitchKhz, levelDbm);
}

SR_API int32_t BLScan(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz,
                      int32_t lofSwitchKhz, int32_t rateSps, SignalInfoRec* record) {
    return sim().blindScan(freqKhz, searchBandKhz, polarization, lof1Khz, lof2Khz, lofSwitchKhz, rateSps, 0, record);
}

SR_API int32_t BLScanEx(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz,
                        int32_t lof2Khz, int32_t lofSwitchKhz, int32_t rateSps, int32_t selector,
                        SignalInfoRec* record) {
    return sim().blindScan(freqKhz, searchBandKhz, polarization, lof1Khz, lof2Khz, lofSwitchKhz, rateSps, selector,
                           record);
}

SR_API int32_t IQScan(int32_t inputPoint, uint8_t* samples, int32_t count) {
    return sim().iqScan(inputPoint, samples, count);
}

SR_API int32_t PLSSel(uint8_t mode, int32_t code) { return sim().plsSelect(mode, code); }
SR_API int32_t MISSel(int32_t enable, uint8_t streamId, uint8_t mask) { return sim().misSelect(enable, streamId, mask); }

SR_API int32_t SetFilter(int32_t pid, StreamCallback callback, int32_t, int32_t, int32_t* handle) {
    return sim().setFilter(pid, callback, handle);
}

SR_API int32_t DelFilter(int32_t handle) { return sim().deleteFilter(handle); }

SR_API int32_t SendDiseqCmd(const uint8_t* message, int32_t length) { return sim().sendDiseqc(message, length); }

SR_API void SimSetTimeSource(int64_t (*nowMs)(void)) { sim().setTimeSource(nowMs); }
SR_API void SimSetTimeAdvance(void (*advanceMs)(int64_t ms)) { sim().setTimeAdvance(advanceMs); }

}  // extern "C"
