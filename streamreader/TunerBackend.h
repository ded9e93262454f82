// The tuner library's calls as a back-end answers them. The C entry points (StreamReader.cpp) are
// written once against this interface; each library built from them defines tunerBackend(), its
// one instance (the simulated sky, or a Linux DVB frontend).
#pragma once

#include <cstdint>

#include "StreamReaderApi.h"

class TunerBackend {
public:
    virtual ~TunerBackend() = default;

    virtual int32_t checkForDvb() = 0;
    virtual int32_t startDevice(int32_t device) = 0;
    virtual int32_t stopDevice() = 0;
    virtual int32_t caps() = 0;
    virtual int32_t setChannel(int32_t freqKhz, int32_t symbolRateSps, int32_t polarization, int32_t lof1Khz,
                               int32_t lof2Khz, int32_t lofSwitchKhz) = 0;
    virtual int32_t getSignal(float* snrDb, float* ber) = 0;
    virtual int32_t getSignalEx(uint8_t* locked, uint8_t* qualityPercent, int32_t* levelDbm, float* snrDb,
                                float* ber) = 0;
    virtual int32_t signalInfo(SignalInfoRec* record) = 0;
    virtual int32_t rfScan(int32_t freqKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz,
                           int32_t lofSwitchKhz, double* levelDbm) = 0;
    // Blind search: minRateSps is the lowest symbol rate searched (a hint), standard 0 any,
    // 1 DVB-S, 2 DVB-S2/S2X, other codes systems the demodulator may not receive.
    virtual int32_t blindScan(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz,
                              int32_t lof2Khz, int32_t lofSwitchKhz, int32_t minRateSps, int32_t standard,
                              SignalInfoRec* record) = 0;
    virtual int32_t iqScan(int32_t inputPoint, uint8_t* samples, int32_t count) = 0;
    virtual int32_t plsSelect(uint8_t mode, int32_t code) = 0;
    virtual int32_t misSelect(int32_t enable, uint8_t streamId, uint8_t mask) = 0;
    virtual int32_t setFilter(int32_t pid, StreamCallback callback, int32_t* handle) = 0;
    virtual int32_t deleteFilter(int32_t handle) = 0;
    virtual int32_t sendDiseqc(const uint8_t* message, int32_t length) = 0;
};

// The back-end of the library being built (defined once per library, beside its back-end).
TunerBackend& tunerBackend();
