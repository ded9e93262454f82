// The second stage of the feed report: the refresh of the signal record, the mode text, the MODCOD
// tokens of the demodulator (input point 24) counted per MODCOD, the family sums and the forecast of
// the MODCODs in use with their link margins, and the report's title position text.
#pragma once

#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "StreamReaderApi.h"
#include "feedreport/IqStatistics.h"

// ---- Record refresh ----------------------------------------------------------------------------------

// Merges the refreshed record `fresh` (SignalInfo's answer) with `copy` (the record before the call).
// `rememberedModulation` is the run's remembered modulation index; `signalSnr` follows the record's
// SNR. False when the symbol rate is 0 afterwards: the run ends.
bool mergeRefreshedRecord(const SignalInfoRec& copy, SignalInfoRec& fresh, int rememberedModulation,
                          float& signalSnr);

// Required Es/N0 of the locked MODCOD, dB; `signalSnr` when no rule applies.
float feedRequiredEsNo(const SignalInfoRec& record, float signalSnr);

// ---- MODCOD tokens -----------------------------------------------------------------------------------

struct ModcodToken {
    uint32_t N = 0;     // token count (32-bit: a long capture may pass 65535)
    uint16_t Io = 0;    // first value of the first byte's 8-wide bin
    uint16_t Qo = 0;    // first value of the second byte's 8-wide bin
    uint16_t Npc = 0, Nstr = 0;
    QString Str;        // MODCOD name
    QString FEC;        // code rate name
    float LM = 0;       // Es/N0 the MODCOD needs, dB
};
constexpr int kTokenRows = 5, kTokenColumns = 33;
using ModcodTokenTable = std::array<std::array<ModcodToken, kTokenColumns>, kTokenRows>;

ModcodTokenTable buildModcodTokenTable();
// Token density of one or more captures at input point 24: byte pairs taken unsigned, DVB-S2X
// scaled like the constellation.
void accumulateTokens(DensityGrid& density, const uint8_t* samples, int points, const IqMapping& mapping);
// Counts every MODCOD's 8 x 8 cell and the row totals (column 32).
void countTokens(ModcodTokenTable& table, const DensityGrid& density);

enum ModcodFamily { FamilyQpsk, Family8psk, Family16apsk, Family32apsk, kFamilyCount };
// Family of a token column (QPSK 0..11, 8PSK 12..17, 16APSK 18..23, 32APSK 24..28), -1 for 29..31.
int familyOfColumn(int column);
// FEC code (code table 4) of a token cell's MODCOD.
int tokenFecCode(int row, int column);

struct FamilyCell {
    uint32_t count = 0;
    int row = 0, column = 0;
};
struct TokenSummary {
    std::array<uint32_t, kTokenRows> rowTotal{};
    std::array<uint64_t, kFamilyCount> sum{};
    std::array<FamilyCell, kFamilyCount> largest{};
    int dominantRow = 0;      // F: strictly largest total, the first on ties
    uint64_t total = 1;       // R: all tokens (0 counts as 1)
    int runModulation = 0;    // the run's modulation index after the token rules
};
// The token rules after a forecast step; `runModulation` is the run's modulation index before.
TokenSummary summarizeTokens(const ModcodTokenTable& table, int runModulation);
// "% Modul" of row r: round(T_r * 100 / R).
int rowPercent(const TokenSummary& s, int row);

// ---- Forecast summary --------------------------------------------------------------------------------

struct ForecastLine {
    int family = 0;
    QString name;              // " QPSK ", " 8PSK ", "16APSK", "32APSK"
    int percentOfTokens = 0;
    QString fec;
    int percentInFamily = 0;
    float lm = 0;
    bool highlighted = false;
    bool single = false;       // the single-MODCOD QPSK line
    QString singleText;        // its text (" QPSK 3/4", " QPSK  ?  ", "  Unknown ")
};
struct ForecastResult {
    std::vector<ForecastLine> lines;
    QString labelAppend;                    // appended to the row label
    std::optional<float> rowMargin;         // the value of the last line drawn
    std::optional<float> highlightedMargin; // shown as "SNR regarding LM"
};
// The forecast summary: family lines, highlight rules, and the record's modulation, FEC and standard
// updates. `sf` is the forecast SNR.
ForecastResult forecastSummary(const ModcodTokenTable& table, const TokenSummary& s, float sf,
                               SignalInfoRec& record);

