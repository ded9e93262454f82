/*
 * Draws each carrier's mark onto the spectrum image and synthesizes modelled carrier levels.
 * carrierOutline converts frequency, top level, SNR, required SNR, symbol rate, roll-off and
 * occupied width into columns (xo, xs, xi, xa, x0, xb, xj, xe) and rows (yT, yS, yN, yR). The
 * upper outline it traces follows the SNR and the lower one follows the required SNR. The paint
 * functions blend pixels straight into the image before a QPainter is opened, and set the top
 * marker's pixels after it is ended. feedCarrierOutline reuses that geometry, but when SNR is
 * short of the requirement it swaps which outline shows what. modelFill writes a trapezoid or
 * spike into level arrays, carrying lastWritten between calls.
 */
#include "blindscan/CarrierMark.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/DecimalText.h"
#include "common/TextDrawing.h"

namespace {
// The clamp keeps the int conversion defined for huge or infinite inputs. Halves go to even in the
// default rounding mode.
int roundEven(double x) { return int(std::clamp(std::nearbyint(x), -1e8, 1e8)); }

QFont markFont() {
    QFont f = tahomaFont(7);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

void setPixelSafe(QImage& image, int x, int y, const QColor& c) {
    // Pixels outside the image are dropped silently, so the top marker may sit on the image edge.
    if (image.rect().contains(x, y)) image.setPixelColor(x, y, c);
}

QColor inverse(const QColor& c) { return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue()); }

// q x the carrier colour over (1 - q) x what is there, per channel.
void blendColumn(QImage& image, int x, int fromRow, int toRow, const QColor& colour, double q) {
    if (x < 0 || x >= image.width()) return;
    fromRow = std::max(fromRow, 0);
    toRow = std::min(toRow, image.height() - 1);
    for (int y = fromRow; y <= toRow; ++y) {
        const QColor old = image.pixelColor(x, y);
        // With q 0.25, a carrier channel of 200 over an old value of 40 gives 50 + 30 = 80.
        image.setPixelColor(x, y, QColor(roundEven(q * colour.red() + (1 - q) * old.red()),
                                         roundEven(q * colour.green() + (1 - q) * old.green()),
                                         roundEven(q * colour.blue() + (1 - q) * old.blue())));
    }
}

// The fill between the two outlines: the sloped parts with their mirror columns, then the flat
// top, each column once.
void fillBetweenOutlines(QImage& image, const MarkOutline& o, const QColor& colour, double q) {
    std::vector<int> columns;
    // The columns run from one left of xo to the end of the left slope, and each is paired with
    // its mirror about x0 (xe + xo - x equals 2 x0 - x). So xo - 1 pairs with xe + 1.
    for (int x = o.xo - 1; x <= o.xa; ++x) {
        columns.push_back(x);
        columns.push_back(o.xe + o.xo - x);
    }
    for (int x = o.xa + 1; x <= o.xb - 1; ++x) columns.push_back(x);
    // Sorting and removing duplicates blends each column once. A column blended twice would take
    // the colour twice over.
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    for (int x : columns) blendColumn(image, x, o.upperRow(x), o.lowerRow(x), colour, q);
}

// The upper outline in dBm, smoothed by a running mean of three, drawn as a curve.
void drawSmoothedOutline(QPainter& p, const MarkPlot& plot, const MarkOutline& o, const QColor& colour, int width) {
    if (o.xe <= o.xo) return;
    std::vector<double> level;
    // Rows are turned back into dBm so the mean of three is taken in levels and then mapped to
    // rows again.
    for (int x = o.xo; x <= o.xe; ++x) level.push_back(plot.levelOfRow(o.upperRow(x)));
    std::vector<QPoint> points;
    for (size_t i = 0; i < level.size(); ++i) {
        // At either end, the missing neighbour is replaced by the point itself.
        const double prev = level[i > 0 ? i - 1 : i], next = level[i + 1 < level.size() ? i + 1 : i];
        points.emplace_back(o.xo + int(i), plot.rowOfLevel((prev + level[i] + next) / 3));
    }
    p.setPen(QPen(colour, width));
    p.drawPolyline(points.data(), int(points.size()));
}

// Label at the plot bottom, the tick through it, the dotted line down to the carrier, the ellipse
// at the top of the plot and the level in % (20 dB = 100 %) under it.
void drawLabelTickEllipse(QPainter& p, const MarkPlot& plot, const MarkOutline& o, const MarkCarrier& c,
                          const MarkColors& colors) {
    const QColor fontColor = inverse(plot.colorBack);
    p.setPen(fontColor);
    // When a label placer is given, its returned row is used. Otherwise the label sits 3 rows
    // above the plot bottom.
    const int labelY = plot.labels ? plot.labels->place(p, o.x0 - 6, plot.plotBottom - 3, plot.plotTop + 30, c.label)
                                   : plot.plotBottom - 3;
    DrawVertText(p, o.x0 - 6, labelY, c.label);
    p.setPen(QPen(colors.rf, 1));
    p.drawLine(o.x0, plot.plotBottom - 3, o.x0, plot.plotBottom + 7 - 1);

    p.setPen(QPen(colors.snr, 1, Qt::DotLine));
    // The dotted line is drawn only when there is room between the ellipse area and 28 rows above
    // the carrier's top.
    if (o.yT - 28 > plot.plotTop + 30) p.drawLine(o.x0, plot.plotTop + 30, o.x0, o.yT - 28 - 1);

    p.setPen(QPen(colors.ellipse, colors.ellipsePenWidth));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRect(QPoint(o.x0 - 6, plot.plotTop + 4), QPoint(o.x0 + 6 - 1, plot.plotTop + 24 - 1)));

    p.setPen(fontColor);
    // The level percentage is the SNR times 5, so 8.4 dB shows as 42.
    DrawVertText(p, o.x0 - 6, plot.plotTop + 20, QStringLiteral(" ") + QString::number(roundEven(c.snr * 5)));
}

// The small marker on the carrier's top: a cross in the inverse of the background, the centre
// white, the diagonal neighbours in the background colour.
void drawTopMarker(QImage& image, const MarkPlot& plot, const MarkOutline& o) {
    const QColor fontColor = inverse(plot.colorBack);
    // The four orthogonal neighbours are set first. The centre is set white next, and the
    // diagonals are restored to the background colour last.
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) setPixelSafe(image, o.x0 + dx, o.yT + dy, fontColor);
    setPixelSafe(image, o.x0, o.yT, Qt::white);
    for (auto [dx, dy] : {std::pair{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}) setPixelSafe(image, o.x0 + dx, o.yT + dy, plot.colorBack);
}

// SNR is rounded to one decimal, so 8.46 is written as 8.5.
QString snrText(double snr) { return shortestDecimalText(std::nearbyint(snr * 10) / 10); }
}  // namespace

int MarkPlot::rowOfLevel(double level) const {
    // The level -moveMaximum sits on plotTop. With moveMaximum 20, -40 dBm at 0.5 dB per pixel
    // falls 40 rows below plotTop. levelOfRow is the exact inverse, so only the rounding to rows
    // is lost.
    return plotTop + roundEven((-moveMaximum - level) / dbPerPixel);
}

double MarkPlot::levelOfRow(int row) const { return -moveMaximum - (row - plotTop) * dbPerPixel; }

int MarkOutline::outlineRow(int x, int top, int shoulder) const {
    // Mirroring means both halves are computed from the left half only.
    if (x > x0) x = 2 * x0 - x;  // mirrored about the centre
    if (x >= xa) return top;
    if (x >= xs) return roundEven(double(xa - x) * (xa - x) * (shoulder - top) / (double(xs - xa) * (xs - xa)) + top);
    // Left of xs the outline is a straight line from yN at xo to the shoulder at xs. Both outlines
    // meet yN there.
    return roundEven(yN - double(x - xo) * (yN - shoulder) / (xs - xo));
}

int MarkOutline::upperRow(int x) const { return outlineRow(x, yT, yS); }
int MarkOutline::lowerRow(int x) const { return outlineRow(x, lowerTop, ySLower); }

MarkOutline carrierOutline(const MarkPlot& plot, const MarkCarrier& c) {
    MarkOutline o;
    // A scale that is not positive falls back to 1, so the divisions below stay finite.
    const double mpp = plot.mhzPerPixel > 0 ? plot.mhzPerPixel : 1.0;
    const double d = plot.dbPerPixel > 0 ? plot.dbPerPixel : 1.0;
    o.x0 = roundEven((c.freq100Khz - plot.paintStartMhz * 10) / mpp / 10) + plot.plotLeft;
    o.yT = plot.rowOfLevel(c.topLevelDbm);
    // yN is the noise row, lying the SNR height in rows below the top. yR then stands the required
    // SNR plus one row above yN.
    o.yN = o.yT + roundEven(c.snr / d);
    o.yR = o.yN - (roundEven(c.required / d) + 1);

    // For 27.5 MS/s with roll-off 0.35 at 1 MHz per pixel, 0.65 x 27.5 / 2 is 8.94, which rounds
    // to 9 columns left of x0.
    o.xi = o.x0 - roundEven((1 - c.rollOff) * c.symbolRateSps / 2000000.0 / mpp);
    if (o.xi == o.x0) o.xi = o.x0 - 1;
    o.xj = 2 * o.x0 - o.xi;
    // The flat top is narrowed by 10 percent of that half-width on each side: 9 x 0.1 rounds to 1,
    // so xa is xi + 1.
    const int flatInset = roundEven((o.x0 - o.xi) * 0.1);
    o.xa = std::min(o.xi + flatInset, o.x0);
    o.xb = std::max(o.xj - flatInset, o.x0);
    // xs is half the symbol rate left of x0, at least one column: 13.75 rounds to 14. xo below is
    // half the occupied width, at least two columns, and each is moved one column out when it
    // coincides with its neighbour.
    o.xs = std::min(o.x0 - roundEven(c.symbolRateSps / 2000000.0 / mpp), o.x0 - 1);
    if (o.xs == o.xa) o.xs = o.xa - 1;
    o.xo = std::min(o.x0 - roundEven(c.carrierWidthKhz / 2000.0 / mpp), o.x0 - 2);
    if (o.xo == o.xs) o.xo = o.xo - 1;
    o.xe = 2 * o.x0 - o.xo;
    // The shoulder lies 0.293 of the SNR height below the top. SNR 10 dB at 0.5 dB per pixel gives
    // 20 rows, and the shoulder falls 6 rows down.
    o.yS = o.yT + roundEven(0.293 * c.snr / d);
    o.lowerTop = o.yR;
    o.ySLower = o.yR + roundEven(0.293 * c.required / d);
    return o;
}

MarkOutline feedCarrierOutline(const MarkPlot& plot, const MarkCarrier& c) {
    MarkOutline o = carrierOutline(plot, c);
    const double d = plot.dbPerPixel > 0 ? plot.dbPerPixel : 1.0;
    // The feed mark sits 2 rows lower, and yN and yR are rebuilt from that shifted top.
    o.yT += 2;
    o.yN = o.yT + roundEven(c.snr / d);
    o.yR = o.yN - (roundEven(c.required / d) + 1);
    if (c.snr < c.required) {
        // The carrier lacks margin: the upper outline shows what it needs, the lower one what it has.
        o.yT = o.yN - roundEven(c.required / d);
        o.yS = o.yT + roundEven(0.293 * c.required / d);
        o.lowerTop = o.yN - (roundEven(c.snr / d) + 1);
        o.ySLower = o.lowerTop + roundEven(0.293 * c.snr / d);
    } else {
        o.yS = o.yT + roundEven(0.293 * c.snr / d);
        o.lowerTop = o.yR;
        o.ySLower = o.yR + roundEven(0.293 * c.required / d);
    }
    return o;
}

void paintCarrierMark(QImage& image, const MarkPlot& plot, const MarkCarrier& c, const MarkColors& colors) {
    const MarkOutline o = carrierOutline(plot, c);

    // The fill writes pixels directly, so it runs before the QPainter is opened on the same image.
    if (colors.potting) fillBetweenOutlines(image, o, colors.snr, 0.25);

    QPainter p(&image);
    if (colors.sidebar) drawSmoothedOutline(p, plot, o, colors.snr, colors.sidebarPenWidth);

    const QColor fontColor = inverse(plot.colorBack);
    p.setFont(markFont());
    // The margin is drawn only when a requirement is set and the SNR exceeds it, which puts yR
    // below yT.
    if (c.required != 0 && c.required < c.snr) {
        p.setPen(fontColor);
        DrawVertText(p, o.x0 - 6, o.yR + 13, shortestDecimalText(std::nearbyint(c.margin * 10.0) / 10));
        p.setPen(QPen(colors.rf, 1));
        p.drawPoint(o.x0, o.yR);
    }

    const int bottom = plot.plotBottom;
    p.setPen(QPen(colors.rf, 1));
    // Marks for paintPol 1 sit below the plot bottom. The others sit on it, so marks of the two
    // polarizations do not overlap.
    const int bracketRow = c.paintPol == 1 ? bottom + 4 : bottom - 1;
    if (o.xe - 1 >= o.xo + 1) p.drawLine(o.xo + 1, bracketRow, o.xe - 1, bracketRow);
    const int end1 = c.paintPol == 1 ? bottom + 2 : bottom + 1, end2 = c.paintPol == 1 ? bottom + 3 : bottom;
    for (int x : {o.xo, o.xe})
        for (int y : {end1, end2}) p.drawPoint(x, y);

    drawLabelTickEllipse(p, plot, o, c, colors);
    p.setPen(fontColor);
    DrawVertText(p, o.x0 - 6, o.yT - 5, QStringLiteral(" ") + snrText(c.snr));
    p.end();

    // The top marker is set after the painter has ended, so no painter drawing covers its pixels.
    drawTopMarker(image, plot, o);
}

QColor hatchColor(const QColor& rf) {
    // Each channel is capped at 80 before 175 is added, keeping it between 175 and 255. A pure red
    // of (255, 0, 0) becomes (255, 175, 175).
    return QColor(std::min(rf.red(), 80) + 175, std::min(rf.green(), 80) + 175, std::min(rf.blue(), 80) + 175);
}

void paintFeedCarrierMark(QImage& image, const MarkPlot& plot, const MarkCarrier& c, const MarkColors& colors,
                          const FeedMarkStyle& style) {
    const MarkOutline o = feedCarrierOutline(plot, c);
    const bool shown = c.symbolRateSps < 50010000 && c.snr > -3;  // a real carrier, not a wide guess

    // A locked carrier is filled at 0.25 and any other at 0.15.
    if (shown && colors.potting) fillBetweenOutlines(image, o, colors.snr, style.locked ? 0.25 : 0.15);

    QPainter p(&image);
    if (shown && !colors.potting && !colors.sidebar) {
        // Hatched model of the carrier in a pale shade of the polarization's colour.
        const QColor pale = hatchColor(colors.rf);
        p.setPen(QPen(pale, 1, Qt::DotLine));
        p.setBrush(QBrush(pale, c.paintPol == 1 ? Qt::BDiagPattern : Qt::FDiagPattern));
        const int xs2 = 2 * o.x0 - o.xs;
        // The polygon follows the upper outline from xo over the top to xe, then comes back along
        // the yR row.
        const QPoint corners[] = {{o.xo, o.yN},     {o.xs, o.yS},      {o.xi, o.yT + 5},  {o.xa, o.yT},
                                  {o.xb, o.yT},     {o.xj, o.yT + 5},  {xs2, o.yS},       {o.xe, o.yN},
                                  {o.xe - 1, o.yN}, {xs2 - 3, o.yR},   {o.xs + 3, o.yR},  {o.xo + 1, o.yN}};
        p.drawPolygon(corners, int(std::size(corners)));
        p.setBrush(Qt::NoBrush);
    }
    if (shown && colors.sidebar && !colors.potting) drawSmoothedOutline(p, plot, o, colors.snr, colors.sidebarPenWidth);
    // The callback draws on the image itself, so the painter is ended around the call and reopened
    // afterwards. This runs even when the mark is not shown.
    if (colors.sidebar && style.redrawSpectrumLine) {
        // The spectrum line under the mark stays visible over the fill.
        p.end();
        style.redrawSpectrumLine(image, o.xo, o.xe);
        p.begin(&image);
    }

    p.setFont(markFont());
    const QPen pen(colors.rf, 1);
    // The margin needs the mark to be more than 8 columns wide before it is written.
    if (c.required != 0 && c.required < c.snr && o.xe - o.xo > 8) {
        p.setPen(style.text);
        DrawVertText(p, o.x0 - 6, o.yR + 16, shortestDecimalText(std::nearbyint(c.margin * 10.0) / 10));
        p.setPen(pen);
        p.drawLine(o.x0 - 1, o.yR, o.x0 + 1, o.yR);
    }
    p.setPen(pen);
    for (int x : {o.xo, o.xe}) p.drawLine(x, o.yN - 1, x, o.yN + 1);

    // Occupied-band bracket with rounded ends.
    const int bottom = plot.plotBottom;
    if (c.paintPol == 1) {
        if (o.xe - 3 > o.xo + 2) p.drawLine(o.xo + 2, bottom + 4, o.xe - 3 - 1, bottom + 4);
        for (QPoint q : {QPoint(o.xo, bottom + 2), QPoint(o.xe - 1, bottom + 2), QPoint(o.xo + 1, bottom + 3),
                         QPoint(o.xe - 2, bottom + 3)})
            p.drawPoint(q);
    } else {
        if (o.xe - 2 > o.xo + 2) p.drawLine(o.xo + 2, bottom - 2, o.xe - 2 - 1, bottom - 2);
        for (QPoint q : {QPoint(o.xo + 1, bottom - 1), QPoint(o.xe - 2, bottom - 1), QPoint(o.xo, bottom),
                         QPoint(o.xe - 1, bottom)})
            p.drawPoint(q);
    }

    if (c.snr > -3) drawLabelTickEllipse(p, plot, o, c, colors);
    p.setPen(inverse(plot.colorBack));
    DrawVertText(p, o.x0 - 6, (c.snr >= c.required ? o.yT : o.yR) - 7, snrText(c.snr));
    p.end();

    drawTopMarker(image, plot, o);
}

void modelFill(std::span<float> specLast, std::span<float> specPol, const ModelFillInputs& in, int& lastWritten,
               const std::function<int()>& random0to29) {
    const double nf = in.noiseFigure, noise = in.noiseLevelDbm, s = in.snr;
    // Index i goes to specLast and i + polOffset goes to specPol. Any index outside either span is
    // ignored.
    const auto write = [&](int i, double value) {
        if (i >= 0 && size_t(i) < specLast.size()) specLast[size_t(i)] = value;
        const long j = long(in.polOffset) + i;
        if (j >= 0 && size_t(j) < specPol.size()) specPol[size_t(j)] = value;
    };
    // The jitter ranges from 0 to 29/30 of the noise figure.
    const auto jitter = [&] { return random0to29() * nf / 30; };

    // With base 0, position 117004 gives (117010) / 10 = 11701, while 117003 gives 11700.
    const int c = (in.freq100Khz + 6) / 10 - in.specBaseMhz;  // the carrier's MHz index, tenths of 4 and up round up
    int w = 0;
    if (in.carrierWidthKhz >= 2000) {
        // Below 1 MS/s there is no flat top: a = c.
        int a = std::min(c, c - roundEven((in.symbolRateSps - 1000000) / 2000000.0));
        const int b = 2 * c - a;
        // For an occupied width of 36000 kHz, 17.5 rounds to the even 18, so u is c - 18. Moving u
        // off a keeps the slope's divisor a - u from being zero.
        int u = std::min(c - roundEven((in.carrierWidthKhz - 1000) / 2000.0), c - 1);
        if (u == a) --u;
        w = 2 * c - u;
        for (int i = u; i <= a; ++i)
            if (i > lastWritten) write(i, jitter() + double(i - u) * s / (a - u) + noise - 0.5 * nf);
        if (a < b)
            for (int i = a; i <= b; ++i) write(i, jitter() + s + noise - 0.5 * nf);
        if (w == b) w = b + 1;
        // The falling edge runs from s at b down to the noise level at w.
        for (int i = b; i <= w; ++i) write(i, jitter() + double(i - w) * s / (b - w) + noise - 0.5 * nf);
        if (u > lastWritten) write(u, 2 * nf + noise);
        write(w, 2 * nf + noise);
        // Only tops wider than one index on carriers more than three indices wide get their
        // corners pulled 3 noise figures down.
        if (b - a > 1 && w - u > 3) {
            write(a, s + noise - 3 * nf);
            write(b, s + noise - 3 * nf);
        }
    } else {
        // Narrow carriers become a three-point spike: the centre at s + noise, flanked by noise
        // plus twice the noise figure.
        if (c - 1 > lastWritten) write(c - 1, 2 * nf + noise);
        write(c + 1, 2 * nf + noise);
        write(c, s + noise);
        w = c + 1;
    }
    // Recording the centre protects this carrier's values from the next call's rising edge, so
    // calls are expected in increasing frequency.
    lastWritten = c;
    write(w + 1, noise);
}

void paintSweepHeader(QImage& image, const MarkPlot& plot) {
    QPainter p(&image);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::white);
    // The white box clears the header strip from (2, 2) to 38 columns past plotRight and 2 rows
    // above plotTop, before the gray captions are written.
    p.drawRect(QRect(QPoint(2, 2), QPoint(plot.plotRight + 39 - 1, plot.plotTop - 1 - 1)));
    p.setBrush(Qt::NoBrush);
    p.setPen(Qt::gray);
    p.setFont(markFont());
    const int x = plot.plotLeft + 1;
    DrawVertText(p, x, plot.plotBottom - 13, QStringLiteral("    Freq  Pol   SR  FEC  Mod "));
    DrawVertText(p, x, plot.plotTop + 80, QStringLiteral(" SNR,dB    Level,%"));
    DrawVertText(p, x, (plot.plotTop + plot.plotBottom) / 2 + 20, QStringLiteral(" Linc Margin,dB "));
}
