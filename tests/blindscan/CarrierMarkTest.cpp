#include <gtest/gtest.h>

#include <vector>

#include "blindscan/CarrierMark.h"

namespace {
MarkPlot plot() {
    MarkPlot p;
    p.plotLeft = 40;
    p.plotTop = 40;
    p.plotRight = 400;
    p.plotBottom = 400;
    p.mhzPerPixel = 1.0;
    p.dbPerPixel = 0.25;
    p.paintStartMhz = 10700;
    p.moveMaximum = 20;
    p.colorBack = QColor(0, 0, 40);
    return p;
}

// 10750 MHz, 27500 kS/s, roll-off 0.35, SNR 10 dB needing 7.91 dB, top at -40 dBm.
MarkCarrier carrier() {
    MarkCarrier c;
    c.freq100Khz = 107500;
    c.paintPol = 0;
    c.snr = 10.0;
    c.required = 7.91f;
    c.margin = 2.09f;
    c.symbolRateSps = 27500000;
    c.carrierWidthKhz = 37125;
    c.topLevelDbm = -40.0;
    c.label = QStringLiteral(" 10750     H  27500 3/4  8PSK  ");
    return c;
}
}  // namespace

TEST(CarrierMark, OutlineGeometry) {
    const MarkOutline o = carrierOutline(plot(), carrier());
    EXPECT_EQ(o.x0, 90);
    EXPECT_EQ(o.yT, 120);   // -40 dBm, 20 dB under the top at 0.25 dB per pixel
    EXPECT_EQ(o.yN, 160);   // + 10 dB SNR
    EXPECT_EQ(o.yR, 127);   // 160 - (round(31.64) + 1)
    EXPECT_EQ(o.xa, 82);
    EXPECT_EQ(o.xb, 98);
    EXPECT_EQ(o.xs, 76);
    EXPECT_EQ(o.xo, 71);
    EXPECT_EQ(o.xe, 109);
    EXPECT_EQ(o.yS, 132);
    EXPECT_EQ(o.ySLower, 136);
    struct Row { int x, upper, lower; };
    const Row rows[] = {{71, 160, 160}, {74, 143, 146}, {76, 132, 136}, {80, 121, 128}, {82, 120, 127},
                        {90, 120, 127}, {100, 121, 128}, {109, 160, 160}};
    for (const Row& r : rows) {
        EXPECT_EQ(o.upperRow(r.x), r.upper) << r.x;
        EXPECT_EQ(o.lowerRow(r.x), r.lower) << r.x;
    }
}

TEST(CarrierMark, FillBracketAndMarkerPixels) {
    const MarkPlot p = plot();
    QImage image(440, 440, QImage::Format_RGB32);
    image.fill(p.colorBack);
    MarkColors colors;
    colors.rf = QColor(255, 255, 0);
    colors.snr = QColor(200, 100, 40);
    colors.ellipse = colors.snr;
    paintCarrierMark(image, p, carrier(), colors);
    const QColor blended(50, 25, 40);  // 0.25 x SNR colour + 0.75 x background
    EXPECT_EQ(image.pixelColor(80, 125), blended);
    EXPECT_EQ(image.pixelColor(100, 125), blended);    // mirror column
    EXPECT_EQ(image.pixelColor(74, 145), blended);     // sloped part, between 143 and 146
    EXPECT_EQ(image.pixelColor(80, 118), p.colorBack); // above the outline
    EXPECT_EQ(image.pixelColor(80, 130), p.colorBack); // below the required level
    // Horizontal carrier: bracket one row above the plot bottom, end pixels at the bottom and below.
    EXPECT_EQ(image.pixelColor(75, 399), colors.rf);
    EXPECT_EQ(image.pixelColor(71, 400), colors.rf);
    EXPECT_EQ(image.pixelColor(109, 401), colors.rf);
    EXPECT_EQ(image.pixelColor(71, 399), p.colorBack);
    // Tick and marker.
    EXPECT_EQ(image.pixelColor(90, 405), colors.rf);
    EXPECT_EQ(image.pixelColor(90, 120), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(91, 120), QColor(255, 255, 215));
    EXPECT_EQ(image.pixelColor(91, 121), p.colorBack);
    // Ellipse outline at the top of the plot.
    EXPECT_EQ(image.pixelColor(90, 44), colors.snr);
}

TEST(CarrierMark, VerticalBracketAndMarkOutsideTheImageIsSafe) {
    const MarkPlot p = plot();
    QImage image(440, 440, QImage::Format_RGB32);
    image.fill(p.colorBack);
    MarkCarrier c = carrier();
    c.paintPol = 1;
    MarkColors colors;
    colors.rf = QColor(255, 0, 0);
    colors.snr = colors.ellipse = QColor(0, 255, 0);
    paintCarrierMark(image, p, c, colors);
    EXPECT_EQ(image.pixelColor(75, 404), colors.rf);
    EXPECT_EQ(image.pixelColor(71, 402), colors.rf);
    EXPECT_EQ(image.pixelColor(75, 399), p.colorBack);
    c.freq100Khz = 99000;   // far left of the image
    c.topLevelDbm = 30.0;   // above the top
    paintCarrierMark(image, p, c, colors);
    c.freq100Khz = 200000;
    paintCarrierMark(image, p, c, colors);
}

TEST(ModelFill, WideAndNarrowCarriersStayInsideTheArrays) {
    std::vector<float> last(100, -60.0f), pol(200, -60.0f);
    ModelFillInputs in;
    in.freq100Khz = 107500;
    in.specBaseMhz = 10700;
    in.symbolRateSps = 27500000;
    in.carrierWidthKhz = 37125;
    in.snr = 10.0;
    in.noiseFigure = 0.5;
    in.noiseLevelDbm = -50.0;
    in.polOffset = 100;
    int lastWritten = 0;
    const auto zero = [] { return 0; };
    modelFill(last, pol, in, lastWritten, zero);
    EXPECT_EQ(lastWritten, 50);
    EXPECT_DOUBLE_EQ(last[50], 10.0 - 50.0 - 0.25);         // flat top
    EXPECT_DOUBLE_EQ(last[37], 10.0 - 50.0 - 1.5);          // top edges: s + noise - 3 nf
    EXPECT_DOUBLE_EQ(last[63], 10.0 - 50.0 - 1.5);
    EXPECT_DOUBLE_EQ(last[35], 3 * 10.0 / 5 - 50.0 - 0.25); // rising skirt from u = 32
    EXPECT_DOUBLE_EQ(last[32], 1.0 - 50.0);                 // skirt feet: 2 nf + noise
    EXPECT_DOUBLE_EQ(last[68], 1.0 - 50.0);
    EXPECT_DOUBLE_EQ(last[69], -50.0);
    EXPECT_DOUBLE_EQ(last[31], -60.0);
    EXPECT_EQ(std::vector<float>(pol.begin() + 100, pol.end()), last);

    ModelFillInputs narrow = in;
    narrow.freq100Khz = 107804;  // 10780.4 MHz: rounds up to index 81
    narrow.symbolRateSps = 1000000;
    narrow.carrierWidthKhz = 1350;
    modelFill(last, pol, narrow, lastWritten, zero);
    EXPECT_EQ(lastWritten, 81);
    EXPECT_DOUBLE_EQ(last[81], 10.0 - 50.0);
    EXPECT_DOUBLE_EQ(last[80], 1.0 - 50.0);
    EXPECT_DOUBLE_EQ(last[82], 1.0 - 50.0);
    EXPECT_DOUBLE_EQ(last[83], -50.0);

    // Carriers at the array ends write only what lies inside.
    ModelFillInputs edge = in;
    edge.freq100Khz = 107000;
    int lw = -1000;
    modelFill(last, pol, edge, lw, zero);
    edge.freq100Khz = 108000;
    modelFill(last, pol, edge, lw, zero);
    EXPECT_DOUBLE_EQ(last[99], 10.0 - 50.0 - 0.25);
    edge.symbolRateSps = 500000;  // width without a top: a = c
    edge.carrierWidthKhz = 3000;
    modelFill(last, pol, edge, lw, zero);
    EXPECT_EQ(lw, 100);
}
