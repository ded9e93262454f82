// The scan's tuner calls on the loaded tuner library, with the waits on the program's clock.
#pragma once

#include "blindscan/CandidateScan.h"

class Clock;
class TunerLibrary;

class LibraryScanTuner final : public ScanTuner {
public:
    // Waits go to `clock`, or to the program's clock of the moment when none is given.
    explicit LibraryScanTuner(TunerLibrary& library, Clock* clock = nullptr) : library_(library), clock_(clock) {}
    int32_t BLScanEx(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz,
                     int32_t lofSwitchKhz, int32_t stepArg, int32_t standard, SignalInfoRec* record) override;
    int32_t BLScan(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz,
                   int32_t lofSwitchKhz, int32_t rateSps, SignalInfoRec* record) override;
    std::optional<float> signalSnr() override;
    void sleepMs(int ms) override;
    int32_t PLSSel(uint8_t mode, int32_t code) override;

private:
    TunerLibrary& library_;
    Clock* clock_;
};
