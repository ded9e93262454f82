/*
 * Tests the pieces the blind scan uses at each search position: rounding and bandwidth arithmetic,
 * the repeat rule, the texts built for a carrier, searchAtPosition and the found-carrier table's
 * dump and counters. Table frequencies and positions count 10 kHz steps (117274 is 11727.4 MHz),
 * while tuner records hold kHz. Symbol rates go from symbols per second to rounded ksym/s. The
 * searchAtPosition tests give FakeTunerDevice a queue of (status, record) answers and a queue of
 * SNR answers, used in order. They then read the result, the table, the run state and the virtual
 * clock.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"

#include "FakeTunerDevice.h"
#include "blindscan/CandidateScan.h"
#include "tables/TransponderList.h"
#include "platform/Clock.h"

// Rates close to a round value snap to it: 27499000 to 27500, 30001000 to 30000, 7198000 to 7200.
// Other rates round to the nearest ks: 1234567 gives 1235. With the TBS flag, 27500000 gives
// 27505, and 0 stays 0.
TEST(SymbolRateRounding, SnapsNearWholeValues) {
    struct Case { int32_t sps; bool tbs; int32_t k; };
    const Case cases[] = {
        {27499000, false, 27500}, {29998000, false, 30000}, {30001000, false, 30000}, {1234567, false, 1235},
        {27500000, true, 27505},  {27500000, false, 27500},
        {2199000, false, 2200},   {22000000, false, 22000}, {7198000, false, 7200}, {0, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(roundedSymbolRateKs(c.sps, c.tbs), c.k) << c.sps << (c.tbs ? " TBS" : "");
    }
}

// Roll-off codes 0, 1 and 7 all give 0.35. The occupied band is the symbol rate in ks times 1 plus
// the roll-off, for example 27500 × 1.35 = 37125 kHz and 2200 × 1.15 = 2530.
TEST(SymbolRateRounding, OccupiedBandwidthAndNextPosition) {
    struct Case { int32_t rollOffCode; double r; int32_t k; int32_t bw; };
    const Case cases[] = {
        {0, 0.35, 27500, 37125}, {7, 0.35, 27500, 37125}, {1, 0.35, 27500, 37125}, {2, 0.25, 27500, 34375},
        {3, 0.2, 30000, 36000},  {4, 0.15, 2200, 2530},   {5, 0.1, 1000, 1100},    {6, 0.05, 45000, 47250},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(rollOffFactor(c.rollOffCode), c.r);
        EXPECT_EQ(occupiedBandwidthKhz(c.k, rollOffFactor(c.rollOffCode)), c.bw) << c.rollOffCode;
    }
    // F + 18.5625 MHz + one 15 MHz step: 117274.9 + 185.625 + 150 = 117610.525 -> 117611
    EXPECT_EQ(positionPastCarrier(15, 1.0f, 11727490, 37125), 117611);
    EXPECT_EQ(positionPastCarrier(15, 0.1f, 11727490, 37125), 117476);  // 117460.525 + 15
}

// Frequencies count 10 kHz steps, so a difference of 2 is 200 kHz. The rule gives the same answer
// in either order.
TEST(RepeatRule, WithinTwoHundredKhzOnTheSamePolarizationIsTheSameCarrier) {
    EXPECT_TRUE(isRepeatLock(1, 117000, 1, 117002));   // 200 kHz
    EXPECT_TRUE(isRepeatLock(1, 117002, 1, 117000));
    EXPECT_FALSE(isRepeatLock(1, 117000, 1, 117003));  // 300 kHz
    EXPECT_FALSE(isRepeatLock(0, 117000, 1, 117000));  // other polarization
}

// Standard 1 gives CCM. For standard 2, mode flag 1 gives ACM and mode flag 0 adds the suffix c.
// Several streams with stream type 0 and Npd 0 make it VCM, while Npd 1 or stream type 1 keep it
// ACM.
TEST(ModeText, CcmAcmVcmAndTheConstantCodingSuffix) {
    struct Case { int standard, streamType, npd, streams, modeFlag; const char* text; };
    const Case cases[] = {
        {1, 0, 0, 0, 0, "CCM"}, {2, 0, 0, 0, 1, "ACM"}, {2, 0, 0, 0, 0, "ACMc"}, {2, 0, 0, 3, 1, "VCM"},
        {2, 0, 1, 3, 0, "ACMc"}, {2, 1, 0, 3, 1, "ACM"}, {2, 0, 0, 2, 0, "VCMc"},
    };
    for (const Case& c : cases) {
        SignalInfoRec r{};
        r.Standard = c.standard;
        r.StreamType = c.streamType;
        r.Npd = uint8_t(c.npd);
        r.StreamCount = c.streams;
        r.ModeFlag = c.modeFlag;
        EXPECT_EQ(carrierModeText(r), QString::fromLatin1(c.text));
    }
}

// A label shows the kHz frequency in MHz without trailing zeros, then H for polarization 0 or V
// for 1, then the ks rate right-aligned. The FEC code comes next (3 is 3/4, 9 is 9/10, 0 is ?),
// followed by the modulation (2 is 8PSK, 5 is QPSK2, 1 prints nothing).
TEST(CarrierTexts, LabelAndStatusLine) {
    EXPECT_EQ(carrierLabel(11727490, 0, 27500, 3, 2, QStringLiteral("CCM")), QStringLiteral(" 11727.49  H  27500 3/4  8PSK "));
    EXPECT_EQ(carrierLabel(11000000, 1, 2200, 0, 1, QStringLiteral("ACMc")), QStringLiteral(" 11000     V   2200  ?   "));
    EXPECT_EQ(carrierLabel(3900500, 1, 800, 9, 5, QStringLiteral("ACM")), QStringLiteral(" 3900.5    V    800 9/10  QPSK2  "));
    // The status line prints the SNR to one decimal. When the needed SNR is above 0, the margin
    // follows: 9.84 - 7.91 = 1.93 shows as 1.9dB. With 0 needed, only 4.0dB appears, and FEC 0
    // prints as 0/1 here.
    EXPECT_EQ(carrierStatusLine(1, QStringLiteral("12750"), 11727490, 0, 27500, 3, 2, QStringLiteral("CCM"), 9.84, 7.91f),
              QStringLiteral(" Scaning to 12750 MHz Current F=   11727.49 H 27500 3/4  8PSK      9.8dB + 1.9dB "));
    EXPECT_EQ(carrierStatusLine(12, QStringLiteral("12750"), 10714500, 1, 2200, 0, 1, QStringLiteral("ACM"), 4.0, 0.0f),
              QStringLiteral(" Scaning to 12750 MHz Current F=  10714.5 V 2200 0/1   4.0dB "));
}

namespace {
// Builds a position context for one polarization, with default mode boxes, the scan arguments
// derived from them, and a scan up to 12750 MHz.
PositionContext context(int pol) {
    PositionContext ctx;
    ctx.paintPol = pol;
    ctx.boxes = ScanModeBoxes{};
    ctx.args = scanArguments(ctx.boxes);
    ctx.stopMhzText = QStringLiteral("12750");
    return ctx;
}
}  // namespace

// A single lock at 11727490 kHz and 27499000 sps fills row 1. It stores 117274, the rate rounded
// to 27500000 and its 37125 kHz band at roll-off 0.35. The margin is measured above the 7.91 dB
// needed, and the next position is what positionPastCarrier gives for a 15 MHz step.
TEST(SearchAtPosition, NewCarrierRowHoldsRoundedRecordMarginAndQuality) {
    FakeTunerDevice tuner{FakeTunerDevice::Sky::CarrierList};
    VirtualClock clock;
    SignalInfoRec rec = lockedRecord(11727490, 0, 27499000, 9.84);
    tuner.script.push_back({1, rec});
    FoundCarrierTable table;
    ScanRunState run;
    SignalInfoRec shared{};
    // The search runs at 117270, but the locked frequency, not the searched position, goes into
    // the table and into run.prevFreq.
    const PositionResult r = searchAtPosition(117270, context(0), tuner, clock, shared, run, table);
    ASSERT_EQ(r.outcome, SearchOutcome::NewCarrier);
    ASSERT_TRUE(r.carrier);
    EXPECT_EQ(r.carrier->row, 1);
    EXPECT_EQ(table.TransponderCount, 1);
    EXPECT_EQ(table.FoundCountH, 1);
    EXPECT_EQ(table.FoundFreq[1], 117274);
    EXPECT_EQ(table.FoundInfo[1].SymbolRate, 27500000);
    EXPECT_EQ(table.FoundInfo[1].CarrierWidthKhz, 37125);
    EXPECT_EQ(table.FoundInfo[1].LevelDbm, 100);
    EXPECT_NEAR(table.FoundMargin[1], 9.84 - 7.91, 1e-5);  // DVB-S2 8PSK 3/4
    EXPECT_EQ(table.FoundMode[1], QStringLiteral("ACM"));
    EXPECT_EQ(table.FoundLabel[1], QStringLiteral(" 11727.49  H  27500 3/4  8PSK  "));
    EXPECT_EQ(r.nextPos, 117611);
    EXPECT_EQ(clock.nowMs(), 120);  // the settling wait after the search
    EXPECT_EQ(run.prevFreq, 117274);
}

// A search SNR of -10 counts as missing, and the SNR is then asked of GetSignalEx. Its answers
// come from snrAnswers in order; an empty entry or an empty list fails the call. A second query
// marks quality 99 and a silver ellipse, and the margin never drops below 0.
TEST(SearchAtPosition, SnrFallbacksAndMarginNeverNegative) {
    struct Case {
        double searchSnr;
        std::vector<std::optional<float>> getSignal;
        double snr;
        int quality;
        float margin;
        bool silver;
    };
    const Case cases[] = {
        {6.0, {}, 6.0, 100, 0.0f, false},              // below 7.91 dB needed: margin 0
        {-10.0, {8.5f}, 8.5, 100, 8.5f - 7.91f, false},  // filled after the search
        {-10.0, {}, 1.0, 100, 0.0f, false},             // GetSignalEx fails after the search: 1.0
        {-10.0, {-10.0f, std::nullopt}, 3.0, 99, 0.0f, true},  // still missing: second call fails, 3.0
        {-10.0, {-10.0f, 9.0f}, 9.0, 99, 9.0f - 7.91f, true},
    };
    for (const Case& c : cases) {
        FakeTunerDevice tuner{FakeTunerDevice::Sky::CarrierList};
        VirtualClock clock;
        tuner.script.push_back({1, lockedRecord(11000000, 1, 27500000, c.searchSnr)});
        tuner.snrAnswers.assign(c.getSignal.begin(), c.getSignal.end());
        FoundCarrierTable table;
        ScanRunState run;
        SignalInfoRec shared{};
        const PositionResult r = searchAtPosition(110000, context(1), tuner, clock, shared, run, table);
        ASSERT_EQ(r.outcome, SearchOutcome::NewCarrier);
        EXPECT_DOUBLE_EQ(table.FoundInfo[1].Snr, c.snr) << c.searchSnr;
        EXPECT_EQ(table.FoundInfo[1].LevelDbm, c.quality);
        EXPECT_NEAR(table.FoundMargin[1], c.margin, 1e-5);
        EXPECT_GE(table.FoundMargin[1], 0.0f);
        EXPECT_EQ(r.carrier->silverEllipse, c.silver);
        EXPECT_EQ(table.FoundCountV, 1);
    }
}

// Each search uses one script entry, in this order: a lock, a lock 200 kHz away, a lock 500 kHz
// from the first, a locked status with an empty record, and a failed call.
TEST(SearchAtPosition, RepeatsUnlockedFailedAndFullTable) {
    FakeTunerDevice tuner{FakeTunerDevice::Sky::CarrierList};
    VirtualClock clock;
    FoundCarrierTable table;
    ScanRunState run;
    SignalInfoRec shared{};
    tuner.script.push_back({1, lockedRecord(11000000, 1, 27500000)});
    tuner.script.push_back({1, lockedRecord(11000200, 1, 27500000)});  // 200 kHz: the same carrier
    tuner.script.push_back({1, lockedRecord(11000500, 1, 27500000)});  // not the last lock, but within half its band
    SignalInfoRec unlocked{};
    tuner.script.push_back({1, unlocked});
    tuner.script.push_back({0, unlocked});
    EXPECT_EQ(searchAtPosition(110000, context(1), tuner, clock, shared, run, table).outcome, SearchOutcome::NewCarrier);
    const PositionResult repeat = searchAtPosition(110000, context(1), tuner, clock, shared, run, table);
    EXPECT_EQ(repeat.outcome, SearchOutcome::Repeat);
    // After a repeat, the search moves on 10 steps (100 kHz) from the searched position.
    EXPECT_EQ(repeat.nextPos, 110010);
    EXPECT_EQ(searchAtPosition(110010, context(1), tuner, clock, shared, run, table).outcome, SearchOutcome::NewCarrier);
    const PositionResult none = searchAtPosition(110020, context(1), tuner, clock, shared, run, table);
    EXPECT_EQ(none.outcome, SearchOutcome::NotLocked);
    // With no lock, the next position is one 15 MHz step on: 110020 + 150.
    EXPECT_EQ(none.nextPos, 110170);
    EXPECT_EQ(searchAtPosition(110170, context(1), tuner, clock, shared, run, table).outcome, SearchOutcome::Failed);
    // The third lock lies within half the occupied band of the first row: that row is updated.
    EXPECT_EQ(table.TransponderCount, 1);
    EXPECT_EQ(table.FoundFreq[1], 110005);
    EXPECT_TRUE(tuner.presetOk);

    // A full count turns the next lock into TableFull without adding a row, and append on a full
    // table returns 0.
    table.TransponderCount = FoundCarrierTable::kRows;
    tuner.script.push_back({1, lockedRecord(12000000, 1, 27500000)});
    EXPECT_EQ(searchAtPosition(120000, context(1), tuner, clock, shared, run, table).outcome, SearchOutcome::TableFull);
    EXPECT_EQ(table.TransponderCount, FoundCarrierTable::kRows);
    EXPECT_EQ(table.append(1, 1, 0, QString(), shared), 0);
}

// The dump prints the row number and the frequency in MHz to one decimal, then the ks rate. FEC,
// modulation and standard come through the code tables, with a code missing from a table shown as
// ?. SNR and margin follow to one decimal, then the mode and the level.
TEST(FoundTableDump, OneLinePerRowWithTrimmedCodeTexts) {
    FoundCarrierTable table;
    SignalInfoRec a = lockedRecord(11727490, 0, 27500000, 9.84);
    a.Modulation = 5;
    a.Fec = 9;
    a.LevelDbm = 100;
    table.append(0, 117274, 1.26f, QStringLiteral("ACMc"), a);
    SignalInfoRec b = lockedRecord(3900500, 1, 2200000, 3.0);
    b.Modulation = 40;  // outside the table
    b.Fec = 0;
    b.Standard = 1;
    b.LevelDbm = 99;
    table.append(1, 39005, 0.0f, QStringLiteral("CCM"), b);
    EXPECT_EQ(foundTableDump(table), (QStringList{
        QStringLiteral("FOUND 1 11727.4 H 27500 9/10 QPSK2 DVB-S2 9.8 1.3 ACMc 100"),
        QStringLiteral("FOUND 2 3900.5 V 2200 ? ? DVB-S 3.0 0.0 CCM 99"),
    }));
}

TEST(FoundTableCounters, BoundCountersAreTheTableCounters) {
    // The counters a table is bound to (the program's shared ones) are its own: appends, copies
    // and the reset write them, a reset of another table does not.
    int32_t count = 0, countV = 0, countH = 0;
    // The table is bound to three outside counters: TransponderCount, FoundCountV and FoundCountH
    // read and write them.
    FoundCarrierTable table{count, countV, countH};
    SignalInfoRec r = lockedRecord(11000000, 1, 27500000);
    table.append(1, 110000, 1.0f, QStringLiteral("ACM"), r);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(countV, 1);
    count = countV = 0;  // as starting the device does
    EXPECT_EQ(table.TransponderCount, 0);
    FoundCarrierTable scratch;
    scratch.append(0, 117000, 1.0f, QStringLiteral("ACM"), r);
    scratch.append(0, 118000, 1.0f, QStringLiteral("ACM"), r);
    table = scratch;  // values copied, counters stay the bound ones
    EXPECT_EQ(count, 2);
    EXPECT_EQ(countH, 2);
    scratch.reset();
    EXPECT_EQ(count, 2);
    // Reset forgets everything the table owns, the list of its last save included.
    table.ListCount = 2;
    table.SnrChange = {0, kNewTransponder};
    table.listLines = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    table.listMatches = 2;
    table.reset();
    EXPECT_EQ(count, 0);
    EXPECT_EQ(countH, 0);
    EXPECT_EQ(table.FoundFreq[1], 0);
    EXPECT_EQ(table.ListCount, 0);
    EXPECT_TRUE(table.SnrChange.empty());
    EXPECT_TRUE(table.listLines.isEmpty());
    // After a reset listMatches starts at 1, while every other count is 0.
    EXPECT_EQ(table.listMatches, 1);
}
