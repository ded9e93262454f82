// The one way to the tuner: every call of the tuner library's C interface, on the library loaded
// at run time (dlopen) from the program directory. `Program` owns one and hands it by reference to
// every subsystem; tests hand in the fake of tests/common, which overrides the calls.
//
// Same signatures and results as the C interface (non-zero = success). A missing library or
// function is not an error: CheckForDVB then counts as 0 and every other call as failed.
#pragma once

#include <QString>
#include <optional>

#include "StreamReaderApi.h"

class TunerDevice {
public:
    TunerDevice() = default;
    virtual ~TunerDevice();
    TunerDevice(const TunerDevice&) = delete;
    TunerDevice& operator=(const TunerDevice&) = delete;

    // Loads the library at `path`; false (and `lastError()`) when the file cannot be loaded.
    bool load(const QString& path);
    void unload();
    bool isLoaded() const { return handle_ != nullptr; }
    const QString& lastError() const { return error_; }
    // Hands the library our clock when it offers the (optional) time-source call.
    virtual void setTimeSource(int64_t (*nowMs)());
    // And lets its calls move our (virtual) clock on by their cost, when it offers that call.
    virtual void setTimeAdvance(void (*advanceMs)(int64_t));

    // Device
    virtual int32_t CheckForDVB();
    virtual int32_t StartDVBEx(int32_t device);
    virtual int32_t StopDVB();
    virtual int32_t GetCaps();
    // Tuning and signal. SetChannelExEx passes 0 for the library's reserved arguments.
    virtual int32_t SetChannelExEx(int32_t freqKhz, int32_t symbolRateSps, int32_t polarization, int32_t lof1Khz,
                                   int32_t lof2Khz, int32_t lofSwitchKhz);
    virtual int32_t GetSignalEx(float* snrDb, float* ber);
    virtual int32_t GetSignalExEx(uint8_t* locked, uint8_t* qualityPercent, int32_t* levelDbm, float* snrDb,
                                  float* ber);
    virtual int32_t SignalInfo(SignalInfoRec* record);
    // Level, searches and constellation
    virtual int32_t RFScan(int32_t freqKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz,
                           int32_t lofSwitchKhz, double* levelDbm);
    virtual int32_t BLScan(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz,
                           int32_t lof2Khz, int32_t lofSwitchKhz, int32_t rateSps, SignalInfoRec* record);
    virtual int32_t BLScanEx(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz,
                             int32_t lof2Khz, int32_t lofSwitchKhz, int32_t rateSps, int32_t selector,
                             SignalInfoRec* record);
    virtual int32_t IQScan(int32_t inputPoint, uint8_t* samples, int32_t count);
    // Stream selection, transport-stream filters, DiSEqC
    virtual int32_t PLSSel(uint8_t mode, int32_t code);
    virtual int32_t MISSel(int32_t enable, uint8_t streamId, uint8_t mask);
    virtual int32_t SetFilter(int32_t pid, StreamCallback callback, int32_t reserved0, int32_t reserved1,
                              int32_t* handle);
    virtual int32_t DelFilter(int32_t handle);
    virtual int32_t SendDiseqCmd(const uint8_t* message, int32_t length);

    // GetSignalEx's SNR in dB, or nothing when the call failed.
    std::optional<float> signalSnr();

private:
    struct Api;
    void* handle_ = nullptr;
    Api* api_ = nullptr;
    QString error_;
};
