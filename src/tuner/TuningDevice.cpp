/*
 * Forwards each TuningDevice call to the TunerLibrary held by reference, passing every argument
 * through unchanged and returning the library's result as it is. Nothing is checked, converted or
 * cached here. The output pointers (snrDb, ber, levelDbm, record) are written by the library call
 * alone. The device keeps no state besides that reference, so the library object given to the
 * constructor must outlive it.
 */
#include "tuner/TuningDevice.h"

#include "tuner/TunerLibrary.h"

int32_t LibraryTuningDevice::SetChannelExEx(int32_t freqKhz, int32_t symbolRateSps, int32_t polarization,
                                            int32_t lof1Khz, int32_t lof2Khz, int32_t lofSwitchKhz) {
    return library_.SetChannelExEx(freqKhz, symbolRateSps, polarization, lof1Khz, lof2Khz, lofSwitchKhz);
}
int32_t LibraryTuningDevice::GetSignalEx(float* snrDb, float* ber) { return library_.GetSignalEx(snrDb, ber); }
int32_t LibraryTuningDevice::RFScan(int32_t freqKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz,
                                    int32_t lofSwitchKhz, double* levelDbm) {
    return library_.RFScan(freqKhz, polarization, lof1Khz, lof2Khz, lofSwitchKhz, levelDbm);
}
int32_t LibraryTuningDevice::BLScan(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz,
                                    int32_t lof2Khz, int32_t lofSwitchKhz, int32_t rateSps, SignalInfoRec* record) {
    return library_.BLScan(freqKhz, searchBandKhz, polarization, lof1Khz, lof2Khz, lofSwitchKhz, rateSps, record);
}
int32_t LibraryTuningDevice::BLScanEx(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz,
                                      int32_t lof2Khz, int32_t lofSwitchKhz, int32_t rateSps, int32_t selector,
                                      SignalInfoRec* record) {
    // BLScanEx differs from BLScan only by the extra selector argument, which goes to the library
    // as given.
    return library_.BLScanEx(freqKhz, searchBandKhz, polarization, lof1Khz, lof2Khz, lofSwitchKhz, rateSps, selector,
                             record);
}
int32_t LibraryTuningDevice::PLSSel(uint8_t mode, int32_t code) { return library_.PLSSel(mode, code); }
int32_t LibraryTuningDevice::MISSel(int32_t enable, uint8_t streamId, uint8_t mask) {
    return library_.MISSel(enable, streamId, mask);
}
int32_t LibraryTuningDevice::SendDiseqCmd(const uint8_t* message, int32_t length) {
    return library_.SendDiseqCmd(message, length);
}
