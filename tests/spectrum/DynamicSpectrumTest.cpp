// The dynamic spectrum's arithmetic: window place, fine trace, probes and ratios, the grid unit, and
// the refresh loop against a scripted band (C/N and a carrier switched off).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "spectrum/DynamicSpectrum.h"

TEST(DynamicSpectrum, WindowStartsInsideTheBandAndOnLo2AboveTheSwitch) {
    struct Case {
        int32_t transponderKhz, bandMin, bandMax, fswap;
        int32_t start, lofSwitchKhz;
    };
    const Case cases[] = {
        {11000000, 10700, 12750, 11700, 10975, 11700000},  // centred, below the switch
        {10710000, 10700, 12750, 11700, 10702, 11700000},  // near the lower edge: BandMin + 2
        {12740000, 10700, 12750, 11700, 12697, 11675000},  // near the upper edge: ends 3 MHz below it, on LO2
        {11690000, 10700, 12750, 11700, 11665, 11700000},  // start exactly at switch - 35: not above switch - 25
        {11701000, 10700, 12750, 11700, 11676, 11675000},  // start above switch - 25: the whole window on LO2
        {3700000, 3400, 4200, 11700, 3675, 11700000},      // C band: the switch lies far above
    };
    for (const Case& c : cases) {
        const DynWindowPlace p = dynamicWindowPlace(c.transponderKhz, c.bandMin, c.bandMax, c.fswap);
        EXPECT_EQ(p.StartMhz, c.start) << c.transponderKhz;
        EXPECT_EQ(p.LofSwitchKhz, c.lofSwitchKhz) << c.transponderKhz;
        EXPECT_GE(p.StartMhz, c.bandMin) << c.transponderKhz;
        EXPECT_LE(p.StartMhz + kDynWindowMhz, c.bandMax) << c.transponderKhz;
    }
}

TEST(DynamicSpectrum, FineTraceRampsOverTheFirstTwoMegahertzAndBlendsTangentsAfter) {
    DynReference r{};
    for (int i = 0; i < kDynRefPoints; ++i) r[size_t(i)] = -50.0f;
    r[0] = -48.0f;
    r[1] = -40.0f;
    // One step of 8 dB between 5 and 6 MHz, flat around it.
    for (int i = 6; i < kDynRefPoints; ++i) r[size_t(i)] = -42.0f;
    const DynFineTrace f = fineTrace(r);
    for (int w = 0; w <= 16; ++w) EXPECT_FLOAT_EQ(f[size_t(w)], -48.0f + float(w) * 0.5f) << w;
    // Segment L = 5: E = (R6 - R4) / 16 = 0.5, G = (R7 - R5) / 16 = 0.5.
    EXPECT_FLOAT_EQ(f[40], -50.0f);
    EXPECT_NEAR(f[41], ((0.5 - 50) * 343 + (-42 - 7 * 0.5) * 1) / 344.0, 1e-4);
    EXPECT_NEAR(f[44], -46.0, 1e-4);  // half way: the mean of the two tangents
    EXPECT_FLOAT_EQ(f[48], -42.0f);
    EXPECT_FLOAT_EQ(f[400], -42.0f);  // the last point is the last reference level
}

TEST(DynamicSpectrum, FineTraceOfAStraightReferenceIsStraightAfterTheRamp) {
    DynReference r{};
    for (int i = 0; i < kDynRefPoints; ++i) r[size_t(i)] = -60.0f + 0.4f * float(i);
    const DynFineTrace f = fineTrace(r);
    // The ramp spans R0..R1 over 2 MHz; from 2 MHz on the blends reproduce the line to the last point.
    for (int k = 0; k <= 16; ++k) EXPECT_NEAR(f[size_t(k)], -60.0 + 0.025 * k, 1e-4) << k;
    for (int k = 17; k < kDynFinePoints; ++k) EXPECT_NEAR(f[size_t(k)], -60.0 + 0.05 * k, 1e-4) << k;
}

TEST(DynamicSpectrum, RunningMeanKeepsTheEnds) {
    DynFineTrace f{};
    f[10] = 3.0f;
    f[400] = 7.0f;
    const DynFineTrace m = runningMean3(f);
    EXPECT_FLOAT_EQ(m[9], 1.0f);
    EXPECT_FLOAT_EQ(m[10], 1.0f);
    EXPECT_FLOAT_EQ(m[11], 1.0f);
    EXPECT_FLOAT_EQ(m[12], 0.0f);
    EXPECT_FLOAT_EQ(m[399], 7.0f / 3.0f);
    EXPECT_FLOAT_EQ(m[400], 7.0f);
}

TEST(DynamicSpectrum, ProbeOffsetsRiseToTheWindowEnd) {
    struct Case {
        bool start100;
        int draw;  // every random draw answers this (clamped to the draw's range)
        std::vector<int> offsets;
    };
    const Case cases[] = {
        {false, 0, {10, 20, 30, 40, 50, 50}},  // the sixth stays inside the window
        {false, 9, {1, 11, 21, 31, 41, 50}},
        {true, 0, {12, 24, 36, 48, 50}},
        {true, 11, {1, 13, 25, 37, 50}},
    };
    for (const Case& c : cases) {
        std::vector<int> got = probeOffsets(c.start100, [&](int n) { return std::min(c.draw, n - 1); });
        EXPECT_EQ(got, c.offsets) << c.start100 << " " << c.draw;
    }
}

TEST(DynamicSpectrum, InterpolatedRatiosNeverFallBelowTheFloor) {
    DynReference ratio{};
    ratio.fill(1.0f);
    ratio[0] = -0.5f;
    ratio[4] = 0.5f;
    interpolateRatios(ratio, 0, 4);
    EXPECT_FLOAT_EQ(ratio[1], -0.25f);
    EXPECT_FLOAT_EQ(ratio[2], kMinRatio);  // 0 would divide by zero
    EXPECT_FLOAT_EQ(ratio[3], 0.25f);
    EXPECT_FLOAT_EQ(ratio[5], 1.0f);       // outside the span: untouched
}

TEST(DynamicSpectrum, GridUnitIsRoundedHundredthsClampedToThreeDecibels) {
    const std::pair<float, int32_t> cases[] = {{0.001f, 1}, {0.012f, 1}, {0.021f, 2}, {0.029f, 3}, {0.08f, 3}};
    for (auto [dbPerPixel, g] : cases) EXPECT_EQ(dynamicGridUnit(dbPerPixel), g) << dbPerPixel;
}

TEST(DynamicSpectrum, ZeroLevelAndCalibration) {
    EXPECT_EQ(nonZeroLevel(0.0), 0.01);
    EXPECT_EQ(nonZeroLevel(-45.0), -45.0);
    EXPECT_FLOAT_EQ(calibratedLevel(-40.0, -50.0f, 1.5f), -35.0f);
    EXPECT_FLOAT_EQ(calibratedLevel(-40.0, -50.0f, 1.0f), -40.0f);
}

TEST(DynamicSpectrum, TbsSmoothingIsAThreePointMeanWithHalvedEnds) {
    DynReference r{};
    r[0] = 4.0f;
    r[25] = 3.0f;
    smoothReference(r);
    EXPECT_FLOAT_EQ(r[0], 2.0f);
    EXPECT_FLOAT_EQ(r[1], 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(r[24], 1.0f);
    EXPECT_FLOAT_EQ(r[25], 1.0f);
    EXPECT_FLOAT_EQ(r[26], 1.0f);
    EXPECT_FLOAT_EQ(r[27], 0.0f);
}

namespace {
// A band with a 10 dB carrier filling the window's centre, on a -50 dBm floor.
struct ScriptedBand {
    int32_t startMhz = 11000;
    bool carrierOn = true;
    int readings = 0;
    // Flat top from 20 to 30 MHz, raised-cosine skirts of 4 MHz.
    double level(int32_t freqKhz) const {
        const double d = std::fabs(freqKhz / 1000.0 - startMhz - 25.0);
        if (!carrierOn || d >= 9.0) return -50.0;
        if (d <= 5.0) return -40.0;
        return -50.0 + 10.0 * 0.5 * (1 + std::cos(M_PI * (d - 5.0) / 4.0));
    }
};
}  // namespace

TEST(DynamicSpectrum, CarrierToNoiseFollowsTheBandAndASwitchedOffCarrier) {
    ScriptedBand band;
    DynamicSpectrum dyn(3);
    dyn.place.StartMhz = band.startMhz;
    dyn.main.Polarization = 1;
    const DynReadFn read = [&](int32_t f, int32_t pol) -> std::optional<double> {
        EXPECT_EQ(pol, 1);
        ++band.readings;
        return band.level(f);
    };
    const DynReadOptions opts;
    dyn.takeReference(dyn.main, read, opts);
    EXPECT_EQ(band.readings, kDynRefPoints);
    // The first figure comes from the fine trace: its tangent blends overshoot the skirts' ends a
    // little and it carries the cosmetic jitter of +-0.1 dB.
    EXPECT_NEAR(dyn.DynCn, 10.0, 0.5);
    dyn.resetHistory();
    dyn.startLoop();
    int frames = 0;
    for (int cycle = 0; cycle < 5; ++cycle) {
        dyn.refreshPolarization(dyn.main, false, read, opts, [&] { ++frames; });
        dyn.shift();
        dyn.pushCn();
    }
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(band.readings, kDynRefPoints + 5 * 7);  // anchor and 6 probes per cycle
    EXPECT_NEAR(dyn.DynCn, 10.0, 0.01);

    band.carrierOn = false;
    int cyclesToFollow = 0;
    const auto peak = [&] { return *std::max_element(dyn.main.Ref.begin(), dyn.main.Ref.end()); };
    while (peak() > -48.0f && cyclesToFollow < 30) {
        dyn.refreshPolarization(dyn.main, false, read, opts, {});
        dyn.shift();
        ++cyclesToFollow;
    }
    std::printf("carrier gone from the reference after %d cycles\n", cyclesToFollow);
    EXPECT_LE(cyclesToFollow, 8) << "the trace follows the switched-off carrier within a few cycles";
    EXPECT_LT(dyn.main.RunMinDbm, -49.0f);
    EXPECT_NEAR(dyn.main.RunMaxDbm, -40.0f, 0.5f);
}

TEST(DynamicSpectrum, FailedReadingsKeepTheReference) {
    DynamicSpectrum dyn;
    dyn.place.StartMhz = 11000;
    dyn.main.Ref.fill(-47.0f);
    const DynReadFn failing = [](int32_t, int32_t) { return std::optional<double>(); };
    dyn.takeReference(dyn.main, failing, {});
    for (float v : dyn.main.Ref) EXPECT_EQ(v, -47.0f);
    dyn.startLoop();
    dyn.refreshPolarization(dyn.main, true, failing, {}, {});
    for (float v : dyn.main.Ref) EXPECT_EQ(v, -47.0f);
}
