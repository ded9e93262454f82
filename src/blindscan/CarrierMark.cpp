#include "blindscan/CarrierMark.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "config/DecimalText.h"

namespace {
int roundEven(double x) { return int(std::clamp(std::nearbyint(x), -1e8, 1e8)); }

QFont markFont() {
    QFont f(QStringLiteral("Tahoma"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(7);
    return f;
}

void setPixelSafe(QImage& image, int x, int y, const QColor& c) {
    if (image.rect().contains(x, y)) image.setPixelColor(x, y, c);
}

QColor inverse(const QColor& c) { return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue()); }

// 25 % of the carrier colour over 75 % of what is there, per channel.
void blendColumn(QImage& image, int x, int fromRow, int toRow, const QColor& colour) {
    if (x < 0 || x >= image.width()) return;
    fromRow = std::max(fromRow, 0);
    toRow = std::min(toRow, image.height() - 1);
    for (int y = fromRow; y <= toRow; ++y) {
        const QColor old = image.pixelColor(x, y);
        image.setPixelColor(x, y, QColor(roundEven(0.25 * colour.red() + 0.75 * old.red()),
                                         roundEven(0.25 * colour.green() + 0.75 * old.green()),
                                         roundEven(0.25 * colour.blue() + 0.75 * old.blue())));
    }
}
}  // namespace

void drawVerticalText(QPainter& painter, int x, int y, const QString& text) {
    painter.save();
    painter.translate(x, y);
    painter.rotate(-90);
    painter.drawText(QRect(0, 0, 4000, 100), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    painter.restore();
}

int MarkPlot::rowOfLevel(double level) const {
    return plotTop + roundEven((-moveMaximum - level) / dbPerPixel);
}

double MarkPlot::levelOfRow(int row) const { return -moveMaximum - (row - plotTop) * dbPerPixel; }

int MarkOutline::outlineRow(int x, int top, int shoulder) const {
    if (x > x0) x = 2 * x0 - x;  // mirrored about the centre
    if (x >= xa) return top;
    if (x >= xs) return roundEven(double(xa - x) * (xa - x) * (shoulder - top) / (double(xs - xa) * (xs - xa)) + top);
    return roundEven(yN - double(x - xo) * (yN - shoulder) / (xs - xo));
}

int MarkOutline::upperRow(int x) const { return outlineRow(x, yT, yS); }
int MarkOutline::lowerRow(int x) const { return outlineRow(x, yR, ySLower); }

MarkOutline carrierOutline(const MarkPlot& plot, const MarkCarrier& c) {
    MarkOutline o;
    const double mpp = plot.mhzPerPixel > 0 ? plot.mhzPerPixel : 1.0;
    const double d = plot.dbPerPixel > 0 ? plot.dbPerPixel : 1.0;
    o.x0 = roundEven((c.freq100Khz - plot.paintStartMhz * 10) / mpp / 10) + plot.plotLeft;
    o.yT = plot.rowOfLevel(c.topLevelDbm);
    o.yN = o.yT + roundEven(c.snr / d);
    o.yR = o.yN - (roundEven(c.required / d) + 1);

    int xi = o.x0 - roundEven((1 - c.rollOff) * c.symbolRateSps / 2000000.0 / mpp);
    if (xi == o.x0) xi = o.x0 - 1;
    const int xj = 2 * o.x0 - xi;
    const int flatInset = roundEven((o.x0 - xi) * 0.1);
    o.xa = std::min(xi + flatInset, o.x0);
    o.xb = std::max(xj - flatInset, o.x0);
    o.xs = std::min(o.x0 - roundEven(c.symbolRateSps / 2000000.0 / mpp), o.x0 - 1);
    if (o.xs == o.xa) o.xs = o.xa - 1;
    o.xo = std::min(o.x0 - roundEven(c.carrierWidthKhz / 2000.0 / mpp), o.x0 - 2);
    if (o.xo == o.xs) o.xo = o.xo - 1;
    o.xe = 2 * o.x0 - o.xo;
    o.yS = o.yT + roundEven(0.293 * c.snr / d);
    o.ySLower = o.yR + roundEven(0.293 * c.required / d);
    return o;
}

void paintCarrierMark(QImage& image, const MarkPlot& plot, const MarkCarrier& c, const MarkColors& colors) {
    const MarkOutline o = carrierOutline(plot, c);

    if (colors.potting) {
        // Each column once: the sloped parts with their mirror columns, then the flat top.
        std::vector<int> columns;
        for (int x = o.xo - 1; x <= o.xa; ++x) {
            columns.push_back(x);
            columns.push_back(o.xe + o.xo - x);
        }
        for (int x = o.xa + 1; x <= o.xb - 1; ++x) columns.push_back(x);
        std::sort(columns.begin(), columns.end());
        columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
        for (int x : columns) blendColumn(image, x, o.upperRow(x), o.lowerRow(x), colors.snr);
    }

    QPainter p(&image);
    if (colors.sidebar && o.xe > o.xo) {
        // The upper outline in dBm, smoothed by a running mean of three, drawn as a curve.
        std::vector<double> level;
        for (int x = o.xo; x <= o.xe; ++x) level.push_back(plot.levelOfRow(o.upperRow(x)));
        std::vector<QPoint> points;
        for (size_t i = 0; i < level.size(); ++i) {
            const double prev = level[i > 0 ? i - 1 : i], next = level[i + 1 < level.size() ? i + 1 : i];
            points.emplace_back(o.xo + int(i), plot.rowOfLevel((prev + level[i] + next) / 3));
        }
        p.setPen(QPen(colors.snr, colors.sidebarPenWidth));
        p.drawPolyline(points.data(), int(points.size()));
    }

    const QColor fontColor = inverse(plot.colorBack);
    p.setFont(markFont());
    if (c.required != 0 && c.required < c.snr) {
        p.setPen(fontColor);
        drawVerticalText(p, o.x0 - 6, o.yR + 13, shortestDecimalText(std::nearbyint(c.margin * 10.0) / 10));
        p.setPen(QPen(colors.rf, 1));
        p.drawPoint(o.x0, o.yR);
    }

    const int bottom = plot.plotBottom;
    p.setPen(QPen(colors.rf, 1));
    const int bracketRow = c.paintPol == 1 ? bottom + 4 : bottom - 1;
    if (o.xe - 1 >= o.xo + 1) p.drawLine(o.xo + 1, bracketRow, o.xe - 1, bracketRow);
    const int end1 = c.paintPol == 1 ? bottom + 2 : bottom + 1, end2 = c.paintPol == 1 ? bottom + 3 : bottom;
    for (int x : {o.xo, o.xe})
        for (int y : {end1, end2}) p.drawPoint(x, y);

    p.setPen(fontColor);
    drawVerticalText(p, o.x0 - 6, bottom - 3, c.label);
    p.setPen(QPen(colors.rf, 1));
    p.drawLine(o.x0, bottom - 3, o.x0, bottom + 7 - 1);

    p.setPen(QPen(colors.snr, 1, Qt::DotLine));
    if (o.yT - 28 > plot.plotTop + 30) p.drawLine(o.x0, plot.plotTop + 30, o.x0, o.yT - 28 - 1);

    p.setPen(QPen(colors.ellipse, colors.ellipsePenWidth));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRect(QPoint(o.x0 - 6, plot.plotTop + 4), QPoint(o.x0 + 6 - 1, plot.plotTop + 24 - 1)));

    p.setPen(fontColor);
    drawVerticalText(p, o.x0 - 6, plot.plotTop + 20, QStringLiteral(" ") + QString::number(roundEven(c.snr * 5)));
    drawVerticalText(p, o.x0 - 6, o.yT - 5, QStringLiteral(" ") + shortestDecimalText(std::nearbyint(c.snr * 10) / 10));
    p.end();

    // The small marker on the carrier's top.
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) setPixelSafe(image, o.x0 + dx, o.yT + dy, fontColor);
    setPixelSafe(image, o.x0, o.yT, Qt::white);
    for (auto [dx, dy] : {std::pair{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}) setPixelSafe(image, o.x0 + dx, o.yT + dy, plot.colorBack);
}

void modelFill(std::span<float> specLast, std::span<float> specPol, const ModelFillInputs& in, int& lastWritten,
               const std::function<int()>& random0to29) {
    const double nf = in.noiseFigure, noise = in.noiseLevelDbm, s = in.snr;
    const auto write = [&](int i, double value) {
        if (i >= 0 && size_t(i) < specLast.size()) specLast[size_t(i)] = value;
        const long j = long(in.polOffset) + i;
        if (j >= 0 && size_t(j) < specPol.size()) specPol[size_t(j)] = value;
    };
    const auto jitter = [&] { return random0to29() * nf / 30; };

    const int c = (in.freq100Khz + 6) / 10 - in.specBaseMhz;  // the carrier's MHz index, tenths of 4 and up round up
    int w = 0;
    if (in.carrierWidthKhz >= 2000) {
        // Below 1 MS/s there is no flat top: a = c.
        int a = std::min(c, c - roundEven((in.symbolRateSps - 1000000) / 2000000.0));
        const int b = 2 * c - a;
        int u = std::min(c - roundEven((in.carrierWidthKhz - 1000) / 2000.0), c - 1);
        if (u == a) --u;
        w = 2 * c - u;
        for (int i = u; i <= a; ++i)
            if (i > lastWritten) write(i, jitter() + double(i - u) * s / (a - u) + noise - 0.5 * nf);
        if (a < b)
            for (int i = a; i <= b; ++i) write(i, jitter() + s + noise - 0.5 * nf);
        if (w == b) w = b + 1;
        for (int i = b; i <= w; ++i) write(i, jitter() + double(i - w) * s / (b - w) + noise - 0.5 * nf);
        if (u > lastWritten) write(u, 2 * nf + noise);
        write(w, 2 * nf + noise);
        if (b - a > 1 && w - u > 3) {
            write(a, s + noise - 3 * nf);
            write(b, s + noise - 3 * nf);
        }
    } else {
        if (c - 1 > lastWritten) write(c - 1, 2 * nf + noise);
        write(c + 1, 2 * nf + noise);
        write(c, s + noise);
        w = c + 1;
    }
    lastWritten = c;
    write(w + 1, noise);
}

void paintSweepHeader(QImage& image, const MarkPlot& plot) {
    QPainter p(&image);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRect(QPoint(2, 2), QPoint(plot.plotRight + 39 - 1, plot.plotTop - 1 - 1)));
    p.setBrush(Qt::NoBrush);
    p.setPen(Qt::gray);
    p.setFont(markFont());
    const int x = plot.plotLeft + 1;
    drawVerticalText(p, x, plot.plotBottom - 13, QStringLiteral("    Freq  Pol   SR  FEC  Mod "));
    drawVerticalText(p, x, plot.plotTop + 80, QStringLiteral(" SNR,dB    Level,%"));
    drawVerticalText(p, x, (plot.plotTop + plot.plotBottom) / 2 + 20, QStringLiteral(" Linc Margin,dB "));
}
