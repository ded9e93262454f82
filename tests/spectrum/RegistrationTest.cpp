// The registration arithmetic driven by a synthetic sky: a level per RF frequency instead of a tuner.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/Clock.h"
#include "spectrum/Registration.h"

namespace {

constexpr float kNoise = -60.0f;
constexpr float kSentinel = 7.0f;  // marks elements a registration must not touch

// RF level (dBm) of a frequency in MHz.
using Sky = std::function<double(double fMhz)>;

struct SkyRun {
    SpectrumArrays arrays;
    VirtualClock clock;
    RegistrationResult result;
    std::vector<ReadingRequest> requests;
    std::vector<QString> timeLabels;
    int64_t msPerReading = 0;

    SkyRun() { fillSentinel(); }

    void fillSentinel() {
        for (SpecArray* a : {&arrays.SpecLast, &arrays.SpecPol, &arrays.SpecView, &arrays.SpecAlt, &arrays.SpecWork,
                             &arrays.SpecStd})
            a->fill(kSentinel);
    }

    float pol(int32_t i) const { return arrays.SpecPol[size_t(arrays.PolOffset + i)]; }

    // `stopFrom`: StopFlag is seen before the first point at or above this index.
    void go(const RegistrationParams& p, const Sky& sky, int32_t stopFrom = -1,
            const std::function<void(const ReadingRequest&)>& onReading = {}) {
        Registration reg(arrays, clock);
        reg.start(p);
        result = runRegistration(
            reg,
            [&](const ReadingRequest& r, double& level) {
                if (onReading) onReading(r);
                requests.push_back(r);
                clock.advance(msPerReading);
                level = sky(r.FreqKhz / 1000.0);
                return true;
            },
            [&](const ReadingRequest& r, const RegistrationProgress& progress) {
                timeLabels.push_back(progress.TimeLabel);
                return stopFrom < 0 || r.Index < stopFrom;
            });
    }
};

RegistrationParams params(int32_t mode, int32_t startMhz, int32_t stopMhz, int32_t polarization = 0) {
    RegistrationParams p;
    p.Mode = mode;
    p.NoiseLevelDbm = kNoise;
    p.Polarization = polarization;
    p.Plan.BandMinMhz = 10700;
    p.Plan.RegStartMhz = startMhz;
    p.Plan.RegStopMhz = stopMhz;
    p.Plan.RegStartOffsetMhz = startMhz - 10700;
    p.Plan.RegStopOffsetMhz = stopMhz - 10700;
    return p;
}

int32_t stepOf(int32_t mode) { return mode == kMode1Mhz ? 1 : (mode == kMode3Mhz ? 3 : 6); }
// The 6 MHz curve is stored one MHz higher than the readings.
int32_t shiftOf(int32_t mode) { return mode == kMode6Mhz ? 1 : 0; }

}  // namespace

TEST(Registration, FlatFloorStaysFlatInEveryMode) {
    for (int32_t mode : {kMode1Mhz, kMode3Mhz, kMode6Mhz}) {
        SkyRun run;
        run.go(params(mode, 10800, 11800), [](double) { return -48.5; });
        ASSERT_FALSE(run.result.Stopped);
        for (int32_t i = 100; i <= 1100; ++i) ASSERT_NEAR(run.pol(i), -48.5f, 0.01f) << "mode " << mode << " i " << i;
    }
}

TEST(Registration, RampIsRebuiltAndThe6MhzCurveSitsOneMhzHigher) {
    // On a straight line the linear values, the slope integration and the sharpening are exact, so what
    // remains is where the points are stored.
    const Sky ramp = [](double f) { return -70.0 + 0.02 * (f - 10700.0); };
    for (int32_t mode : {kMode3Mhz, kMode6Mhz}) {
        SkyRun run;
        run.go(params(mode, 10800, 11800), ramp);
        for (int32_t i = 100; i <= 1100; ++i)
            ASSERT_NEAR(run.pol(i), ramp(10700.0 + i - shiftOf(mode)), 0.01) << "mode " << mode << " i " << i;
    }
}

TEST(Registration, StepLandsWhereItBelongsWhateverItsPhaseOnTheReadingGrid) {
    struct Case {
        int32_t mode;
        int32_t edgeMhz;  // first frequency of the high level
    };
    std::vector<Case> cases;
    for (int32_t mode : {kMode3Mhz, kMode6Mhz})
        for (int32_t phase = 0; phase < 6; ++phase) cases.push_back({mode, 11300 + phase});
    for (const Case& c : cases) {
        SkyRun run;
        run.go(params(c.mode, 10800, 11800), [&](double f) { return f >= c.edgeMhz ? -40.0 : -60.0; });
        const int32_t expected = c.edgeMhz - 10700 + shiftOf(c.mode);
        // The half-way crossing of the stored curve.
        int32_t crossing = -1;
        for (int32_t i = 100; i <= 1100 && crossing < 0; ++i)
            if (run.pol(i) >= -50.0f) crossing = i;
        EXPECT_LE(std::abs(crossing - expected), stepOf(c.mode) / 2 + 1)
            << "mode " << c.mode << " edge " << c.edgeMhz << " crossing " << (10700 + crossing);
        // Far from the edge both levels are restored.
        EXPECT_NEAR(run.pol(expected - 3 * stepOf(c.mode)), -60.0f, 1.0f);
        EXPECT_NEAR(run.pol(expected + 3 * stepOf(c.mode)), -40.0f, 1.0f);
    }
}

TEST(Registration, SmallestRangeOf2MhzCompletesInEveryModeAndTouchesOnlyItsPolarization) {
    struct Case {
        int32_t startMhz;
        const char* where;
    };
    const Case cases[] = {{10700, "band start"}, {11500, "middle"}, {13198, "band end of a 2500 MHz band"}};
    for (int32_t mode : {kMode1Mhz, kMode3Mhz, kMode6Mhz})
        for (int32_t polarization : {0, 1})
            for (bool averaging : {false, true})
                for (const Case& c : cases) {
                    SkyRun run;
                    RegistrationParams p = params(mode, c.startMhz, c.startMhz + 2, polarization);
                    p.Averaging = averaging;
                    p.ReadingsPerPoint = 2;
                    run.go(p, [](double) { return -45.0; });
                    const QString what = QStringLiteral("mode %1 pol %2 avg %3 %4")
                                             .arg(mode).arg(polarization).arg(averaging).arg(c.where);
                    ASSERT_FALSE(run.result.Stopped) << what.toStdString();
                    const int32_t first = c.startMhz - 10700;
                    // The 1 MHz averaging window starts from the noise level, so its first two means are
                    // pulled towards it; the last point is the reading itself.
                    const bool warmUp = averaging && mode == kMode1Mhz;
                    for (int32_t i = first; i <= first + 2; ++i) {
                        if (warmUp && i < first + 2) {
                            EXPECT_GE(run.pol(i), kNoise) << what.toStdString() << " i " << i;
                            EXPECT_LE(run.pol(i), -45.0f) << what.toStdString() << " i " << i;
                        } else {
                            EXPECT_NEAR(run.pol(i), -45.0f, 0.01f) << what.toStdString() << " i " << i;
                        }
                    }
                    const int32_t other = polarization == 1 ? kPolOffsetH : kPolOffsetV;
                    for (const SpecArray* a : {&run.arrays.SpecPol, &run.arrays.SpecView, &run.arrays.SpecWork,
                                               &run.arrays.SpecAlt, &run.arrays.SpecStd})
                        for (int32_t i = 0; i <= kPolHalfPoints; ++i) {
                            if (other + i == kPolOffsetH) continue;  // element 2500 is shared by both halves
                            ASSERT_EQ((*a)[size_t(other + i)], kSentinel) << what.toStdString() << " i " << i;
                        }
                }
}

TEST(Registration, AveragingSpikeRuleFlattensOnlyOnePointBumpsAndDipsBelow4Db) {
    struct Case {
        double amplitudeDb;
        int widthMhz;
        bool survives;
    };
    const Case cases[] = {
        {3.0, 1, false}, {-3.0, 1, false}, {3.9, 1, false},  // one point, under 4 dB: flattened to 0.2 dB
        {6.0, 1, true},  {-6.0, 1, true},                     // 4 dB or more: kept (and smoothed)
        {3.0, 3, true},                                       // wider than one point: not a spike
    };
    for (const Case& c : cases) {
        SkyRun run;
        RegistrationParams p = params(kMode1Mhz, 11000, 11100);
        p.Averaging = true;
        p.ReadingsPerPoint = 3;
        run.go(p, [&](double f) { return (f >= 11050 && f < 11050 + c.widthMhz) ? -50.0 + c.amplitudeDb : -50.0; });
        // The mean of the five-point window is stored at its centre, two points behind the newest reading,
        // before the spike rule has seen the spike: index 348 keeps a fifth of it whatever the rule does.
        // From the spike on (350 ..) only the rule decides.
        float maxDev = 0;
        for (int32_t i = 349; i <= 360; ++i) maxDev = std::max(maxDev, std::fabs(run.pol(i) + 50.0f));
        if (c.survives)
            EXPECT_GT(maxDev, 0.5f) << c.amplitudeDb << " dB x " << c.widthMhz;
        else
            EXPECT_LE(maxDev, 0.2f / 5 + 1e-4f) << c.amplitudeDb << " dB x " << c.widthMhz;
    }
}

TEST(Registration, PgcFactorIsExactlyOneAtTheSwitchFrequency) {
    for (bool averaging : {false, true}) {
        SkyRun run;
        RegistrationParams p = params(kMode1Mhz, 11600, 11800);
        p.Pgc = true;
        p.Averaging = averaging;
        p.ReadingsPerPoint = 2;
        float factorAtSwitch = 0, factorBefore = 0;
        // LO1 forced (switch argument above the frequency) reads -40, LO2 reads -44: slope 0.1 / 100 MHz.
        int32_t lastSwitchArg = 0;
        run.go(p, [&](double) { return lastSwitchArg > 11700000 ? -40.0 : (lastSwitchArg < 11700000 ? -44.0 : -40.0); },
               -1, [&](const ReadingRequest& r) {
                   lastSwitchArg = r.LofSwitchKhz;
                   // The factor of a point is set when the point is processed: read it one point later.
                   if (r.Index == 11700 - 10700 + 1) factorAtSwitch = run.arrays.GainFactor;
                   if (r.Index == 11700 - 10700) factorBefore = run.arrays.GainFactor;
               });
        EXPECT_EQ(factorAtSwitch, 1.0f) << "averaging " << averaging;
        EXPECT_NE(factorBefore, 1.0f) << "averaging " << averaging;
        EXPECT_FLOAT_EQ(run.arrays.GainSlope, (-44.0f / -40.0f - 1.0f) / 100.0f);
        if (!averaging) {
            EXPECT_EQ(run.pol(1000), -40.0f);  // the switch point keeps its level unscaled
        }
    }
}

TEST(Registration, PgcReadsBothOscillatorsAtTheSwitchFrequencyAndReportsThem) {
    SkyRun run;
    RegistrationParams p = params(kMode1Mhz, 11600, 11800);
    p.Pgc = true;
    p.ReadingsPerPoint = 3;
    Registration reg(run.arrays, run.clock);
    reg.start(p);
    std::vector<int32_t> switchArgs;
    for (int k = 0; k < 6; ++k) {
        const auto r = reg.nextReading();
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->FreqKhz, 11700000);
        switchArgs.push_back(r->LofSwitchKhz);
        reg.accept(true, k < 3 ? -40.0 : -44.0);
    }
    EXPECT_EQ(switchArgs, (std::vector<int32_t>{11701000, 11701000, 11701000, 11699000, 11699000, 11699000}));
    EXPECT_EQ(reg.pgcStatus(), QStringLiteral("RF1=-40   RF2=-44   dW=0.001"));
}

TEST(Registration, CalibrationAgainstAStandardOfTheSameSkyGivesAFlatLineAtTheNoiseLevel) {
    const Sky sky = [](double f) { return -55.0 + 10.0 * std::exp(-std::pow((f - 11200.0) / 15.0, 2)); };
    SkyRun run;
    RegistrationParams p = params(kMode6Mhz, 10800, 11800);
    run.go(p, sky);
    EXPECT_NEAR(run.pol(501), -45.0f, 0.5f);  // the carrier, one MHz higher
    run.arrays.SpecStd = run.arrays.SpecView;  // "Standard" takes the curve as registered
    p.Calibr = true;
    run.go(p, sky);
    for (int32_t i = 100; i <= 1100; ++i) ASSERT_NEAR(run.pol(i), kNoise, 1e-3f) << i;
    EXPECT_TRUE(run.result.UncheckCalibr);

    SkyRun threeMhz;  // the 3 MHz mode never calibrates
    threeMhz.arrays.SpecStd = run.arrays.SpecStd;
    p.Mode = kMode3Mhz;
    threeMhz.go(p, sky);
    EXPECT_NEAR(threeMhz.pol(500), sky(11200.0), 0.5);
    EXPECT_FALSE(threeMhz.result.UncheckCalibr);
}

TEST(Registration, UsbFilterFillsDipsDeeperThan4DbInSpecLastOnly) {
    struct Case {
        double dipDb;
        bool usb;
        bool filled;
    };
    const Case cases[] = {{-6.0, true, true}, {-6.0, false, false}, {-1.5, true, false}};
    for (const Case& c : cases) {
        SkyRun run;
        RegistrationParams p = params(kMode1Mhz, 11000, 11100);
        p.UsbFilter = c.usb;
        run.go(p, [&](double f) { return f == 11050 ? -50.0 + c.dipDb : -50.0; });
        const float last = run.arrays.SpecLast[350];
        EXPECT_EQ(last == -50.0f, c.filled) << c.dipDb << " usb " << c.usb;
        EXPECT_EQ(run.pol(350), float(-50.0 + c.dipDb));  // SpecPol keeps the reading
    }
}

TEST(Registration, StopKeepsPointsDoneIn1MhzAndSkipsTheCopyIn3And6Mhz) {
    for (int32_t mode : {kMode1Mhz, kMode3Mhz, kMode6Mhz}) {
        SkyRun run;
        run.go(params(mode, 10800, 11800), [](double) { return -45.0; }, 500);
        EXPECT_TRUE(run.result.Stopped);
        if (mode == kMode1Mhz) {
            EXPECT_EQ(run.pol(200), -45.0f);
            EXPECT_EQ(run.pol(600), kNoise);  // prefilled, never read
        } else {
            for (int32_t i : {150, 300, 700}) EXPECT_EQ(run.pol(i), kNoise) << "mode " << mode << " i " << i;
        }
        for (const ReadingRequest& r : run.requests) {
            if (r.PointStart) {
                EXPECT_LT(r.Index, 500) << "mode " << mode;
            }
        }
    }
}

TEST(Registration, TimeLabelBlankForTwoSecondsAndSensibleAtTheFirstPoint) {
    SkyRun run;
    run.msPerReading = 1500;
    RegistrationParams p = params(kMode1Mhz, 11000, 11050);  // first offset 300: a multiple of 10
    p.Pgc = true;                                             // two readings before the first point
    run.go(p, [](double) { return -45.0; });
    ASSERT_FALSE(run.timeLabels.empty());
    // 3 s have passed at the first point, no point done yet: no rate, no "left".
    EXPECT_EQ(run.timeLabels.front(), QStringLiteral("   3  seconds have passed "));
    EXPECT_EQ(run.timeLabels[10], QStringLiteral("   18  seconds have passed,  72  left "));

    SkyRun quick;
    quick.go(params(kMode1Mhz, 11000, 11050), [](double) { return -45.0; });
    for (const QString& label : quick.timeLabels) EXPECT_EQ(label, QStringLiteral(" "));
}

TEST(Registration, StatusCaptionAndEndTexts) {
    SkyRun run;
    RegistrationParams p = params(kMode6Mhz, 10700, 12750);
    p.SatPosition = 3550;
    p.SatName = QStringLiteral("Sat");
    p.SiteLatitude = QStringLiteral("50.5");
    p.SiteLongitude = QStringLiteral("30.5");
    run.msPerReading = 200;
    Registration reg(run.arrays, run.clock);
    EXPECT_EQ(reg.start(p), QStringLiteral(" Registration of the spectrum in band 10700 - 12750 MHz  H/L  step 6 MHz"));
    const RegistrationResult r = runRegistration(reg, [&](const ReadingRequest&, double& level) {
        run.clock.advance(200);
        level = -50;
        return true;
    });
    EXPECT_EQ(r.Caption, QStringLiteral("5°0W  Sat  @  50.5°N : 30.5°E "));
    EXPECT_EQ(r.TimeMark, QStringLiteral("T=") + minutesSecondsText(r.ElapsedMs));
    EXPECT_EQ(r.FinalStatus, QStringLiteral("  T=%1 s ").arg(r.ElapsedMs / 1000));
    EXPECT_EQ(minutesSecondsText(83000), QStringLiteral("01:23"));
}

TEST(Registration, AddKeepsEverythingOutsideThePrefilledRange) {
    SkyRun run;
    RegistrationParams p = params(kMode6Mhz, 11000, 11100);
    p.Add = true;
    run.go(p, [](double) { return -45.0; });
    EXPECT_EQ(run.arrays.CleanBeforePaint, 0);
    EXPECT_EQ(run.arrays.AddMode, -1);
    // Prefill, edge passes and copy reach 300 - 5 .. 400 + 5; the rest of H keeps its old values.
    for (int32_t i : {1, 200, 294, 406, 2000}) EXPECT_EQ(run.pol(i), kSentinel) << i;
    EXPECT_EQ(run.arrays.SpecView[size_t(kPolOffsetH + 200)], kSentinel);
    EXPECT_NEAR(run.pol(350), -45.0f, 0.01f);

    SkyRun clean;  // without "Add" the whole half of SpecView starts from the noise level
    clean.go(params(kMode6Mhz, 11000, 11100), [](double) { return -45.0; });
    EXPECT_EQ(clean.arrays.SpecView[size_t(kPolOffsetH + 200)], kNoise);
    EXPECT_EQ(clean.arrays.CleanBeforePaint, -1);
}
