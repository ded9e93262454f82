/*
 * Draws the feed report's fixed parts and its per-step plots onto two QImages, the large report
 * and the small feed picture. Frames, labels and curves go through QPainter, with a TextStyle
 * applied for each text. Density cells are written straight into the 32-bit scan lines by
 * setBlock. Each density colour comes from a 3 x 3 weighted neighbourhood mapped through the
 * palette, with magenta for overflow. fillPolarBox fills the R/Fi box, and drawPolarOverlay
 * redraws only its outline without a brush, so the overlay can go over plotted cells.
 */
#include "feedreport/FeedPainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "common/Rounding.h"
#include "common/TextDrawing.h"
#include "common/PlaceText.h"

namespace {

const QColor kSilver(192, 192, 192), kGrey(128, 128, 128), kMagenta(255, 0, 255);
const QRgb kMagentaRgb = qRgb(255, 0, 255);

// Tahoma goes through the shared tahomaFont helper. Any other family is built here from its point
// size and weight.
QFont styleFont(const TextStyle& s) {
    if (QString(s.family) == "Tahoma") return tahomaFont(s.size, s.bold);
    QFont f(QString::fromLatin1(s.family));
    f.setPointSize(s.size);
    f.setBold(s.bold);
    return f;
}

// The background colour is always set but shows only in opaque mode.
void applyStyle(QPainter& p, const TextStyle& s) {
    p.setFont(styleFont(s));
    p.setPen(QColor(s.color));
    p.setBackgroundMode(s.opaque ? Qt::OpaqueMode : Qt::TransparentMode);
    p.setBackground(QColor(s.background));
}

// End coordinates are exclusive, like roundRect's right and bottom edges: hLine(p, 12, 37, 80)
// covers x 12 to 79.
void hLine(QPainter& p, int x1, int y, int x2) { p.drawLine(x1, y, x2 - 1, y); }
void vLine(QPainter& p, int x, int y1, int y2) { p.drawLine(x, y1, x, y2 - 1); }

// Writes whole QRgb words and clips pixel by pixel, so it relies on a 32-bit image.
// prepareReportImage and drawFeedFrame make their pictures Format_RGB32.
void setBlock(QImage& img, int x, int y, int w, int h, QRgb c) {
    for (int yy = y; yy < y + h; ++yy) {
        if (yy < 0 || yy >= img.height()) continue;
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(yy));
        for (int xx = x; xx < x + w; ++xx)
            if (xx >= 0 && xx < img.width()) line[xx] = c;
    }
}

// A one-off style: Tahoma on a transparent background, with only size, colour and weight chosen.
void text(QPainter& p, int x, int y, const QString& t, int size, QRgb color, bool bold = false) {
    TextStyle s;
    s.size = size, s.color = color, s.bold = bold;
    applyStyle(p, s);
    drawTextAt(p, x, y, t);
}

}  // namespace

void drawReportText(QImage& image, int x, int y, const QString& t, const TextStyle& style) {
    QPainter p(&image);
    applyStyle(p, style);
    drawTextAt(p, x, y, t);
}

void drawReportVertText(QImage& image, int x, int y, const QString& t, const TextStyle& style) {
    QPainter p(&image);
    applyStyle(p, style);
    DrawVertText(p, x, y + 2, t);
}

// The rectangle is one pixel short of x2 - x1, so a 1-pixel pen ends at x2 - 1: (0, 0, 940, 587)
// outlines columns 0 to 939, the whole report width. `corner` is halved into the radius, and a
// null brush leaves the inside untouched.
void roundRect(QImage& image, int x1, int y1, int x2, int y2, int corner, const QColor& pen, const QColor* brush) {
    QPainter p(&image);
    p.setPen(pen);
    p.setBrush(brush ? QBrush(*brush) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1), corner / 2.0, corner / 2.0);
}

// The image is reallocated only when its size or format differ, then always cleared to white. The
// silver frame sits two pixels inside the black one.
void prepareReportImage(QImage& report) {
    if (report.size() != QSize(kReportWidth, kReportHeight) || report.format() != QImage::Format_RGB32)
        report = QImage(kReportWidth, kReportHeight, QImage::Format_RGB32);
    report.fill(Qt::white);
    roundRect(report, 0, 0, 940, 587, 5, Qt::black, nullptr);
    roundRect(report, 2, 2, 938, 585, 5, kSilver, nullptr);
}

int headerLineX(const QString& line, int antennaLength) {
    // About 9 pixels a character of the antenna text; a wider type face moves the line left as far
    // as it takes to end inside the frame (an antenna text of 84 characters or more still starts
    // left of the image and is clipped there).
    const QFontMetrics metrics(tahomaFont(11, true));
    // For a 10-character antenna text the first term is 940 - 90 - 189 = 661. If the line is 300
    // pixels wide, 928 - 300 = 628 is smaller, so the line ends at 928.
    return std::min(940 - 9 * antennaLength - 189, 928 - metrics.horizontalAdvance(line));
}

void drawHeaderLine(QImage& report, const QString& lat, const QString& lon, const QString& antenna,
                    const QImage& icon) {
    const QString line = pictureSiteLine(lat, lon, antenna);
    const int x = headerLineX(line, int(antenna.size()));
    // The small picture stands in the blanks after the site's position ("  " + site + " ").
    const QString position = QStringLiteral("  ") + siteText(lat, lon, 4) + QLatin1Char(' ');
    // The icon stands at least 137 pixels right of the line start, and further if the position
    // text is wider.
    const int iconX = std::max(x + 137, x + QFontMetrics(tahomaFont(11, true)).horizontalAdvance(position));
    QPainter p(&report);
    // The silver copy one pixel up and left of the black one gives the line a shadow.
    text(p, x, 10, line, 11, qRgb(192, 192, 192), true);
    text(p, x + 1, 11, line, 11, qRgb(0, 0, 0), true);
    if (!icon.isNull()) p.drawImage(iconX, 5, icon);
    p.setPen(kSilver);
    // The rule leaves a gap at x 80 to 91, and another around the 42-pixel icon from iconX + 3 to
    // iconX + 41.
    hLine(p, 12, 37, 80);
    hLine(p, 92, 37, iconX + 3);
    hLine(p, iconX + 42, 37, 928);
}

namespace {

// Grid, labels, axes and axis names of a density plot (the report's 2-pixel cells or the small
// picture's 1-pixel cells).
struct DensityFrame {
    int cell;                       // pixels per sample unit
    int left, top, right, bottom;   // inside of the box
    int aNear, aFar, aOffset;       // labels 96 - 32n of the Q axis at (aNear | aFar, 32 cell n + aOffset)
    int bNear, bFar, bOffset;       // labels 32n - 96 of the I axis at (32 cell n + bOffset, bNear | bFar)
    QColor axis;
    QPoint q, i;                    // axis names
    int axisLeft, axisRight, axisTop, axisBottom, axisX, axisY;
};

// Fifteen dotted lines each way, 16 sample units apart, split the plot into 16 bands. Labels stand
// at n = 1, 2, 4 and 5, skipping the centre n = 3 where the axes cross. With the report's cell of
// 2 and offset of 100, the Q labels 64, 32, -32 and -64 go at y 164, 228, 356 and 420.
void drawDensityFrame(QPainter& p, const DensityFrame& f, const FeedColors& colors) {
    p.setPen(QPen(QColor(colors.grid), 1, Qt::DotLine));
    for (int n = 1; n <= 15; ++n) {
        vLine(p, 16 * f.cell * n + 9, f.top, f.bottom);
        hLine(p, f.left, 16 * f.cell * n + f.top - 1, f.right);
    }
    for (int n : {1, 2, 4, 5}) {
        const QString a = QString::number(96 - 32 * n), b = QString::number(32 * n - 96);
        text(p, f.aNear, 32 * f.cell * n + f.aOffset, a, 6, qRgb(192, 192, 192));
        text(p, f.aFar, 32 * f.cell * n + f.aOffset, a, 6, qRgb(192, 192, 192));
        text(p, 32 * f.cell * n + f.bOffset, f.bNear, b, 6, qRgb(192, 192, 192));
        text(p, 32 * f.cell * n + f.bOffset, f.bFar, b, 6, qRgb(192, 192, 192));
    }
    p.setPen(f.axis);
    p.drawLine(f.axisLeft, f.axisY, f.axisRight, f.axisY);
    p.drawLine(f.axisX, f.axisTop, f.axisX, f.axisBottom);
    text(p, f.q.x(), f.q.y(), "Q", 8, qRgb(0, 0, 0));
    text(p, f.i.x(), f.i.y(), "I", 8, qRgb(0, 0, 0));
}

}  // namespace

void drawIqFrame(QImage& report, const DensityPalette& palette, const FeedColors& colors) {
    const QColor back(colors.background);
    roundRect(report, 10, 41, 522, 553, 5, Qt::black, &back);
    QPainter p(&report);
    // Report cells are 2 pixels wide, so 256 units fill the 512-pixel box.
    drawDensityFrame(p, {2, 11, 42, 521, 552, 68, 453, 100, 100, 452, 68, kGrey, {262, 50}, {512, 291}, 16, 506, 52, 538, 265, 297},
                     colors);
    // The painter ends before setBlock writes the scan lines directly, and a new painter draws the
    // labels afterwards.
    p.end();
    // The palette strip is 512 one-pixel columns from x 6, each palette entry two columns wide.
    // The magenta block at 520 matches densityColour's overflow colour.
    for (int n = 0; n <= 511; ++n) setBlock(report, n + 6, 560, 1, 4, palette[size_t(n / 2)]);
    setBlock(report, 520, 560, 2, 4, kMagentaRgb);
    QPainter labels(&report);
    // Labels 0 to 90 stand every 50 pixels, starting at x 9.
    for (int n = 1; n <= 10; ++n) text(labels, 50 * n - 41, 567, QString::number(10 * (n - 1)), 6, qRgb(0, 0, 0));
}

void fillPolarBox(QImage& report, const FeedColors& colors) {
    const QColor back(colors.background);
    // The box is filled once here. drawPolarOverlay later draws only its outline, with no brush.
    roundRect(report, 672, 299, 928, 555, 5, Qt::black, &back);
}

void drawPolarOverlay(QImage& report) {
    roundRect(report, 672, 299, 928, 555, 5, Qt::black, nullptr);
    QPainter p(&report);
    // The title stands under the box: above it the run's step text and the radial plots' axis share
    // the rows 280 .. 297.
    text(p, 740, 558, "  Constellation  R/Fi ", 9, qRgb(0, 0, 0), true);
    p.setPen(kGrey);
    p.drawLine(675, 539, 924, 539);
    p.drawLine(799, 299, 799, 539);
    text(p, 797, 301, "R", 8, qRgb(0, 0, 0));
    text(p, 917, 540, "Fi", 8, qRgb(0, 0, 0));
    p.setPen(QPen(kSilver, 1, Qt::DotLine));
    vLine(p, 735, 300, 554);
    vLine(p, 863, 300, 554);
    struct Guide {
        QColor color;
        std::initializer_list<int> ys;
        const char* label;
    };
    // The dotted guide rows of each modulation. Their labels are drawn below, a few pixels above
    // each row.
    const Guide guides[] = {{Qt::red, {427}, "4    8"}, {Qt::blue, {411, 491}, "16"}, {Qt::green, {393, 459, 511}, "32"}};
    for (const Guide& g : guides) {
        p.setPen(QPen(g.color, 1, Qt::DotLine));
        for (int y : g.ys) hLine(p, 673, y, 927);
    }
    text(p, 733, 422, "4    8", 6, qRgb(255, 0, 0));
    text(p, 861, 422, "4    8", 6, qRgb(255, 0, 0));
    for (int y : {406, 486}) {
        text(p, 731, y, "16", 6, qRgb(0, 0, 255));
        text(p, 859, y, "16", 6, qRgb(0, 0, 255));
    }
    for (int y : {388, 454, 506}) {
        text(p, 731, y, "32", 6, qRgb(0, 128, 0));
        text(p, 859, y, "32", 6, qRgb(0, 128, 0));
    }
    // Radius rows for 20, 60, 80 and 100 sit 40 pixels apart above the axis at y 539, at y 499,
    // 419, 379 and 339. The right-hand label 100 has three digits, so it moves 4 pixels left.
    for (int n : {1, 3, 4, 5}) {
        p.setPen(QPen(kSilver, 1, Qt::DotLine));
        hLine(p, 685, 539 - 40 * n, 915);
        text(p, 675, 535 - 40 * n, QString::number(20 * n), 6, qRgb(128, 128, 128));
        text(p, n == 5 ? 913 : 917, n == 5 ? 335 : 535 - 40 * n, QString::number(20 * n), 6, qRgb(128, 128, 128));
    }
    text(p, 729, 542, "-90", 6, qRgb(128, 128, 128));
    text(p, 729, 302, "-90", 6, qRgb(128, 128, 128));
    text(p, 797, 542, "0", 6, qRgb(128, 128, 128));
    text(p, 860, 542, "90", 6, qRgb(128, 128, 128));
    text(p, 860, 302, "90", 6, qRgb(128, 128, 128));
}

void drawFeedFrame(QImage& feed, const DensityPalette& palette, const FeedColors& colors) {
    // Reallocated only on a size or format change, so setBlock can write 32-bit pixels.
    if (feed.size() != QSize(kFeedWidth, kFeedHeight) || feed.format() != QImage::Format_RGB32)
        feed = QImage(kFeedWidth, kFeedHeight, QImage::Format_RGB32);
    feed.fill(Qt::white);
    const QColor white(Qt::white), back(colors.background);
    roundRect(feed, 0, 0, 682, 274, 7, kGrey, &white);
    roundRect(feed, 10, 9, 266, 265, 5, Qt::black, &back);
    roundRect(feed, 416, 9, 672, 265, 5, Qt::black, &back);
    QPainter p(&feed);
    // Cells are 1 pixel wide here, so the 256-unit grid fills the 256-pixel boxes.
    drawDensityFrame(p, {1, 11, 10, 265, 264, 36, 229, 36, 36, 228, 36, kSilver, {134, 18}, {256, 131}, 16, 250, 20, 250, 137, 137},
                     colors);
    p.end();
    // The strip has one pixel column per palette index n, at x n + 8.
    for (int n = 0; n <= 256; ++n) setBlock(feed, n + 8, 267, 1, 4, palette[size_t(n)]);
}

// The weights are 4 for the cell, 3 for each side neighbour and 2 for each corner, 24 in all. Half
// the sum is multiplied by `scale` and rounded half to even. A lone cell of count 1 with scale 1
// gives 4 / 2 = 2. Neighbours at i ± 1 and q ± 1 are read, and both drawing loops start at 1.
int densityColourIndex(const DensityGrid& d, int i, int q, double scale) {
    const double value = 4.0 * d.at(i, q) +
                         3.0 * (double(d.at(i - 1, q)) + d.at(i + 1, q) + d.at(i, q - 1) + d.at(i, q + 1)) +
                         2.0 * (double(d.at(i - 1, q - 1)) + d.at(i + 1, q - 1) + d.at(i - 1, q + 1) + d.at(i + 1, q + 1));
    return roundHalfEven(value / 2.0 * scale);
}

// Indexes of 255 or more give magenta, the strip's end mark. Indexes of 0 or less give the plot
// background.
QRgb densityColour(int index, const DensityPalette& palette, const FeedColors& colors) {
    if (index >= 255) return kMagentaRgb;
    if (index <= 0) return colors.background;
    return palette[size_t(index)];
}

// Empty cells are skipped, so the background stays. The report turns Q upwards (y 552 - 2q, 2 x 2
// blocks), while the small picture runs q downwards (y q + 9, single pixels). Cell (1, 1) lands at
// (11, 550) on the report and at (10, 10) on the feed picture.
void drawIqDensity(QImage& report, QImage& feed, const DensityGrid& iq, const DensityPalette& palette, double scale,
                   const FeedColors& colors) {
    for (int i = 1; i <= 255; ++i)
        for (int q = 1; q <= 255; ++q) {
            if (iq.at(i, q) == 0) continue;
            const QRgb c = densityColour(densityColourIndex(iq, i, q, scale), palette, colors);
            setBlock(report, 2 * i + 9, 552 - 2 * q, 2, 2, c);
            setBlock(feed, i + 9, q + 9, 1, 1, c);
        }
}

// Zero cells are not skipped here. Each one is painted with the background or with a colour
// smoothed from its neighbours. The radius runs up the box from y 538 (r = 1) to y 302 (r = 119).
void drawPolarDensity(QImage& report, const DensityGrid& polar, const DensityPalette& palette, double scale,
                      const FeedColors& colors) {
    for (int r = 1; r <= 119; ++r)
        for (int a = 1; a <= 255; ++a) {
            const QRgb c = densityColour(densityColourIndex(polar, r, a, scale), palette, colors);
            setBlock(report, a + 671, 540 - 2 * r, 2, 2, c);
        }
}

// Covers every cell from 0 to kDensitySize - 1. Only non-empty cells that outsideSquare places
// outside the preset's square get a mark.
void drawOutsideMarks(QImage& feed, const DensityGrid& iq, const ModulationPreset& preset) {
    for (int i = 0; i < kDensitySize; ++i)
        for (int q = 0; q < kDensitySize; ++q)
            if (iq.at(i, q) != 0 && outsideSquare(i, q, preset)) setBlock(feed, i + 10, q + 9, 1, 1, kMagentaRgb);
}

void drawRadialPlots(QImage& image, const RadialPass& pass, RadialTarget target, const FeedColors& colors) {
    const bool a = target == RadialTarget::PassA;
    // Pass A uses the coordinates of the small picture's right box. Pass B uses the report's box,
    // 32 pixels lower.
    const int x0 = a ? 432 : 688, y0 = a ? 250 : 282, gridTop = a ? 25 : 57, gridRight = a ? 657 : 915;
    const QColor back(colors.background);
    if (a) {
        roundRect(image, 415, 9, 672, 265, 5, Qt::black, &back);
    } else {
        roundRect(image, 672, 41, 928, 297, 5, Qt::black, &back);
    }
    // The floor of 0.01 keeps every scale finite when a histogram is all zero.
    auto maxOf = [](const Histogram& h) {
        double m = 0;
        for (int i = 0; i <= 180; ++i) m = std::max(m, h[size_t(i)]);
        return std::max(m, 0.01);
    };
    const double rawScale = 220.0 / maxOf(pass.Hr);
    const double hrScale = (a ? 200.0 : 160.0) / maxOf(pass.HrPlot);
    const double hdScale = 200.0 / maxOf(pass.HdPlot);
    const double haScale = (a ? 200.0 : 220.0) / maxOf(pass.HaPlot);

    QPainter p(&image);
    p.setPen(a ? QColor(180, 180, 255) : QColor(196, 196, 255));
    // The raw bars are 225 columns sampling bins 0 to 90 at round(n / 2.5), so n = 5 reads bin 2.
    // The tallest bin reaches 220 pixels.
    for (int n = 1; n <= 225; ++n) {
        const int h = roundHalfEven(pass.Hr[size_t(roundHalfEven(n / 2.5))] * rawScale);
        if (h > 0) p.drawLine(x0 + n, y0, x0 + n, y0 - h);
    }
    p.setPen(QPen(QColor(colors.grid), 1, Qt::DotLine));
    for (int n = 1; n <= 10; ++n) {
        hLine(p, x0, 25 * n + (a ? 0 : 32), gridRight);
        vLine(p, x0 + 25 * n - 25, gridTop, y0);
    }
    struct Ring {
        QColor color;
        int dx;
    };
    for (const Ring& r : {Ring{Qt::red, 139}, Ring{Qt::blue, 60}, Ring{Qt::blue, 160}, Ring{Qt::green, 35},
                          Ring{Qt::green, 100}, Ring{Qt::green, 183}}) {
        p.setPen(r.color);
        vLine(p, x0 + r.dx, gridTop, y0);
    }
    for (int n = 1; n <= 5; ++n) {
        const QString t = QString::number(20 * n - 20);
        if (a) {
            text(p, 422, 295 - 50 * n, t, 6, qRgb(128, 128, 128));
            text(p, 50 * n + 379, 252, t, 6, qRgb(128, 128, 128));
            text(p, 659, 295 - 50 * n, t, 6, qRgb(128, 128, 128));
        } else {
            text(p, 678, 327 - 50 * n, t, 6, qRgb(128, 128, 128));
            text(p, 50 * n + 635, 284, t, 6, qRgb(128, 128, 128));
            text(p, 915, 327 - 50 * n, t, 6, qRgb(128, 128, 128));
        }
    }
    const int hx = a ? 422 : 678, hy = a ? 14 : 46;
    text(p, hx, hy, "Modulation:", 7, qRgb(0, 0, 0));
    text(p, hx + 130, hy, "4,8PSK", 7, qRgb(255, 0, 0));
    text(p, hx + 60, hy, "16APSK", 7, qRgb(0, 0, 255));
    text(p, hx + 190, hy, "32APSK", 7, qRgb(0, 128, 0));

    // Draws 90 segments joining bins n - 1 and n at 2.5 pixels per bin, so bin 90 ends 225 pixels
    // right of x0, like the bars.
    auto curve = [&](const Histogram& h, double scale, const QColor& color) {
        p.setPen(color);
        for (int n = 1; n <= 90; ++n)
            p.drawLine(x0 + roundHalfEven((n - 1) * 2.5), y0 - roundHalfEven(h[size_t(n - 1)] * scale),
                       x0 + roundHalfEven(n * 2.5), y0 - roundHalfEven(h[size_t(n)] * scale));
    };
    curve(pass.HrPlot, hrScale, QColor(255, 0, 255));
    curve(pass.HdPlot, hdScale, QColor(0, 128, 0));
    curve(pass.HaPlot, haScale, QColor(0, 0, 255));
    // Flat steps of the radial curve: a grey segment where the curve turns.
    p.setPen(kGrey);
    const Histogram& h = pass.HrPlot;
    // A grey segment is drawn at the height of bin n - 1 wherever the step into bin n is at least
    // the step before it and larger than the step after it. For 10, 10, 30, 31 at n = 2: d1 = 0,
    // d2 = 20 and d3 = 1, so bin 1 gets the segment. Bins up to 91 are read.
    for (int n = 2; n <= 90; ++n) {
        const double d1 = std::abs(h[size_t(n - 1)] - h[size_t(n - 2)]), d2 = std::abs(h[size_t(n)] - h[size_t(n - 1)]);
        const double d3 = std::abs(h[size_t(n)] - h[size_t(n + 1)]);
        if (d1 <= d2 && d3 < d2) {
            const int y = y0 - roundHalfEven(h[size_t(n - 1)] * hrScale);
            p.drawLine(x0 + roundHalfEven((n - 1) * 2.5), y, x0 + roundHalfEven(n * 2.5), y);
        }
    }
}

// Replaces the image with a fresh white 42 x 35 one. drawChord takes angles in sixteenths of a
// degree: a 60° start and a 180° span.
void paintHeaderIcon(QImage& image) {
    image = QImage(42, 35, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Dish: a reflector arc on a mast, the feed arm towards its focus.
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.setBrush(QColor(200, 200, 210));
    p.drawChord(QRectF(4, 2, 22, 28), 60 * 16, 180 * 16);
    p.drawLine(15, 16, 31, 9);
    p.setBrush(QColor(60, 60, 60));
    p.drawEllipse(QPointF(32, 9), 2.5, 2.5);
    p.drawLine(14, 28, 14, 33);
    p.drawLine(8, 33, 22, 33);
}

// Replaces the image with a fresh white 20 x 40 one. The panels stand above and below the body,
// joined to it by short lines.
void paintTitleIcon(QImage& image) {
    image = QImage(20, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // Satellite: a body with two solar panels, seen from below.
    p.setPen(QColor(60, 60, 60));
    p.setBrush(QColor(70, 110, 200));
    p.drawRect(7, 2, 6, 13);
    p.drawRect(7, 25, 6, 13);
    p.setBrush(QColor(210, 180, 60));
    p.drawRect(5, 16, 10, 8);
    p.drawLine(10, 15, 10, 16);
    p.drawLine(10, 24, 10, 25);
}
