/*
 * Turns the text of a carrier description into enum values and record codes, and derives link
 * figures from them. A FEC code is an index into kFec throughout: parseFec returns it, codeRate
 * and kbch read rates by it, and the MODCOD tables store it. requiredEsNoDb takes its threshold
 * from the DVB-S switch, the DVB-S2 table indexed by dvbs2Modcod, the DVB-S2X table or a
 * Shannon-based estimate. channelBer and decodedBer turn an Es/N0, and a margin over that
 * threshold, into error rates.
 */
#include "Modcod.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace modcod {
namespace {

// One FEC code: the text parseFec matches and the fraction codeRate divides. Entry 0 is a
// placeholder for code 0, which parseFec never returns and codeRate treats as out of range.
struct FecEntry {
    const char* name;
    int num, den;
};
// Index = FEC code of the signal record.
constexpr FecEntry kFec[] = {
    {"", 0, 1},       {"1/2", 1, 2},     {"2/3", 2, 3},     {"3/4", 3, 4},     {"4/5", 4, 5},
    {"5/6", 5, 6},    {"6/7", 6, 7},     {"7/8", 7, 8},     {"8/9", 8, 9},     {"9/10", 9, 10},
    {"1/4", 1, 4},    {"1/3", 1, 3},     {"2/5", 2, 5},     {"3/5", 3, 5},     {"5/9", 5, 9},
    {"7/9", 7, 9},    {"8/15", 8, 15},   {"11/15", 11, 15}, {"13/18", 13, 18}, {"9/20", 9, 20},
    {"11/20", 11, 20}, {"23/36", 23, 36}, {"25/36", 25, 36}, {"13/45", 13, 45}, {"26/45", 26, 45},
    {"28/45", 28, 45}, {"32/45", 32, 45}, {"77/90", 77, 90},
};
// 28 entries, so the valid FEC codes are 1 to 27; parseFec and codeRate both bound the code by
// this count.
constexpr int kFecCount = int(sizeof(kFec) / sizeof(kFec[0]));

struct ModName {
    const char* name;
    Modulation m;
};
// Upper-case spellings compared with the caller's text after upper(), so "16apsk_l" matches too.
constexpr ModName kModNames[] = {
    {"QPSK", Modulation::Qpsk},       {"8PSK", Modulation::Psk8},         {"16APSK", Modulation::Apsk16},
    {"32APSK", Modulation::Apsk32},   {"8APSK_L", Modulation::Apsk8L},    {"16APSK_L", Modulation::Apsk16L},
    {"32APSK_L", Modulation::Apsk32L}, {"64APSK", Modulation::Apsk64},    {"64APSK_L", Modulation::Apsk64L},
    {"128APSK", Modulation::Apsk128}, {"256APSK", Modulation::Apsk256},   {"256APSK_L", Modulation::Apsk256L},
};

// The cast to unsigned char keeps std::toupper defined for bytes above 127 where char is signed.
std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// DVB-S2 MODCODs 1..28 as (modulation, FEC code) and their ideal Es/N0 (EN 302 307-1, dB).
struct S2Modcod {
    Modulation m;
    int fec;
    double esNoDb;
};
// The array index is the MODCOD number: dvbs2Modcod returns it and requiredEsNoDb reads kS2[mc],
// so the entries must stay in MODCOD order with the dummy at 0.
constexpr S2Modcod kS2[] = {
    {Modulation::Qpsk, 0, 0},  // MODCOD 0 is the dummy frame
    {Modulation::Qpsk, 10, -2.35},  {Modulation::Qpsk, 11, -1.24},  {Modulation::Qpsk, 12, -0.30},
    {Modulation::Qpsk, 1, 1.00},    {Modulation::Qpsk, 13, 2.23},   {Modulation::Qpsk, 2, 3.10},
    {Modulation::Qpsk, 3, 4.03},    {Modulation::Qpsk, 4, 4.68},    {Modulation::Qpsk, 5, 5.18},
    {Modulation::Qpsk, 8, 6.20},    {Modulation::Qpsk, 9, 6.42},    {Modulation::Psk8, 13, 5.50},
    {Modulation::Psk8, 2, 6.62},    {Modulation::Psk8, 3, 7.91},    {Modulation::Psk8, 5, 9.35},
    {Modulation::Psk8, 8, 10.69},   {Modulation::Psk8, 9, 10.98},   {Modulation::Apsk16, 2, 8.97},
    {Modulation::Apsk16, 3, 10.21}, {Modulation::Apsk16, 4, 11.03}, {Modulation::Apsk16, 5, 11.61},
    {Modulation::Apsk16, 8, 12.89}, {Modulation::Apsk16, 9, 13.13}, {Modulation::Apsk32, 3, 12.73},
    {Modulation::Apsk32, 4, 13.64}, {Modulation::Apsk32, 5, 14.28}, {Modulation::Apsk32, 8, 15.69},
    {Modulation::Apsk32, 9, 16.05},
};

// DVB-S2X additions (EN 302 307-2, ideal Es/N0, dB).
constexpr S2Modcod kS2x[] = {
    {Modulation::Qpsk, 23, -2.03},    {Modulation::Qpsk, 19, 0.22},     {Modulation::Qpsk, 20, 1.45},
    {Modulation::Apsk8L, 14, 4.73},   {Modulation::Apsk8L, 24, 5.13},   {Modulation::Psk8, 21, 6.12},
    {Modulation::Psk8, 22, 7.02},     {Modulation::Psk8, 18, 7.49},     {Modulation::Apsk16L, 1, 5.97},
    {Modulation::Apsk16L, 16, 6.55},  {Modulation::Apsk16L, 14, 6.84},  {Modulation::Apsk16L, 13, 7.51},
    {Modulation::Apsk16L, 2, 8.43},   {Modulation::Apsk16, 24, 7.51},   {Modulation::Apsk16, 13, 7.80},
    {Modulation::Apsk16, 25, 8.10},   {Modulation::Apsk16, 21, 8.38},   {Modulation::Apsk16, 22, 9.27},
    {Modulation::Apsk16, 18, 9.71},   {Modulation::Apsk16, 15, 10.65},  {Modulation::Apsk16, 27, 11.99},
    {Modulation::Apsk32L, 2, 11.10},  {Modulation::Apsk32, 26, 11.75},  {Modulation::Apsk32, 17, 12.17},
    {Modulation::Apsk32, 15, 12.73},  {Modulation::Apsk64L, 26, 13.98}, {Modulation::Apsk64, 17, 14.81},
    {Modulation::Apsk64, 15, 15.47},  {Modulation::Apsk64, 4, 15.87},   {Modulation::Apsk64, 5, 16.55},
    {Modulation::Apsk128, 3, 17.73},  {Modulation::Apsk128, 15, 18.53}, {Modulation::Apsk256L, 2, 17.24},
    {Modulation::Apsk256, 26, 18.59}, {Modulation::Apsk256, 3, 19.57},
};

// DVB-S (EN 300 421) QPSK, Es/N0 for quasi-error-free output after the Reed-Solomon decoder.
double dvbsRequired(int fec) {
    // FEC codes 1 to 7 are the DVB-S rates 1/2 to 7/8; every other code, 0 included, gets the 7/8
    // figure.
    switch (fec) {
    case 1: return 2.69;
    case 2: return 4.36;
    case 3: return 5.46;
    case 4: return 6.01;
    case 5: return 6.53;
    case 6: return 6.90;
    case 7: return 7.24;
    default: return 7.24;
    }
}

// BCH information bits per FEC frame (normal 64800, short 16200) of the DVB-S2 code rates.
int kbch(int fec, bool shortFrame) {
    // Rows hold the rates with both frame sizes tabulated; any other code goes through the formula
    // below, e.g. code 9 (9/10), normal frame: lround(0.9 × 64800) − 192 = 58128.
    struct Row {
        int fec, normal, shortK;
    };
    static constexpr Row rows[] = {{10, 16008, 3072}, {11, 21408, 5232}, {12, 25728, 6312}, {1, 32208, 7032},
                                   {13, 38688, 9552}, {2, 43040, 10632}, {3, 48408, 11712}, {4, 51648, 12432},
                                   {5, 53840, 13152}, {8, 57472, 14232}};
    for (const Row& r : rows)
        if (r.fec == fec) return shortFrame ? r.shortK : r.normal;
    const int n = shortFrame ? 16200 : 64800;
    return int(std::lround(codeRate(fec) * n)) - 192;  // other rates: code rate less the BCH parity
}

double qFunction(double x) { return 0.5 * std::erfc(x / std::sqrt(2.0)); }

}  // namespace

std::optional<Modulation> parseModulation(const std::string& text) {
    const std::string u = upper(text);
    for (const ModName& n : kModNames)
        if (u == n.name) return n.m;
    return std::nullopt;
}

std::optional<DvbSystem> parseSystem(const std::string& text) {
    const std::string u = upper(text);
    if (u == "DVB-S") return DvbSystem::S;
    if (u == "DVB-S2") return DvbSystem::S2;
    if (u == "DVB-S2X") return DvbSystem::S2X;
    return std::nullopt;
}

// Starts at 1, so the empty name of entry 0 never matches; the comparison is exact, so callers
// trim first.
std::optional<int> parseFec(const std::string& text) {
    for (int i = 1; i < kFecCount; ++i)
        if (text == kFec[i].name) return i;
    return std::nullopt;
}

int bitsPerSymbol(Modulation m) {
    switch (m) {
    case Modulation::Qpsk: return 2;
    case Modulation::Psk8:
    case Modulation::Apsk8L: return 3;
    case Modulation::Apsk16:
    case Modulation::Apsk16L: return 4;
    case Modulation::Apsk32:
    case Modulation::Apsk32L: return 5;
    case Modulation::Apsk64:
    case Modulation::Apsk64L: return 6;
    case Modulation::Apsk128: return 7;
    case Modulation::Apsk256:
    case Modulation::Apsk256L: return 8;
    }
    return 2;
}

// Codes 0, negative or from kFecCount up give 0.5; code 3 gives 0.75.
double codeRate(int fecCode) {
    if (fecCode <= 0 || fecCode >= kFecCount) return 0.5;
    return double(kFec[fecCode].num) / kFec[fecCode].den;
}

// Only QPSK depends on the system: DVB-S gives 1, DVB-S2 and DVB-S2X both give 5.
int recordModulation(DvbSystem system, Modulation m) {
    switch (m) {
    case Modulation::Qpsk: return system == DvbSystem::S ? 1 : 5;
    case Modulation::Psk8: return 2;
    case Modulation::Apsk16: return 3;
    case Modulation::Apsk32: return 4;
    case Modulation::Apsk64: return 26;
    case Modulation::Apsk128: return 27;
    case Modulation::Apsk256: return 28;
    case Modulation::Apsk8L: return 29;
    case Modulation::Apsk16L: return 30;
    case Modulation::Apsk32L: return 31;
    case Modulation::Apsk64L: return 32;
    case Modulation::Apsk256L: return 33;
    }
    return 0;
}

// DVB-S uses dvbsRequired and ignores the modulation and the frame length.
double requiredEsNoDb(DvbSystem system, Modulation m, int fecCode, bool shortFrame) {
    double value;
    if (system == DvbSystem::S) {
        value = dvbsRequired(fecCode);
    } else {
        // The system is not checked here, so an S2X carrier whose pair is also a DVB-S2 MODCOD
        // takes the DVB-S2 figure.
        const int mc = dvbs2Modcod(m, fecCode);
        if (mc > 0) {
            value = kS2[mc].esNoDb;
        } else {
            // Not tabulated: a fixed distance above the Shannon bound of the spectral efficiency.
            value = 10.0 * std::log10(std::pow(2.0, bitsPerSymbol(m) * codeRate(fecCode)) - 1.0) + 1.2;
            // A matching DVB-S2X entry replaces the estimate, which stays only for pairs in
            // neither table: QPSK 5/9 (code 14) gives 2^(2 × 5/9) − 1 ≈ 1.16, 10·log10 ≈ 0.65,
            // plus 1.2 ≈ 1.85 dB.
            for (const S2Modcod& x : kS2x)
                if (x.m == m && x.fec == fecCode) value = x.esNoDb;
        }
    }
    return shortFrame && system != DvbSystem::S ? value + 0.3 : value;
}

// The search starts at 1, so the dummy never matches and 0 always means no DVB-S2 number, even for
// pairs kS2x lists.
int dvbs2Modcod(Modulation m, int fecCode) {
    for (int i = 1; i <= 28; ++i)
        if (kS2[i].m == m && kS2[i].fec == fecCode) return i;
    return 0;
}

// DVB-S codes 4 (4/5), 6 (6/7) and any other fall to column 4 by the default.
int tokenColumn(DvbSystem system, Modulation m, int fecCode) {
    if (system == DvbSystem::S) {
        switch (fecCode) {
        case 1: return 0;
        case 2: return 1;
        case 3: return 2;
        case 5: return 3;
        case 7: return 5;
        default: return 4;
        }
    }
    const int mc = dvbs2Modcod(m, fecCode);
    return mc > 0 ? mc : 29;
}

double usefulBitRate(DvbSystem system, Modulation m, int fecCode, double symbolRateSps, bool shortFrame,
                     bool pilots) {
    const int bits = bitsPerSymbol(m);
    // E.g. 27.5 Msym/s QPSK 3/4: 27.5e6 × 2 × 0.75 × 188/204 ≈ 38.0 Mbit/s.
    if (system == DvbSystem::S) return symbolRateSps * bits * codeRate(fecCode) * 188.0 / 204.0;
    // One PL frame: 90-symbol header + the LDPC block in 90-symbol slots + a 36-symbol pilot
    // block after every 16 slots; its payload is Kbch less the 80-bit baseband header.
    const int nldpc = shortFrame ? 16200 : 64800;
    // Ceiling division into 90-symbol slots: a QPSK normal frame has 32400 symbols, (32400 + 89) /
    // 90 = 360 slots.
    const int slots = (nldpc / bits + 89) / 90;
    // The extra slot is the header; pilot blocks sit between groups of 16 slots, hence (slots − 1)
    // / 16: 360 slots give 22 blocks and 90 × 361 + 36 × 22 = 33282 symbols.
    const int symbols = 90 * (slots + 1) + (pilots ? 36 * ((slots - 1) / 16) : 0);
    // Continuing QPSK 3/4 with pilots at 27.5 Msym/s: 48408 − 80 = 48328 bits per 33282 symbols,
    // about 39.9 Mbit/s.
    return symbolRateSps * double(kbch(fecCode, shortFrame) - 80) / symbols;
}

double channelBer(Modulation m, double esNoDb) {
    const double esNo = std::pow(10.0, esNoDb / 10.0);
    const int k = bitsPerSymbol(m);
    const double points = std::pow(2.0, k);
    double ber;
    if (m == Modulation::Qpsk || m == Modulation::Psk8) {
        // For QPSK, 2/k = 1 and √2·sin(π/4) = 1, so this reduces to Q(√(Es/N0)).
        ber = 2.0 / k * qFunction(std::sqrt(2.0 * esNo) * std::sin(M_PI / points));
    } else {
        // Ring constellations behave close to a square QAM of the same size.
        ber = 4.0 / k * (1.0 - 1.0 / std::sqrt(points)) * qFunction(std::sqrt(3.0 * esNo / (points - 1.0)));
    }
    return std::clamp(ber, 0.0, 0.5);
}

// Margin 0 gives 1e-7 and −1 dB gives 1e-4; below about −2.23 dB the power exceeds 0.5 and is
// capped there.
double decodedBer(double marginDb) {
    // Steep waterfall: 1e-7 at the threshold, a decade per 0.33 dB.
    const double ber = std::pow(10.0, -7.0 - 3.0 * marginDb);
    // Results under 1e-10, margins above about 1 dB, read as exactly zero errors.
    if (ber < 1e-10) return 0.0;
    return std::min(ber, 0.5);
}

}  // namespace modcod
