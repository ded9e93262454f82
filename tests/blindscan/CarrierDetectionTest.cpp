/*
 * Unit tests for the pure helpers behind the blind-scan sweep: shortest decimal text, sweep range
 * and step arithmetic, scan arguments taken from the form boxes, the level-threshold rule on the
 * drawn spectrum, jump requests, band marker geometry, and the terms and caption strings. Each
 * test feeds a table of inputs to one helper and compares exact outputs, so a change to any
 * rounding rule shows up as one named case. The helpers share no state between calls, and
 * takeJumpRequest is the only one here that changes its argument.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <vector>

#include "blindscan/CarrierDetection.h"
#include "common/DecimalText.h"

// The cases fix the 15-significant-digit limit: float 0.35 widened to double shows its binary
// error, 1/3 is cut after fifteen threes, and 1e15 switches to exponent form.
TEST(ShortestDecimalText, WritesUpTo15DigitsWithoutTrailingZeros) {
    struct Case { double value; const char* text; };
    const Case cases[] = {
        {15.0, "15"}, {1.5, "1.5"}, {0.1, "0.1"}, {10714.5, "10714.5"}, {-0.3, "-0.3"}, {0.0, "0"},
        {double(0.35f), "0.349999994039536"}, {1.0 / 3.0, "0.333333333333333"}, {0.00005, "0.00005"},
        {1e15, "1E15"}, {37.125, "37.125"},
    };
    for (const Case& c : cases) EXPECT_EQ(shortestDecimalText(c.value), QString::fromUtf8(c.text)) << c.value;
}

// Positions are in 100 kHz units, so 10700 MHz becomes 107000. Per the cases, endPos is stop minus
// trunc(step / 2) x factor MHz, cut to a whole MHz and then times 10: step 35 gives 12750 - 17 =
// 12733, so 127330. The advance is step x factor x 10.
TEST(SweepRange, StartAndEndFollowTheStepAndFactor) {
    struct Case { int start, stop, step; float factor; int32_t s, e, advance; };
    const Case cases[] = {
        {10700, 12750, 15, 1.0f, 107000, 127430, 150},  // 12750 - 7 MHz
        {10700, 12750, 15, 0.1f, 107000, 127490, 15},   // 12750 - 0.7 = 12749.3 -> 12749
        {10700, 12750, 1, 1.0f, 107000, 127500, 10},    // trunc(1 / 2) = 0
        {10700, 12750, 35, 1.0f, 107000, 127330, 350},
        {3400, 4200, 10, 0.1f, 34000, 41990, 10},       // 5 x 0.1f is a hair above 0.5: 4199.4999... -> 4199
        {3400, 4200, 10, 1.0f, 34000, 41950, 100},
    };
    for (const Case& c : cases) {
        const SweepRange r = sweepRange(c.start, c.stop, c.step, c.factor);
        EXPECT_EQ(r.startPos, c.s);
        EXPECT_EQ(r.endPos, c.e) << c.step << " " << c.factor;
        EXPECT_EQ(sweepAdvance(c.step, c.factor), c.advance);
    }
}

// The cases give bandKhz = band x factor x 1000 with a floor of 100 kHz, or 500 kHz in TBS mode,
// and stepArg = step x factor x 1e6 with a floor of 100000. With Extra set, both ignore the boxes
// and take those floors.
TEST(ScanArguments, BandAndStepFollowTheBoxesWithTheirMinimums) {
    struct Case { int band, step; float factor; bool extra, tbs; int32_t bandKhz, stepArg; };
    const Case cases[] = {
        {15, 15, 1.0f, false, false, 15000, 15000000},
        {15, 15, 0.1f, false, false, 1500, 1500000},
        {1, 1, 0.1f, false, false, 100, 100000},   // minimums
        {1, 1, 0.1f, false, true, 500, 100000},    // TBS-6983 needs 500 kHz
        {15, 15, 1.0f, false, true, 15000, 15000000},
        {15, 30, 1.0f, true, false, 100, 100000},  // Extra ignores the boxes
        {15, 30, 1.0f, true, true, 500, 100000},
    };
    for (const Case& c : cases) {
        const ScanArguments a = scanArguments({c.band, c.step, c.factor, c.extra, c.tbs});
        EXPECT_EQ(a.bandKhz, c.bandKhz) << c.band << " " << c.factor << " " << c.extra << c.tbs;
        EXPECT_EQ(a.stepArg, c.stepArg) << c.step << " " << c.factor << " " << c.extra << c.tbs;
    }
}

TEST(DetectionRule, LevelEqualToThresholdPassesAndColumnsStayInside) {
    // 2 MHz per pixel from 10700 MHz: column c is 10700 + 2c MHz.
    std::vector<float> curve(11, -60.0f);
    curve[5] = -45.0;   // 10710 MHz, exactly at the threshold
    curve[6] = -45.1;   // just below
    curve[10] = -30.0;  // last painted column, 10720 MHz
    const int32_t s = 107000;
    // Column (10710 - 10700) / 2 = 5 holds -45.0, and it passes against a 45 dB threshold, so the
    // comparison includes equality.
    EXPECT_TRUE(positionPasses(curve, 107100, s, 2.0, 45.0));
    EXPECT_FALSE(positionPasses(curve, 107120, s, 2.0, 45.0));
    EXPECT_TRUE(positionPasses(curve, 107200, s, 2.0, 45.0));
    EXPECT_FALSE(positionPasses(curve, 107220, s, 2.0, 45.0));   // column 11: past the curve
    EXPECT_FALSE(positionPasses(curve, 106900, s, 2.0, 45.0));   // left of the curve
    // A zero MHz-per-pixel scale fails every position, whatever the level.
    EXPECT_FALSE(positionPasses(curve, 107100, s, 0.0, 45.0));   // no spectrum shown
    EXPECT_EQ(spectrumColumn(107100, s, 2.0, 11), 5);
    EXPECT_EQ(spectrumColumn(107030, s, 2.0, 11), 2);  // 1.5 -> 2 (halves to even)
    EXPECT_EQ(spectrumColumn(107010, s, 2.0, 11), 0);  // 0.5 -> 0
}

// At or below 250000 the request stays pending and yields nothing. Above it, the value is returned
// in 100 kHz units, truncated so that 11727499 gives 117274, and the pending value is reset to 0.
TEST(JumpRequest, OnlyTargetsAbove250000KhzCount) {
    int32_t jump = 250000;
    EXPECT_FALSE(takeJumpRequest(jump).has_value());
    EXPECT_EQ(jump, 250000);  // stays pending
    jump = 11727499;
    EXPECT_EQ(takeJumpRequest(jump), 117274);
    EXPECT_EQ(jump, 0);
}

TEST(BandMarker, WidthAndPlacement) {
    // Width is band x factor / MHz-per-pixel, rounded and then raised to the minimum in the last
    // argument, so 15 x 1 / 2 = 7.5 rounds to 8.
    EXPECT_EQ(bandMarkerWidth(15, 2.0, 1.0f, 2), 8);     // 7.5 -> 8
    EXPECT_EQ(bandMarkerWidth(15, 2.0, 0.1f, 2), 2);     // 0.75 -> 1, raised to the minimum
    EXPECT_EQ(bandMarkerWidth(15, 2.0, 0.1f, 3), 3);
    EXPECT_EQ(bandMarkerWidth(15, 0.0, 1.0f, 2), 2);     // no scale yet
    // The left edge is the plot offset plus the position's column, (10710 - 10700) / 2 = 5, minus
    // half the width.
    EXPECT_EQ(bandMarkerLeft(107100, 10700, 2.0, 40, 8), 40 + 5 - 4);
}

TEST(TermsAndCaption, DefaultFormGivesTheDocumentedCaption) {
    TermsInputs t;  // form defaults
    const QString terms = termsLine(t);
    EXPECT_EQ(terms, QStringLiteral("    Terms:  Band=15; Step=15; Sm=9; Noise=0.34dB "));
    CaptionInputs c;
    c.satPosition = 48;
    c.latitudeText = QStringLiteral("50.5");
    c.longitudeText = QStringLiteral("30.5");
    c.antennaText = QStringLiteral(" 0.84m  Inverto Black Ultra");
    c.satName = QStringLiteral(" Astra 4A  &  SES 5");
    c.termsLine = terms;
    EXPECT_EQ(scanCaption(c), QStringLiteral("  Astra 4A  &  SES 5    4°8E  @  50.5°N : 30.5°E      0.84m  Inverto Black Ultra"
                                             "      Terms:  Band=15; Step=15; Sm=9; Noise=0.34dB "));
    // A position of 48 is written 4°8E and 3300 is written 30°0W, as these cases expect.
    c.satPosition = 3300;  // 30.0 W keeps two leading blanks
    c.satTitle = c.antennaTitle = c.terms = false;
    EXPECT_EQ(scanCaption(c), QStringLiteral("  30°0W  @  50.5°N : 30.5°E "));
}

TEST(TermsAndCaption, TermsLineReportsEveryMode) {
    struct Case { TermsInputs in; const char* text; };
    TermsInputs tenth;
    tenth.scanFactor = 0.1f;
    tenth.scanBandKhz = 1500;
    // Per the expected text, Sm=9 takes precedence when both smoothing boxes are set.
    tenth.sm3 = true;  // with Sm9 also checked only "Sm=9" is written
    TermsInputs modes;
    modes.tbs6983 = modes.extra = true;
    modes.scanBandKhz = 500;
    modes.sm3 = true;
    modes.sm9 = false;
    // With Noise unchecked and MinLevel checked, the terms end with the MinLevel text as entered
    // instead of the Noise figure.
    modes.minLevel = true;
    modes.minLevelText = QStringLiteral(" -51.0");
    modes.noise = false;
    TermsInputs figure;
    figure.lnbNoiseFigure = 1.2f;  // widened 1.20000004768372
    const Case cases[] = {
        {tenth, "    Terms:  Band=1.5; Step=1.5; Sm=9; Noise=0.34dB "},
        {modes, "    Terms:  TBS-6983 mode; Extra BLS; Band=0.5; Step=15; Sm=3; MinLevel= -51.0"},
        {figure, "    Terms:  Band=15; Step=15; Sm=9; Noise=1.20dB "},
    };
    for (const Case& c : cases) EXPECT_EQ(termsLine(c.in), QString::fromUtf8(c.text));
}

TEST(TermsAndCaption, EndCaptionCountsLockedCarriers) {
    const QString base = QStringLiteral("B");
    // Zero counts for both polarizations leave the caption unchanged. Otherwise the V count comes
    // before the H count, joined by "  &  ".
    EXPECT_EQ(scanEndCaption(base, 0, 0, true), base);
    EXPECT_EQ(scanEndCaption(base, 3, 0, false), QStringLiteral("B     Locked  3 V transp."));
    EXPECT_EQ(scanEndCaption(base, 3, 12, true), QStringLiteral("B     Locked  3 V  &  12 H transp."));
    EXPECT_EQ(scanEndCaption(base, 0, 2, false), QStringLiteral("B     Locked  2 H transp."));
    // The third argument picks the polarization text: 0 gives H/L (18V) and 1 gives V/R (13V).
    EXPECT_EQ(sweepStatusText(10700, 12750, 0), QStringLiteral(" Scaning spectrum in band of the frequencies 10700 - 12750 MHz  H/L (18V) "));
    EXPECT_EQ(sweepStatusText(10700, 12750, 1), QStringLiteral(" Scaning spectrum in band of the frequencies 10700 - 12750 MHz  V/R (13V) "));
}
