// Constant tables that turn the tuner library's numeric codes into the texts of lists, reports and
// exports, plus the band presets, the capability bits and the per-MODCOD tables. Texts are exact,
// blanks included. A code outside a text table gives kUnknownCodeText (" ? ", the text the tables
// themselves use for an unknown code); a code outside a number table gives 0.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "StreamReaderCaps.h"

inline const QString kUnknownCodeText = QStringLiteral(" ? ");

QString modulationName(int code);      // modulation codes 0..33 of the signal record (5 -> " QPSK2")
QString polarizationName(int code);    // 0 "H/L (18V)", 1 "V/R (13V)"
QString offOnName(int code);           // ISSYI / NPD flags: 0 "Off", 1 " On"
QString fecName(int code);             // FEC codes 0..27 of the main lists (0 -> " ? ")
QString fecNameBlindScan(int code);    // the blind-scan lists' FEC texts: fecName, but 0 -> "0/1"
QString codingModeName(int index);     // 0..4 "CCM", "ACM", "VCM", "ACM1", "VCM1"
QString standardName(int code);        // delivery system codes 0..12
QString switchStateName(int code);     // I/Q inversion and pilot codes 0..2
QString frameSizeName(int code);       // 0 "Long", 1 "Short"
QString streamTypeName(int code);      // stream type codes 0..3

constexpr int kModulationCount = 34;
constexpr int kFecCount = 28;
constexpr int kStandardCount = 13;

// Receive band presets, row = item of the band list. Row 0 ("Custom ") carries no numbers:
// applying it restores the settings file's values.
struct BandPreset {
    const char* name;
    int32_t FminMhz, FmaxMhz, FswapMhz, Lo1Mhz, Lo2Mhz;
};
constexpr int kBandPresetCount = 15;
const std::array<BandPreset, kBandPresetCount>& bandPresets();

// The 23 named capability bits of GetCaps in the order they are listed (bit 15 has no name); the
// values come from the library's own header.
struct CapabilityBit {
    const char* name;
    int32_t value;
};
constexpr int kCapabilityCount = 23;
const std::array<CapabilityBit, kCapabilityCount>& capabilityBits();

QString plsModcodName(int modcod);     // DVB-S2 MODCOD 0..31 ("QPSK2 1/4" ...)
QString modcodCodeRate(int modcod);    // code rate text of MODCOD 0..32 (outside: kUnknownCodeText)
int modcodFecCode(int modcod);         // 0..33: the FEC code (fecName) of the MODCOD's code rate
float modcodRequiredEsNo(int modcod);  // 0..32, dB: ideal Es/N0 of DVB-S2 MODCODs 1..28

// DVB-S2 MODCOD 1..28 of a modulation code (5 QPSK2, 2 8PSK, 3 16APSK, 4 32APSK) and a FEC code
// (fecName's codes); 0 when the pair is no DVB-S2 MODCOD.
int dvbs2Modcod(int modulation, int fec);

// Required Es/N0 (dB) of a locked carrier from its signal record's Modulation, Fec, Standard,
// StreamCount and Frame codes: the rule rows are applied in order (DVB-S values first, then the
// DVB-S2 values when Standard is 2), `noMatch` when no row applies, then +0.3 dB for short frames
// (Frame 1). Callers pass their own `noMatch`: 0.1 for Get Lock, 0 for the blind scan, the measured
// SNR for the feed report.
float requiredEsNo(int modulation, int fec, int standard, int streamCount, int frame, float noMatch);
