// The tuner library loaded at run time (dlopen) from the program directory. A missing library or
// function is not an error: CheckForDVB then counts as 0 and every other call as failed.
#pragma once

#include <QString>

#include "StreamReaderApi.h"

class TunerLibrary {
public:
    TunerLibrary() = default;
    ~TunerLibrary();
    TunerLibrary(const TunerLibrary&) = delete;
    TunerLibrary& operator=(const TunerLibrary&) = delete;

    // Loads `path`; false (and `lastError()`) when the file cannot be loaded.
    bool load(const QString& path);
    void unload();
    bool isLoaded() const { return handle_ != nullptr; }
    const QString& lastError() const { return error_; }

    int32_t CheckForDVB();
    int32_t StartDVBEx(int32_t device);
    int32_t StopDVB();
    int32_t GetCaps();
    int32_t SetChannelExEx(int32_t freqKhz, int32_t symbolRateSps, int32_t polarization, int32_t lof1Khz,
                           int32_t lof2Khz, int32_t lofSwitchKhz);
    int32_t GetSignalEx(float* snrDb, float* ber);
    int32_t GetSignalExEx(uint8_t* locked, uint8_t* qualityPercent, int32_t* levelDbm, float* snrDb, float* ber);
    int32_t SignalInfo(SignalInfoRec* record);
    int32_t RFScan(int32_t freqKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz, int32_t lofSwitchKhz,
                   double* levelDbm);
    int32_t BLScan(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz,
                   int32_t lofSwitchKhz, int32_t rateSps, SignalInfoRec* record);
    int32_t BLScanEx(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz,
                     int32_t lofSwitchKhz, int32_t rateSps, int32_t selector, SignalInfoRec* record);
    int32_t IQScan(int32_t inputPoint, uint8_t* samples, int32_t count);
    int32_t PLSSel(uint8_t mode, int32_t code);
    int32_t MISSel(int32_t enable, uint8_t streamId, uint8_t mask);
    int32_t SetFilter(int32_t pid, StreamCallback callback, int32_t reserved0, int32_t reserved1, int32_t* handle);
    int32_t DelFilter(int32_t handle);
    int32_t SendDiseqCmd(const uint8_t* message, int32_t length);
    // Hands the library our clock when it offers the (optional) time-source call.
    void setTimeSource(int64_t (*nowMs)());
    // And lets its calls move our (virtual) clock on by their cost, when it offers that call.
    void setTimeAdvance(void (*advanceMs)(int64_t));

private:
    struct Api;
    void* handle_ = nullptr;
    Api* api_ = nullptr;
    QString error_;
};
