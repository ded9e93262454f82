// The beam pattern's arithmetic: theory values, the level reading, the fine curve, the -3 dB width
// and the comparison table.
#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <vector>

#include "dish/BeamChart.h"
#include "dish/BeamPattern.h"
#include "dish/Diseqc.h"
#include "common/TextDrawing.h"

namespace {

std::string str(const QString& s) { return s.toStdString(); }

TEST(DishTheory, SweepOfTheApertureAtTheCarriersFrequency) {
    struct Case {
        int32_t freqKhz;
        int apertureCm;
        double K;
        double thetaT, gainT, step;
        int N, n;
        const char* driveByte;
        int halfBeam;
    };
    const Case cases[] = {
        // 0.84 m at 11700 MHz: 32.76 wavelengths; N = round(7.9) = 8 is raised to 10; 27.6 steps -> 28.
        {11700000, 84, 69, 2.106, 39.06, 0.4, 10, 28, "E4", 73},
        // theta 0.74: s is coarse (0.1), so 1.5 beam widths take 11 steps.
        {11655405, 240, 69, 0.740, 48.14, 0.1, 11, 7, "F9", 26},
        // theta 0.78: s = 0.2, N = round(5.85) = 6, raised to 10.
        {11057700, 240, 69, 0.780, 47.69, 0.2, 10, 14, "F2", 27},
        // A small dish at C band: a wide beam, s well above 0.1.
        {3900400, 180, 72.5, 2.949, 36.13, 0.6, 10, 44, "D4", 107},
    };
    for (const Case& c : cases) {
        const DishTheory t = dishTheory(c.freqKhz, c.apertureCm, c.K);
        SCOPED_TRACE(c.freqKhz);
        EXPECT_NEAR(t.thetaTDeg, c.thetaT, 0.0006);
        EXPECT_NEAR(t.gainTDb, c.gainT, 0.006);
        EXPECT_DOUBLE_EQ(t.stepDeg, c.step);
        EXPECT_EQ(t.stepsPerSide, c.N);
        EXPECT_EQ(t.motorSteps, c.n);
        EXPECT_EQ(hexByte(256 - t.motorSteps), QString::fromLatin1(c.driveByte));
        EXPECT_EQ(t.halfBeamSteps, c.halfBeam);
    }
    EXPECT_EQ(dishTheory(11700000, 84, 69).freqMhz, 11700);
    EXPECT_EQ(dishTheory(11699500, 84, 69).freqMhz, 11700);  // kHz rounded to the nearest MHz
    EXPECT_EQ(dishTheory(11699499, 84, 69).freqMhz, 11699);
}

TEST(DishTheory, LongMovesGoOutInStepBytesOfAtMost127) {
    struct Case {
        bool east;
        int steps;
        std::vector<const char*> bytes;
    };
    const Case cases[] = {
        {true, 28, {"E4"}},
        {false, 127, {"81"}},
        {false, 128, {"81", "FF"}},
        {true, 300, {"81", "81", "D2"}},
        {true, 0, {}},
    };
    for (const Case& c : cases) {
        const auto messages = driveStepsMessages(c.east, c.steps, QStringLiteral(" Tumbling on east on ISteps "));
        ASSERT_EQ(messages.size(), c.bytes.size()) << c.steps;
        for (size_t i = 0; i < messages.size(); ++i) {
            EXPECT_EQ(messages[i].fields[2], c.east ? QStringLiteral("68") : QStringLiteral("69"));
            EXPECT_EQ(messages[i].fields[3], QString::fromLatin1(c.bytes[i]));
            EXPECT_EQ(messages[i].fields[4], QStringLiteral("00"));
        }
    }
}

TEST(LevelReading, MeanOf81CallsWithFailedCallsCountingInTheDivision) {
    int calls = 0;
    const double allGood = levelReading([&](double& l) {
        ++calls;
        l = -40.0;
        return true;
    });
    EXPECT_EQ(calls, 81);
    EXPECT_DOUBLE_EQ(allGood, -40.0);
    // Every third call fails: 54 readings of -40 over 81.
    calls = 0;
    const double someFail = levelReading([&](double& l) {
        l = -40.0;
        return ++calls % 3 != 0;
    });
    EXPECT_NEAR(someFail, -40.0 * 54 / 81, 1e-9);
    // A failed call's output is not added even when the library wrote one.
    EXPECT_DOUBLE_EQ(levelReading([](double& l) {
                         l = -30.0;
                         return false;
                     }),
                     0.0);
}

// A store of 2N + 1 levels from a function of the store index.
std::vector<float> storeOf(int N, const std::function<double(int)>& f) {
    std::vector<float> s;
    for (int i = 0; i <= 2 * N; ++i) s.push_back(float(f(i)));
    return s;
}

TEST(FineCurve, PassesThroughEveryStorePointOnItsColumn) {
    for (int N : {10, 11, 12, 16, 19, 20}) {
        const auto store = storeOf(N, [](int i) { return -40.0 - 0.3 * i + std::sin(i); });
        const FineCurve fine = interpolateFineCurve(store, N);
        for (int i = 0; i <= 2 * N; ++i) EXPECT_FLOAT_EQ(fine[size_t(storeColumn(i, N))], store[size_t(i)]) << N << ' ' << i;
        EXPECT_EQ(storeColumn(2 * N, N), 400);
        EXPECT_EQ(storeColumn(N, N), 200);
    }
    EXPECT_EQ(storeColumn(1, 10), 20);
}

TEST(FineCurve, SymmetricPeakStaysSymmetricAndRisesMonotonicallyToTheCentre) {
    const int N = 10;
    const auto store = storeOf(N, [](int i) { return -50.0 + 15.0 * std::exp(-std::pow((i - 10) * 0.4 / 1.2, 2)); });
    const FineCurve fine = interpolateFineCurve(store, N);
    for (int j = 0; j <= 200; ++j) EXPECT_NEAR(fine[size_t(200 - j)], fine[size_t(200 + j)], 1e-4) << j;
    for (int j = 1; j <= 200; ++j) EXPECT_GE(fine[size_t(j)], fine[size_t(j - 1)] - 1e-3) << j;
    EXPECT_EQ(std::max_element(fine.begin(), fine.end()) - fine.begin(), 200);
    // Between the samples next to the peak the curve bends (above the chord), unlike a straight line.
    EXPECT_GT(fine[190], (store[9] + store[10]) / 2);
}

TEST(FineCurve, DipBetweenTwoSamplesDipsBelowThemSymmetrically) {
    // Equal low samples at 10 and 11 between falling and rising flanks: the dip rule extrapolates
    // the flanks, so the curve's lowest point lies in the middle of the segment, below both samples.
    const int N = 10;
    const auto store = storeOf(N, [](int i) {
        const double x = std::abs(i - 10.5);
        return x < 1 ? -40.0 : -40.0 + 5.0 * (x - 0.5);
    });
    const FineCurve fine = interpolateFineCurve(store, N);
    const auto lowest = std::min_element(fine.begin() + 150, fine.begin() + 270);
    EXPECT_EQ(lowest - fine.begin(), 210);
    EXPECT_NEAR(*lowest, (-40.0 + (-40.0 - 2.5)) / 2, 1e-4);  // mean of the line and the extrapolations
    for (int b = 1; b < 20; ++b) EXPECT_NEAR(fine[size_t(200 + b)], fine[size_t(220 - b)], 1e-4) << b;
}

TEST(FineCurve, LastSegmentIsStraightAndNeedsNoPointBeyondTheStore) {
    const int N = 10;
    const auto store = storeOf(N, [](int i) { return i == 20 ? -30.0 : -40.0 + 0.1 * i * i; });
    const FineCurve fine = interpolateFineCurve(store, N);
    for (int b = 0; b <= 20; ++b) EXPECT_NEAR(fine[size_t(380 + b)], store[19] + b * (store[20] - store[19]) / 20, 1e-4);
    for (int b = 0; b <= 20; ++b) EXPECT_NEAR(fine[size_t(b)], store[0] + b * (store[1] - store[0]) / 20, 1e-4);
}

// A fine curve: a Gaussian lobe in dB on a noise floor, the lobe's -3 dB width `widthCols` columns.
FineCurve lobe(double centreCol, double widthCols, double peakDbm, double floorDbm) {
    FineCurve f{};
    const double sigma = widthCols / (2 * std::sqrt(2 * std::log(2.0)));
    for (int j = 0; j < kFineColumns; ++j) {
        const double g = std::exp(-0.5 * std::pow((j - centreCol) / sigma, 2));
        f[size_t(j)] = float(10 * std::log10(std::pow(10, floorDbm / 10) + (std::pow(10, peakDbm / 10) - std::pow(10, floorDbm / 10)) * g));
    }
    return f;
}

double halfPower(double peakDbm, double floorDbm) {
    return 10 * std::log10(std::pow(10, floorDbm / 10) + (std::pow(10, peakDbm / 10) - std::pow(10, floorDbm / 10)) / 2);
}

TEST(BeamWidthSearch, EdgesAtHalfTheCarriersPowerWhateverItsSnr) {
    // Lobes whose carrier power (above the floor) halves 100 columns apart: the measured width is
    // 100 columns at any SNR, where a fixed dB drop would read wide at high SNR and narrow at low.
    const double a = 0.02;
    for (const double snr : {3.0, 10.0, 16.0, 25.0}) {
        SCOPED_TRACE(snr);
        const FineCurve f = lobe(215, 100, -50 + snr, -50);
        const BeamWidth w = searchBeamWidth(f, a);
        EXPECT_FALSE(w.restarted);
        EXPECT_EQ(w.v, 215);
        EXPECT_NEAR(w.offsetDeg, 0.3, 1e-9);
        EXPECT_NEAR(w.thresholdDbm, halfPower(-50 + snr, -50), 1e-3);
        // The outermost columns above T on both sides.
        EXPECT_GT(f[size_t(w.w)], w.thresholdDbm);
        EXPECT_LE(f[size_t(w.w - 1)], w.thresholdDbm);
        EXPECT_GT(f[size_t(w.e)], w.thresholdDbm);
        EXPECT_LE(f[size_t(w.e + 1)], w.thresholdDbm);
        EXPECT_EQ(w.w + w.e, 430);
        EXPECT_NEAR(w.thetaMDeg, 99 * a, 1.01 * a);  // the outermost columns above T: 98 to 100 apart
        EXPECT_FALSE(w.atLeast());
    }
    EXPECT_NEAR(halfPowerLevelDbm(-20, -50), -23.0, 0.01);
    EXPECT_NEAR(halfPowerLevelDbm(-50, -50), -50, 1e-9);
}

TEST(BeamWidthSearch, MaximumOutsideTheCentreLobeRestartsOnTheLobesOwnMaximum) {
    // A stronger neighbour at the chart's west edge and the wanted lobe near the centre.
    FineCurve f = lobe(205, 60, -40, -50);
    const FineCurve neighbour = lobe(395, 30, -33, -50);
    for (int j = 0; j < kFineColumns; ++j) f[size_t(j)] = std::max(f[size_t(j)], neighbour[size_t(j)]);
    const BeamWidth w = searchBeamWidth(f, 0.02);
    EXPECT_TRUE(w.restarted);
    EXPECT_EQ(w.v, 205);
    EXPECT_NEAR(w.maxDbm, -40, 1e-4);
    EXPECT_NEAR(w.thresholdDbm, halfPower(-40, -50), 1e-3);
    EXPECT_GT(f[size_t(w.w)], w.thresholdDbm);
    EXPECT_LE(f[size_t(w.w - 1)], w.thresholdDbm);
    EXPECT_GT(f[size_t(w.e)], w.thresholdDbm);
    EXPECT_LE(f[size_t(w.e + 1)], w.thresholdDbm);
    EXPECT_NEAR(w.e - w.w, 60, 2);
}

TEST(BeamWidthSearch, CurveAboveTheThresholdToAnEndTakesTheEndAsALowerBound) {
    const FineCurve f = lobe(120, 500, -35, -50);  // far wider than the chart, peak left of centre
    const BeamWidth w = searchBeamWidth(f, 0.02);
    EXPECT_TRUE(w.openLeft);
    EXPECT_FALSE(w.openRight);
    EXPECT_EQ(w.w, 0);
    EXPECT_TRUE(w.atLeast());
    EXPECT_NEAR(w.thetaMDeg, (w.e - 0) * 0.02, 1e-12);
}

TEST(BeamTable, TextsWithTheirBiasesAndCuts) {
    BeamTableInput in;
    in.thetaTDeg = 69 / 32.76;
    in.thetaMDeg = 1.999;  // unbiased it would be cut to "1.99"
    in.gainTDb = 39.05749049568462;
    in.gainMDb = 39.05749049568462 + 10 * std::log10(in.thetaTDeg / 1.999);
    in.apertureM = 0.84;
    in.centreDbm = -35.24;
    in.maxDbm = -35.1;
    in.minDbm = -49.8;
    in.snrODb = 14.27;
    const BeamTableTexts t = beamTableTexts(in);
    EXPECT_EQ(str(t.left[0]), "  Parametr    Theory   Real");
    EXPECT_EQ(str(t.left[1]), " Width BP,°     2.11    2.00");
    EXPECT_EQ(str(t.left[2]), " Efecienty,%     75       79");
    EXPECT_EQ(str(t.left[3]), " Gain,dB          39.1    39.4");
    EXPECT_EQ(str(t.left[4]), " Apertura,m    0.86    0.84");
    EXPECT_EQ(str(t.right[0]), " Level      Theory   Real");
    EXPECT_EQ(str(t.right[1]), "RF,dBm     -35.3  -35.2");
    EXPECT_EQ(str(t.right[2]), "Noise,dBm -49.9  -49.6");
    EXPECT_EQ(str(t.right[3]), "SNR,dB       14.6   14.3");
    EXPECT_EQ(str(t.right[4]), "Differ,dB          0.2");
    in.widthAtLeast = true;
    EXPECT_EQ(str(beamTableTexts(in).left[1]), " Width BP,°     2.11   \u22652.00");
}

TEST(BeamTexts, TitleAndStatusLines) {
    EXPECT_EQ(str(beamTitleText(49, QStringLiteral("Astra"), 11727, 0, -35.24, 14.26)),
              "       4°9E   Astra   11727 MHz \u041D  RF=-35.2dBm  SNR=14.3dB ");
    EXPECT_EQ(str(beamTitleText(3592, QStringLiteral("Vesta"), 12341, 1, -40, 9.95)),
              "       0°8W   Vesta   12341 MHz V  RF=-40dBm  SNR=10dB ");
    EXPECT_EQ(str(beamStartStatus(11727, 1, -35.26, 14.3)), "11727 MHz V   RF=-35.3dBm   SNRo=14.3dB ");
}

}  // namespace

// ---- The chart's texts -----------------------------------------------------------------------------

namespace {
BeamChartGeometry chartGeometry() { return beamChartGeometry(kBeamImageHeight, 10, 0.4, 28, 50); }
double degreesOf(const QString& label) { return label.trimmed().remove(QStringLiteral("°")).toDouble(); }
// An angle label: a number of degrees and nothing else.
bool isAngleLabel(const QString& text) {
    static const QRegularExpression angle(QStringLiteral("^ ?-?\\d+(\\.\\d+)?°$"));
    return angle.match(text).hasMatch();
}
}  // namespace

// The polar arc is labelled like the angle axis under the chart: east (left of the centre) negative.
TEST(BeamChartTexts, ArcAnglesRunAsTheAxisUnderTheChart) {
    const BeamChartGeometry g = chartGeometry();
    QImage image(kBeamImageWidth, kBeamImageHeight, QImage::Format_RGB32);
    const PlotState style;
    DrawnTextRecorder axis;
    drawBeamFrame(image, g, style, BeamFrameInput{});
    FineCurve fine;
    fine.fill(-40.0f);
    DrawnTextRecorder arc;
    QPoint previous(g.xC(), g.yB);
    for (int j = 0; j <= 400; ++j) drawPolarColumn(image, g, style, fine, 50, qRgb(255, 0, 0), j, previous);
    for (const auto* drawn : {&axis, &arc}) {
        int labels = 0;
        for (const DrawnText& t : drawn->texts()) {
            if (!isAngleLabel(t.text)) continue;
            ++labels;
            const int centreColumn = t.cell.x() + 7 - g.xC();  // both label kinds stand 5 .. 7 pixels left of their column
            if (std::abs(centreColumn) > 10) {
                EXPECT_EQ(degreesOf(t.text) < 0, centreColumn < 0) << str(t.text) << " at " << centreColumn;
            }
        }
        EXPECT_GE(labels, 5);
    }
    // The arc's ends: -4° at the left, 4° at the right.
    std::vector<DrawnText> labels;
    for (const DrawnText& t : arc.texts())
        if (isAngleLabel(t.text)) labels.push_back(t);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(degreesOf(labels.front().text), -4);
    EXPECT_EQ(degreesOf(labels.back().text), 4);
}

// The table's values are drawn dark enough to read, not in a faint grey.
TEST(BeamChartTexts, TableValuesAreDarkEnoughToRead) {
    const BeamChartGeometry g = chartGeometry();
    QImage image(kBeamImageWidth, kBeamImageHeight, QImage::Format_RGB32);
    image.fill(PlotState{}.ColorBack);
    BeamTableTexts texts;
    for (QString& t : texts.left) t = QStringLiteral(" Width BP,°     2.11    2.00");
    for (QString& t : texts.right) t = QStringLiteral("RF,dBm     -35.3  -35.2");
    DrawnTextRecorder drawn;
    drawBeamTable(image, g, texts);
    ASSERT_EQ(drawn.texts().size(), 10u);
    for (size_t n = 2; n < drawn.texts().size(); ++n) {  // the value rows (the first two are the headings)
        int darkest = 255;
        const QRect cell = drawn.texts()[n].cell.intersected(image.rect());
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
        EXPECT_LE(darkest, 80) << n;
    }
}

// Fine tune's -3 dB width is written where the beam pattern's own width text is not: "2.08°" never over
// "2.06°".
TEST(BeamChartTexts, FineTuneWidthStandsClearOfTheBeamPatternsWidth) {
    const BeamChartGeometry g = chartGeometry();
    QImage image(kBeamImageWidth, kBeamImageHeight, QImage::Format_RGB32);
    const PlotState style;
    BeamWidth w;
    w.maxDbm = -35.0f;
    w.minDbm = -49.0f;
    w.thresholdDbm = -38.0;
    w.w = 149, w.e = 252, w.v = 200;
    w.thetaMDeg = 2.06;
    DrawnTextRecorder beam;
    drawBeamWidth(image, g, style, w);
    for (const double levelShift : {-0.3, 0.0, 0.3}) {  // fine tune's -3 dB level a little above, at, below
        DrawnTextRecorder fine;
        drawFineTuneEdges(image, g, style, 0, FineTuneEdges{148, 252}, w.thresholdDbm + levelShift);
        ASSERT_EQ(fine.texts().size(), 2u);
        for (const DrawnText& f : fine.texts())
            for (const DrawnText& b : beam.texts())
                EXPECT_FALSE(f.cell.intersects(b.cell)) << str(f.text) << " over " << str(b.text) << " at " << levelShift;
    }
}
