/*
 * Checks the tuning helpers by calling each with fixed inputs: number-to-text, symbol-rate
 * rounding, Get Lock scan arguments, the RF label and indicator colours, the required Es/No table,
 * the lock report built from a driver record, PLS search stepping, Set Channel status with RF
 * calibration, and frequency edit parsing. lockReport alone touches state. Besides returning its
 * LockReport, it rewrites fields of the SignalInfoRec it is given. It also keeps the last FEC and
 * modulation in a LockMemory, which later reports use when a record lacks them.
 */
#include <gtest/gtest.h>

#include "QStringPrint.h"

#include <cstring>

#include "config/CodeTables.h"
#include "common/ShortestText.h"
#include "tuner/TuningCore.h"

namespace {

// At most 15 significant digits, trailing zeros dropped, the given separator in place of the
// point; the upper-case E form appears only at the ends: 0.00001 stays plain while 1.5e-7 does
// not, and 123456789012345 stays plain while 1e15 does not. The 15-digit limit also hides the tail
// of 0.1 + 0.2.
TEST(ShortestText, FifteenDigitsNoTrailingZerosScientificOnlyAtTheEnds) {
    struct Case {
        double value;
        QChar sep;
        const char* text;
    };
    const Case cases[] = {
        {double(0.35f), '.', "0.349999994039536"},  // a float32 value is widened first
        {12.0, '.', "12"},
        {-45.5, ',', "-45,5"},
        {0.00001, '.', "0.00001"},
        {1.5e-7, '.', "1.5E-7"},
        {-2.5e-6, ',', "-2,5E-6"},
        {1e15, '.', "1E15"},
        {123456789012345.0, '.', "123456789012345"},
        {0.1 + 0.2, '.', "0.3"},
        {0.0, '.', "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(shortestText(c.value, c.sep), QString::fromLatin1(c.text)) << c.text;
}

TEST(SymbolRateRounding, AddsTheOffsetThenSnapsThousandsHundredsTens) {
    struct Case {
        int32_t sps;
        bool tbs;
        int32_t ks;
    };
    // roundedSymbolRateKs adds 1 kS/s before snapping: 27500000 becomes 27501 and snaps back to
    // 27500, while 1234000 keeps the offset as 1235 because no snap applies.
    const Case cases[] = {
        {27499600, false, 27500},  // 27501 -> hundreds remainder 1 -> 27500
        {27500000, false, 27500},
        {22000000, false, 22000},
        {29996000, false, 30000},  // 29997: thousands remainder 997 rounds up
        {2998600, false, 3000},
        {7199000, false, 7200},
        {45097000, false, 45100},  // 45098: hundreds remainder 98 rounds up
        {10018000, false, 10020},  // 10019: tens remainder 9 rounds up
        {10020500, false, 10020},  // 10021: tens remainder 1 rounds down
        {1234000, false, 1235},    // nothing to snap
        {27494500, true, 27500},   // x 1.0002 -> 27499 -> 27500
        {0, false, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(roundedSymbolRateKs(c.sps, c.tbs), c.ks) << c.sps << (c.tbs ? " TBS" : "");
    // 1003 and 1997 snap to the nearest thousand; 1004 is left as it is.
    EXPECT_EQ(snapSymbolRateKs(1003), 1000);
    EXPECT_EQ(snapSymbolRateKs(1004), 1004);  // no remainder is close enough to snap
    EXPECT_EQ(snapSymbolRateKs(1997), 2000);
}

// With Extra the limits are fixed: 100 kHz and 100000, or 500 kHz and 50000 with TBS-6983. Without
// it Edit27 is the band in kHz and SpinEdit22 the rate in kS/s passed as S/s (27500 gives
// 27500000). Each is raised to the same floor: 20 kHz becomes 100 (500 with TBS) and 50 kS/s
// becomes 100000 (50000 with TBS), while 70 with TBS passes as 70000.
TEST(GetLockArguments, ExtraAndTbs6983SetBandAndRateLimits) {
    struct Case {
        bool extra, tbs;
        int32_t edit27, spin22;
        int32_t band, rate;
    };
    const Case cases[] = {
        {true, false, 9999, 27500, 100, 100000},
        {true, true, 9999, 27500, 500, 50000},   // "Extra" with "TBS-6983": +-500 kHz, 50000
        {false, false, 9999, 27500, 9999, 27500000},
        {false, false, 20, 50, 100, 100000},     // lower limits
        {false, true, 20, 50, 500, 50000},
        {false, true, 300, 70, 500, 70000},
    };
    for (const Case& c : cases) {
        const LockSearchArguments a = getLockScanArguments(c.extra, c.tbs, c.edit27, c.spin22);
        EXPECT_EQ(a.bandKhz, c.band);
        EXPECT_EQ(a.rateArg, c.rate);
    }
    // searchBandKhz applies only the band floor, leaving a wider band such as 4000 kHz unchanged.
    EXPECT_EQ(searchBandKhz(50, false), 100);
    EXPECT_EQ(searchBandKhz(300, true), 500);
    EXPECT_EQ(searchBandKhz(4000, true), 4000);
}

// rfLabelText keeps the first five characters of the level's shortest text, so -45.234 shows
// "-45.2". The indicator is lime strictly above -40 dBm, yellow from -45 to -50 inclusive and red
// below -50; exactly -40 leaves it unchanged.
TEST(GetLockRfLabel, FirstFiveCharactersAndTheCarrierColourBands) {
    EXPECT_EQ(rfLabelText(-45.234, '.'), QStringLiteral("RF     -45.2dBm"));
    EXPECT_EQ(rfLabelText(-38.0, ','), QStringLiteral("RF     -38dBm"));
    EXPECT_EQ(carrierIndicatorColor(-39.9), IndicatorColor::Lime);
    EXPECT_EQ(carrierIndicatorColor(-40.0), IndicatorColor::Unchanged);
    EXPECT_EQ(carrierIndicatorColor(-45.0), IndicatorColor::Yellow);
    EXPECT_EQ(carrierIndicatorColor(-50.0), IndicatorColor::Yellow);
    EXPECT_EQ(carrierIndicatorColor(-50.1), IndicatorColor::Red);
}

// The last argument is the value used when no row matches. A short frame adds 0.3 dB to a row
// (2.69 to 2.99) and to that default (0.1 to 0.4). Modulation 3 under standard 1 depends on the
// stream count: 13.99 with none, 11.43 with two.
TEST(RequiredEsNo, GetLockValuesOfTheListedModcods) {
    struct Case {
        int m, f, s, streams, frame;
        float db;
    };
    const Case cases[] = {
        {1, 1, 1, 0, 0, 2.69f},   {1, 7, 1, 0, 0, 7.24f},  {1, 1, 1, 0, 1, 2.99f},   // QPSK, short frame +0.3
        {2, 2, 1, 0, 0, 8.12f},   {2, 2, 2, 0, 0, 6.62f},  {2, 13, 2, 0, 0, 5.5f},   // 8PSK: DVB-S2 replaces
        {3, 3, 1, 0, 0, 13.99f},  {3, 3, 1, 2, 0, 11.43f}, {3, 9, 1, 0, 0, 16.68f},  // 16APSK by streams
        {3, 9, 1, 1, 0, 14.12f},  {3, 7, 2, 0, 0, 15.68f}, {3, 3, 2, 0, 1, 10.51f},  // DVB-S2 3/4 short
        {3, 8, 2, 0, 0, 12.89f},  {4, 3, 2, 0, 0, 12.73f}, {4, 9, 2, 0, 1, 16.35f},
        {5, 10, 2, 0, 0, -2.35f}, {5, 1, 1, 0, 0, 1.0f},   {5, 9, 2, 0, 0, 6.42f},   // QPSK2 any standard
        {4, 3, 1, 0, 0, 0.1f},    {0, 0, 0, 0, 0, 0.1f},   {0, 0, 0, 0, 1, 0.4f},    // no row: the default
    };
    for (const Case& c : cases)
        EXPECT_NEAR(requiredEsNo(c.m, c.f, c.s, c.streams, c.frame, 0.1f), c.db, 1e-5)
            << c.m << " " << c.f << " s" << c.s << " streams " << c.streams << " frame " << c.frame;
}

// Zeroes the whole record first, so the stream count, stream ids and every field not set below
// start at 0. Modulation 1 and Fec 3 come out as QPSK and 3/4 in the lock text.
SignalInfoRec lockedRecord() {
    SignalInfoRec r;
    std::memset(&r, 0, sizeof r);
    r.Locked = 1;
    r.FreqKhz = 11034000;
    r.SymbolRate = 27499600;
    r.Standard = 1;
    r.Modulation = 1;
    r.Fec = 3;
    r.Snr = 10.26;
    r.Ber = 2.5e-7;
    r.PreBer = 1.25e-4;
    return r;
}

// From 10.26 dB the SNR label cuts to "10.2" while SignalSnr and the summaries round to 10.3. The
// rate goes through roundedSymbolRateKs (27499600 to 27500) and polarization item 0 reads H. The
// record's FEC and modulation are saved in memory for later reports.
TEST(LockReport, FillsLabelsLockTextAndStatusFromTheRecord) {
    SignalInfoRec r = lockedRecord();
    LockMemory memory;
    LockInputs in;
    in.SatFolder = QStringLiteral("13°0E");
    in.FreqTag = QStringLiteral("11034_H");
    in.TransponderFreqKhz = 11034000;
    in.polarizationItem = 0;
    in.signalBer = 1e-6f;
    const LockReport x = lockReport(r, memory, in);
    EXPECT_FALSE(x.fakeLock);
    EXPECT_EQ(x.snrText, QStringLiteral("SNR     10.2 dB"));
    EXPECT_EQ(x.preBerText, QStringLiteral("Pre BER 0.000125"));
    EXPECT_EQ(x.berText, QStringLiteral("BER     2.5E-7"));
    EXPECT_FLOAT_EQ(x.SignalSnr, 10.3f);
    EXPECT_EQ(x.snrSummary, QStringLiteral("  SNR = 10.3 dB"));
    EXPECT_EQ(x.lockedStatus, QStringLiteral(" Locked  13°0E  Transponder  11034_H  SNR = 10.3 dB"));
    EXPECT_EQ(x.RoundedSrKs, 27500);
    EXPECT_NEAR(x.RequiredEsNo, 5.46f, 1e-5);
    EXPECT_EQ(x.LockText, QStringLiteral("11034000  H  27500  3/4  QPSK"));
    EXPECT_EQ(x.statusLine, QStringLiteral(" Transponder   11034000  H  27500  3/4  QPSK"));
    EXPECT_FALSE(x.streamsEnabled);
    EXPECT_EQ(memory.LastFec, 3);
    EXPECT_EQ(memory.LastModulation, 1);
}

// A negative SNR marks a fake lock: the label shows the raw -12 and the record's Snr is rewritten
// to 6. A zero BER leaves both BER labels empty even though the record has a Pre BER. Zero FEC and
// modulation take the values held in memory, 5 and 2, shown as 5/6 8PSK. The tag rounds 11765500
// kHz to 11766 MHz with V, while LockText keeps the record's own frequency.
TEST(LockReport, FalseLockMissingCodesAndStreams) {
    SignalInfoRec r = lockedRecord();
    r.Snr = -12;
    r.Fec = 0;
    r.Modulation = 0;
    r.Ber = 0;
    r.StreamCount = 3;
    r.StreamIds[0] = 1;
    r.StreamIds[1] = 2;
    r.StreamIds[2] = 200;
    LockMemory memory{5, 2};
    LockInputs in;
    in.TransponderFreqKhz = 11765500;
    in.polarizationItem = 1;
    in.signalBer = 0;
    const LockReport x = lockReport(r, memory, in);
    EXPECT_TRUE(x.fakeLock);
    EXPECT_EQ(x.snrText, QStringLiteral("Fak\u0435 Lock -12"));  // Cyrillic ye
    EXPECT_EQ(r.Snr, 6.0);
    EXPECT_FLOAT_EQ(x.SignalSnr, 6.0f);
    EXPECT_TRUE(x.berText.isEmpty());
    EXPECT_TRUE(x.preBerText.isEmpty());
    EXPECT_EQ(r.Fec, 5);         // the last ones seen
    EXPECT_EQ(r.Modulation, 2);
    EXPECT_EQ(x.FreqTag, QStringLiteral("11766_V"));
    EXPECT_TRUE(x.streamsEnabled);
    EXPECT_EQ(x.streamListText, QStringLiteral("3 streams "));
    EXPECT_EQ(x.streamItems, (QStringList{"1", "2", "200"}));
    EXPECT_EQ(x.LockText, QStringLiteral("11034000  V  27500  5/6  8PSK"));
}

// Selection 3 sends mode 0 with code 1 whatever code was typed; selection 1 passes the code
// through. The search steps one code at a time and ends after 262144.
TEST(PlsSearch, NoneIsRootCodeOneAndTheSearchEndsAt262144) {
    EXPECT_EQ(plsArguments(3, 777).mode, 0);
    EXPECT_EQ(plsArguments(3, 777).code, 1);
    EXPECT_EQ(plsArguments(1, 262143).mode, 1);
    EXPECT_EQ(plsArguments(1, 262143).code, 262143);
    EXPECT_EQ(nextPlsSearchCode(0), 1);
    EXPECT_EQ(nextPlsSearchCode(262143), 262144);
    EXPECT_FALSE(nextPlsSearchCode(262144).has_value());
    EXPECT_EQ(plsWrongStatus(8), QStringLiteral(" Not locked !  PLS = 8 is vrong"));
    EXPECT_EQ(plsFailedMessage(8), QStringLiteral("PLSSel  8  failed !"));
}

// The status rounds the RF level to one decimal (-45.46 to -45.5) and shows the SNR with up to two
// decimals, trailing zeros dropped. The rate goes through the symbol-rate rounding (29999600 to
// 30000). notAdjustedStatus rounds kHz to MHz, a half going up.
TEST(SetChannel, StatusLinesAndRfCalibration) {
    EXPECT_EQ(setChannelStatus(11034, 0, 27500000, -45.46, 10.254f, '.'),
              QStringLiteral("11034 MHz  H  27500 kS/s  RF=-45.5 dBm  SNR=10.25dB"));
    EXPECT_EQ(setChannelStatus(12188, 1, 29999600, -38.0, 7.0f, ','),
              QStringLiteral("12188 MHz  V  30000 kS/s  RF=-38 dBm  SNR=7dB"));
    EXPECT_EQ(notAdjustedStatus(11034499, 0), QStringLiteral("11034 MHz  H  not adjusted "));
    EXPECT_EQ(notAdjustedStatus(11034500, 1), QStringLiteral("11035MHz  V  not adjusted "));
    // 10 dB SNR at -40 dBm puts the noise at -50 dBm; a scale of 2 doubles the distance above it.
    EXPECT_FLOAT_EQ(noiseFromReading(-40.0, 10.0f, 1.0f), -50.0f);
    // noiseFromReading is the reading less the SNR divided by the scale: -40 - 10 / 2 = -45.
    EXPECT_FLOAT_EQ(noiseFromReading(-40.0, 10.0f, 2.0f), -45.0f);
    // scaledRfLevel multiplies the distance above the noise by the scale: -45 + (-40 + 45) x 2 =
    // -35.
    EXPECT_DOUBLE_EQ(scaledRfLevel(-40.0, -45.0f, 2.0f), -35.0);
}

// editInteger trims blanks and accepts a sign. It returns nothing for letters, an empty text or a
// number too large for 32 bits.
TEST(FrequencyEdits, NonNumbersKeepTheLastValidValue) {
    EXPECT_EQ(editInteger(QStringLiteral("11034000")), 11034000);
    EXPECT_EQ(editInteger(QStringLiteral(" 9999 ")), 9999);
    EXPECT_EQ(editInteger(QStringLiteral("-5")), -5);
    EXPECT_FALSE(editInteger(QStringLiteral("11O34000")).has_value());
    EXPECT_FALSE(editInteger(QStringLiteral("")).has_value());
    EXPECT_FALSE(editInteger(QStringLiteral("99999999999")).has_value());

    // A typed frequency is checked once, when the entry ends: taken inside the band, otherwise the kept
    // one stays with one line that names what was typed.
    struct Case {
        const char* text;
        int32_t result;
        const char* status;
    };
    // The band is given in MHz and compared in kHz, both edges included. A rejected entry returns
    // the kept 11034000 with a status from outsideBandStatus or keptValueStatus.
    const Case cases[] = {
        {"11038000", 11038000, ""},
        {" 12188000 ", 12188000, ""},
        {"10700000", 10700000, ""},  // the band's edges belong to it
        {"12750000", 12750000, ""},
        {"110380009", 11034000, " Transponder frequency 110380009 kHz is outside the band 10700 - 12750 MHz: 11034000 kHz kept "},
        {"1104", 11034000, " Transponder frequency 1104 kHz is outside the band 10700 - 12750 MHz: 11034000 kHz kept "},
        {"10699999", 11034000, " Transponder frequency 10699999 kHz is outside the band 10700 - 12750 MHz: 11034000 kHz kept "},
        {"30000000", 11034000, " Transponder frequency 30000000 kHz is outside the band 10700 - 12750 MHz: 11034000 kHz kept "},
        {"-1", 11034000, " Transponder frequency -1 kHz is outside the band 10700 - 12750 MHz: 11034000 kHz kept "},
        {"11o38000", 11034000, " Transponder frequency is not a number: 11034000 kHz kept "},
        {"", 11034000, " Transponder frequency is not a number: 11034000 kHz kept "},
    };
    for (const Case& c : cases) {
        const FrequencyEntry e =
            frequencyEntry(QStringLiteral("Transponder frequency"), QString::fromLatin1(c.text), 11034000, 10700, 12750);
        EXPECT_EQ(e.freqKhz, c.result) << c.text;
        // An entry counts as accepted exactly when its expected status is empty.
        EXPECT_EQ(e.accepted, *c.status == 0) << c.text;
        EXPECT_EQ(e.status, QString::fromLatin1(c.status)) << c.text;
    }
    EXPECT_EQ(outsideBandStatus(QStringLiteral("F"), 1104, 10700, 12750, 11034000),
              QStringLiteral(" F 1104 kHz is outside the band 10700 - 12750 MHz: 11034000 kHz kept "));
    EXPECT_EQ(keptValueStatus(QStringLiteral("F"), 11034000, QStringLiteral("kHz")),
              QStringLiteral(" F is not a number: 11034000 kHz kept "));
}

}  // namespace
