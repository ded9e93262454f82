/*
 * Turns the tuner's IQ token captures into a MODCOD forecast and merges a refreshed search record
 * into the working one. The token table is built once; each capture is then added to a density
 * grid, the grid is counted into the table's cells, and the counts are summed per modulation
 * family. Those sums decide the forecast lines, the label text and the row margin. They also fill
 * in the record's modulation, standard and FEC.
 */
#include "feedreport/Forecast.h"

#include <algorithm>
#include <cmath>

#include "config/CodeTables.h"
#include "common/Rounding.h"

// `r` is the working record and `copy` the refreshed one. A zero Locked becomes -1 and is set back
// to 0 only when r's own symbol rate already lies in 50000..60000000. Otherwise r takes copy's
// rate. Returns false when the rate is still zero, but by then FreqKhz and Locked may already have
// changed.
bool mergeRefreshedRecord(const SignalInfoRec& copy, SignalInfoRec& r, int rememberedModulation, float& signalSnr) {
    if (r.Locked == 0) r.Locked = -1;
    if (r.FreqKhz != copy.FreqKhz) r.FreqKhz = copy.FreqKhz;
    if (r.SymbolRate < 50000 || r.SymbolRate > 60000000) {
        r.SymbolRate = copy.SymbolRate;
    } else {
        r.Locked = 0;
    }
    if (r.SymbolRate == 0) return false;
    // If copy has no modulation, the remembered one is used. If both are zero, r keeps its own. A
    // modulation of 0 or 1 gives standard 1, anything higher gives standard 2.
    int modulation = copy.Modulation == 0 ? rememberedModulation : copy.Modulation;
    if (modulation != 0) r.Modulation = modulation;
    if (r.Standard == 0) r.Standard = modulation < 2 ? 1 : 2;
    if (copy.Fec != 0) r.Fec = copy.Fec;
    r.Inversion = copy.Inversion;
    r.RollOff = copy.RollOff;
    r.Pilot = copy.Pilot;
    r.Frame = copy.Frame;
    r.ModeFlag = copy.ModeFlag;
    r.StreamType = copy.StreamType;
    r.StreamCount = copy.StreamCount;
    std::copy(std::begin(copy.StreamIds), std::end(copy.StreamIds), std::begin(r.StreamIds));
    r.Issyi = copy.Issyi;
    r.Npd = copy.Npd;
    // A width or bit rate below 50, and a level of exactly -100, count as not yet measured and are
    // taken from copy.
    if (r.CarrierWidthKhz < 50) r.CarrierWidthKhz = copy.CarrierWidthKhz;
    if (r.BitRate < 50) r.BitRate = copy.BitRate;
    if (r.LevelDbm == -100) r.LevelDbm = copy.LevelDbm;
    // The larger SNR is kept. A positive result is written back to `signalSnr`; otherwise r takes
    // `signalSnr` (r 0, copy 0, signalSnr 7.5 gives r.Snr 7.5).
    r.Snr = std::max(r.Snr, copy.Snr);
    if (r.Snr > 0) {
        signalSnr = float(r.Snr);
    } else {
        r.Snr = signalSnr;
    }
    r.Ber = copy.Ber;
    r.PreBer = copy.PreBer;
    return true;
}

float feedRequiredEsNo(const SignalInfoRec& r, float signalSnr) {
    return requiredEsNo(r.Modulation, r.Fec, r.Standard, r.StreamCount, r.Frame, signalSnr);
}

// Cell (r, j) counts the 8x8 block of the density grid starting at I = 8j, Q = 8r + 32; for
// example, row 1, column 3 covers I 24..31 and Q 40..47. Column 32 has no block and later holds
// the row's total.
ModcodTokenTable buildModcodTokenTable() {
    ModcodTokenTable t;
    for (int r = 0; r < kTokenRows; ++r) {
        for (int j = 0; j < 32; ++j) {
            ModcodToken& k = t[size_t(r)][size_t(j)];
            k = ModcodToken{};
            k.Io = uint16_t(8 * j);
            k.Qo = uint16_t(8 * r + 32);
            k.Str = plsModcodName(j);
            k.FEC = modcodCodeRate(j);
            k.LM = modcodRequiredEsNo(j);
        }
        t[size_t(r)][32] = ModcodToken{};
        if (r > 0) t[size_t(r)][0].Str = "? DVB-S2 ";
    }
    // Row 0 carries the DVB-S code rates first, then the low QPSK MODCODs of DVB-S2.
    struct Qpsk {
        const char *str, *fec;
        float lm;
    };
    static const Qpsk qpsk[] = {
        {"QPSK 1/2 ", "1/2 ", 2.6f},   {"QPSK 2/3 ", "2/3 ", 4.36f},  {"QPSK 3/4 ", "3/4 ", 5.46f},
        {"QPSK 5/6 ", "5/6 ", 6.53f},  {"QPSK2 1/2 ", "1/2 ", 1.0f},  {"QPSK 7/8 ", "7/8 ", 7.24f},
        {"QPSK2 2/3 ", "2/3 ", 3.1f},  {"QPSK2 3/4 ", "3/4 ", 4.03f}, {"QPSK2 4/5 ", "4/5 ", 4.68f},
        {"QPSK2 5/6 ", "5/6 ", 5.18f}, {"QPSK2 8/9 ", "8/9 ", 6.2f},  {"QPSK2 9/10", "9/10", 6.42f},
    };
    // Only the names and FEC texts of row 0's first twelve columns are replaced. The required
    // Es/N0 is replaced for the first six only; the other six keep the MODCOD table's values.
    for (int j = 0; j < 12; ++j) {
        t[0][size_t(j)].Str = qpsk[j].str;
        t[0][size_t(j)].FEC = qpsk[j].fec;
        if (j < 6) t[0][size_t(j)].LM = qpsk[j].lm;
    }
    return t;
}

// `samples` holds `points` I/Q byte pairs. With DVB-S2X each value is rescaled and rounded half to
// even (scale 0.5, shift 64: 200 becomes 164). Values outside the grid are clamped onto its edge
// cells rather than dropped.
void accumulateTokens(DensityGrid& density, const uint8_t* samples, int points, const IqMapping& mapping) {
    for (int s = 0; s < points; ++s) {
        int a = samples[2 * s], b = samples[2 * s + 1];
        if (mapping.s2x) {
            a = roundHalfEven(a * mapping.scale + mapping.shift);
            b = roundHalfEven(b * mapping.scale + mapping.shift);
        }
        ++density.at(std::clamp(a, 0, kDensitySize - 1), std::clamp(b, 0, kDensitySize - 1));
    }
}

// Counts are overwritten, not added, so this must run on the density grid after all captures are
// accumulated.
void countTokens(ModcodTokenTable& table, const DensityGrid& density) {
    for (auto& row : table) {
        uint32_t total = 0;
        for (int j = 0; j < 32; ++j) {
            ModcodToken& k = row[size_t(j)];
            uint32_t n = 0;
            for (int u = 0; u < 8; ++u)
                for (int t = 0; t < 8; ++t) n += density.at(k.Io + u, k.Qo + t);
            k.N = n;
            total += n;
        }
        row[32].N = total;
    }
}

// For example, row 0, column 4 ("QPSK2 1/2") gives code 1, while other rows use the MODCOD code of
// column 4.
int tokenFecCode(int row, int column) {
    // Row 0 lists DVB-S code rates first: its FEC codes are those of its own names, not of the
    // DVB-S2 MODCOD with the same column number.
    static const int rowZero[12] = {1, 2, 3, 5, 1, 7, 2, 3, 4, 5, 8, 9};
    if (row == 0 && column >= 0 && column < 12) return rowZero[column];
    return modcodFecCode(column);
}

// Columns 29..31 belong to no family. Their tokens count in the row totals but in no family's sum.
int familyOfColumn(int column) {
    if (column >= 0 && column <= 11) return FamilyQpsk;
    if (column >= 12 && column <= 17) return Family8psk;
    if (column >= 18 && column <= 23) return Family16apsk;
    if (column >= 24 && column <= 28) return Family32apsk;
    return -1;
}

// When `runModulation` is 0 it is inferred: tokens in column 0 of any row after row 0 give 2.
// Otherwise a dominant row other than row 0 gives 2, else 1. A result of 1 forces the dominant row
// back to row 0. Ties in row totals or cell counts keep the earlier row or cell. A zero total is
// stored as 1 so that percentages never divide by zero.
TokenSummary summarizeTokens(const ModcodTokenTable& table, int runModulation) {
    TokenSummary s;
    s.runModulation = runModulation;
    uint64_t all = 0;
    for (int r = 0; r < kTokenRows; ++r) {
        const auto& row = table[size_t(r)];
        if (r > 0 && s.runModulation == 0 && row[0].N > 0) s.runModulation = 2;
        uint32_t total = 0;
        for (int j = 0; j < 32; ++j) {
            const uint32_t n = row[size_t(j)].N;
            total += n;
            const int f = familyOfColumn(j);
            if (f < 0) continue;
            s.sum[size_t(f)] += n;
            if (n > s.largest[size_t(f)].count) s.largest[size_t(f)] = {n, r, j};
        }
        s.rowTotal[size_t(r)] = total;
        all += total;
        if (total > s.rowTotal[size_t(s.dominantRow)]) s.dominantRow = r;
    }
    if (s.runModulation == 0) s.runModulation = s.dominantRow != 0 ? 2 : 1;
    if (s.runModulation == 1) s.dominantRow = 0;
    s.total = all == 0 ? 1 : all;
    return s;
}

// For example, a row total of 37 out of 200 gives 18.5, which rounds half to even to 18.
int rowPercent(const TokenSummary& s, int row) {
    return roundHalfEven(double(s.rowTotal[size_t(row)]) * 100.0 / double(s.total));
}

namespace {

struct FamilyText {
    const char* line;
    const char* label;
    int modulation;
};
constexpr FamilyText kFamilyText[kFamilyCount] = {
    {" QPSK ", " QPSK ", 1}, {" 8PSK ", " 8PSK ", 2}, {"16APSK", " 16APSK ", 3}, {"32APSK", " 32APSK ", 4}};

}  // namespace

// One line is produced per family that has tokens, in order QPSK, 8PSK, 16APSK, 32APSK. With sums
// {10, 10, 0, 0}, 8PSK leads because it only needs to equal QPSK.
ForecastResult forecastSummary(const ModcodTokenTable& table, const TokenSummary& s, float sf, SignalInfoRec& rec) {
    ForecastResult out;
    const auto& S = s.sum;
    const double R = double(s.total);
    auto cellOf = [&](int f) -> const ModcodToken& {
        const FamilyCell& c = s.largest[size_t(f)];
        return table[size_t(c.row)][size_t(c.column)];
    };
    // Raises the record's FEC to the leading cell's code and never lowers it.
    auto raiseFec = [&](int f) {
        const int fec = tokenFecCode(s.largest[size_t(f)].row, s.largest[size_t(f)].column);
        if (fec > rec.Fec) rec.Fec = fec;
    };
    // The highlight rules: a family wins only when it leads; ties go to the higher-order family.
    const bool lead[kFamilyCount] = {
        S[0] > S[1] && S[0] > S[2] && S[0] > S[3],
        S[1] >= S[0] && S[1] > S[2] && S[1] > S[3],
        S[2] >= S[0] && S[2] >= S[1] && S[2] > S[3],
        S[3] >= S[0] && S[3] >= S[1] && S[3] >= S[2],
    };
    for (int f = 0; f < kFamilyCount; ++f) {
        if (S[size_t(f)] == 0) continue;
        const ModcodToken& cell = cellOf(f);
        // This special case applies only when Locked is 0, the dominant row is 0 or 1, and all
        // tokens fall in one QPSK cell. The record's modulation and standard then choose among
        // three texts.
        if (f == FamilyQpsk && rec.Locked == 0 && s.dominantRow < 2 && S[1] == 0 && S[2] == 0 && S[3] == 0 &&
            S[0] == s.largest[0].count) {
            // All tokens in one QPSK MODCOD.
            ForecastLine line;
            line.family = f;
            line.single = true;
            line.name = " QPSK ";
            line.percentOfTokens = roundHalfEven(double(S[0]) * 100.0 / R);
            line.percentInFamily = 100;
            line.lm = cell.LM;
            if (rec.Modulation != 0) {
                line.fec = fecNameBlindScan(rec.Fec);
                line.singleText = " QPSK " + line.fec;
                out.labelAppend += line.fec + " QPSK ";
            } else if (rec.Standard == 1) {
                line.fec = " ? ";
                line.singleText = " QPSK  ?  ";
                out.labelAppend += "  ?  QPSK ";
                rec.Standard = 1;
                rec.Modulation = 1;
                raiseFec(f);
                out.rowMargin = sf - 6.0f;
            } else {
                line.fec = " ? ";
                line.singleText = "  Unknown ";
                out.labelAppend += "  Unknown ";
                rec.Modulation = 0;
                out.rowMargin = -0.1f;
            }
            out.lines.push_back(line);
            continue;
        }
        // Tokens in any higher-order family set the record to standard 2.
        if (f != FamilyQpsk) rec.Standard = 2;
        ForecastLine line;
        line.family = f;
        line.name = kFamilyText[f].line;
        line.percentOfTokens = roundHalfEven(double(S[size_t(f)]) * 100.0 / R);
        line.fec = cell.FEC;
        line.percentInFamily = roundHalfEven(double(s.largest[size_t(f)].count) * 100.0 / double(S[size_t(f)]));
        line.lm = roundHalfEven(double(cell.LM) * 100.0) / 100.0f;
        line.highlighted = lead[f];
        if (line.highlighted && rec.Locked == 0) {
            // The margin is rounded to one decimal: sf 9.0 against LM 5.46 gives 3.54, which
            // becomes 35.4, rounds to 35, and ends as 3.5.
            const float margin = float(roundHalfEven((double(sf) - double(cell.LM)) * 10.0) / 10.0);
            out.highlightedMargin = margin;
            out.labelAppend += cell.FEC + kFamilyText[f].label;
            // The percentage is added only when this family does not hold every token.
            if (double(S[size_t(f)]) < R) out.labelAppend += " " + QString::number(line.percentOfTokens) + "% ";
            if (rec.Modulation == 0) rec.Modulation = kFamilyText[f].modulation;
            raiseFec(f);
        }
        // Each family with tokens overwrites `rowMargin`, so the last such family in this order
        // sets it, whether or not it is highlighted.
        out.rowMargin = sf - cell.LM;
        out.lines.push_back(line);
    }
    return out;
}

