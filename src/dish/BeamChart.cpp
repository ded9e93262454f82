/*
 * Paints the beam-pattern chart on a caller-owned QImage, each painter opening its own QPainter
 * with antialiasing off for the chart. drawBeamFrame fills nearly the whole picture and lays the
 * grids, and the other painters draw over it. Those taking a BeamChartGeometry place points
 * through g.xL and g.y(). drawPolarColumn runs once per column and threads the last polar point
 * through its reference argument; finishPolar then closes that line to the centre. beamSavePicture
 * composes the saved image from the finished chart, the two small pictures and a title strip.
 */
#include "dish/BeamChart.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "common/TextDrawing.h"
#include "common/ShortestText.h"

namespace {

const QRgb kBlack = qRgb(0, 0, 0), kGrey = qRgb(128, 128, 128), kSilver = qRgb(192, 192, 192),
           kWhite = qRgb(255, 255, 255), kRed = qRgb(255, 0, 0), kMagenta = qRgb(255, 0, 255),
           kTableValues = qRgb(64, 64, 64);

// Clips to the image, so points of a curve that fall outside are skipped rather than written.
void setPixel(QImage& image, int x, int y, QRgb c) {
    if (image.rect().contains(x, y)) image.setPixel(x, y, c);
}

// Lines are unsmoothed so one-pixel grid lines fall on whole pixels, while text stays antialiased
// for the small labels.
void prepare(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
}

// A rectangle as the picture API draws it: (x1, y1) inclusive to (x2, y2) exclusive, filled, outlined.
void rectangle(QPainter& p, int x1, int y1, int x2, int y2, QRgb pen, QRgb fill) {
    // QPainter's outline of a w x h rectangle with a one-pixel pen covers w+1 by h+1 pixels, hence
    // the -1. For example, rectangle(0, 0, 480, 731) fills and outlines columns 0..479 and rows
    // 0..730.
    p.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), QColor(fill));
    p.setPen(QColor(pen));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

void line(QPainter& p, int x1, int y1, int x2, int y2, QRgb c) {
    p.setPen(QPen(QColor(c), 1));
    p.drawLine(x1, y1, x2, y2);
}

void text(QPainter& p, int x, int y, const QString& s, QRgb c, int pointSize) {
    p.setFont(tahomaFont(pointSize));
    p.setPen(QColor(c));
    drawTextAt(p, x, y, s);
}

}  // namespace

QRgb beamInverse(QRgb background) {
    return qRgb(255 - qRed(background), 255 - qGreen(background), 255 - qBlue(background));
}

QRgb beamRfColor(const PlotState& style, int32_t paintPol) { return paintPol == 1 ? style.ColorRfV : style.ColorRfH; }

QRgb halvedColor(QRgb color) { return colorFromTColor(tcolorFromColor(color) / 2); }

void drawBeamFrame(QImage& image, const BeamChartGeometry& g, const PlotState& style, const BeamFrameInput& in) {
    QPainter p(&image);
    prepare(p);
    // Covers the whole picture except its last three rows, so any earlier drawing there is wiped.
    rectangle(p, 0, 0, kBeamImageWidth, kBeamImageHeight - 3, kGrey, kWhite);
    rectangle(p, g.xL, g.yT, g.xR + 1, g.yB + 2, style.ColorNet, style.ColorBack);
    const QRgb light = style.ColorGridMinor, medium = style.ColorGridMajor;
    const int N = in.stepsPerSide;
    const double s = in.stepDeg;

    // Angle grid: a line every step and half step, heavier with a label every second step.
    for (int i = 0; i <= 2 * N; ++i) {
        const int xi = g.xL + storeColumn(i, N);
        line(p, xi, g.yT, xi, g.yB + 1, light);
        if (i > 0) {
            // Half-step lines fall at (i - 0.5)·200/N pixels from xL: with N = 10 they are at 10,
            // 30, ... 390.
            const int half = g.xL + roundHalfEven((i - 0.5) * 200.0 / N);
            line(p, half, g.yT, half, g.yB + 1, light);
        }
        line(p, xi, g.yB + 1, xi, g.yB + 3, kBlack);
        if (i % 2 == 0) {
            line(p, xi, g.yT, xi, g.yB + 1, medium);
            line(p, xi, g.yB + 1, xi, g.yB + 7, kBlack);
            // The angle of step i relative to the centre, rounded half-even to tenths. With N = 10
            // and s = 0.4, i = 0 gives -4.0, i = 10 gives 0 and i = 20 gives 4.0.
            const double angle = roundHalfEven(i * s * 10 - roundHalfEven(N * s * 10)) / 10.0;
            text(p, xi - 5, g.yB + 7, (i > 20 ? QStringLiteral(" ") : QString()) + shortestText(angle) + QStringLiteral("°"),
                 style.ColorText, 7);
        }
    }

    // Level grid: fine lines every 0.1 dB (0.2 dB on a tight scale), labelled lines every 1 (2) dB.
    const double d = g.d;
    const int m = std::clamp(roundHalfEven(d / 0.01), 1, 2);
    for (int y = g.yT + 1; y <= g.yB - 1; ++y) {
        // delta is the dB drop from the top row and L the level of this row: with topDb 40 and d
        // 0.01, the row 100 below yT has L = -41.
        const double delta = (y - g.yT) * d;
        const double L = -g.topDb - delta;
        // A fine line goes on a row whose 10·delta lies within half a pixel (5·d in those units)
        // of a whole number. With d = 0.01 these are rows 10, 20, 30 below yT, that is, every 0.1
        // dB.
        if (std::abs(roundHalfEven(10 * delta) / m - 10 * delta / m) <= 5 * d / m) {
            line(p, g.xL - 1, y, g.xL + 1, y, kBlack);
            line(p, g.xL + 2, y, g.xR, y, light);
            line(p, g.xR, y, g.xR + 2, y, kBlack);
        }
        // A labelled line goes on the row whose level is within half a pixel (d/2) of a whole dB,
        // giving one row per dB.
        if (std::abs(roundHalfEven(L) / m - L / m) <= d / (2 * m)) {
            line(p, g.xL - 5, y, g.xL, y, kBlack);
            line(p, g.xL + 1, y, g.xR, y, medium);
            line(p, g.xR, y, g.xR + 4, y, kBlack);
            const QString label = QString::number(roundHalfEven(L));
            // The left label ends about 7 pixels left of the axis, at 5 pixels per character:
            // "-41" starts at xL - 22.
            text(p, g.xL - 5 * int(label.size()) - 7, y - 8, label, kGrey, 8);
            text(p, g.xR + 7, y - 7, label, kGrey, 8);
        }
    }

    text(p, g.xL - 38, g.yT - 2, QStringLiteral("RF,dBm"), style.ColorText, 7);
    text(p, g.xR + 3, g.yT - 2, QStringLiteral("RF,dBm"), style.ColorText, 7);
    text(p, g.xR - 10, g.yB + 7, QStringLiteral("Alfa    "), style.ColorText, 7);
    text(p, in.badgeLeft + 20, g.yB + 19, in.antennaText + QStringLiteral("  ") + in.stepsText + QStringLiteral("st/°"),
         kGrey, 8);
    // Grey edge lines at the picture's outer columns 0 and 479, and a silver centre line at column
    // 240 of the 480.
    line(p, 0, g.yT - 3, 0, g.yT + 15, kGrey);
    line(p, 479, g.yT - 3, 479, g.yB + 5, kGrey);
    line(p, 240, g.yT + 2, 240, g.yB - 2, kSilver);
}

void drawBeamMarker(QImage& image, QPoint at, QRgb outline, QRgb fill, QRgb centre) {
    {
        QPainter p(&image);
        prepare(p);
        p.setPen(QPen(QColor(outline), 1));
        p.setBrush(QColor(fill));
        p.drawEllipse(QRect(at.x() - 2, at.y() - 2, 4, 4));
    }
    // Written after the painter's block has closed, so the centre pixel lands on top of the
    // finished ellipse.
    setPixel(image, at.x(), at.y(), centre);
}

void drawBeamLine(QImage& image, QPoint from, QPoint to, QRgb color, int width) {
    QPainter p(&image);
    prepare(p);
    p.setPen(QPen(QColor(color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
}

void drawFineCurve(QImage& image, const BeamChartGeometry& g, const FineCurve& fine, QRgb color, int width) {
    QPainter p(&image);
    prepare(p);
    p.setPen(QPen(QColor(color), std::max(1, width), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPolygon curve;
    for (int j = 0; j < kFineColumns; ++j) curve << QPoint(g.xL + j, g.y(fine[size_t(j)]));
    p.drawPolyline(curve);
}

PolarStep drawPolarColumn(QImage& image, const BeamChartGeometry& g, const PlotState& style, const FineCurve& fine,
                          int noiseNz, QRgb curveColor, int j, QPoint& previous) {
    const double rho = g.rho();
    // The height of the arc of radius rho above yB at this column's offset from centre column 200,
    // which is 0 beyond rho. For example, rho 200 and j 80 give sqrt(40000 - 14400) = 160.
    const double h = std::sqrt(std::max(0.0, rho * rho - double(j - 200) * (j - 200)));
    const int arcY = g.yB - int(h);
    PolarStep step;
    step.dishTopLeft = QPoint(j + 8, int(g.yB - h - 35));
    {
        QPainter p(&image);
        prepare(p);
        // The arc's angles run as the angle axis under the chart: east (left) negative, west positive.
        const double angle = (j - 200) * g.a;
        // angle is a degrees per column; with a = 0.02, column 150 is -1.0 and gets a label. Only
        // columns within a of a whole degree pass.
        if (std::abs(roundHalfEven(angle) - angle) < g.a) {
            // The column nearest to a whole degree: its label and a ray to the centre.
            text(p, j + g.xL - 7, int(g.yB - h - 15),
                 (j > 195 ? QStringLiteral(" ") : QString()) + QString::number(roundHalfEven(angle)) + QStringLiteral("°"),
                 style.ColorText, 7);
            if (j != 200) line(p, j + g.xL, arcY, g.xC(), g.yB - 2, style.ColorGridMinor);
        }
    }
    setPixel(image, j + g.xL, arcY, kBlack);
    setPixel(image, step.dishTopLeft.x() + 32, step.dishTopLeft.y() + 36, kSilver);  // the dish's trail

    // Level above the noise, in pixels of the level scale, along the column's direction.
    const double r = std::max(0.0, (noiseNz + fine[size_t(j)]) / g.d);
    // The point lies on the ray from the centre through the arc point, at distance r instead of
    // rho. With rho 200, j 80 and r 100, x = 140 and y = yB - sqrt(10000 - 3600) = yB - 80,
    // halfway to the arc point (80, yB - 160).
    const double x = 200 - (200 - j) * r / rho;
    const double y = g.yB - std::sqrt(std::max(0.0, r * r - (200 - x) * (200 - x)));
    // x is still a column index and needs xL added, while y is already a picture row.
    const QPoint point(int(std::lround(x)) + g.xL, int(std::lround(y)));
    drawBeamLine(image, previous, point, halvedColor(curveColor));
    previous = point;
    return step;
}

void finishPolar(QImage& image, const BeamChartGeometry& g, QRgb curveColor, QPoint previous) {
    drawBeamLine(image, previous, QPoint(g.xC(), g.yB - 2), halvedColor(curveColor));
}

void drawBeamWidth(QImage& image, const BeamChartGeometry& g, const PlotState& style, const BeamWidth& w) {
    const QRgb inverse = beamInverse(style.ColorBack);
    const int yT = g.y(w.thresholdDbm), yMax = g.y(w.maxDbm);
    {
        QPainter p(&image);
        prepare(p);
        line(p, g.xL + w.w, yT, g.xL + w.e, yT, style.ColorNet);
        line(p, g.xL + w.v, g.y(w.maxDbm + 0.2), g.xL + w.v, g.y(w.maxDbm - 0.2), inverse);
        p.setPen(QPen(QColor(inverse), 1));
        p.setBrush(QColor(style.ColorBack));
        for (const QPoint c : {QPoint(g.xL + w.w, yT), QPoint(g.xL + w.e, yT), QPoint(g.xL + w.v, yMax)})
            p.drawEllipse(QRect(c.x() - 3, c.y() - 3, 7, 7));
        p.setBackgroundMode(Qt::TransparentMode);
        // The width is rounded to hundredths (1.234 gives 1.23), with a leading "≥" when
        // w.atLeast() holds.
        text(p, g.xL + w.v - 10, yT - 7,
             QStringLiteral(" ") + (w.atLeast() ? QStringLiteral("\u2265") : QString()) +
                 shortestText(roundHalfEven(w.thetaMDeg * 100) / 100.0) + QStringLiteral("°"),
             inverse, 7);
        text(p, g.xL + w.e + 5, yT - 7, QStringLiteral("-3dB"), inverse, 7);
        text(p, g.xL + w.v - 25, yMax - 18,
             QStringLiteral(" ") + shortestText(roundHalfEven(w.offsetDeg * 100) / 100.0) + QStringLiteral("°"), inverse,
             7);
    }
    // The centre pixels are written after the painter has closed, so they sit on top of the
    // circles.
    for (const QPoint c : {QPoint(g.xL + w.w, yT), QPoint(g.xL + w.e, yT), QPoint(g.xL + w.v, yMax)})
        setPixel(image, c.x(), c.y(), inverse);
}

void drawBeamTable(QImage& image, const BeamChartGeometry& g, const BeamTableTexts& texts) {
    QPainter p(&image);
    prepare(p);
    // Row offsets above yB, 13 pixels apart; row 0, 66 pixels above yB, holds the headings.
    const int rows[] = {66, 53, 40, 27, 14};
    for (int r = 0; r < 5; ++r) {
        // Headings black, values in a dark grey that stays readable in 7-point type on the plot's colour.
        const QRgb c = r == 0 ? kBlack : kTableValues;
        text(p, g.xL + 5, g.yB - rows[r], texts.left[size_t(r)], c, 7);
        text(p, g.xR - 118, g.yB - rows[r], texts.right[size_t(r)], c, 7);
    }
}

FineTuneEdges drawFineTuneParabola(QImage& image, const BeamChartGeometry& g, double thetaTDeg, double A, double B,
                                   double Rc, double D3) {
    FineTuneEdges edges;
    for (int u = 100; u <= 300; ++u) {
        // The column's offset in half beam widths: with a = 0.02 and thetaTDeg 2, column 150 gives
        // xn = -1 and column 250 gives 1.
        const double xn = (u - 200) * g.a / (thetaTDeg * 0.5);
        const double L = A * xn * xn + B * xn + Rc;
        setPixel(image, g.xL + u, g.y(L), kMagenta);
        // Y is overwritten by each left column below D3, so it ends on the one nearest the centre.
        // Q ends on the outermost right column still at or above D3. For a peak at the centre,
        // both are the -3 dB edges.
        if (u < 200 && L < D3) edges.Y = u;
        if (u > 200 && L >= D3) edges.Q = u;
    }
    return edges;
}

void drawFineTuneEdges(QImage& image, const BeamChartGeometry& g, const PlotState& style, int32_t paintPol,
                       const FineTuneEdges& edges, double D3) {
    const int y = g.y(D3);
    // For a peak at the centre, Q + 1 is the first right column below D3, matching Y as the last
    // left column below it.
    const QPoint left(g.xL + edges.Y, y), right(g.xL + edges.Q + 1, y);
    drawBeamLine(image, left, right, kSilver);
    const QRgb rf = beamRfColor(style, paintPol);
    drawBeamMarker(image, left, rf, kWhite, kBlack);
    drawBeamMarker(image, right, rf, kWhite, kBlack);
    QPainter p(&image);
    prepare(p);
    const QRgb inverse = beamInverse(style.ColorBack);
    // The width stands left of the "-3dB" at the left edge: the beam pattern's own width text sits over
    // the middle of the same level, where this one would print over it.
    const QString width =
        QStringLiteral(" ") + shortestText(roundHalfEven((edges.Q - edges.Y) * g.a * 100) / 100.0) + QStringLiteral("°");
    const int minusX = g.xL + edges.Y - 25;
    // Right-aligned 2 pixels before the "-3dB", measured in the same 7-point font it is drawn in.
    text(p, minusX - QFontMetrics(tahomaFont(7)).horizontalAdvance(width) - 2, y - 7, width, inverse, 7);
    text(p, minusX, y - 7, QStringLiteral("-3dB"), inverse, 7);
}

QImage beamDishPicture() {
    // A small offset dish on its arm, seen from the side, on a transparent ground.
    QImage img(40, 40, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(QColor(200, 200, 210));
    p.drawEllipse(QRectF(4, 2, 14, 30));                       // the reflector
    p.setPen(QPen(QColor(80, 80, 80), 2));
    p.drawLine(QPointF(11, 30), QPointF(28, 22));              // the feed arm
    p.setBrush(QColor(40, 40, 40));
    p.drawRect(QRectF(26, 18, 7, 6));                          // the LNB
    p.drawLine(QPointF(11, 30), QPointF(14, 38));              // the mount
    return img;
}

QImage beamSmallPicture() {
    // A satellite: body and two solar panels.
    QImage img(42, 35, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(40, 40, 90), 1));
    p.setBrush(QColor(70, 90, 170));
    p.drawRect(QRectF(1, 13, 13, 8));
    p.drawRect(QRectF(28, 13, 13, 8));
    p.setBrush(QColor(220, 190, 80));
    p.drawRect(QRectF(15, 10, 12, 14));
    p.drawLine(QPointF(21, 10), QPointF(21, 4));
    p.drawEllipse(QRectF(18, 1, 6, 4));
    return img;
}

QImage beamSavePicture(const QImage& chart, const BeamChartGeometry& g, const QString& title, const QDateTime& when,
                       const QImage& dish, QPoint dishAt, bool dishShown, const QImage& small, QPoint smallAt,
                       bool smallShown, QRgb textColor) {
    // RGB32 drops any alpha, so the saved picture is opaque; the small pictures are painted on top
    // afterwards.
    QImage out = chart.convertToFormat(QImage::Format_RGB32);
    QPainter p(&out);
    prepare(p);
    rectangle(p, 33, 12, out.width() - 1, 27, kWhite, kWhite);
    // Centred at 5 pixels per character: a 20-character title in a 480-wide picture starts at 190.
    text(p, (out.width() - 5 * int(title.size())) / 2, 8, title, textColor, 8);
    text(p, out.width() - 39, 1, when.toString(QStringLiteral("dd.MM.yy")), kGrey, 6);
    text(p, 2, 1, when.toString(QStringLiteral("hh:mm")), kGrey, 6);
    if (dishShown) p.drawImage(dishAt, dish);
    if (smallShown) p.drawImage(smallAt, small);
    line(p, 0, g.yT - 3, 0, g.yT + 15, kGrey);
    line(p, 479, g.yT - 3, 479, g.yT + 65, kGrey);
    return out;
}

QString beamSaveFileName(const QString& satDateTag, const QDateTime& when, int32_t freqMhz, int32_t paintPol) {
    // Tag, the time as hhmm, the frequency in MHz and the polarization letter, for example the tag
    // + "1430" + "_11727_" + the letter.
    return satDateTag + when.toString(QStringLiteral("hhmm")) + QStringLiteral("_") + QString::number(freqMhz) +
           QStringLiteral("_") + polarizationLetter(paintPol);
}
