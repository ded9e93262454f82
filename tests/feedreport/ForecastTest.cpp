// The forecast stage on hand-made records and token counts: record refresh, required Es/N0, mode
// text, symbol-rate rounding, token table and family rules, and the title position text.
#include <gtest/gtest.h>

#include <QString>
#include <ostream>

#include "blindscan/CandidateScan.h"
#include "feedreport/Forecast.h"
#include "tuner/SymbolRate.h"

// Google Test prints values in failed assertions through a visible PrintTo overload; this one
// prints a QString as its text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

SignalInfoRec record(int standard, int modulation, int fec) {
    SignalInfoRec r{};
    r.Standard = standard, r.Modulation = modulation, r.Fec = fec;
    r.SymbolRate = 27500000, r.FreqKhz = 11034000;
    return r;
}

TEST(FeedRequiredEsNo, RulesOfTheSharedTableWithShortFramesAndTheStreamSplit) {
    struct Case {
        const char* name;
        int standard, modulation, fec, streams, frame;
        float expected;
    } cases[] = {
        {"DVB-S QPSK 3/4", 1, 1, 3, 0, 0, 5.46f},
        {"DVB-S QPSK 7/8", 1, 1, 7, 0, 0, 7.24f},
        {"DVB-S2 QPSK2 3/4", 2, 5, 3, 0, 0, 4.03f},
        {"DVB-S2 QPSK2 3/4 short frames", 2, 5, 3, 0, 1, 4.33f},
        {"DVB-S2 8PSK 2/3", 2, 2, 2, 0, 0, 6.62f},
        {"8PSK 2/3 outside DVB-S2", 1, 2, 2, 0, 0, 8.12f},
        {"16APSK 3/4 several streams", 3, 3, 3, 2, 0, 11.43f},
        {"16APSK 3/4 one stream", 3, 3, 3, 0, 0, 13.99f},
        {"16APSK 9/10 one stream (8 and above)", 3, 3, 9, 0, 0, 16.68f},
        {"DVB-S2 16APSK 3/4 short", 2, 3, 3, 0, 1, 10.51f},
        {"DVB-S2 32APSK 9/10", 2, 4, 9, 0, 0, 16.05f},
        {"no rule: the measured SNR", 2, 9, 3, 0, 0, 12.5f},
        {"no rule, short: SNR + 0.3", 2, 0, 0, 0, 1, 12.8f},
    };
    for (const Case& c : cases) {
        SignalInfoRec r = record(c.standard, c.modulation, c.fec);
        r.StreamCount = c.streams, r.Frame = c.frame;
        // The expected values are floats, so a tolerance of 1e-5 is used instead of exact
        // equality.
        EXPECT_NEAR(feedRequiredEsNo(r, 12.5f), c.expected, 1e-5) << c.name;
    }
}

// Per the table, standard 1 is CCM even with the mode flag and three streams. For standard 2 a
// mode flag of 0 appends "c", and three streams turn ACM into VCM unless the stream type or Npd is
// 1.
TEST(ModeText, CcmForDvbSVcmForMultistreamTransportAndCForTheCcmFlag) {
    struct Case {
        int standard, modeFlag, streamType, streamCount, npd;
        const char* expected;
    } cases[] = {
        {1, 0, 0, 0, 0, "CCM"},  {1, 1, 0, 3, 0, "CCM"}, {2, 1, 0, 0, 0, "ACM"},  {2, 0, 0, 0, 0, "ACMc"},
        {2, 1, 0, 3, 0, "VCM"},  {2, 0, 0, 3, 0, "VCMc"}, {2, 1, 1, 3, 0, "ACM"}, {2, 1, 0, 3, 1, "ACM"},
    };
    for (const Case& c : cases) {
        SignalInfoRec r = record(c.standard, 1, 1);
        r.ModeFlag = c.modeFlag, r.StreamType = c.streamType, r.StreamCount = c.streamCount, r.Npd = uint8_t(c.npd);
        EXPECT_EQ(carrierModeText(r), c.expected) << c.standard << c.modeFlag << c.streamType << c.streamCount << c.npd;
    }
}

// Symbol rates in sym/s become kS/s rounded to a tidy value: 27499000 gives 27500 and 1098000
// gives 1100.
TEST(SymbolRateRounding, TheFeedReportExamples) {
    EXPECT_EQ(roundedSymbolRateKs(27499000, false), 27500);
    EXPECT_EQ(roundedSymbolRateKs(29996400, false), 30000);
    EXPECT_EQ(roundedSymbolRateKs(1098000, false), 1100);
}

TEST(RecordRefresh, KeepsTheLockedFieldsAndEndsWithoutASymbolRate) {
    SignalInfoRec copy = record(2, 2, 3);
    copy.Locked = 1, copy.RollOff = 3, copy.StreamCount = 2, copy.StreamIds[1] = 7, copy.Ber = 1e-4;
    copy.Snr = 9.5, copy.CarrierWidthKhz = 33000;
    SignalInfoRec fresh{};
    fresh.FreqKhz = 11035000, fresh.SymbolRate = 27498000, fresh.Snr = 8.0, fresh.Standard = 0;
    float signalSnr = 4;
    ASSERT_TRUE(mergeRefreshedRecord(copy, fresh, 0, signalSnr));
    EXPECT_EQ(fresh.Locked, 0);                 // a valid symbol rate clears the status
    EXPECT_EQ(fresh.FreqKhz, 11034000);         // the copy's frequency stays
    EXPECT_EQ(fresh.SymbolRate, 27498000);
    EXPECT_EQ(fresh.Modulation, 2);
    EXPECT_EQ(fresh.Standard, 2);
    EXPECT_EQ(fresh.Fec, 3);
    EXPECT_EQ(fresh.RollOff, 3);
    EXPECT_EQ(fresh.StreamIds[1], 7);
    EXPECT_EQ(fresh.CarrierWidthKhz, 33000);
    EXPECT_DOUBLE_EQ(fresh.Snr, 9.5);           // the larger one
    EXPECT_FLOAT_EQ(signalSnr, 9.5f);
    EXPECT_DOUBLE_EQ(fresh.Ber, 1e-4);

    // A symbol rate of 70 Msym/s is out of range, so the copy's rate is used; that rate is 0, and
    // the merge reports failure.
    SignalInfoRec out{};
    out.SymbolRate = 70000000;                  // out of range: the copy's, which is 0
    SignalInfoRec empty{};
    EXPECT_FALSE(mergeRefreshedRecord(empty, out, 0, signalSnr));

    // signalSnr still holds 9.5 from the first call, so a record without an SNR is filled with
    // 9.5. With the third argument 1 the modulation becomes 1 and the standard 1.
    SignalInfoRec noSnr{};
    noSnr.SymbolRate = 1000000;
    SignalInfoRec unlocked{};
    unlocked.SymbolRate = 1000000;
    ASSERT_TRUE(mergeRefreshedRecord(unlocked, noSnr, 1, signalSnr));
    EXPECT_DOUBLE_EQ(noSnr.Snr, 9.5);           // no SNR: SignalSnr fills it
    EXPECT_EQ(noSnr.Modulation, 1);             // the remembered modulation
    EXPECT_EQ(noSnr.Standard, 1);               // below 2: DVB-S
}

// Spot checks on rows 0 to 4: names with their trailing spaces, FEC strings, LM figures and the
// Io/Qo offsets of one cell.
TEST(ModcodTokenTable, RowZeroHoldsTheQpskListAndEveryCellItsBin) {
    const ModcodTokenTable t = buildModcodTokenTable();
    EXPECT_EQ(t[0][0].Str, "QPSK 1/2 ");
    EXPECT_FLOAT_EQ(t[0][0].LM, 2.6f);
    EXPECT_EQ(t[0][5].FEC, "7/8 ");
    EXPECT_FLOAT_EQ(t[0][11].LM, 6.42f);
    EXPECT_EQ(t[1][0].Str, "? DVB-S2 ");
    EXPECT_EQ(t[2][14].Str, "8PSK 3/4");
    EXPECT_EQ(t[2][14].FEC, "3/4");
    EXPECT_FLOAT_EQ(t[2][14].LM, 7.91f);
    EXPECT_EQ(t[4][31].Str, "- ? ? ? -");
    EXPECT_EQ(t[3][20].Io, 160);
    EXPECT_EQ(t[3][20].Qo, 56);
    // Row 0 names DVB-S code rates: their FEC codes follow the names, not the DVB-S2 MODCOD numbers.
    EXPECT_EQ(tokenFecCode(0, 2), 3);   // "QPSK 3/4 "
    EXPECT_EQ(tokenFecCode(0, 5), 7);   // "QPSK 7/8 "
    EXPECT_EQ(tokenFecCode(0, 7), 3);   // "QPSK2 3/4 "
    EXPECT_EQ(tokenFecCode(2, 2), 11);  // QPSK 1/3 of DVB-S2
    EXPECT_EQ(tokenFecCode(2, 14), 3);  // 8PSK 3/4

    // Tokens land in their 8 x 8 cell.
    DensityGrid d;
    // Three byte pairs. The first two differ only by offsets 3 and 7 inside the same 8-wide cell,
    // so they fall in one cell and count twice; the third pair counts once.
    const uint8_t bytes[] = {8 * 14 + 3, 8 * 2 + 32 + 7, 8 * 14, 8 * 2 + 32, 8 * 30 + 1, 32 + 1};
    accumulateTokens(d, bytes, 3, IqMapping{});
    ModcodTokenTable counted = t;
    countTokens(counted, d);
    EXPECT_EQ(counted[2][14].N, 2u);
    EXPECT_EQ(counted[0][30].N, 1u);
    EXPECT_EQ(counted[2][32].N, 2u);
    EXPECT_EQ(counted[0][32].N, 1u);
}

// A token table with counts set by hand.
ModcodTokenTable tokens(std::initializer_list<std::tuple<int, int, uint32_t>> cells) {
    // Starts from the built table, so every cell not listed keeps its built count.
    ModcodTokenTable t = buildModcodTokenTable();
    for (const auto& [row, column, n] : cells) t[size_t(row)][size_t(column)].N = n;
    return t;
}

// The 8PSK sum of 75 takes columns 13 and 14 across rows 1 to 3 (30 + 20 + 5 + 20). Row 2's total
// of 140 also counts column 30, which belongs to no family, and 140 of 165 rounds to 85 %.
TEST(TokenSummary, FamilySumsMaximaDominantRowAndColumnsOutsideEveryFamily) {
    const ModcodTokenTable t = tokens({{2, 7, 50}, {2, 13, 30}, {2, 14, 20}, {3, 13, 5}, {2, 30, 40}, {1, 14, 20}});
    const TokenSummary s = summarizeTokens(t, 0);
    EXPECT_EQ(s.sum[FamilyQpsk], 50u);
    EXPECT_EQ(s.sum[Family8psk], 75u);
    EXPECT_EQ(s.largest[Family8psk].count, 30u);
    EXPECT_EQ(s.largest[Family8psk].column, 13);
    EXPECT_EQ(s.rowTotal[2], 140u);             // column 30 counts in the row total
    EXPECT_EQ(s.total, 165u);
    EXPECT_EQ(s.dominantRow, 2);
    EXPECT_EQ(s.runModulation, 2);
    EXPECT_EQ(rowPercent(s, 2), 85);

    // Equal row totals: the first row wins; DVB-S only: F is 0 and the modulation QPSK.
    const TokenSummary tie = summarizeTokens(tokens({{1, 4, 10}, {3, 4, 10}}), 0);
    EXPECT_EQ(tie.dominantRow, 1);
    const TokenSummary dvbs = summarizeTokens(tokens({{0, 2, 10}}), 0);
    EXPECT_EQ(dvbs.dominantRow, 0);
    EXPECT_EQ(dvbs.runModulation, 1);
    // An empty table reports a total of 1, not 0.
    EXPECT_EQ(summarizeTokens(tokens({}), 0).total, 1u);
}

// Each case must highlight exactly one family line. At equal counts the higher-order family is
// highlighted, and 32APSK beats both QPSK and 16APSK.
TEST(ForecastSummary, TiesGoToTheHigherOrderFamilyAnd32ApskWinsEveryTie) {
    struct Case {
        const char* name;
        std::initializer_list<std::tuple<int, int, uint32_t>> cells;
        int highlightedFamily;
    } cases[] = {
        {"QPSK = 8PSK: 8PSK", {{2, 7, 10}, {2, 13, 10}}, Family8psk},
        {"8PSK = 16APSK: 16APSK", {{2, 13, 10}, {2, 19, 10}}, Family16apsk},
        {"QPSK = 32APSK: 32APSK", {{2, 7, 10}, {2, 24, 10}}, Family32apsk},
        {"16APSK = 32APSK: 32APSK", {{2, 19, 10}, {2, 24, 10}}, Family32apsk},
        {"QPSK leads", {{2, 7, 11}, {2, 13, 10}}, FamilyQpsk},
    };
    for (const Case& c : cases) {
        const ModcodTokenTable t = tokens(c.cells);
        SignalInfoRec r = record(2, 0, 0);
        const ForecastResult f = forecastSummary(t, summarizeTokens(t, 0), 10.0f, r);
        int highlighted = -1, count = 0;
        for (const ForecastLine& line : f.lines)
            if (line.highlighted) highlighted = line.family, ++count;
        EXPECT_EQ(count, 1) << c.name;
        EXPECT_EQ(highlighted, c.highlightedFamily) << c.name;
    }
}

// The 8PSK line has 500 of 1000 tokens and names its larger column: 2/3 holds 300 of 500, which is
// 60 %. Its LM 6.62 and QPSK's 4.03 equal the required Es/N0 values in the table above.
TEST(ForecastSummary, MixedCarrierListsEveryFamilyWithItsSharesAndMargins) {
    // ACM: QPSK 3/4 50 %, 8PSK 2/3 30 %, 8PSK 3/4 20 %.
    const ModcodTokenTable t = tokens({{2, 7, 500}, {2, 13, 300}, {2, 14, 200}});
    SignalInfoRec r = record(2, 5, 3);
    const ForecastResult f = forecastSummary(t, summarizeTokens(t, 0), 9.0f, r);
    ASSERT_EQ(f.lines.size(), 2u);
    EXPECT_EQ(f.lines[0].name, " QPSK ");
    EXPECT_EQ(f.lines[0].percentOfTokens, 50);
    EXPECT_EQ(f.lines[0].fec, "3/4");
    EXPECT_EQ(f.lines[0].percentInFamily, 100);
    EXPECT_FLOAT_EQ(f.lines[0].lm, 4.03f);
    EXPECT_FALSE(f.lines[0].highlighted);       // 500 = 500: 8PSK takes the tie
    EXPECT_EQ(f.lines[1].name, " 8PSK ");
    EXPECT_EQ(f.lines[1].percentOfTokens, 50);
    EXPECT_EQ(f.lines[1].fec, "2/3");
    EXPECT_EQ(f.lines[1].percentInFamily, 60);
    EXPECT_TRUE(f.lines[1].highlighted);
    ASSERT_TRUE(f.highlightedMargin.has_value());
    // The highlighted margin 9.0 - 6.62 = 2.38 is rounded to 2.4, while the row margin keeps 2.38.
    EXPECT_FLOAT_EQ(*f.highlightedMargin, 2.4f);  // 9.0 - 6.62, to 0.1
    EXPECT_NEAR(*f.rowMargin, 9.0 - 6.62, 1e-5);
    EXPECT_EQ(f.labelAppend, "2/3 8PSK  50% ");
    EXPECT_EQ(r.Standard, 2);
}

// Only column 2 of row 0 holds tokens, so a single line is drawn and its text depends on the
// record's standard and FEC.
TEST(ForecastSummary, SingleQpskModcodNamesTheLockedFecOrMarksTheUnknown) {
    const ModcodTokenTable t = tokens({{0, 2, 100}});
    SignalInfoRec locked = record(1, 1, 3);
    ForecastResult f = forecastSummary(t, summarizeTokens(t, 0), 11.0f, locked);
    ASSERT_EQ(f.lines.size(), 1u);
    EXPECT_TRUE(f.lines[0].single);
    EXPECT_EQ(f.lines[0].singleText, " QPSK 3/4");
    EXPECT_EQ(f.labelAppend, "3/4 QPSK ");

    // A record with FEC 0 is shown with "?" but is written back with modulation 1 and FEC 3 taken
    // from the token's column. Its row margin is 11 - 6 = 5.
    SignalInfoRec dvbs = record(1, 0, 0);
    f = forecastSummary(t, summarizeTokens(t, 0), 11.0f, dvbs);
    EXPECT_EQ(f.lines[0].singleText, " QPSK  ?  ");
    EXPECT_EQ(dvbs.Modulation, 1);
    EXPECT_EQ(dvbs.Fec, 3);                    // from the token's MODCOD column
    EXPECT_FLOAT_EQ(*f.rowMargin, 5.0f);       // s_f - 6

    // For standard 2 the single QPSK token is shown as Unknown, with a row margin of -0.1.
    SignalInfoRec other = record(2, 0, 0);
    f = forecastSummary(t, summarizeTokens(t, 0), 11.0f, other);
    EXPECT_EQ(f.lines[0].singleText, "  Unknown ");
    EXPECT_FLOAT_EQ(*f.rowMargin, -0.1f);
}


}  // namespace
