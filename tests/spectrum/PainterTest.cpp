// The spectrum window's picture: geometry, colours at computed points, the curve preparation and the
// resampling that leaves one value per pixel column in SpecLast.
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

#include "config/FrequencyPlan.h"
#include "common/NumberText.h"
#include "spectrum/SpectrumPainter.h"
#include "common/TextDrawing.h"

namespace {

PaintInput defaultInput() {
    PaintInput in;
    in.Sm9 = false;
    in.Noise = false;
    return in;
}

// Fills the registered range of H with a level per MHz.
void fillH(SpectrumArrays& a, const std::function<float(int32_t fMhz)>& level) {
    for (int32_t i = 0; i <= kPolHalfPoints; ++i) a.SpecPol[size_t(kPolOffsetH + i)] = level(10700 + i);
}

}  // namespace

TEST(SpectrumPainter, GridStepsWidenUntilTheMajorStepIsFiftyPixels) {
    struct Case {
        float mhzPerPixel;
        int32_t minor, major;
    };
    const Case cases[] = {{0.05f, 1, 5}, {0.2f, 1, 10}, {0.3f, 2, 20}, {1.45f, 10, 100}, {3.0f, 20, 200}};
    for (const Case& c : cases) {
        int32_t minor = 0, major = 0;
        chooseGridSteps(c.mhzPerPixel, minor, major);
        EXPECT_EQ(minor, c.minor) << c.mhzPerPixel;
        EXPECT_EQ(major, c.major) << c.mhzPerPixel;
    }
}

TEST(SpectrumPainter, IntermediateFrequencyLabelsFollowTheOscillatorSide) {
    struct Case {
        int32_t f, lo1, lo2, sw, expected;
    };
    const Case cases[] = {
        {11000, 9750, 10600, 11700, 1250},  // low band: F - LO1
        {12000, 9750, 10600, 11700, 1400},  // high band: F - LO2
        {3800, 5150, 5150, 11700, 1350},    // C band, oscillator above the band: LO - F
        {10000, 10600, 10750, 9900, 750},   // above the switch but below LO2: LO2 - F
    };
    for (const Case& c : cases) EXPECT_EQ(intermediateLabelMhz(c.f, c.lo1, c.lo2, c.sw), c.expected) << c.f;
}

// The intermediate-frequency labels read the LO texts by the frequency plan's one rule (below 30000 is
// MHz): a Ka-band LNB's 25450 MHz oscillator is not taken for 25450 kHz.
TEST(SpectrumPainter, FrameReadsTheOscillatorTextsAsTheFrequencyPlanDoes) {
    struct Case {
        QString lo;
        int32_t startMhz, stopMhz, loMhz;
    };
    const Case cases[] = {
        {QStringLiteral(" 9750000"), 10700, 11700, 9750},  // kHz
        {QStringLiteral("9750"), 10700, 11700, 9750},       // MHz
        {QStringLiteral("25450"), 26500, 27500, 25450},     // MHz between 25000 and 30000
        {QStringLiteral("29999"), 31000, 32000, 29999},
        {QStringLiteral("25450000"), 26500, 27500, 25450},  // kHz
    };
    for (const Case& c : cases) {
        QImage image = makeSpectrumImage();
        PlotState plot;
        SpectrumArrays arrays;
        FrameInput in;
        in.ViewStartMhz = c.startMhz;
        in.ViewStopMhz = c.stopMhz;
        in.Lo1Text = in.Lo2Text = c.lo;
        in.SwitchMhzText = QStringLiteral("40000");  // every frequency on LO1
        DrawnTextRecorder drawn;
        drawSpectrumFrame(image, plot, arrays, in);
        // Each RF label (at bottom + 7) has its IF label 13 rows lower and 3 columns further right.
        int pairs = 0;
        for (const DrawnText& rf : drawn.texts()) {
            if (rf.cell.y() != plot.PlotBottom + 7) continue;
            for (const DrawnText& intermediate : drawn.texts())
                if (intermediate.cell.topLeft() == rf.cell.topLeft() + QPoint(3, 13)) {
                    ++pairs;
                    EXPECT_EQ(intermediate.text.toInt(), rf.text.toInt() - c.loMhz) << c.lo.toStdString() << " at " << rf.text.toStdString();
                }
        }
        EXPECT_GE(pairs, 2) << c.lo.toStdString();
        const FrequencyPlan plan = computeStartupFrequencyPlan({strToIntDef(c.lo, 9750), strToIntDef(c.lo, 10600), 40000,
                                                                c.startMhz, c.stopMhz, c.startMhz, c.stopMhz});
        EXPECT_EQ(plan.Lo1Khz, c.loMhz * 1000) << c.lo.toStdString();
    }
}

TEST(SpectrumPainter, FrameSetsScalesAndDrawsGridAndBackgroundWhereComputed) {
    QImage image = makeSpectrumImage();
    PlotState plot;
    SpectrumArrays arrays;
    FrameInput in;  // 1462 x 599, 10700..12750, 25..65 dB
    const int32_t stepKhz = drawSpectrumFrame(image, plot, arrays, in);
    EXPECT_EQ(plot.PlotRight, 1462 - 40);
    EXPECT_EQ(plot.PlotBottom, 599 - 35);
    EXPECT_EQ(stepKhz, 1483);  // 2050 MHz over 1382 pixels, whole kHz
    EXPECT_FLOAT_EQ(plot.MhzPerPixel, 1.483f);
    EXPECT_FLOAT_EQ(plot.DbPerPixel, 40.0f / 534.0f);
    EXPECT_EQ(plot.GridMajorMhz, 100);

    // A row a quarter dB below a half-dB tick carries no horizontal line.
    const int y = plot.PlotTop + int(std::lround(10.25 / plot.DbPerPixel));
    const int xMajor = int(std::lround((11000 - 10700) / plot.MhzPerPixel)) + plot.PlotLeft;
    const int xMinor = int(std::lround((11010 - 10700) / plot.MhzPerPixel)) + plot.PlotLeft;
    EXPECT_EQ(image.pixel(xMajor, y), plot.ColorGridMajor);
    EXPECT_EQ(image.pixel(xMinor, y), plot.ColorGridMinor);
    EXPECT_EQ(image.pixel(xMinor + 3, y), plot.ColorBack);
    EXPECT_EQ(image.pixel(xMajor, plot.PlotBottom + 5), qRgb(0, 0, 0));   // major tick reaches bottom + 7
    EXPECT_EQ(image.pixel(xMinor, plot.PlotBottom + 5), qRgb(255, 255, 255));  // minor only to bottom + 3
    // The -45 dBm level: a major horizontal line with its black ticks outside the plot.
    const int y45 = levelToY(plot, 25, -45.0f);
    EXPECT_EQ(image.pixel(plot.PlotLeft + 20, y45), plot.ColorGridMajor);
    EXPECT_EQ(image.pixel(plot.PlotLeft - 4, y45), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(plot.PlotRight + 4, y45), qRgb(0, 0, 0));
}

TEST(SpectrumPainter, EmptyOrReversedViewRangeIsWidenedToOneMhz) {
    QImage image = makeSpectrumImage();
    PlotState plot;
    SpectrumArrays arrays;
    FrameInput in;
    in.ViewStartMhz = 11000;
    in.ViewStopMhz = 10900;
    const int32_t stepKhz = drawSpectrumFrame(image, plot, arrays, in);
    EXPECT_EQ(arrays.PaintStopMhz, 11001);
    EXPECT_GE(stepKhz, 1);  // never a zero scale
    EXPECT_GT(plot.MhzPerPixel, 0.0f);
}

TEST(SpectrumPainter, ResamplerGivesOneValuePerColumnWithFlatEnds) {
    struct Case {
        int32_t spanMhz, columns;
    };
    const Case cases[] = {{2050, 1382}, {100, 1382}, {2, 550}, {2390, 1875}};
    PlotCurveArray ramp{};
    for (int32_t i = 0; i < kPlotCurveSize; ++i) ramp[size_t(i)] = -70.0f + 0.01f * float(i);
    for (const Case& c : cases) {
        const int32_t s = 100;
        const float mpp = float(c.spanMhz) / float(c.columns);
        const std::vector<float> px = resampleToPixels(ramp, s, c.spanMhz, mpp, c.columns, {});
        ASSERT_EQ(px.size(), size_t(c.columns + 5));
        // Column x (element x + 1) lies at frequency x * MhzPerPixel from the view start; a ramp is exact.
        for (int32_t x = 0; x < c.columns; x += 97)
            ASSERT_NEAR(px[size_t(x + 1)], ramp[size_t(s)] + 0.01f * float(x) * mpp, 1e-3f) << c.spanMhz << " x " << x;
        EXPECT_EQ(px[0], px[1]) << c.spanMhz;
        EXPECT_EQ(px[size_t(c.columns + 1)], px[size_t(c.columns)]) << c.spanMhz;
    }
}

TEST(SpectrumPainter, ResamplerContinuesTheCurveWhenFewerColumnsAreWritten) {
    PlotCurveArray ramp{};
    for (int32_t i = 0; i < kPlotCurveSize; ++i) ramp[size_t(i)] = float(i);
    // 10 MHz at 1 MHz per pixel fills columns 0..9 of 20: the three after the last continue its slope.
    const std::vector<float> px = resampleToPixels(ramp, 0, 10, 1.0f, 20, {});
    EXPECT_FLOAT_EQ(px[10], 9.0f);
    EXPECT_FLOAT_EQ(px[11], 10.0f);
    EXPECT_FLOAT_EQ(px[12], 10.0f);
    EXPECT_FLOAT_EQ(px[13], 10.0f);
}

TEST(SpectrumPainter, PaintLeavesThePixelCurveInSpecLastAndAutoScalesAroundIt) {
    QImage image = makeSpectrumImage();
    PlotState plot;
    SpectrumArrays arrays;
    arrays.PaintPol = 0;
    fillH(arrays, [](int32_t f) { return f == 11500 ? -30.0f : -55.0f; });
    PaintInput in = defaultInput();
    in.Auto = true;
    drawSpectrumFrame(image, plot, arrays, in.Frame);
    Dither dither(7);
    const PaintResult r = paintSpectrum(image, plot, arrays, in, dither);
    EXPECT_EQ(r.PixelColumns, plot.plotWidth());
    EXPECT_EQ(r.CurveMaxDbm, -30.0f);
    EXPECT_EQ(r.CurveMinDbm, -55.0f);
    EXPECT_EQ(r.ScaleTopDb, 26);  // -round(-30 + 4)
    EXPECT_EQ(r.ScaleBottomDb, 62);  // -round(-55 - 7)
    EXPECT_FLOAT_EQ(plot.TopLevelDbm, -26.0f);
    // The column of 11500 MHz holds the peak's neighbourhood, the ends hold the floor.
    const float mpp = 2050.0f / float(plot.plotWidth());
    const int32_t col = int32_t(std::lround(800 / mpp)) + 1;
    float peak = -100;
    for (int32_t x = col - 2; x <= col + 2; ++x) peak = std::max(peak, arrays.SpecLast[size_t(x)]);
    EXPECT_GT(peak, -45.0f);
    EXPECT_FLOAT_EQ(arrays.SpecLast[0], -55.0f);
    EXPECT_FLOAT_EQ(arrays.SpecLast[size_t(plot.plotWidth() + 1)], -55.0f);
    // The curve colour sits on the floor's row in a quiet column.
    const int y = levelToY(plot, r.ScaleTopDb, -55.0f);
    EXPECT_EQ(image.pixel(plot.PlotLeft + 200, y), plot.ColorRfH);
}

TEST(SpectrumPainter, CalibratedViewIsPolMinusStandardPlusNoiseElseScaled) {
    SpectrumArrays arrays;
    arrays.PolOffset = kPolOffsetH;
    arrays.SpecPol.fill(-40.0f);
    arrays.SpecStd.fill(-45.0f);
    PaintInput in = defaultInput();
    in.NoiseLevelDbm = -50.0f;
    in.RfScale = 2.0f;
    prepareView(arrays, in);
    EXPECT_FLOAT_EQ(arrays.SpecView[kPolOffsetH + 10], -30.0f);  // (-40 + 50) * 2 - 50
    in.Calibr = true;
    prepareView(arrays, in);
    EXPECT_FLOAT_EQ(arrays.SpecView[kPolOffsetH + 10], -45.0f);  // -40 - (-45) - 50
    in.HrStage = true;                                            // the HR stage never calibrates
    prepareView(arrays, in);
    EXPECT_FLOAT_EQ(arrays.SpecView[kPolOffsetH + 10], -30.0f);
}

TEST(SpectrumPainter, SmoothingAndMinLevelKeepAFlatCurveAndLiftValleysOffTheFloor) {
    SpectrumArrays arrays;
    arrays.PolOffset = kPolOffsetH;
    arrays.SpecView.fill(-50.0f);
    PaintInput in = defaultInput();
    in.Sm3 = true;
    in.Sm9 = true;
    in.MinLevelRf = true;
    Dither dither(3);
    PlotCurveArray flat = buildPlotCurve(arrays, in, dither);
    for (int32_t r = 0; r <= 2050; ++r) ASSERT_FLOAT_EQ(flat[size_t(r)], -50.0f) << r;

    // A valley 3 dB above the floor: deepened, and nothing ends at or below the floor.
    in.Sm3 = in.Sm9 = false;
    in.FloorDbm = -51.0f;
    const float valley[] = {-44.0f, -46.0f, -48.0f, -47.0f, -45.0f};
    for (int k = 0; k < 5; ++k) arrays.SpecView[size_t(kPolOffsetH + 998 + k)] = valley[k];
    const PlotCurveArray deep = buildPlotCurve(arrays, in, dither);
    EXPECT_LT(deep[1000], -48.0f);
    for (int32_t r = 995; r <= 1005; ++r) EXPECT_GT(deep[size_t(r)], in.FloorDbm - in.LnbNoiseFigure) << r;
}

TEST(SpectrumPainter, CurveSpanBlendsFromTheCurveColourToTheOldPixel) {
    QImage image = makeSpectrumImage();
    const QRgb back = qRgb(250, 250, 230), line = qRgb(255, 0, 0);
    image.fill(back);
    PlotState plot;
    plot.PlotRight = 440;
    plot.PlotBottom = 430;
    plot.DbPerPixel = 1.0f;
    plot.TopLevelDbm = 0.0f;
    SpecArray last{};
    last.fill(-100.0f);
    for (int i = 0; i <= 50; ++i) last[size_t(i)] = -100.0f;
    for (int i = 51; i < 400; ++i) last[size_t(i)] = -104.0f;  // one step of 4 pixels down at column 50
    LinFromTo2(image, plot, last, line, 1);
    const int x = plot.PlotLeft + 50, y1 = plot.PlotTop + 100;
    EXPECT_EQ(image.pixel(x, y1), line);                               // t = 1 at the start
    EXPECT_EQ(image.pixel(x, y1 + 2), blendColor(line, back, 0.5));    // half way
    EXPECT_EQ(image.pixel(x + 1, y1 + 1), blendColor(line, back, 0.25));  // mirror pixel in the next column
    EXPECT_EQ(image.pixel(x + 200, plot.PlotTop + 104), line);         // flat run on the new level
    EXPECT_EQ(image.pixel(x + 200, plot.PlotTop + 103), back);
    // Levels far outside the scale draw nothing.
    QImage clean = makeSpectrumImage();
    clean.fill(back);
    last.fill(+200.0f);
    LinFromTo2(clean, plot, last, line, 3);
    EXPECT_EQ(clean, [&] { QImage c = makeSpectrumImage(); c.fill(back); return c; }());
}

TEST(SpectrumPainter, ThresholdSliderAndEditFollowEachOther) {
    PlotState plot;
    plot.PlotTop = 30;
    plot.DbPerPixel = 40.0f / 534.0f;
    struct Case {
        int32_t position;
        const char* edit;
    };
    const Case cases[] = {{450, "-45.0"}, {253, "-25.3"}, {650, "-65.0"}, {700, "-65.0"}};  // 700 beyond the range
    for (const Case& c : cases) {
        const ThresholdView fromSlider = thresholdFromTrackBar(plot, 25, 65, c.position);
        EXPECT_EQ(fromSlider.ThresholdText, QString::fromLatin1(c.edit)) << c.position;
        EXPECT_EQ(fromSlider.ShapeTop, int32_t(std::lround((fromSlider.ThresholdDb - 25) / plot.DbPerPixel + 30)));
        const ThresholdView fromEdit = thresholdFromText(plot, 25, 65, fromSlider.ThresholdText, 0);
        EXPECT_EQ(fromEdit.TrackBarPosition, fromSlider.TrackBarPosition) << c.position;
        EXPECT_EQ(fromEdit.ShapeTop, fromSlider.ShapeTop) << c.position;
    }
    EXPECT_FLOAT_EQ(thresholdFromText(plot, 25, 65, QStringLiteral("abc"), 47.0f).ThresholdDb, 47.0f);
}

TEST(SpectrumPainter, AutosizeKeepsTheWindowBetween580And2560Pixels) {
    struct Case {
        int32_t start, stop, step, expectedStep, expectedWidth;
    };
    const Case cases[] = {
        {10700, 12750, 1000, 1000, 2130},  // fits
        {10700, 12750, 500, 826, 2561},    // too wide: 2050000 / 2480 kHz per pixel
        {11000, 11100, 1000, 200, 580},    // too narrow: 100000 / 500
        {11000, 11000, 1000, 1, 80},       // no range: no division by zero
    };
    for (const Case& c : cases) {
        const AutosizeResult r = autosizeWidth(c.start, c.stop, c.step);
        EXPECT_EQ(r.StepKhz, c.expectedStep) << c.start << "-" << c.stop;
        EXPECT_EQ(r.ClientWidth, c.expectedWidth) << c.start << "-" << c.stop;
    }
}

TEST(SpectrumPainter, CursorReadoutWithExpandedBand) {
    PlotState plot;
    plot.PlotLeft = 40;
    plot.PlotTop = 30;
    plot.PlotRight = 1440;
    plot.PlotBottom = 530;
    plot.MhzPerPixel = 1.0f;
    plot.DbPerPixel = 0.1f;
    const CursorReadout r = cursorReadout(plot, 10700, 25, 340, 130, false, 9750000, false);
    ASSERT_TRUE(r.Inside);
    EXPECT_FLOAT_EQ(r.FreqMhz, 11000.0f);
    EXPECT_FLOAT_EQ(r.LevelDbm, -34.9f);  // (30 - 130 + 1) * 0.1 - 25
    EXPECT_EQ(r.Text, QStringLiteral("11000 MHz\n -34.9 dBm "));
    const CursorReadout e = cursorReadout(plot, 10700, 25, 340, 130, true, 9750000, false);
    EXPECT_EQ(e.Text, QStringLiteral("11000 MHz\n13500 MHz\n -34.9 dBm "));  // 9750 + 1250 * 3
    EXPECT_FALSE(cursorReadout(plot, 10700, 25, 10, 130, false, 9750000, false).Inside);
}

TEST(SpectrumPainter, VerticalTextReadsUpwardsFromItsPointToTheRightOfTheColumn) {
    QImage image(200, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setPen(Qt::black);
        DrawVertText(p, 100, 250, QStringLiteral("MMMMMMMM"));
    }
    int minX = 999, maxX = -1, minY = 999, maxY = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0) << "nothing drawn";
    EXPECT_GE(minX, 100);
    EXPECT_LE(maxX, 100 + 20);
    EXPECT_LE(maxY, 250);
    EXPECT_GT(maxY - minY, 3 * (maxX - minX));  // taller than wide: it runs along the column
}

TEST(SpectrumPainter, NetColourCapsChannelsAndDerivesTheGridColours) {
    PlotState plot;
    applyNetColor(plot, qRgb(255, 100, 0));
    EXPECT_EQ(plot.ColorNet, qRgb(215, 100, 0));
    EXPECT_EQ(plot.ColorGridMajor, qRgb(235, 120, 20));
    EXPECT_EQ(plot.ColorGridMinor, qRgb(255, 140, 40));
}

TEST(SpectrumPainter, BothPolarizationsShownPaintsVOverTheHPicture) {
    QImage image = makeSpectrumImage();
    PlotState plot;
    SpectrumArrays arrays;
    for (int32_t i = 0; i <= kPolHalfPoints; ++i) {
        arrays.SpecPol[size_t(kPolOffsetH + i)] = -55.0f;
        arrays.SpecPol[size_t(kPolOffsetV + i)] = -35.0f;
    }
    Dither dither(1);
    drawSpectrumFrame(image, plot, arrays, FrameInput{});
    const auto input = [](int32_t) { return defaultInput(); };
    paintShownPolarizations(image, plot, arrays, true, true, input, dither);
    const int x = plot.PlotLeft + 300;
    EXPECT_EQ(image.pixel(x, levelToY(plot, 25, -55.0f)), plot.ColorRfH);  // H survived the V paint
    EXPECT_EQ(image.pixel(x, levelToY(plot, 25, -35.0f)), plot.ColorRfV);
    EXPECT_EQ(arrays.CleanBeforePaint, -1);

    paintShownPolarizations(image, plot, arrays, false, true, input, dither);  // V alone: a fresh frame
    EXPECT_NE(image.pixel(x, levelToY(plot, 25, -55.0f)), plot.ColorRfH);
    EXPECT_EQ(image.pixel(x, levelToY(plot, 25, -35.0f)), plot.ColorRfV);
}

// Carrier labels along the bottom of the plot: one crossing a label already written moves up above it;
// the same label again keeps its place; with no room above it keeps its own row.
TEST(LabelStagger, CloseLabelsStandAboveEachOtherWhileThereIsRoom) {
    QImage image(200, 700, QImage::Format_RGB32);
    QPainter p(&image);
    p.setFont(tahomaFont(7));
    const auto label = [](int x) { return QStringLiteral(" 11727.49  H  27500 3/4  8PSK %1").arg(x); };
    const int length = p.fontMetrics().horizontalAdvance(label(50)), bottom = 600;
    LabelStagger labels;
    const int y1 = labels.place(p, 50, bottom, 30, label(50));
    const int y2 = labels.place(p, 53, bottom, 30, label(53));
    const int y3 = labels.place(p, 56, bottom, 30, label(56));
    EXPECT_EQ(y1, bottom) << "the first label: its own row";
    EXPECT_EQ(y2, y1 - length - 4) << "3 pixels right: just above the first";
    EXPECT_EQ(y3, y2 - length - 4) << "6 pixels right: just above the second";
    EXPECT_EQ(labels.place(p, 120, bottom, 30, label(120)), bottom) << "far right: its own row";
    EXPECT_EQ(labels.place(p, 53, bottom, 30, label(53)), y2) << "the second again (a repaint): the same place";
    // A fourth above the third would reach above the limit: it keeps its own row.
    EXPECT_EQ(labels.place(p, 59, bottom, y3 - 2 * length - 4 + 1, label(59)), bottom);
    labels.clear();
    EXPECT_EQ(labels.place(p, 53, bottom, 30, label(53)), bottom) << "a cleared picture has no labels";
}
