// The tuner library's C entry points on the Linux DVB back-end: each forwards to one instance.
#include "LinuxDvbTuner.h"
#include "StreamReaderApi.h"

namespace {
LinuxDvbTuner& dvb() {
    static LinuxDvbTuner tuner;
    return tuner;
}
}  // namespace

extern "C" {

SR_API int32_t CheckForDVB(void) { return dvb().checkForDvb(); }
SR_API int32_t StartDVBEx(int32_t device) { return dvb().startDevice(device); }
SR_API int32_t StopDVB(void) { return dvb().stopDevice(); }
SR_API int32_t GetCaps(void) { return dvb().caps(); }

SR_API int32_t SetChannelExEx(int32_t freqKhz, int32_t symbolRateSps, int32_t polarization, int32_t,
                              int32_t lof1Khz, int32_t lof2Khz, int32_t lofSwitchKhz, int32_t, int32_t, int32_t,
                              int32_t) {
    return dvb().setChannel(freqKhz, symbolRateSps, polarization, lof1Khz, lof2Khz, lofSwitchKhz);
}

SR_API int32_t GetSignalEx(float* snrDb, float* ber) { return dvb().getSignal(snrDb, ber); }

SR_API int32_t GetSignalExEx(uint8_t* locked, uint8_t* qualityPercent, int32_t* levelDbm, float* snrDb, float* ber) {
    return dvb().getSignalEx(locked, qualityPercent, levelDbm, snrDb, ber);
}

SR_API int32_t SignalInfo(SignalInfoRec* record) { return dvb().signalInfo(record); }

SR_API int32_t RFScan(int32_t freqKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz, int32_t lofSwitchKhz,
                      double* levelDbm) {
    return dvb().rfScan(freqKhz, polarization, lof1Khz, lof2Khz, lofSwitchKhz, levelDbm);
}

SR_API int32_t BLScan(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz,
                      int32_t lofSwitchKhz, int32_t rateSps, SignalInfoRec* record) {
    return dvb().blindScan(freqKhz, searchBandKhz, polarization, lof1Khz, lof2Khz, lofSwitchKhz, rateSps, record);
}

// The selector (a modulation or standard hint) narrows nothing: the demodulator finds both.
SR_API int32_t BLScanEx(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz,
                        int32_t lof2Khz, int32_t lofSwitchKhz, int32_t rateSps, int32_t, SignalInfoRec* record) {
    return dvb().blindScan(freqKhz, searchBandKhz, polarization, lof1Khz, lof2Khz, lofSwitchKhz, rateSps, record);
}

SR_API int32_t IQScan(int32_t inputPoint, uint8_t* samples, int32_t count) {
    return dvb().iqScan(inputPoint, samples, count);
}

SR_API int32_t PLSSel(uint8_t mode, int32_t code) { return dvb().plsSelect(mode, code); }
SR_API int32_t MISSel(int32_t enable, uint8_t streamId, uint8_t mask) { return dvb().misSelect(enable, streamId, mask); }

SR_API int32_t SetFilter(int32_t pid, StreamCallback callback, int32_t, int32_t, int32_t* handle) {
    return dvb().setFilter(pid, callback, handle);
}

SR_API int32_t DelFilter(int32_t handle) { return dvb().deleteFilter(handle); }

SR_API int32_t SendDiseqCmd(const uint8_t* message, int32_t length) { return dvb().sendDiseqc(message, length); }

}  // extern "C"
