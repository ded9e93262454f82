/*
 * Draws the transponders spectrum window's pictures into QImages: the axes with their frequency
 * and level grid, the wide trace of a fine trace, the C/N figures with the extreme markers, and
 * the framed picture that is saved. The trace writes 32-bit pixels itself and, like the figures,
 * can report the rectangles it touched. DynFramePainter collects those rectangles and, at the next
 * beginFrame, copies only them back from its axes picture. A refresh frame therefore calls
 * beginFrame first and then trace and figures; setAxes or invalidate makes the next beginFrame
 * take a whole copy instead.
 */
#include "spectrum/DynamicPainter.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>

#include "common/TextDrawing.h"

namespace {
constexpr QRgb kBlack = qRgb(0, 0, 0), kWhite = qRgb(255, 255, 255), kGray = qRgb(128, 128, 128);
constexpr int kPixelsPerMhz = 8;

// Channel-wise complement; the main C/N figure's second copy is drawn in the complement of the
// background colour.
QRgb inverse(QRgb c) { return qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c)); }
}  // namespace

int32_t DynPlot::rowOf(float levelDbm) const {
    // Rows grow downwards from TopDbm. Example: TopDbm -25 and 0.1 dB per pixel put -30 dBm at row
    // 50. The 1e-4 floor keeps a zero or negative scale from dividing by zero.
    return int32_t(std::lround((double(TopDbm) - double(levelDbm)) / double(std::max(DbPerPixel, 1e-4f))));
}

DynPlot dynamicPlot(int32_t imageHeight, int32_t scaleTopDb, int32_t scaleBottomDb) {
    DynPlot p;
    // The bottom stays at least one row below Top, so the height used as a divisor below is never
    // zero, even for a tiny picture.
    p.Bottom = std::max(p.Top + 1, imageHeight - 34);
    p.TopDbm = -float(scaleTopDb);
    const float span = float(scaleBottomDb - scaleTopDb);
    // Example: a 500-pixel picture gives Bottom 466, a height of 436 rows, and a scale of 25 to 69
    // dB gives 44 / 436, about 0.1 dB per pixel.
    p.DbPerPixel = std::max(1e-4f, span / float(p.Bottom - p.Top));
    return p;
}

int32_t dynamicIfLabelMhz(int32_t f, const DynAxesInput& in) {
    const bool upper = in.TunedKhz > in.LofSwitchKhz;
    const int32_t lo = (upper ? in.Lof2Khz : in.Lof1Khz) / 1000;
    // Distance to the chosen oscillator in MHz, never negative. Example: 10700 MHz against LO1 of
    // 9750000 kHz gives 950.
    return f >= lo ? f - lo : lo - f;
}

void drawDynamicAxes(QImage& image, const DynPlot& plot, const DynAxesInput& in) {
    image.fill(kWhite);
    QPainter p(&image);
    p.setPen(QColor(in.ColorNet));
    p.setBrush(QColor(in.ColorBack));
    // The frame is one pixel wider and two rows taller than Left..Right and Top..Bottom, so the
    // grid lines drawn down to bottom + 1 stay inside it.
    p.drawRect(plot.Left, plot.Top, plot.Right + 1 - plot.Left, plot.Bottom + 2 - plot.Top);
    p.setBrush(Qt::NoBrush);
    p.setFont(tahomaFont(7));
    const int32_t bottom = plot.Bottom;
    // Vertical lines: every MHz, labelled every 10 MHz with the RF and the IF frequency.
    for (int i = 0; i < kDynWindowMhz; ++i) {
        const int x = plot.Left + kPixelsPerMhz * i;
        const int32_t f = in.WindowStartMhz + i;
        // Multiples of 10 MHz get the major colour, a longer tick and both labels.
        const bool major = f % 10 == 0;
        p.setPen(QColor(major ? in.ColorGridMajor : in.ColorGridMinor));
        p.drawLine(x, plot.Top + 1, x, bottom + 1);
        p.setPen(QColor(kBlack));
        p.drawLine(x, bottom + 1, x, bottom + (major ? 7 : 3));
        if (major) {
            p.setPen(QColor(in.ColorText));
            drawTextAt(p, x - 15, bottom + 7, QString::number(f));
            p.setPen(QColor(kGray));
            drawTextAt(p, x - 12, bottom + 20, QString::number(dynamicIfLabelMhz(f, in)));
        }
    }
    // Horizontal lines: a minor line every g tenths of a dB, a labelled one every g dB.
    const int32_t g = dynamicGridUnit(plot.DbPerPixel);
    // A row takes a grid line when its level lies within half a pixel of a multiple of the step,
    // so each multiple gets at most about one row.
    const double half = double(plot.DbPerPixel) / 2;
    for (int32_t r = 1; r < plot.height(); ++r) {
        const double below = double(r) * double(plot.DbPerPixel);  // dB below the top
        const double level = double(plot.TopDbm) - below;
        const double majorStep = g, minorStep = g / 10.0;
        // Example: 0.1 dB per pixel gives g = 3; row 20 below TopDbm -25 is at -27, a multiple of
        // 3, so it becomes a labelled major line; every 0.3 dB between gets short minor ticks.
        const double toMajor = std::fabs(level - std::round(level / majorStep) * majorStep);
        const double toMinor = std::fabs(level - std::round(level / minorStep) * minorStep);
        const int y = plot.Top + r;
        if (toMajor <= half) {
            p.setPen(QColor(in.ColorGridMajor));
            p.drawLine(plot.Left + 1, y, plot.Right, y);
            p.setPen(QColor(kBlack));
            p.drawLine(plot.Left - 4, y, plot.Left, y);
            p.drawLine(plot.Right + 1, y, plot.Right + 5, y);
            p.setPen(QColor(in.ColorText));
            const QString text = QString::number(std::lround(level));
            const int w = p.fontMetrics().horizontalAdvance(text);
            // The left label is right-aligned to x 33 by its measured width; the right one starts
            // at x 447.
            drawTextAt(p, 33 - w, y - 6, text);
            drawTextAt(p, 447, y - 6, text);
        } else if (toMinor <= half) {
            p.setPen(QColor(in.ColorGridMinor));
            p.drawLine(plot.Left + 1, y, plot.Left + 6, y);
            p.drawLine(plot.Right - 6, y, plot.Right, y);
        }
    }
    p.setPen(QColor(kGray));
    drawTextAt(p, 220, plot.Top + 40, QStringLiteral("C/No,dB"));
    p.setPen(QColor(in.ColorText));
    drawTextAt(p, 2, plot.Top - 14, QStringLiteral("RF,dBm"));
    drawTextAt(p, 443, plot.Top - 14, QStringLiteral("RF,dBm"));
    drawTextAt(p, 447, bottom + 7, QStringLiteral("F,MHz"));
    if (in.Centre) {
        p.setPen(QColor(kGray));
        p.drawLine(240, plot.Top + 55, 240, bottom);
    }
}

void drawDynamicTrace(QImage& image, const DynPlot& plot, const DynFineTrace& f, QRgb color, int width,
                      std::vector<QRect>* drawn) {
    // The direct pixel writes below assume 4 bytes per pixel; another depth replaces `image` by a
    // 32-bit copy.
    if (image.depth() != 32) image = image.convertToFormat(QImage::Format_RGB32);
    const int32_t h = plot.height();
    // The thin line first, as rows per picture column: a segment from (x, y1) to (x + 1, y2) gives
    // the upper half of its rows to x and the lower half to x + 1, as a line-drawing routine does.
    constexpr int kColumns = kDynFinePoints + 1;
    std::array<int32_t, kColumns> top, bottom;
    // INT32_MAX over INT32_MIN marks a column that no segment covers.
    top.fill(INT32_MAX);
    bottom.fill(INT32_MIN);
    auto cover = [&](int column, int32_t a, int32_t b) {
        top[size_t(column)] = std::min({top[size_t(column)], a, b});
        bottom[size_t(column)] = std::max({bottom[size_t(column)], a, b});
    };
    for (int k = 1; k < kDynFinePoints - 1; ++k) {
        int32_t y1 = plot.rowOf(f[size_t(k)]), y2 = plot.rowOf(f[size_t(k + 1)]);
        // A segment wholly above or wholly below the plot is skipped; one that crosses an edge is
        // clamped to rows 0..h.
        if ((y1 < 0 && y2 < 0) || (y1 > h && y2 > h)) continue;
        y1 = std::clamp(y1, 0, h);
        y2 = std::clamp(y2, 0, h);
        // Integer halving truncates toward zero. Example: y1 10, y2 15 gives n 5 and half 2, so
        // column k covers rows 10..12 and column k + 1 rows 13..15; falling from 15 to 10, column
        // k covers 13..15 and k + 1 covers 10..12.
        const int32_t n = y2 - y1, half = n / 2;
        cover(k, y1, y1 + half);
        cover(k + 1, n == 0 ? y2 : y1 + half + (n > 0 ? 1 : -1), y2);
    }
    // The pen: `width` pixels across, centred on the thin line.
    const int w = std::max(1, width), before = (w - 1) / 2, after = w / 2;
    // Forced to opaque alpha so an ARGB picture shows the trace.
    const QRgb pixel = 0xFF000000u | color;
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const int32_t imageW = image.width(), imageH = image.height();
    // Neighbouring columns of similar rows make one rectangle of the drawn list, at most 8 rows higher
    // than its first column, so that a steep skirt does not become one tall box.
    int32_t runFrom = -1, runTop = 0, runBottom = 0, runFirstHeight = 0;
    auto flush = [&](int32_t x) {
        if (drawn && runFrom >= 0) drawn->push_back(QRect(runFrom, runTop, x - runFrom, runBottom - runTop + 1));
        runFrom = -1;
    };
    for (int c = 0; c < kColumns; ++c) {
        const int32_t x = plot.Left + c;
        int32_t y0 = INT32_MAX, y1 = INT32_MIN;
        // Thin column d is spread over picture columns d - before .. d + after; for w = 2 that is
        // d and d + 1, for w = 3 d - 1 .. d + 1.
        for (int d = std::max(0, c - after); d <= std::min(kColumns - 1, c + before); ++d) {
            if (top[size_t(d)] > bottom[size_t(d)]) continue;
            y0 = std::min(y0, top[size_t(d)]);
            y1 = std::max(y1, bottom[size_t(d)]);
        }
        // An empty column, or one outside the picture, ends the current rectangle.
        if (y0 > y1 || x < 0 || x >= imageW) {
            flush(x);
            continue;
        }
        // The same pen width thickens vertically; rows are clamped to the picture, not to the
        // plot.
        y0 = std::max(0, plot.Top + y0 - before);
        y1 = std::min(imageH - 1, plot.Top + y1 + after);
        for (int32_t y = y0; y <= y1; ++y) reinterpret_cast<QRgb*>(bits + y * stride)[x] = pixel;
        // Example: a first column 3 rows high (height 2) keeps the run going until its union spans
        // more than 10 rows; that column then starts a new rectangle, and the old one ends just
        // before it.
        if (runFrom >= 0 && std::max(runBottom, y1) - std::min(runTop, y0) > runFirstHeight + 8) flush(x);
        if (runFrom < 0) {
            runFrom = x;
            runTop = y0;
            runBottom = y1;
            runFirstHeight = y1 - y0;
        } else {
            runTop = std::min(runTop, y0);
            runBottom = std::max(runBottom, y1);
        }
    }
    // Closes the last run at the column after the last one.
    flush(plot.Left + kColumns);
}

// QString::number's default format drops a zero fraction. Example: 12.34 gives " 12.3", 12.0 gives
// " 12".
QString dynamicCnText(float cn) { return QStringLiteral(" ") + QString::number(std::round(double(cn) * 10) / 10.0); }

namespace {
// The figures' fonts, made once: a font per frame costs as much as the trace.
const QFont& figureFont(int pointSize) {
    // The three fonts are built on first use and kept for the program's life; only sizes 25 and 8
    // are matched, and any other size gets the 11-point font.
    static const QFont* const big = new QFont(tahomaFont(25));
    static const QFont* const mean = new QFont(tahomaFont(8));
    static const QFont* const marker = new QFont(tahomaFont(11));
    return pointSize == 25 ? *big : pointSize == 8 ? *mean : *marker;
}

// A text at (x, y) (its top) whose rectangle joins `drawn`.
void figureText(QPainter& p, int x, int y, const QString& text, std::vector<QRect>* drawn) {
    drawTextAt(p, x, y, text);
    if (!drawn) return;
    const QFontMetrics fm = p.fontMetrics();
    // The recorded rectangle reaches 2 pixels beyond the text on the left, top and bottom and 4 on
    // the right, so the next frame wipes it together with its surroundings.
    drawn->push_back(QRect(x - 2, y - 2, fm.horizontalAdvance(text) + 6, fm.height() + 4));
}
}  // namespace

void drawDynamicFigures(QImage& image, const DynPlot& plot, const DynFigures& f, std::vector<QRect>* drawn) {
    QPainter p(&image);
    p.setBackgroundMode(Qt::TransparentMode);
    p.setFont(figureFont(25));
    const QString cn = dynamicCnText(f.Cn);
    // The main polarization shows the C/N twice, in the complement of the background at x 205 and
    // in the trace colour at x 40, with the history mean under it to 0.01 dB; the other shows one
    // figure on the right.
    if (!f.OtherPolarization) {
        p.setPen(QColor(inverse(f.ColorBack)));
        figureText(p, 205, 32, cn, drawn);
        p.setPen(QColor(f.TraceColor));
        figureText(p, 40, 32, cn, drawn);
        p.setFont(figureFont(8));
        p.setPen(QColor(kGray));
        figureText(p, 40, 67, QString::number(std::round(double(f.CnMean) * 100) / 100.0), drawn);
    } else {
        p.setPen(QColor(f.TraceColor));
        figureText(p, 365, 32, cn, drawn);
    }
    // Markers of the extremes beside the plot with their levels.
    const int x0 = f.OtherPolarization ? 435 : 5, x1 = f.OtherPolarization ? 475 : 45;
    const int tx = f.OtherPolarization ? 443 : 4;
    // Extreme levels outside the scale are pinned to the plot's top or bottom edge.
    const int yMax = plot.Top + std::clamp(plot.rowOf(f.MaxDbm), 0, plot.height());
    const int yMin = plot.Top + std::clamp(plot.rowOf(f.MinDbm), 0, plot.height());
    p.setPen(QPen(QColor(f.TraceColor), 3));
    p.drawLine(x0, yMax, x1, yMax);
    p.drawLine(x0, yMin, x1, yMin);
    if (drawn) {
        // The 3-pixel pen covers rows y - 1 .. y + 1; the 5-row rectangle covers them with a spare
        // row each side.
        drawn->push_back(QRect(x0 - 2, yMax - 2, x1 - x0 + 5, 5));
        drawn->push_back(QRect(x0 - 2, yMin - 2, x1 - x0 + 5, 5));
    }
    p.setFont(figureFont(11));
    // The maximum's label sits above its line and the minimum's below, to one decimal.
    figureText(p, tx, yMax - 20, QString::number(double(f.MaxDbm), 'f', 1), drawn);
    figureText(p, tx, yMin + 2, QString::number(double(f.MinDbm), 'f', 1), drawn);
}

void DynFramePainter::setAxes(const QImage& axes) {
    // Kept as 32-bit RGB so that beginFrame can copy 4 bytes per pixel.
    axes_ = axes.format() == QImage::Format_RGB32 ? axes : axes.convertToFormat(QImage::Format_RGB32);
    whole_ = true;
}

void DynFramePainter::beginFrame(QImage& image) {
    // A changed size or format also forces the whole copy, so the partial copy below always moves
    // rows of equal layout.
    if (whole_ || image.size() != axes_.size() || image.format() != axes_.format()) {
        // A deep copy now, so that the frames after it write into a picture of their own.
        image = axes_.copy();
        whole_ = false;
        drawn_.clear();
        return;
    }
    const QRect bounds = image.rect();
    uchar* bits = image.bits();
    const uchar* from = axes_.constBits();
    const qsizetype stride = image.bytesPerLine(), axesStride = axes_.bytesPerLine();
    for (const QRect& drawn : drawn_) {
        // Rectangles are clipped to the picture; one wholly outside is skipped.
        const QRect r = drawn & bounds;
        if (r.isEmpty()) continue;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(bits + y * stride + r.left() * 4, from + y * axesStride + r.left() * 4, size_t(r.width()) * 4);
    }
    // From here `drawn_` collects only what this frame draws, which the next beginFrame wipes.
    drawn_.clear();
}

QString elapsedClockText(int64_t ms) {
    // Hours are not wrapped. Example: 3725000 ms gives 1:02:05.
    const int64_t s = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QImage dynamicSavePicture(const QImage& image, int32_t clientWidth, int32_t clientHeight, const DynSaveTexts& t) {
    // The picture goes in at (2, 2), cut to both the client size and the picture's own size.
    const int w = clientWidth + 4, h = clientHeight + 3;
    QImage out(w, h, QImage::Format_RGB32);
    out.fill(kWhite);
    QPainter p(&out);
    p.drawImage(2, 2, image, 0, 0, std::min(clientWidth, image.width()), std::min(clientHeight, image.height()));
    // The white band is painted over the top 25 rows of the picture.
    p.fillRect(0, 0, w, 27, QColor(kWhite));
    p.setPen(QColor(kGray));
    p.setFont(tahomaFont(6));
    drawTextAt(p, w - 40, 2, t.Date);
    drawTextAt(p, 3, 2, t.Time);
    p.setFont(tahomaFont(11, true));
    const int len = int(t.Title.size());
    // Centred on an estimate of 8 pixels per character while 9 per character still fits, else put
    // at x 10. Example: w 484 and 30 characters: 270 <= 464, so x = (484 - 240) / 2 - 5 = 117.
    const int x = 9 * len <= w - 20 ? (w - 8 * len) / 2 - 5 : 10;
    p.setPen(QColor(192, 192, 192));
    drawTextAt(p, x, 6, t.Title);
    p.setPen(QColor(kBlack));
    // A light grey copy one pixel up and to the left gives the black title a shadow.
    drawTextAt(p, x + 1, 7, t.Title);
    p.setBrush(Qt::NoBrush);
    p.setPen(QColor(kBlack));
    p.drawRoundedRect(0, 0, w - 1, h - 1, 5, 5);
    p.setPen(QColor(192, 192, 192));
    p.drawRoundedRect(2, 2, w - 5, h - 5, 5, 5);
    return out;
}

QString dynamicPictureName(const QString& satDateTag, const QString& timeText, int32_t transponderFreqKhz,
                           const QString& polarizationText) {
    // The frequency is rounded to the nearest MHz: 11778600 kHz gives 11779.
    return satDateTag + timeText + QStringLiteral("   ") + QString::number((transponderFreqKhz + 500) / 1000) +
           QStringLiteral(" ") + polarizationText + QStringLiteral(".jpg");
}
