/*
 * Adapts the scan's tuner interface to the tuner library. The two scan calls and the PLS selection
 * pass their arguments to the library unchanged and return its results. The SNR read turns a zero
 * library result into no value. Waits go to the clock given at construction or, when none was
 * given, to whatever appClock() returns at the moment of the wait. The object keeps a reference to
 * the library, so the library must outlive it.
 */
#include "blindscan/LibraryScanTuner.h"

#include "platform/Clock.h"
#include "tuner/TunerLibrary.h"

int32_t LibraryScanTuner::BLScanEx(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz,
                                   int32_t lof2Khz, int32_t lofSwitchKhz, int32_t stepArg, int32_t standard,
                                   SignalInfoRec* record) {
    // The library's rate argument carries the sweep step, its selector the DVB standard box.
    return library_.BLScanEx(freqKhz, searchBandKhz, polarization, lof1Khz, lof2Khz, lofSwitchKhz, stepArg, standard, record);
}

int32_t LibraryScanTuner::BLScan(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz,
                                 int32_t lof2Khz, int32_t lofSwitchKhz, int32_t rateSps, SignalInfoRec* record) {
    return library_.BLScan(freqKhz, searchBandKhz, polarization, lof1Khz, lof2Khz, lofSwitchKhz, rateSps, record);
}

std::optional<float> LibraryScanTuner::signalSnr() {
    float snr = 0, ber = 0;
    // A zero return from GetSignalEx counts as no reading, and whatever it left in snr is
    // discarded.
    if (library_.GetSignalEx(&snr, &ber) == 0) return std::nullopt;
    return snr;
}

// The clock is chosen on each call, so with a null clock_ a later change of appClock() takes
// effect at once.
void LibraryScanTuner::sleepMs(int ms) { (clock_ ? *clock_ : appClock()).sleep(ms); }

int32_t LibraryScanTuner::PLSSel(uint8_t mode, int32_t code) { return library_.PLSSel(mode, code); }
