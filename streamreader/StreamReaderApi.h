// The tuner library's C interface: one header for the library and the program's loader.
// Every call returns non-zero on success. Frequencies in kHz, symbol rates in S/s,
// polarization 0 = H/L (18 V), 1 = V/R (13 V).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "StreamReaderCaps.h"  /* the GetCaps bits */

#if defined(STREAMREADER_BUILD)
#define SR_API __attribute__((visibility("default")))
#else
#define SR_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)
// 112-byte little-endian signal record filled by BLScan, BLScanEx and SignalInfo.
typedef struct SignalInfoRec {
    int32_t Locked;          // non-zero when locked
    int32_t FreqKhz;         // in: caller's frequency; out: carrier frequency (caller's plan)
    int32_t PolCode;         // 0 H/L, 1 V/R
    int32_t SymbolRate;      // S/s
    int32_t Standard;        // 1 DVB-S, 2 DVB-S2, ...
    int32_t Modulation;      // modulation table code
    int32_t Fec;             // FEC table code
    int32_t Inversion;       // 0 " - ", 1 Off, 2 On
    int32_t RollOff;         // 1 = 0.35, 2 = 0.25, 3 = 0.20, 4 = 0.15, 5 = 0.10, 6 = 0.05
    int32_t Pilot;           // 0 " - ", 1 Off, 2 On
    int32_t Frame;           // 0 long, 1 short
    int32_t ModeFlag;        // 0 with DVB-S2 marks CCM ("c")
    int32_t StreamType;      // 0 Transport ... 3 Packetized
    int32_t StreamCount;     // input streams, 0 = single stream
    uint8_t StreamIds[16];   // input stream ids
    uint8_t Issyi;
    uint8_t Npd;
    uint8_t Reserved[2];     // alignment
    int32_t CarrierWidthKhz;
    int32_t BitRate;         // useful bit rate, bit/s
    int32_t LevelDbm;
    double Snr;              // dB
    double Ber;
    double PreBer;
} SignalInfoRec;
#pragma pack(pop)

typedef void (*StreamCallback)(const uint8_t* data, int32_t size);

SR_API int32_t CheckForDVB(void);
SR_API int32_t StartDVBEx(int32_t device);
SR_API int32_t StopDVB(void);
SR_API int32_t GetCaps(void);
SR_API int32_t SetChannelExEx(int32_t freqKhz, int32_t symbolRateSps, int32_t polarization, int32_t reserved0,
                       int32_t lof1Khz, int32_t lof2Khz, int32_t lofSwitchKhz,
                       int32_t reserved1, int32_t reserved2, int32_t reserved3, int32_t reserved4);
SR_API int32_t GetSignalEx(float* snrDb, float* ber);
SR_API int32_t GetSignalExEx(uint8_t* locked, uint8_t* qualityPercent, int32_t* levelDbm, float* snrDb, float* ber);
SR_API int32_t SignalInfo(SignalInfoRec* record);
SR_API int32_t RFScan(int32_t freqKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz, int32_t lofSwitchKhz,
               double* levelDbm);
// Blind search around freqKhz. It locks the strongest carrier it can decode whose occupied band
// contains freqKhz or whose centre lies within searchBandKhz of it; rateSps is the lowest symbol
// rate searched (narrower carriers are not looked for). BLScanEx's selector names the standard
// searched: 0 any, 1 DVB-S, 2 DVB-S2 (with S2X); other codes of the standards table find nothing
// on a satellite demodulator. Returns non-zero when the search ran; record->Locked says whether
// a carrier was found (the record is left as it was otherwise, apart from Locked).
SR_API int32_t BLScan(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz,
               int32_t lofSwitchKhz, int32_t rateSps, SignalInfoRec* record);
SR_API int32_t BLScanEx(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz,
                 int32_t lofSwitchKhz, int32_t rateSps, int32_t selector, SignalInfoRec* record);
// count samples of 2 bytes each: I then Q, signed 8-bit
SR_API int32_t IQScan(int32_t inputPoint, uint8_t* samples, int32_t count);
SR_API int32_t PLSSel(uint8_t mode, int32_t code);
SR_API int32_t MISSel(int32_t enable, uint8_t streamId, uint8_t mask);
SR_API int32_t SetFilter(int32_t pid, StreamCallback callback, int32_t reserved0, int32_t reserved1, int32_t* handle);
SR_API int32_t DelFilter(int32_t handle);
SR_API int32_t SendDiseqCmd(const uint8_t* message, int32_t length);

// Simulator only, optional for a caller: the library's clock in ms. NULL restores the wall clock.
SR_API void SimSetTimeSource(int64_t (*nowMs)(void));
// Simulator only, optional for a caller that runs on virtual time: with a time source set, each
// call hands the time it costs (ms: a level reading, a search, a capture, the DiSEqC bus, ...)
// to advanceMs, which must move the caller's clock on by that much, so the caller sees the same
// durations as with a real card. NULL: the library keeps that time to itself (the caller's clock
// only catches up at its own waits).
SR_API void SimSetTimeAdvance(void (*advanceMs)(int64_t ms));

#ifdef __cplusplus
}  // extern "C"

static_assert(sizeof(SignalInfoRec) == 112, "SignalInfoRec is 112 bytes");
static_assert(offsetof(SignalInfoRec, Locked) == 0);
static_assert(offsetof(SignalInfoRec, FreqKhz) == 4);
static_assert(offsetof(SignalInfoRec, PolCode) == 8);
static_assert(offsetof(SignalInfoRec, SymbolRate) == 12);
static_assert(offsetof(SignalInfoRec, Standard) == 16);
static_assert(offsetof(SignalInfoRec, Modulation) == 20);
static_assert(offsetof(SignalInfoRec, Fec) == 24);
static_assert(offsetof(SignalInfoRec, Inversion) == 28);
static_assert(offsetof(SignalInfoRec, RollOff) == 32);
static_assert(offsetof(SignalInfoRec, Pilot) == 36);
static_assert(offsetof(SignalInfoRec, Frame) == 40);
static_assert(offsetof(SignalInfoRec, ModeFlag) == 44);
static_assert(offsetof(SignalInfoRec, StreamType) == 48);
static_assert(offsetof(SignalInfoRec, StreamCount) == 52);
static_assert(offsetof(SignalInfoRec, StreamIds) == 56);
static_assert(offsetof(SignalInfoRec, Issyi) == 72);
static_assert(offsetof(SignalInfoRec, Npd) == 73);
static_assert(offsetof(SignalInfoRec, CarrierWidthKhz) == 76);
static_assert(offsetof(SignalInfoRec, BitRate) == 80);
static_assert(offsetof(SignalInfoRec, LevelDbm) == 84);
static_assert(offsetof(SignalInfoRec, Snr) == 88);
static_assert(offsetof(SignalInfoRec, Ber) == 96);
static_assert(offsetof(SignalInfoRec, PreBer) == 104);
#endif
