/*
 * Maps the tuner library's numeric codes to fixed display texts and numbers through constant
 * arrays indexed directly by code. textAt checks the bounds of every text lookup, and the two
 * number lookups check their own. The DVB-S2 tables share one MODCOD index: kModcodFec links a
 * MODCOD to a FEC code, and kFamilies links a modulation to a range of MODCODs. dvbs2Modcod and
 * requiredEsNo combine these tables with rule rows to give a required Es/N0 from a signal record's
 * codes.
 */
#include "config/CodeTables.h"

namespace {

// Negative or too-large codes give kUnknownCodeText rather than reading outside the array; entries
// are converted from Latin-1.
template <size_t N>
QString textAt(const std::array<const char*, N>& table, int code) {
    if (code < 0 || code >= int(N)) return kUnknownCodeText;
    return QString::fromLatin1(table[size_t(code)]);
}

// Index = modulation code, 34 entries; the leading blanks line up the columns of the lists.
constexpr std::array<const char*, kModulationCount> kModulation = {
    " ? ",       " QPSK",       " 8PSK",       "16APSK",     "32APSK",    " QPSK2",   "QPSK_T",
    "8PSK_T",    "16QAM_T",     "  DSS",       " BPSK",      " OQPSK",    "DC2_COMBO", "DC2_SPLIT_I",
    "DC2_SPLIT_Q", "DC2_OQPSK", " 8VSB",       " 16VSB",     " 16QAM",    " 32QAM",   " 64QAM",
    "128QAM",    "256QAM",      "512QAM",      "1024QAM",    "4096QAM",   "64APSK",   "128APSK",
    "256APSK",   "8APSK_L",     "16APSK_L",    "32APSK_L",   "64APSK_L",  "256APSK_L",
};

constexpr std::array<const char*, 2> kPolarization = {"H/L (18V)", "V/R (13V)"};
constexpr std::array<const char*, 2> kOffOn = {"Off", " On"};

// Index = FEC code, 28 entries; codes 10 and up are the DVB-S2 low and unusual rates, listed after
// the common ones.
constexpr std::array<const char*, kFecCount> kFec = {
    " ? ", "1/2", "2/3",  "3/4",   "4/5",   "5/6",   "6/7",   "7/8",   "8/9",   "9/10",
    "1/4", "1/3", "2/5",  "3/5",   "5/9",   "7/9",   "8/15",  "11/15", "13/18", "9/20",
    "11/20", "23/36", "25/36", "13/45", "26/45", "28/45", "32/45", "77/90",
};

constexpr std::array<const char*, 5> kCodingMode = {"CCM", "ACM", "VCM", "ACM1", "VCM1"};

constexpr std::array<const char*, kStandardCount> kStandard = {
    " ? ", "DVB-S", "DVB-S2", " DSS", "TURBO", " DC2", "DVBT", "DVBT2", "DVBC", "DVBC2", "ATSC", "ISDBT", "ISDBS",
};

constexpr std::array<const char*, 3> kSwitchState = {" - ", "Off", " On"};
constexpr std::array<const char*, 2> kFrameSize = {"Long", "Short"};
constexpr std::array<const char*, 4> kStreamType = {"Transport", "Reserved", "Continuous", "Packetized"};

// Each row holds name, Fmin, Fmax, Fswap, Lo1 and Lo2 in MHz. For example, row 3 covers
// 10700..12750 with a switch at 11700 and LOs of 9750/10600, and row 5 (C band) has an LO above
// the band.
constexpr std::array<BandPreset, kBandPresetCount> kBands = {{
    {"Custom ", 0, 0, 0, 0, 0},
    {"Ku low  < 11.90 GHz", 10700, 11900, 11900, 9750, 9750},
    {"Ku high > 11.55 GHz", 11550, 12750, 11550, 10600, 10600},
    {"Ku   10.7-12.75 GHz", 10700, 12750, 11700, 9750, 10600},
    {"Ku circular ", 11700, 12750, 12750, 10750, 10750},
    {"C  standard", 3400, 4200, 4200, 5150, 5150},
    {"C        3.0 - 4.2  GHz", 3000, 4200, 4200, 5150, 5150},
    {"C        3.8 - 5.0  GHz", 3800, 5000, 5000, 5950, 5950},
    {"Ka(A) 18.2-19.2 GHz", 18200, 19200, 19200, 17250, 17250},
    {"Ka(B) 19.2-20.2 GHz", 19200, 20200, 20200, 18250, 18250},
    {"Ka(C) 20.2-21.2 GHz", 20200, 21200, 21200, 19250, 19250},
    {"Ka(D) 21.2-22.2 GHz", 21200, 22200, 22200, 20250, 20250},
    {"Ka    Inverto LNB ", 19700, 20250, 20250, 21200, 21200},
    {"X        7.25-7.75 GHz", 7250, 7750, 7750, 6300, 6300},
    {"X ext  7.25-8.45 GHz", 7250, 8450, 8450, 6300, 6300},
}};

// Pairs each name with its constant from StreamReaderCaps.h, in the order the names are listed.
constexpr std::array<CapabilityBit, kCapabilityCount> kCapabilities = {{
    {"BITFLT", kCapBitFilter},   {"RC", kCapRemoteControl},   {"GETMAC", kCapGetMac},
    {"SIGNALEX", kCapSignalEx},  {"SIMPLETB", kCapSimpleTuneBox}, {"DISEQC10", kCapDiseqc10},
    {"DISEQC1X", kCapDiseqc1x},  {"DISEQC2X", kCapDiseqc2x}, {"RFSCAN", kCapRfScan},
    {"BLSCAN", kCapBlScan},      {"IQSCAN", kCapIqScan},     {"MISSEL", kCapMisSel},
    {"EEPROM", kCapEeprom},      {"SIGINFO", kCapSignalInfo}, {"SIGINFO2", kCapSignalInfo2},
    {"RFSCAN2", kCapRfScan2},    {"BLSCAN2", kCapBlScan2},   {"PLSSEL", kCapPlsSel},
    {"IQSCAN2", kCapIqScan2},    {"BBFRAME", kCapBbFrame},   {"MODSEL", kCapModSel},
    {"MODINV", kCapModInv},      {"AIRSCAN", kCapAirScan},
}};

// Index = MODCOD 0..31; the last three entries are placeholder texts for codes with no named
// MODCOD.
constexpr std::array<const char*, 32> kPlsModcod = {
    " < ? >  ",
    "QPSK2 1/4", "QPSK2 1/3", "QPSK2 2/5", "QPSK2 1/2", "QPSK2 3/5", "QPSK2 2/3",
    "QPSK2 3/4", "QPSK2 4/5", "QPSK2 5/6", "QPSK2 8/9", "QPSK2 9/10",
    "8PSK 3/5", "8PSK 2/3", "8PSK 3/4", "8PSK 5/6", "8PSK 8/9", "8PSK 9/10",
    "16APSK 2/3", "16APSK 3/4", "16APSK 4/5", "16APSK 5/6", "16APSK 8/9", "16APSK 9/10",
    "32APSK 3/4", "32APSK 4/5", "32APSK 5/6", "32APSK 8/9", "32APSK 9/10",
    "  - ? -  ", " - ? ? - ", "- ? ? ? -",
};

constexpr std::array<const char*, 33> kModcodRate = {
    "-?-",
    "1/4", "1/3", "2/5", "1/2", "3/5", "2/3", "3/4", "4/5", "5/6", "8/9", "9/10",
    "3/5", "2/3", "3/4", "5/6", "8/9", "9/10",
    "2/3", "3/4", "4/5", "5/6", "8/9", "9/10",
    "3/4", "4/5", "5/6", "8/9", "9/10",
    " ? ", "? ?", "???", " - ",
};

// Each MODCOD maps to the FEC code of its rate: MODCOD 1 (1/4) maps to 10, which fecName writes as
// "1/4", MODCOD 4 (1/2) maps to 1, and 8PSK 3/5 (12) maps to 13. Entries 29..33 map to 0.
constexpr std::array<int16_t, 34> kModcodFec = {
    0,
    10, 11, 12, 1, 13, 2, 3, 4, 5, 8, 9,
    13, 2, 3, 5, 8, 9,
    2, 3, 4, 5, 8, 9,
    3, 4, 5, 8, 9,
    0, 0, 0, 0, 0,
};

// Ideal Es/N0 of the DVB-S2 MODCODs (ETSI EN 302 307-1, AWGN, normal frames), dB.
constexpr std::array<float, 33> kModcodEsNo = {
    2.69f,
    -2.35f, -1.24f, -0.30f, 1.00f, 2.23f, 3.10f, 4.03f, 4.68f, 5.18f, 6.20f, 6.42f,
    5.50f, 6.62f, 7.91f, 9.35f, 10.69f, 10.98f,
    8.97f, 10.21f, 11.03f, 11.61f, 12.89f, 13.13f,
    12.73f, 13.64f, 14.28f, 15.69f, 16.05f,
    -10.0f, -20.0f, -30.0f, -40.0f,
};

// MODCOD range of each DVB-S2 modulation code.
struct ModcodFamily {
    int modulation, first, last;
};
// QPSK2 (5) owns MODCODs 1..11, 8PSK (2) owns 12..17, 16APSK (3) owns 18..23 and 32APSK (4) owns
// 24..28.
constexpr std::array<ModcodFamily, 4> kFamilies = {{{5, 1, 11}, {2, 12, 17}, {3, 18, 23}, {4, 24, 28}}};

// A sentinel FEC value that matches any FEC code of 8 or above.
constexpr int kFec8AndAbove = -8;

struct EsNoRow {
    // Modulation code as modulationName numbers it.
    int modulation;
    int fec;      // FEC code (fecName); kFec8AndAbove stands for "8 and above"
    int streams;  // -1 any, 0 single stream, 1 several streams
    // Required Es/N0 in dB.
    float esNo;
};

// Values that hold whatever the standard; the DVB-S2 MODCOD values (modcodRequiredEsNo) override them.
constexpr EsNoRow kEsNoRows[] = {
    {1, 1, -1, 2.69f}, {1, 2, -1, 4.36f}, {1, 3, -1, 5.46f}, {1, 4, -1, 6.01f},
    {1, 5, -1, 6.53f}, {1, 6, -1, 6.9f},  {1, 7, -1, 7.24f},
    {2, 2, -1, 8.12f}, {2, 5, -1, 10.42f}, {2, 8, -1, 11.22f},
    {3, 3, 1, 11.43f}, {3, 4, 1, 12.11f}, {3, 7, 1, 13.12f}, {3, kFec8AndAbove, 1, 14.12f},
    {3, 3, 0, 13.99f}, {3, 4, 0, 14.67f}, {3, 7, 0, 15.68f}, {3, kFec8AndAbove, 0, 16.68f},
};

}  // namespace

QString modulationName(int code) { return textAt(kModulation, code); }
QString polarizationName(int code) { return textAt(kPolarization, code); }
QString offOnName(int code) { return textAt(kOffOn, code); }
QString fecName(int code) { return textAt(kFec, code); }
// The blind-scan lists write "0/1" where the main lists write " ? ".
QString fecNameBlindScan(int code) { return code == 0 ? QStringLiteral("0/1") : fecName(code); }
QString codingModeName(int index) { return textAt(kCodingMode, index); }
QString standardName(int code) { return textAt(kStandard, code); }
QString switchStateName(int code) { return textAt(kSwitchState, code); }
QString frameSizeName(int code) { return textAt(kFrameSize, code); }
QString streamTypeName(int code) { return textAt(kStreamType, code); }

const std::array<BandPreset, kBandPresetCount>& bandPresets() { return kBands; }
const std::array<CapabilityBit, kCapabilityCount>& capabilityBits() { return kCapabilities; }

QString plsModcodName(int modcod) { return textAt(kPlsModcod, modcod); }
QString modcodCodeRate(int modcod) { return textAt(kModcodRate, modcod); }

int modcodFecCode(int modcod) {
    return modcod >= 0 && modcod < int(kModcodFec.size()) ? kModcodFec[size_t(modcod)] : 0;
}

float modcodRequiredEsNo(int modcod) {
    return modcod >= 0 && modcod < int(kModcodEsNo.size()) ? kModcodEsNo[size_t(modcod)] : 0.0f;
}

// FEC 0 returns 0 at once. Otherwise only the family of the given modulation is searched, for the
// first MODCOD whose FEC code matches. For example, (2, 2) finds kModcodFec[13] = 2 and returns 13
// (8PSK 2/3), and (2, 1) finds nothing and returns 0.
int dvbs2Modcod(int modulation, int fec) {
    if (fec == 0) return 0;
    for (const ModcodFamily& family : kFamilies) {
        if (family.modulation != modulation) continue;
        for (int m = family.first; m <= family.last; ++m)
            if (kModcodFec[size_t(m)] == fec) return m;
    }
    return 0;
}

// Every row that matches overwrites `value`, so the last matching row wins. Example: modulation 3,
// fec 9, one stream, standard 2, frame 1 takes the row (3, 8+, 0) = 16.68, then MODCOD 23 gives
// 13.13, and the short frame makes it 13.43.
float requiredEsNo(int modulation, int fec, int standard, int streamCount, int frame, float noMatch) {
    float value = noMatch;
    for (const EsNoRow& row : kEsNoRows) {
        if (row.modulation != modulation) continue;
        // The sentinel row skips FEC codes below 8; every other row needs an exact FEC match.
        if (row.fec == kFec8AndAbove ? fec < 8 : row.fec != fec) continue;
        // A row with streams -1 matches any count; streams 1 needs a nonzero StreamCount, and
        // streams 0 needs StreamCount 0.
        if (row.streams >= 0 && (streamCount != 0) != (row.streams == 1)) continue;
        value = row.esNo;
    }
    // QPSK2 MODCODs apply to any standard; 8PSK, 16APSK and 32APSK ones only with DVB-S2.
    const int modcod = dvbs2Modcod(modulation, fec);
    // The MODCOD value replaces any row value, but only for QPSK2 or for Standard 2.
    if (modcod != 0 && (modulation == 5 || standard == 2)) value = kModcodEsNo[size_t(modcod)];
    // The 0.3 dB is added in double precision and the sum then narrowed back to float.
    if (frame == 1) value = float(double(value) + 0.3);  // short frames
    return value;
}
