// The constellation statistics of the feed report on hand-made captures: geometry table, palette,
// wedge moments per preset, fold, peak search, presence and validity.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "feedreport/IqStatistics.h"

namespace {

const IqGeometryTable& geometry() {
    static const IqGeometryTable table = buildIqGeometryTable();
    return table;
}

// A capture of `count` copies of each (I, Q) point.
std::vector<uint8_t> capture(const std::vector<std::pair<int, int>>& points, int count) {
    std::vector<uint8_t> bytes;
    for (const auto& [i, q] : points)
        for (int n = 0; n < count; ++n) bytes.push_back(uint8_t(int8_t(i))), bytes.push_back(uint8_t(int8_t(q)));
    return bytes;
}

IqDensities densitiesOf(const std::vector<uint8_t>& bytes, const IqMapping& mapping = {}) {
    IqDensities d;
    accumulateCapture(d, bytes.data(), int(bytes.size() / 2), mapping, geometry());
    return d;
}

TEST(IqGeometryTable, WordsAreSignedIAndQWithRoundedRadiusAndAngleFromZeroTo360) {
    struct Case {
        int first, second;  // bytes as delivered: I then Q
        int radius;
        double angleDeg;
    } cases[] = {
        {0, 0, 0, 0.0},
        {3, 4, 5, 53.130102},
        {0x80, 0x00, 128, 180.0},      // I = -128
        {0x00, 0x80, 128, 270.0},      // Q = -128
        {0xFF, 0xFF, 1, 225.0},        // (-1, -1): sqrt 2 rounds to 1
        {0x01, 0xFF, 1, 315.0},        // (1, -1)
        {0x7F, 0x7F, 180, 45.0},       // (127, 127): radius 179.6 rounds up
        {0x26, 0xDA, 54, 315.0},       // (38, -38): 53.74
    };
    for (const Case& c : cases) {
        const IqGeometryEntry& e = geometry()[uint16_t(c.second * 256 + c.first)];
        EXPECT_EQ(e.Radius, c.radius) << c.first << "," << c.second;
        EXPECT_NEAR(e.Angle, c.angleDeg, 1e-4) << c.first << "," << c.second;
    }
    for (const IqGeometryEntry& e : geometry().entries) ASSERT_LT(e.Angle, 360.0f);
}

TEST(DensityPalette, RampsFromDimmedBackgroundThroughDarkGreyToThePolarizationColour) {
    const DensityPalette p = buildDensityPalette(qRgb(200, 100, 5), qRgb(255, 0, 128));
    EXPECT_EQ(p[0], qRgb(190, 90, 0));  // 10 below the background; a channel under 10 stays at 0
    EXPECT_EQ(p[128], qRgb(32, 32, 32));
    EXPECT_EQ(p[256], qRgb(255, 0, 128));
    // Monotonic on both halves: towards the grey middle and away from it.
    for (int k = 1; k <= 128; ++k) EXPECT_LE(qRed(p[size_t(k)]), qRed(p[size_t(k - 1)]));
    for (int k = 129; k <= 256; ++k) EXPECT_GE(qRed(p[size_t(k)]), qRed(p[size_t(k - 1)]));
}

TEST(IqMapping, Dvbs2xScalesTowardsTheCentreAndHqShiftsTheWordForThePolarLookUpOnly) {
    IqMapping s2x;
    s2x.s2x = true;
    EXPECT_EQ(densityIndex(127, s2x), 208);    // round(0.633 * 255 + 47)
    EXPECT_EQ(densityIndex(-128, s2x), 47);
    EXPECT_EQ(densityIndex(0, s2x), 128);      // round(128 * 0.633 + 47) = 128.02
    EXPECT_EQ(densityIndex(127, IqMapping{}), 255);
    IqMapping wide = s2x;
    wide.scale = 2.0, wide.shift = 10;
    EXPECT_EQ(densityIndex(100, wide), 256);   // clamped to the table edge
    EXPECT_EQ(densityIndex(-128, IqMapping{true, 1.0, -20, false}), 0);

    // HQ: (I, Q) = (0, 3) is the word 0x0300; halved 0x0180: I = -128, Q = 1.
    IqMapping hq;
    hq.hq = true;
    const IqDensities d = densitiesOf(capture({{0, 3}}, 1), hq);
    EXPECT_EQ(d.iq.at(128, 131), 1u);
    EXPECT_EQ(d.polar.at(128, angleIndex(geometry()[0x0180].Angle)), 1u);
    const IqDensities plain = densitiesOf(capture({{0, 3}}, 1));
    EXPECT_EQ(plain.polar.at(3, 64), 1u);      // 90 deg -> round(63.75)
}

TEST(StepFigures, EmptyAndAllZeroCapturesGiveTheGuardedFloorValues) {
    for (const int points : {0, 500}) {
        const IqDensities d = densitiesOf(capture({{0, 0}}, points));
        const StepFigures f = stepFigures(d.iq, 1, std::max(points, 1), 1);
        EXPECT_EQ(f.N, 0u);
        EXPECT_DOUBLE_EQ(f.MERr, -10.0);
        EXPECT_DOUBLE_EQ(f.MERa, -20.0);
        EXPECT_DOUBLE_EQ(f.ErrAm, 0.32);
        EXPECT_DOUBLE_EQ(f.ErrPh, 0.32);
        EXPECT_FALSE(f.FER.has_value());
        EXPECT_EQ(f.Quality, 98);  // round((38 - 2 * 0.32) / 38 * 100)
    }
}

TEST(StepFigures, PerfectQpskIsFarAboveAnyRealCarrierAndItsRadiusErrorIsTheReferenceOffset) {
    const IqDensities d = densitiesOf(capture({{38, 38}, {-38, 38}, {38, -38}, {-38, -38}}, 1000));
    const StepFigures f = stepFigures(d.iq, 1, 4000, 1);
    EXPECT_EQ(f.N, 4000u);
    EXPECT_EQ(f.outside, 0u);
    EXPECT_GT(f.MERr, 60.0);  // no error but the 0.1 guard
    EXPECT_GT(f.MERa, 60.0);
    // The points lie at radius 53.74, 1.26 inside R0 = 55.
    EXPECT_DOUBLE_EQ(f.ErrAm, 1.26);
    EXPECT_DOUBLE_EQ(f.ErrPh, 1.26);
    EXPECT_EQ(f.Quality, 93);
}

TEST(StepFigures, EachPresetCountsOnlyItsWedgeAndTheFoldedAxisColumnTwice) {
    struct Case {
        const char* name;
        int modulation;
        std::vector<std::pair<int, int>> inWedge;   // one sample each
        std::vector<std::pair<int, int>> outside;   // not counted
        uint64_t expectedN;
    } cases[] = {
        // QPSK: the whole quadrant from x = 1 (the axis column y = 0 twice).
        {"QPSK", 1, {{38, 38}, {-5, 70}, {70, -1}}, {{0, 50}, {0, -50}}, 3},
        {"QPSK axis", 1, {{55, 0}}, {}, 2},
        // 8PSK: 22.5 degrees around the I axis; (55, 0) lies on the doubled column.
        {"8PSK", 2, {{55, 0}, {50, 20}}, {{30, 30}, {0, 55}}, 3},
        {"16APSK", 3, {{61, 17}, {-61, -17}}, {{30, 10}, {40, 30}}, 2},
        {"32APSK", 4, {{71, 10}}, {{50, 5}, {71, 20}}, 1},
        {"other codes use QPSK", 9, {{38, 38}}, {{0, 10}}, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> all = c.inWedge;
        all.insert(all.end(), c.outside.begin(), c.outside.end());
        const IqDensities d = densitiesOf(capture(all, 1));
        EXPECT_EQ(stepFigures(d.iq, c.modulation, int(all.size()), 1).N, c.expectedN) << c.name;
    }
}

TEST(StepFigures, OutsideCountAndFerFollowTheAnalysisSquareOverTheAccumulatedSteps) {
    // 32APSK's square reaches 87; QPSK's 76.
    const IqDensities d = densitiesOf(capture({{80, 0}, {0, -100}, {10, 10}, {-77, 20}}, 5));
    const StepFigures qpsk = stepFigures(d.iq, 1, 10, 2);
    EXPECT_EQ(qpsk.outside, 15u);
    ASSERT_TRUE(qpsk.FER.has_value());
    EXPECT_DOUBLE_EQ(*qpsk.FER, 0.75);  // 15 of 10 points x 2 steps
    EXPECT_EQ(stepFigures(d.iq, 4, 10, 2).outside, 5u);
    EXPECT_TRUE(outsideSquare(128 - 77, 128, modulationPreset(1)));
    EXPECT_FALSE(outsideSquare(128 - 76, 128 + 76, modulationPreset(1)));
}

TEST(Quality, UsesTheSquareRootOfFiveWithoutLock) {
    const IqDensities d = densitiesOf(capture({{30, 30}}, 10));  // 12.6 inside R0
    const StepFigures unlocked = stepFigures(d.iq, 0, 10, 1);
    const StepFigures locked = stepFigures(d.iq, 1, 10, 1);
    EXPECT_EQ(unlocked.Quality, int(std::lround((38 - std::sqrt(5.0) * unlocked.ErrPh) / 38 * 100)));
    EXPECT_LT(unlocked.Quality, locked.Quality);
}

TEST(PeakSearch, TiesKeepTheLowerBinAndEachHistogramHasItsWindow) {
    Histogram h{};
    h[30] = 5, h[40] = 5, h[95] = 9;  // 95 is beyond every window
    EXPECT_EQ(peakBin(h, HistogramKind::Radial), 30);
    EXPECT_EQ(peakBin(h, HistogramKind::Diagonal), 30);
    EXPECT_EQ(peakBin(h, HistogramKind::Axis), 49);  // nothing above the start bin
    h[41] = 5.0001;
    EXPECT_EQ(peakBin(h, HistogramKind::Radial), 41);

    // A peak at 50 with its outer tail one bin out: 20 log10(50 / 1) - 4.5.
    Histogram ring{};
    ring[50] = 100, ring[51] = 10;
    EXPECT_NEAR(peakSnrEstimate(ring, HistogramKind::Radial), 20 * std::log10(50.0) - 4.5, 1e-3);
    // Ha looks at the inner tail.
    Histogram axis{};
    axis[60] = 100, axis[58] = 10;
    EXPECT_NEAR(peakSnrEstimate(axis, HistogramKind::Axis), 20 * std::log10(30.0) - 4.5, 1e-3);
}

TEST(RadialPasses, CleanRingGivesHighSnrAndPassBAddsTheLastCaptureToThePolarDensity) {
    const std::vector<uint8_t> bytes = capture({{38, 38}, {-38, 38}, {38, -38}, {-38, -38}}, 200);
    IqDensities d = densitiesOf(bytes);
    const RadialPass a = radialPassA(d.iq, 3.0);
    EXPECT_EQ(a.N, 800u);
    EXPECT_NEAR(a.mean, std::sqrt(2.0 * 38 * 38), 1e-9);
    EXPECT_DOUBLE_EQ(a.sigma, 1.0);                  // variance raised to 1
    EXPECT_DOUBLE_EQ(a.snrByRule, 1.223 * 0.5);
    EXPECT_DOUBLE_EQ(a.signalSnr, 3.0);              // a is smaller: SignalSnr stays
    EXPECT_EQ(a.Hr[54], 800.0);
    EXPECT_EQ(a.Hd[54], 800.0);
    EXPECT_EQ(peakBin(a.Hr, HistogramKind::Radial), 54);

    const uint32_t before = d.polar.at(54, angleIndex(45.0f));
    const RadialPass b = radialPassB(d.iq, d.polar, bytes.data(), 800, IqMapping{}, geometry(), 3.0);
    EXPECT_EQ(d.polar.at(54, angleIndex(45.0f)), before + 200);
    EXPECT_EQ(b.Hr[54], 800.0);
    EXPECT_GT(b.snrByRule, 3.0);
    EXPECT_DOUBLE_EQ(b.signalSnr, b.snrByRule);     // raised
    EXPECT_DOUBLE_EQ(b.HrPlot[54], 7 * 800.0);       // the smoothing's centre weight
}

TEST(Presence, FifteenPercentOutsideIsNoSignalAndValidityNeverPasses98) {
    struct Case {
        double f;
        int presence, validity, grey;
    } cases[] = {
        {0.0, 150, 98, 4},     {0.05, 100, 98, 4},  {0.1, 50, 50, 100}, {0.149, 1, 1, 198},
        {0.15, 0, 0, 200},     {0.3, -150, 0, 200},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(presenceValue(c.f), c.presence) << c.f;
        EXPECT_EQ(validityPercent(c.f), c.validity) << c.f;
        EXPECT_EQ(validityGrey(validityPercent(c.f)), c.grey) << c.f;
    }
    EXPECT_DOUBLE_EQ(outsideFraction(30, 100, 2), 0.15);
}

TEST(DensityGrid, CountsWidenPastSixteenBitsInsteadOfWrapping) {
    const std::vector<uint8_t> bytes = capture({{38, 38}}, 70000);
    const IqDensities d = densitiesOf(bytes);
    EXPECT_EQ(d.iq.at(166, 166), 70000u);
    EXPECT_EQ(d.iq.maximum(), 70000u);
    EXPECT_EQ(stepFigures(d.iq, 1, 70000, 1).N, 70000u);
}

}  // namespace
