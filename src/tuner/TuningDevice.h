// The tuner calls that tuning, lock, meters, LO correction and dish control make, behind one small
// interface: the program passes the loaded library, tests pass a scripted fake. Same signatures and
// results as the library (non-zero = success).
#pragma once

#include <cstdint>

#include "StreamReaderApi.h"

// A forward declaration is enough here because LibraryTuningDevice stores only a reference; the
// full type is needed only in the .cpp that calls through it.
class TunerLibrary;

// Every method returns the library's int32_t and delivers readings through its pointer arguments.
// The handlers test that result before using what was written: Get Lock keeps the previous RF
// level when RFScan returns 0, and shows a "MISSel  failed !" message when MISSel returns 0.
class TuningDevice {
public:
    // Virtual so that a fake or the library device can be destroyed through a TuningDevice
    // pointer.
    virtual ~TuningDevice() = default;
    virtual int32_t SetChannelExEx(int32_t freqKhz, int32_t symbolRateSps, int32_t polarization, int32_t lof1Khz,
                                   int32_t lof2Khz, int32_t lofSwitchKhz) = 0;
    virtual int32_t GetSignalEx(float* snrDb, float* ber) = 0;
    virtual int32_t RFScan(int32_t freqKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz,
                           int32_t lofSwitchKhz, double* levelDbm) = 0;
    virtual int32_t BLScan(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz,
                           int32_t lof2Khz, int32_t lofSwitchKhz, int32_t rateSps, SignalInfoRec* record) = 0;
    virtual int32_t BLScanEx(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz,
                             int32_t lof2Khz, int32_t lofSwitchKhz, int32_t rateSps, int32_t selector,
                             SignalInfoRec* record) = 0;
    // The handlers pass the PLS mode and code through PlsArguments, where the mode is also a
    // uint8_t.
    virtual int32_t PLSSel(uint8_t mode, int32_t code) = 0;
    virtual int32_t MISSel(int32_t enable, uint8_t streamId, uint8_t mask) = 0;
    virtual int32_t SendDiseqCmd(const uint8_t* message, int32_t length) = 0;
};

// The loaded tuner library as a TuningDevice.
class LibraryTuningDevice final : public TuningDevice {
public:
    // Only the reference is kept: no ownership is taken, and the library is not loaded or released
    // here.
    explicit LibraryTuningDevice(TunerLibrary& library) : library_(library) {}
    int32_t SetChannelExEx(int32_t freqKhz, int32_t symbolRateSps, int32_t polarization, int32_t lof1Khz,
                           int32_t lof2Khz, int32_t lofSwitchKhz) override;
    int32_t GetSignalEx(float* snrDb, float* ber) override;
    int32_t RFScan(int32_t freqKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz, int32_t lofSwitchKhz,
                   double* levelDbm) override;
    int32_t BLScan(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz,
                   int32_t lofSwitchKhz, int32_t rateSps, SignalInfoRec* record) override;
    int32_t BLScanEx(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz,
                     int32_t lofSwitchKhz, int32_t rateSps, int32_t selector, SignalInfoRec* record) override;
    int32_t PLSSel(uint8_t mode, int32_t code) override;
    int32_t MISSel(int32_t enable, uint8_t streamId, uint8_t mask) override;
    int32_t SendDiseqCmd(const uint8_t* message, int32_t length) override;

private:
    // Being a reference member, it is fixed at construction and makes the class
    // non-copy-assignable.
    TunerLibrary& library_;
};
