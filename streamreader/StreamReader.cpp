// The tuner library's C entry points: each forwards to the library's one back-end. Both libraries
// (the simulator and the Linux DVB back-end) are built from this file.
#include "StreamReaderApi.h"
#include "TunerBackend.h"

extern "C" {

// Each entry point returns the back-end's result unchanged; in the simulator build tunerBackend()
// is Simulator::instance().
SR_API int32_t CheckForDVB(void) { return tunerBackend().checkForDvb(); }
SR_API int32_t StartDVBEx(int32_t device) { return tunerBackend().startDevice(device); }
SR_API int32_t StopDVB(void) { return tunerBackend().stopDevice(); }
SR_API int32_t GetCaps(void) { return tunerBackend().caps(); }

// The unnamed reserved arguments, the fourth and the last four, are dropped; only the frequency,
// rate, polarization and LNB plan reach the back-end.
SR_API int32_t SetChannelExEx(int32_t freqKhz, int32_t symbolRateSps, int32_t polarization, int32_t,
                              int32_t lof1Khz, int32_t lof2Khz, int32_t lofSwitchKhz, int32_t, int32_t, int32_t,
                              int32_t) {
    return tunerBackend().setChannel(freqKhz, symbolRateSps, polarization, lof1Khz, lof2Khz, lofSwitchKhz);
}

SR_API int32_t GetSignalEx(float* snrDb, float* ber) { return tunerBackend().getSignal(snrDb, ber); }

SR_API int32_t GetSignalExEx(uint8_t* locked, uint8_t* qualityPercent, int32_t* levelDbm, float* snrDb, float* ber) {
    return tunerBackend().getSignalEx(locked, qualityPercent, levelDbm, snrDb, ber);
}

SR_API int32_t SignalInfo(SignalInfoRec* record) { return tunerBackend().signalInfo(record); }

SR_API int32_t RFScan(int32_t freqKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz, int32_t lofSwitchKhz,
                      double* levelDbm) {
    return tunerBackend().rfScan(freqKhz, polarization, lof1Khz, lof2Khz, lofSwitchKhz, levelDbm);
}

// The plain search asks for any standard.
SR_API int32_t BLScan(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz,
                      int32_t lofSwitchKhz, int32_t rateSps, SignalInfoRec* record) {
    // Standard 0 asks for any standard, the same as BLScanEx with selector 0.
    return tunerBackend().blindScan(freqKhz, searchBandKhz, polarization, lof1Khz, lof2Khz, lofSwitchKhz, rateSps, 0,
                                    record);
}

SR_API int32_t BLScanEx(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz,
                        int32_t lof2Khz, int32_t lofSwitchKhz, int32_t rateSps, int32_t selector,
                        SignalInfoRec* record) {
    // The selector goes straight through as the standard code; the back-end decides what codes
    // other than 0, 1 and 2 find.
    return tunerBackend().blindScan(freqKhz, searchBandKhz, polarization, lof1Khz, lof2Khz, lofSwitchKhz, rateSps,
                                    selector, record);
}

SR_API int32_t IQScan(int32_t inputPoint, uint8_t* samples, int32_t count) {
    return tunerBackend().iqScan(inputPoint, samples, count);
}

SR_API int32_t PLSSel(uint8_t mode, int32_t code) { return tunerBackend().plsSelect(mode, code); }
SR_API int32_t MISSel(int32_t enable, uint8_t streamId, uint8_t mask) {
    return tunerBackend().misSelect(enable, streamId, mask);
}

// The two reserved arguments are dropped; the handle pointer is passed on for the back-end to
// fill.
SR_API int32_t SetFilter(int32_t pid, StreamCallback callback, int32_t, int32_t, int32_t* handle) {
    return tunerBackend().setFilter(pid, callback, handle);
}

SR_API int32_t DelFilter(int32_t handle) { return tunerBackend().deleteFilter(handle); }

// The message and its length go to the back-end as given; this wrapper checks neither.
SR_API int32_t SendDiseqCmd(const uint8_t* message, int32_t length) {
    return tunerBackend().sendDiseqc(message, length);
}

}  // extern "C"
