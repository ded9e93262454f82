#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <vector>

#include "blindscan/CarrierMark.h"
#include "common/TextDrawing.h"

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

namespace {
// A feed report's mark of the same carrier, measured at -40 dBm under the mouse.
struct FeedCase {
    const char* name;
    double snr;
    float required;
    bool potting, sidebar;
};

QImage paintedFeedMark(const MarkCarrier& c, const MarkColors& colors, const FeedMarkStyle& style) {
    QImage image(440, 440, QImage::Format_RGB32);
    image.fill(plot().colorBack);
    paintFeedCarrierMark(image, plot(), c, colors, style);
    return image;
}

MarkColors feedColors(bool potting, bool sidebar) {
    MarkColors colors;
    colors.rf = QColor(255, 255, 0);
    colors.snr = QColor(200, 100, 40);
    colors.ellipse = colors.snr;
    colors.potting = potting;
    colors.sidebar = sidebar;
    return colors;
}
}  // namespace

TEST(FeedCarrierMark, OutlineStartsTwoRowsBelowTheMouseAndSwapsWhenTheSnrLacksMargin) {
    MarkCarrier c = carrier();
    MarkOutline o = feedCarrierOutline(plot(), c);
    EXPECT_EQ(o.yT, 122);       // -40 dBm is row 120, the mark starts two rows lower
    EXPECT_EQ(o.yN, 162);
    EXPECT_EQ(o.yR, 129);
    EXPECT_EQ(o.lowerTop, 129);
    EXPECT_EQ(o.upperRow(90), 122);
    EXPECT_EQ(o.lowerRow(90), 129);
    EXPECT_EQ(o.xi, 81);
    EXPECT_EQ(o.xj, 99);

    // 6 dB measured, 7.91 dB needed: the upper outline rises to the need, the lower one to the SNR.
    c.snr = 6.0;
    o = feedCarrierOutline(plot(), c);
    EXPECT_EQ(o.yN, 122 + 24);
    EXPECT_EQ(o.yT, 146 - 32);           // yN - round(7.91 / 0.25)
    EXPECT_EQ(o.yS, 114 + 9);            // + round(0.293 x 7.91 / 0.25)
    EXPECT_EQ(o.lowerTop, 146 - 25);     // yN - (round(6 / 0.25) + 1)
    EXPECT_EQ(o.ySLower, 121 + 7);
    EXPECT_LT(o.upperRow(90), o.lowerRow(90));
    EXPECT_LT(o.upperRow(76), o.lowerRow(76));
}

TEST(FeedCarrierMark, FillHatchAndOutlineFollowPottingAndSidebar) {
    const FeedCase cases[] = {
        {"potting only", 10.0, 7.91f, true, false},
        {"both", 10.0, 7.91f, true, true},
        {"sidebar only", 10.0, 7.91f, false, true},
        {"neither: hatched", 10.0, 7.91f, false, false},
    };
    const QColor back = plot().colorBack;
    for (const FeedCase& k : cases) {
        SCOPED_TRACE(k.name);
        MarkCarrier c = carrier();
        c.snr = k.snr;
        c.required = k.required;
        FeedMarkStyle style;
        int redrawn = 0;
        style.redrawSpectrumLine = [&](QImage&, int xo, int xe) {
            ++redrawn;
            EXPECT_EQ(xo, 71);
            EXPECT_EQ(xe, 109);
        };
        const QImage image = paintedFeedMark(c, feedColors(k.potting, k.sidebar), style);
        // Inside the carrier between the outlines (rows 122 .. 129 at column 85).
        const QColor inside = image.pixelColor(85, 126);
        if (k.potting) {
            EXPECT_EQ(inside, QColor(50, 25, 40));  // 25 % of the SNR colour when locked
        } else if (k.sidebar) {
            EXPECT_EQ(inside, back);
        }
        EXPECT_EQ(redrawn, k.sidebar ? 1 : 0);
        // The hatched polygon only with neither box: its pale pen appears somewhere in the model.
        const QColor pale = hatchColor(QColor(255, 255, 0));
        int paleCount = 0;
        for (int x = 71; x <= 109; ++x)
            for (int y = 115; y <= 163; ++y) paleCount += image.pixelColor(x, y) == pale;
        if (!k.potting && !k.sidebar)
            EXPECT_GT(paleCount, 20);
        else
            EXPECT_EQ(paleCount, 0);
    }
    EXPECT_EQ(hatchColor(QColor(0, 100, 255)), QColor(175, 255, 255));
}

TEST(FeedCarrierMark, UnlockedFillIsFainterAndNoOutlineForAWideOrMissingCarrier) {
    FeedMarkStyle unlocked;
    unlocked.locked = false;
    QImage image = paintedFeedMark(carrier(), feedColors(true, false), unlocked);
    EXPECT_EQ(image.pixelColor(85, 126), QColor(30, 15, 40));  // 15 % of the SNR colour

    // A symbol rate at the limit: the texts but no model.
    MarkCarrier wide = carrier();
    wide.symbolRateSps = 50010000;
    wide.required = 0;
    image = paintedFeedMark(wide, feedColors(true, false), FeedMarkStyle{});
    const MarkOutline o = feedCarrierOutline(plot(), wide);
    int filled = 0;
    for (int y = o.yT + 2; y < o.yN; ++y) filled += image.pixelColor(o.x0 + 3, y) != plot().colorBack;
    EXPECT_EQ(filled, 0);
    EXPECT_EQ(image.pixelColor(o.x0, 405), QColor(255, 255, 0));  // the tick under the label
    wide.symbolRateSps = 50009999;
    image = paintedFeedMark(wide, feedColors(true, false), FeedMarkStyle{});
    EXPECT_EQ(image.pixelColor(o.x0 + 3, o.yT + 5), QColor(50, 25, 40));

    // An SNR of -3 dB: no label, tick or ellipse.
    MarkCarrier weak = carrier();
    weak.snr = -3.0;
    weak.required = 0;
    image = paintedFeedMark(weak, feedColors(true, false), FeedMarkStyle{});
    const int x0 = feedCarrierOutline(plot(), weak).x0;
    EXPECT_EQ(image.pixelColor(x0, 405), plot().colorBack);
    EXPECT_EQ(image.pixelColor(x0 - 6, 54), plot().colorBack);  // the ellipse's left edge
    weak.snr = -2.9;
    image = paintedFeedMark(weak, feedColors(true, false), FeedMarkStyle{});
    EXPECT_EQ(image.pixelColor(x0, 405), QColor(255, 255, 0));
}

TEST(FeedCarrierMark, EndPixelsBracketAndMarginText) {
    struct Pixel { int x, y; bool rf; };
    struct Case { const char* name; int pol; std::vector<Pixel> pixels; };
    // xo = 71, xe = 109, yN = 162, plot bottom 400.
    const Case cases[] = {
        {"horizontal", 0, {{71, 161, true}, {71, 162, true}, {71, 163, true}, {109, 163, true},
                           {73, 398, true}, {106, 398, true}, {107, 398, false}, {72, 399, true}, {107, 399, true},
                           {71, 400, true}, {108, 400, true}, {71, 401, false}, {109, 400, false}}},
        {"vertical", 1, {{73, 404, true}, {105, 404, true}, {106, 404, false}, {72, 404, false},
                         {71, 402, true}, {108, 402, true}, {72, 403, true}, {107, 403, true},
                         {109, 402, false}, {71, 403, false}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        MarkCarrier c = carrier();
        c.paintPol = k.pol;
        const QImage image = paintedFeedMark(c, feedColors(false, false), FeedMarkStyle{});
        for (const Pixel& px : k.pixels)
            EXPECT_EQ(image.pixelColor(px.x, px.y) == QColor(255, 255, 0), px.rf) << px.x << "," << px.y;
    }

    // The margin mark: three pixels on the required row in the pen colour; none for a narrow band.
    FeedMarkStyle style;
    style.text = QColor(0, 200, 0);
    QImage image = paintedFeedMark(carrier(), feedColors(false, true), style);
    for (int x : {89, 90, 91}) EXPECT_EQ(image.pixelColor(x, 129), QColor(255, 255, 0)) << x;
    // Text is smoothed: count the pixels tinted towards the text colour.
    const auto textTinted = [](const QColor& c) { return c.green() > c.red() + 40; };
    int textPixels = 0;
    for (int x = 84; x <= 100; ++x)
        for (int y = 129; y <= 150; ++y) textPixels += textTinted(image.pixelColor(x, y));
    EXPECT_GT(textPixels, 0);

    MarkCarrier narrow = carrier();
    narrow.symbolRateSps = 4000000;
    narrow.carrierWidthKhz = 5400;  // xe - xo = 6
    image = paintedFeedMark(narrow, feedColors(false, true), style);
    const MarkOutline o = feedCarrierOutline(plot(), narrow);
    ASSERT_LE(o.xe - o.xo, 8);
    textPixels = 0;
    for (int x = 80; x <= 100; ++x)
        for (int y = o.yR; y <= o.yR + 40; ++y) textPixels += textTinted(image.pixelColor(x, y));
    EXPECT_EQ(textPixels, 0);
    EXPECT_NE(image.pixelColor(89, o.yR), QColor(255, 255, 0));
}

// Carriers closer than a label's width: the labels of the scan are staggered, none is written over
// another (the first keeps the bottom row); without the picture's label record each keeps its row.
TEST(CarrierMark, LabelsOfCloseCarriersAreStaggeredNotPrintedOverEachOther) {
    for (const bool staggered : {true, false}) {
        QImage image(480, 700, QImage::Format_RGB32);
        image.fill(Qt::white);
        LabelStagger labels;
        MarkPlot p = plot();
        p.plotBottom = 660;  // room for three labels one above the other
        if (staggered) p.labels = &labels;
        DrawnTextRecorder drawn;
        std::vector<QString> texts;
        for (int k = 0; k < 4; ++k) {  // 10750, 10753, 10756, 10790 MHz: three within a label's width
            MarkCarrier c = carrier();
            c.freq100Khz = 107500 + (k < 3 ? 30 * k : 400);
            c.symbolRateSps = 2000000;
            c.carrierWidthKhz = 2700;
            c.label = QStringLiteral(" %1  H  2000 3/4  QPSK ").arg(c.freq100Khz / 10.0, 0, 'f', 1);
            texts.push_back(c.label);
            paintCarrierMark(image, p, c, MarkColors{});
        }
        std::vector<QRect> cells;
        for (const DrawnText& t : drawn.texts())
            if (std::find(texts.begin(), texts.end(), t.text) != texts.end()) cells.push_back(t.cell);
        ASSERT_EQ(cells.size(), texts.size());
        EXPECT_EQ(cells[0].bottom() + 1, p.plotBottom - 3);  // the first at its own row
        EXPECT_EQ(cells[3].bottom() + 1, p.plotBottom - 3);  // a lone carrier keeps its row
        int overlaps = 0;
        for (size_t i = 0; i < cells.size(); ++i)
            for (size_t j = i + 1; j < cells.size(); ++j) overlaps += cells[i].intersects(cells[j]) ? 1 : 0;
        if (staggered) {
            EXPECT_EQ(overlaps, 0);
            for (const QRect& c : cells) EXPECT_GE(c.top(), p.plotTop + 30);
        } else {
            EXPECT_EQ(overlaps, 3);
        }
    }
}
