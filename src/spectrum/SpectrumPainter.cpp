/*
 * Draws the spectrum plot into a QImage. The path runs from SpecPol through SpecView (calibration
 * or RF scale), through a curve of smoothing and valley deepening, to one value per pixel column
 * in SpecLast, which LinFromTo2 then draws. PlotState is shared state: drawSpectrumFrame and
 * resizeGeometry set its geometry and scales, and levelToY, cursorReadout, the threshold helpers
 * and the marks read them. paintShownPolarizations paints H, then V, and uses CleanBeforePaint to
 * choose whether the frame is redrawn, so that V is overlaid on H. The file also holds the
 * threshold, autosize and colour helpers.
 */
#include "spectrum/SpectrumPainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>

#include "config/FrequencyPlan.h"
#include "common/NumberText.h"
#include "spectrum/Registration.h"
#include "common/TextDrawing.h"

namespace {

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kGrey = qRgb(128, 128, 128);
const QRgb kSilver = qRgb(192, 192, 192);

// Horizontal run x0 .. x1 - 1 and vertical run y0 .. y1 - 1 (a line's end point is not drawn).
void hRun(QPainter& p, int x0, int x1, int y, QRgb color) {
    if (x1 > x0) p.fillRect(QRect(x0, y, x1 - x0, 1), QColor(color));
}
void vRun(QPainter& p, int x, int y0, int y1, QRgb color) {
    if (y1 > y0) p.fillRect(QRect(x, y0, 1, y1 - y0), QColor(color));
}

// Levels are positive dB below 0 dBm. Example: top 20, bottom 80 and 200 pixels give 0.3 dB per
// pixel. Bottom above top gives a negative value.
float safeDbPerPixel(int32_t scaleTopDb, int32_t scaleBottomDb, int32_t heightPx) {
    const float dpp = float(scaleBottomDb - scaleTopDb) / float(std::max(1, heightPx));
    // Equal top and bottom would put every level at infinity: treat the scale as 1 dB high.
    return dpp != 0.0f ? dpp : 1.0f / float(std::max(1, heightPx));
}

// Used for the label pen and the cursor cross of the carrier marks, so they stand out from
// whatever lies under them.
QRgb inverted(QRgb c) { return qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c)); }

// Keeps any index within the curve array, so reads near the ends repeat the edge values.
int32_t clampIndex(int32_t i) { return std::clamp(i, 0, kPlotCurveSize - 1); }

}  // namespace

// A white fill, so margins the frame never paints stay white.
QImage makeSpectrumImage() {
    QImage image(kSpectrumImageWidth, kSpectrumImageHeight, QImage::Format_RGB32);
    image.fill(kWhite);
    return image;
}

// Starts at 1/5 MHz and widens the grid while major lines would be under 50 pixels apart. Example
// at 0.5 MHz per pixel: 5 MHz is 10 px, so 10; 10 MHz is 20 px, so 2/20; 20 MHz is 40 px, so 5/50;
// 50 MHz is 100 px, so it stops. A scale of 0 or less is treated as 1.
void chooseGridSteps(float mhzPerPixel, int32_t& minorMhz, int32_t& majorMhz) {
    minorMhz = 1;
    majorMhz = 5;
    const float mpp = mhzPerPixel > 0 ? mhzPerPixel : 1.0f;
    if (5.0f / mpp < 50.0f) majorMhz = 10;
    static const int32_t kWider[][2] = {{2, 20}, {5, 50}, {10, 100}, {20, 200}};
    for (const auto& step : kWider) {
        if (float(majorMhz) / mpp < 50.0f) {
            minorMhz = step[0];
            majorMhz = step[1];
        }
    }
}

// The IF is the distance from LO1, or from LO2 above the switch frequency, and is never negative.
// With LO 9750/10600 and switch 11700, 11000 gives 1250 and 12000 gives 1400.
int32_t intermediateLabelMhz(int32_t fMhz, int32_t lo1Mhz, int32_t lo2Mhz, int32_t switchMhz) {
    int32_t v = fMhz - lo1Mhz;
    if (fMhz < lo1Mhz) v = lo1Mhz - fMhz;
    if (fMhz > switchMhz) {
        v = fMhz - lo2Mhz;
        if (fMhz < lo2Mhz) v = lo2Mhz - fMhz;
    }
    return v;
}

// Example: scaleTopDb 20 (the top at -20 dBm), level -50 dBm and 0.3 dB per pixel give 30 / 0.3 =
// 100 rows, so y = 130 with PlotTop 30.
int32_t levelToY(const PlotState& plot, int32_t scaleTopDb, float levelDbm) {
    return roundHalfEven((-float(scaleTopDb) - levelDbm) / plot.DbPerPixel) + plot.PlotTop;
}

float frequencyToX(const PlotState& plot, int32_t paintStartMhz, float fMhz) {
    return float(plot.PlotLeft) + (fMhz - float(paintStartMhz)) / plot.MhzPerPixel;
}

// Clears the whole image and redraws the frame. It sets PlotState's geometry, the kHz-rounded
// scale, the dB scale and the grid steps, and returns the step in kHz. The margins are 40 pixels
// left and right, 30 top and 35 bottom.
int32_t drawSpectrumFrame(QImage& image, PlotState& plot, SpectrumArrays& arrays, const FrameInput& in) {
    arrays.PaintStartMhz = in.ViewStartMhz;
    arrays.PaintStopMhz = in.ViewStopMhz;
    if (arrays.PaintStartMhz >= arrays.PaintStopMhz) arrays.PaintStopMhz = arrays.PaintStartMhz + 1;
    const int32_t start = arrays.PaintStartMhz, stop = arrays.PaintStopMhz;
    // Unreadable LO or switch texts fall back to 9750, 10600 and 11700 MHz.
    const int32_t lo1 = loTextMhz(in.Lo1Text, 9750), lo2 = loTextMhz(in.Lo2Text, 10600);
    const int32_t sw = strToIntDef(in.SwitchMhzText, 11700);

    // Cleared here so carrier marks drawn after this frame do not avoid the labels of an earlier
    // one.
    plot.CarrierLabels.clear();  // a new frame carries no label
    const int32_t clientW = std::clamp(in.ClientWidth, 1, image.width());
    const int32_t clientH = std::clamp(in.ClientHeight, 1, image.height());
    plot.PlotLeft = 40;
    plot.PlotTop = 30;
    plot.PlotRight = std::max(plot.PlotLeft + 1, clientW - 40);
    plot.PlotBottom = std::max(plot.PlotTop + 1, clientH - 35);
    const int32_t W = plot.plotWidth();
    // The scale is kept in whole kHz per pixel; at least 1 kHz.
    const int32_t stepKhz = std::max(1, roundHalfEven(1000.0 * double(float(stop - start) / float(W))));
    // Example: 2050 MHz over 1382 pixels is 1.4833 MHz, stored as 1483 kHz, so MhzPerPixel becomes
    // 1.483.
    plot.MhzPerPixel = float(stepKhz) / 1000.0f;
    plot.DbPerPixel = safeDbPerPixel(in.ScaleTopDb, in.ScaleBottomDb, plot.plotHeight());
    plot.TopLevelDbm = -float(in.ScaleTopDb);
    chooseGridSteps(plot.MhzPerPixel, plot.GridMinorMhz, plot.GridMajorMhz);

    QPainter p(&image);
    p.fillRect(image.rect(), QColor(kWhite));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(kSilver));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0, 0, clientW - 1, clientH - 1), 2.5, 2.5);
    // The fill is one pixel wider and two taller than the drawn border, so the border sits on the
    // filled area.
    p.fillRect(QRect(plot.PlotLeft, plot.PlotTop, W + 1, plot.plotHeight() + 2), QColor(plot.ColorBack));
    p.setPen(QColor(plot.ColorNet));
    p.drawRect(QRect(plot.PlotLeft, plot.PlotTop, W, plot.plotHeight() + 1));

    // Vertical grid with the RF and IF labels.
    p.setFont(tahomaFont(8));
    const int32_t top = plot.PlotTop, bottom = plot.PlotBottom;
    // Visits every whole MHz from start to stop - 1. A major line is drawn after the minor one at
    // the same x, so it covers it, and only major lines get the RF label and the grey IF label
    // below.
    for (int32_t k = 0; k <= stop - start - 1; ++k) {
        const int32_t f = start + k;
        const int32_t x = roundHalfEven(double(k) / plot.MhzPerPixel) + plot.PlotLeft;
        if (f % plot.GridMinorMhz == 0) {
            vRun(p, x, top, bottom + 1, plot.ColorGridMinor);
            vRun(p, x, bottom + 1, bottom + 3, kBlack);
        }
        if (f % plot.GridMajorMhz == 0) {
            vRun(p, x, top, bottom + 1, plot.ColorGridMajor);
            vRun(p, x, bottom + 1, bottom + 7, kBlack);
            p.setPen(QColor(plot.ColorText));
            drawTextAt(p, x - 15, bottom + 7, QString::number(f));
            p.setPen(QColor(kGrey));
            drawTextAt(p, x - 12, bottom + 20, QString::number(intermediateLabelMhz(f, lo1, lo2, sw)));
        }
    }

    // Level ticks every 0.5 dB (major every 5 dB); the top of the scale is a whole dB.
    const int32_t halfSteps = std::abs(in.ScaleBottomDb - in.ScaleTopDb) * 2;
    // A tick is major when the level, top + n/2, is a multiple of 5, that is when 2·top + n is a
    // multiple of 10. With top 20, n = 0 (20 dB) and n = 10 (25 dB) are major. Ticks stop once
    // they pass the bottom.
    for (int32_t n = 0; n <= halfSteps; ++n) {
        const int32_t y = top + roundHalfEven(n * 0.5 / std::fabs(double(plot.DbPerPixel)));
        if (y > bottom) break;
        const bool major = (2 * in.ScaleTopDb + n) % 10 == 0;
        const int32_t outer = major ? 5 : 1;
        hRun(p, plot.PlotLeft - outer, plot.PlotLeft + 1, y, kBlack);
        hRun(p, plot.PlotLeft + 1, plot.PlotRight, y, major ? plot.ColorGridMajor : plot.ColorGridMinor);
        hRun(p, plot.PlotRight, plot.PlotRight + (major ? 5 : 2), y, kBlack);
    }

    // Level labels at the multiples of 5 dB; the label of a level is written once, at the last row that
    // rounds to it (the row of its tick), not smeared over every row of the run.
    p.setPen(QColor(plot.ColorText));
    const int32_t rows = plot.plotHeight();
    // Gives the rounded level of plot row r as a negative dBm number. The labels are right-aligned
    // to the axis at about 5 pixels per character.
    auto labelOfRow = [&](int32_t r) { return -roundHalfEven(in.ScaleTopDb + 0.5 + r * double(plot.DbPerPixel)); };
    for (int32_t r = 0; r <= rows; ++r) {
        const int32_t g = labelOfRow(r);
        if (g % 5 != 0 || (r < rows && labelOfRow(r + 1) == g)) continue;
        const QString text = QString::number(g);
        drawTextAt(p, plot.PlotLeft - 5 * int(text.size()) - 7, top + r - 7, text);
        drawTextAt(p, plot.PlotRight + 7, top + r - 7, text);
    }

    // Corner texts on white boxes.
    const QFontMetrics fm = p.fontMetrics();
    // The white box is sized from the font's metrics, so the corner texts stay readable over the
    // grid.
    auto boxedText = [&](int x, int y, const QString& text) {
        p.fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), QColor(kWhite));
        drawTextAt(p, x, y, text);
    };
    boxedText(plot.PlotLeft - 38, top - 3, QStringLiteral("RF,dBm"));
    boxedText(plot.PlotRight + 3, top - 3, QStringLiteral("RF,dBm"));
    boxedText(plot.PlotRight + 1, bottom + 7, QStringLiteral("F,MHz"));
    boxedText(clientW / 2 - 35, bottom + 20,
              QStringLiteral("dF= ") + QString::number(roundHalfEven(1000.0 * plot.MhzPerPixel)) +
                  QStringLiteral(" kHz"));

    // The table legends are drawn only while a blind scan runs. composeSpectrumPicture draws the
    // same three when carriers were found.
    if (in.BlindScanRunning) {
        p.setFont(tahomaFont(7));
        p.setPen(QColor(kGrey));
        DrawVertText(p, plot.PlotLeft + 1, bottom - 13, QStringLiteral("    Freq  Pol   SR  FEC  Mod "));
        DrawVertText(p, plot.PlotLeft + 1, top + 80, QStringLiteral(" SNR,dB    Level,%"));
        DrawVertText(p, plot.PlotLeft + 1, (top + bottom) / 2 + 20, QStringLiteral(" Linc Margin,dB "));
    }
    return stepKhz;
}

// Four uniform draws of 0..29 give a bell-shaped sum of 0..116. This maps to -nf/2 .. +0.467·nf
// around a mean of about zero, so a noise figure of 1.2 gives -0.6 .. +0.56 dB.
float Dither::operator()(float lnbNoiseFigure) {
    std::uniform_int_distribution<int> d(0, 29);
    const int sum = d(rng_) + d(rng_) + d(rng_) + d(rng_);
    return float(sum) * lnbNoiseFigure / 120.0f - lnbNoiseFigure / 2.0f;
}

// Rewrites only the registration range of the painted polarization. When calibrating, the standard
// is subtracted and the noise level re-added: pol -60, std -62 and noise -90 give -88. Otherwise
// the level is stretched about the noise level: -60 with noise -90 and scale 2 gives -30. The HR
// stage never calibrates.
void prepareView(SpectrumArrays& arrays, const PaintInput& in) {
    const int32_t first = std::clamp(in.RegStartOffsetMhz, 0, kPolHalfPoints);
    const int32_t last = std::clamp(in.RegStopOffsetMhz, 0, kPolHalfPoints);
    const size_t po = size_t(arrays.PolOffset);
    const bool calibrated = in.Calibr && !in.HrStage;
    for (int32_t i = first; i <= last; ++i) {
        const size_t j = po + size_t(i);
        arrays.SpecView[j] = calibrated ? arrays.SpecPol[j] - arrays.SpecStd[j] + in.NoiseLevelDbm
                                        : (arrays.SpecPol[j] - in.NoiseLevelDbm) * in.RfScale + in.NoiseLevelDbm;
    }
}

// V is the painted half of SpecView, indices 0..2500. Sm3 is a 1-2-1 average. Sm9 and the HR stage
// use triangular 1..5..1 weights, which sum to 25, inside the registration range so no weight
// reads outside it.
PlotCurveArray buildPlotCurve(const SpectrumArrays& arrays, const PaintInput& in, Dither& dither) {
    const float* V = arrays.SpecView.data() + arrays.PolOffset;  // V[0..2500]
    PlotCurveArray P{};
    if (in.Sm3) {
        for (int r = 1; r <= 2499; ++r) P[r] = (2 * V[r] + V[r - 1] + V[r + 1]) / 4;
        P[2500] = V[2500];
    } else {
        for (int r = 1; r <= 2500; ++r) P[r] = V[r];
    }
    P[0] = P[1];
    const int32_t first = in.RegStartOffsetMhz, last = in.RegStopOffsetMhz;
    if (in.Sm9 || in.HrStage) {
        for (int32_t r = std::max(first + 4, 4); r <= std::min(last - 4, 2496); ++r)
            P[r] = (V[r - 4] + 2 * V[r - 3] + 3 * V[r - 2] + 4 * V[r - 1] + 5 * V[r] + 4 * V[r + 1] + 3 * V[r + 2] +
                    2 * V[r + 3] + V[r + 4]) / 25;
    }
    if (in.MinLevelRf || in.HrStage) {
        const float floor = in.FloorDbm;
        auto lift = [&](float v) { return v <= floor ? floor + dither(in.LnbNoiseFigure) : v; };
        // The bounds keep r-3 .. r+2 inside 0..2499. Each window is computed from V, not from
        // earlier results, so overlapping windows overwrite one another. Example with floor -88
        // and V = -80, -82, -84, -83, -81: the flanks become -84/-85 and -80.5/-81.5, and the
        // bottom becomes -84 - 2 - 2 = -88. That is at the floor, so it is lifted to the floor
        // plus dither.
        for (int32_t r = std::max(first + 2, 3); r <= std::min(last - 2, 2497); ++r) {
            const bool valley = V[r] <= V[r - 1] && V[r - 1] < V[r - 2] && V[r] <= V[r + 1] && V[r + 1] < V[r + 2];
            if (!(floor < V[r] && V[r] < floor + 6) || !valley) continue;
            // Deepen the valley: the flanks are continued down, the bottom goes down with them.
            P[r + 1] = 2 * V[r + 1] - V[r + 2];
            P[r - 1] = 2 * V[r - 1] - V[r - 2];
            P[r + 2] = V[r + 2] - (V[r + 1] - P[r + 1]) / 4;
            P[r - 2] = V[r - 2] - (V[r - 1] - P[r - 1]) / 4;
            P[r] = V[r] - (V[r + 1] - P[r + 1]) - (V[r - 1] - P[r - 1]);
            for (int32_t k = r - 2; k <= r + 2; ++k) P[k] = lift(P[k]);
            P[r - 1] = (2 * P[r - 1] + P[r] + P[r - 2]) / 4;
            P[r - 2] = (2 * P[r - 3] + P[r - 2] + P[r - 1]) / 4;
            P[r + 1] = (2 * P[r + 1] + P[r] + P[r + 2]) / 4;
            P[r + 2] = (2 * P[r + 3] + P[r + 2] + P[r + 1]) / 4;
        }
    }
    return P;
}

// s is the view start's offset in the curve, which holds one value per MHz. Column x sits at x ·
// mhzPerPixel MHz and is written to px[x + 1], so px[0] and px[columns + 1] are edge copies. px is
// pre-filled with the start value, so unwritten columns are never garbage.
std::vector<float> resampleToPixels(const PlotCurveArray& curve, int32_t s, int32_t spanMhz, float mhzPerPixel,
                                    int32_t columns, const std::function<float()>& noise) {
    columns = std::max(columns, 1);
    std::vector<float> px(size_t(columns) + 5, curve[size_t(clampIndex(s + 1))]);
    auto C = [&](int32_t i) { return curve[size_t(clampIndex(i))]; };
    int32_t lastWritten = 1;
    for (int32_t x = 0; x + 1 <= columns + 1; ++x) {
        const float f = float(x) * mhzPerPixel;
        if (!(f < float(spanMhz))) break;
        const int32_t k = int32_t(f);
        const float t = f - float(k);
        const float y0 = C(s + k - 1), y1 = C(s + k), y2 = C(s + k + 1), y3 = C(s + k + 2);
        float v;
        // The first interval is linear, since it has no left neighbour for a slope.
        if (k == 0 || k == spanMhz) {
            v = y1 + (y2 - y1) * t;
        } else {
            // Blend of the two one-sided slopes, weighted towards the nearer neighbour.
            const float a = t * t, b = (1 - t) * (1 - t);
            const float d = ((y3 - y2) * a + (y1 - y0) * b) / (a + b);
            // At t = 0 this gives y1 and at t = 1 it gives y2, so the curve passes through every
            // MHz point.
            v = ((y2 - (1 - t) * d) * a + (t * d + y1) * b) / (a + b);
        }
        if (noise) v += noise();
        px[size_t(x + 1)] = v;
        lastWritten = x + 1;
    }
    // After the last written column, up to three columns continue its slope: -80 then -82 gives
    // -84.
    const float next = 2 * px[size_t(lastWritten)] - px[size_t(lastWritten - 1)];
    for (int32_t i = lastWritten + 1; i <= lastWritten + 3 && i < int32_t(px.size()); ++i) px[size_t(i)] = next;
    px[0] = px[1];
    px[size_t(columns + 1)] = px[size_t(columns)];
    return px;
}

// Draws the SpecLast segment of column i to column i + 1 for i = 1..W-2, straight into the image's
// pixels. y counts from PlotTop. Segments wholly outside 0..H are skipped, and the others are
// clamped to the edges.
void LinFromTo2(QImage& image, const PlotState& plot, const SpecArray& specLast, QRgb ColLine, int width) {
    const int32_t W = plot.plotWidth();
    const int32_t H = plot.plotHeight();
    const int w = std::max(1, width);
    const float dpp = plot.DbPerPixel;
    const int imgW = image.width(), imgH = image.height();
    auto pixel = [&](int x, int y) -> QRgb* {
        if (x < 0 || y < 0 || x >= imgW || y >= imgH) return nullptr;
        return reinterpret_cast<QRgb*>(image.scanLine(y)) + x;
    };
    auto set = [&](int x, int y, QRgb c) {
        if (QRgb* q = pixel(x, y)) *q = c;
    };
    auto blend = [&](int x, int y, double t) {
        if (QRgb* q = pixel(x, y)) *q = blendColor(ColLine, *q, t);
    };
    auto yOf = [&](float level) {
        const float v = (plot.TopLevelDbm - level) / dpp;
        // Far outside the plot: keep the integer finite.
        return roundHalfEven(std::clamp(v, -1.0e6f, 1.0e6f));
    };
    for (int32_t i = 1; i <= W - 2 && i + 1 < kSpecSize; ++i) {
        int32_t y1 = yOf(specLast[size_t(i)]);
        int32_t y2 = yOf(specLast[size_t(i + 1)]);
        if (std::max(y1, y2) < 0 || std::min(y1, y2) > H) continue;
        y1 = std::clamp(y1, 0, H);
        y2 = std::clamp(y2, 0, H);
        const int x = plot.PlotLeft + i;
        if (y1 == y2) {
            const int y0 = plot.PlotTop + y1 - w / 2;
            // A flat step is drawn as a w-wide block at three column positions, so a thick line
            // has no gaps.
            for (int col : {x - w, x - w / 2, x})
                for (int k = 0; k < w; ++k) set(col, y0 + k, ColLine);
            continue;
        }
        const int n = std::abs(y2 - y1);
        const int dir = y2 > y1 ? 1 : -1;
        // A one-row step sets both end pixels and half-blends the crossed corners as a light
        // smoothing.
        if (n == 1) {
            set(x, plot.PlotTop + y1, ColLine);
            set(x + 1, plot.PlotTop + y2, ColLine);
            blend(x, plot.PlotTop + y2, 0.5);
            blend(x + 1, plot.PlotTop + y1, 0.5);
        } else {
            // Column x carries the span's start, its mirror pixel in column x + 1 the end.
            for (int j = 0; j <= n; ++j) {
                // Example: y1 10 and y2 14 give n 4, so column x gets the line colour at weights
                // 1, 0.75, 0.5, 0.25, 0 going down, and column x + 1 gets the reverse.
                const double t = 1.0 - double(j) / n;
                const int y = plot.PlotTop + y1 + dir * j;
                blend(x, y, t);
                blend(x + 1, y, 1.0 - t);
            }
        }
        // Extra width is added as solid columns to the left of x.
        for (int c = 1; c <= w - 1; ++c)
            for (int j = 0; j <= n; ++j) set(x - c, plot.PlotTop + y1 + dir * j, ColLine);
    }
}

// The levels are dB offsets from the plot top, not dBm, and the columns are relative to PlotLeft.
// The line goes through QPainter onto the given overlay.
void LinFromTo3(QImage& overlay, const PlotState& plot, int32_t column1, int32_t column2, QRgb color,
                float level1Db, float level2Db) {
    QPainter p(&overlay);
    p.setPen(QColor(color));
    const int y1 = plot.PlotTop + roundHalfEven(level1Db / plot.DbPerPixel);
    const int y2 = plot.PlotTop + roundHalfEven(level2Db / plot.DbPerPixel);
    p.drawLine(plot.PlotLeft + column1, y1, plot.PlotLeft + column2, y2);
}

namespace {

void drawCarrierMarks(QImage& image, PlotState& plot, const SpectrumArrays& arrays, const PaintInput& in,
                      QRgb markColor) {
    QPainter p(&image);
    p.setFont(tahomaFont(7));
    // The top of the scale is recovered from PlotState, so the mark stands on the curve as the
    // frame scaled it.
    const int32_t scaleTopDb = -roundHalfEven(plot.TopLevelDbm);
    for (const CarrierMark& m : in.Marks) {
        // The column is clamped into SpecLast, and the curve point is clamped into the plot.
        const int32_t column = std::clamp(roundHalfEven(m.PixelX), 0, kSpecSize - 1);
        const int x = plot.PlotLeft + column;
        const int yCurve = std::clamp(levelToY(plot, scaleTopDb, arrays.SpecLast[size_t(column)]), plot.PlotTop,
                                      plot.PlotBottom);
        p.setPen(QColor(inverted(plot.ColorBack)));
        // The label is written at the y returned by plot.CarrierLabels.place, which uses the
        // labels already placed in this frame.
        DrawVertText(p, x - 6, plot.CarrierLabels.place(p, x - 6, plot.PlotBottom - 3, plot.PlotTop + 30, m.Label), m.Label);
        vRun(p, x, plot.PlotBottom - 3, plot.PlotBottom + 7, markColor);
        p.setPen(QPen(QColor(markColor), 1, Qt::DotLine));
        // The dotted guide runs from under the ellipse down to 28 pixels above the curve, and only
        // when there is room for it.
        if (yCurve - 28 > plot.PlotTop + 30) p.drawLine(x, plot.PlotTop + 30, x, yCurve - 28);
        p.setPen(QColor(markColor));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRect(x - 6, plot.PlotTop + 4, 12, 20));
        // In the ellipse the SNR is shown times 5 and rounded half-even: 7.3 gives 36.5, shown as
        // 36. Near the curve it has one decimal: 7.26 gives 7.3.
        DrawVertText(p, x - 6, plot.PlotTop + 20, QStringLiteral(" ") + QString::number(roundHalfEven(5.0 * m.SnrDb)));
        DrawVertText(p, x - 6, yCurve - 5,
                     QStringLiteral(" ") + shortestDecimalText(roundHalfEven(double(m.SnrDb) * 10) / 10.0));
        // A 5-pixel cross of inverted pixels marks the curve point on any background.
        for (int d = -2; d <= 2; ++d) {
            for (const QPoint& q : {QPoint(x + d, yCurve), QPoint(x, yCurve + d)}) {
                if (image.rect().contains(q)) image.setPixel(q, inverted(image.pixel(q)));
            }
        }
    }
}

}  // namespace

// Paints one polarization: arrays.PaintPol must be set first. Geometry falls back to defaults when
// no frame has been sized yet. Then come SpecView, the curve, the auto scale, the per-pixel
// SpecLast, the frame if requested, the marks and finally the curve, so the curve lies over the
// marks.
PaintResult paintSpectrum(QImage& image, PlotState& plot, SpectrumArrays& arrays, const PaintInput& in,
                          Dither& dither) {
    PaintResult result;
    plot.PlotLeft = 40;
    plot.PlotTop = 30;
    if (plot.PlotBottom <= 30) plot.PlotBottom = 230;
    if (plot.PlotRight <= plot.PlotLeft) plot.PlotRight = plot.PlotLeft + 1;
    arrays.SpecBaseMhz = in.BandMinMhz;
    arrays.PaintStartMhz = in.Frame.ViewStartMhz;
    arrays.PaintStopMhz = std::max(in.Frame.ViewStopMhz, in.Frame.ViewStartMhz + 1);
    arrays.PolOffset = polOffsetOf(arrays.PaintPol);

    prepareView(arrays, in);
    const PlotCurveArray curve = buildPlotCurve(arrays, in, dither);

    // The min and max skip 2 points at the start and 3 at the end of the registration range. hi is
    // never below lo, so the range always holds at least one element.
    const int32_t lo = std::clamp(in.RegStartOffsetMhz + 2, 0, kPlotCurveSize - 1);
    const int32_t hi = std::clamp(in.RegStopOffsetMhz - 3, lo, kPlotCurveSize - 1);
    const auto [mn, mx] = std::minmax_element(curve.begin() + lo, curve.begin() + hi + 1);
    result.CurveMinDbm = *mn;
    result.CurveMaxDbm = *mx;

    const int32_t W = plot.plotWidth();
    const int32_t span = arrays.PaintStopMhz - arrays.PaintStartMhz;
    const float mpp = float(span) / float(W);  // the painter's own, unrounded scale
    std::function<float()> noise;
    // With Noise set, each pixel column gets its own dither draw.
    if (in.Noise) noise = [&] { return dither(in.LnbNoiseFigure); };
    const std::vector<float> px =
        resampleToPixels(curve, arrays.PaintStartMhz - arrays.SpecBaseMhz, span, mpp, W, noise);
    // SpecLast gets columns 0..W+1, which LinFromTo2 and the marks then read.
    for (int32_t x = 0; x <= W + 1 && x < kSpecSize; ++x) arrays.SpecLast[size_t(x)] = px[size_t(x)];
    result.PixelColumns = W;

    FrameInput frame = in.Frame;
    if (in.Auto) {
        // The auto scale leaves 4 dB above the maximum and 7 dB below the minimum. A max of -40.3
        // and a min of -85.6 give top 36 (-36 dBm) and bottom 93.
        frame.ScaleTopDb = -roundHalfEven(double(result.CurveMaxDbm) + 4);
        frame.ScaleBottomDb = -roundHalfEven(double(result.CurveMinDbm) - 7);
    }
    result.ScaleTopDb = frame.ScaleTopDb;
    result.ScaleBottomDb = frame.ScaleBottomDb;
    plot.TopLevelDbm = -float(frame.ScaleTopDb);
    plot.DbPerPixel = safeDbPerPixel(frame.ScaleTopDb, frame.ScaleBottomDb, plot.plotHeight());
    plot.MhzPerPixel = mpp;
    result.StepKhz = roundHalfEven(1000.0 * mpp);

    // Any value other than 0 redraws the frame, which also clears the image. With 0 the curve is
    // drawn over whatever is already there.
    if (arrays.CleanBeforePaint != 0) result.StepKhz = drawSpectrumFrame(image, plot, arrays, frame);
    // The frame may have rounded the view range; the curve was resampled for the range as read.
    plot.TopLevelDbm = -float(frame.ScaleTopDb);

    const bool h = arrays.PaintPol == 0;
    // The guide curve of the HR stage is pale: a third of the colour over white.
    const QRgb curveColor = in.HrStage ? blendColor(h ? plot.ColorRfH : plot.ColorRfV, qRgb(255, 255, 255), 0.33)
                                       : (h ? plot.ColorRfH : plot.ColorRfV);
    const int curveWidth = h ? plot.WidthRfH : plot.WidthRfV;
    const QRgb markColor = h ? plot.ColorSnrH : plot.ColorSnrV;
    if (in.ShowMarks && !in.Marks.empty()) drawCarrierMarks(image, plot, arrays, in, markColor);
    LinFromTo2(image, plot, arrays.SpecLast, curveColor, curveWidth);

    QPainter p(&image);
    p.setFont(tahomaFont(8));
    p.setPen(QColor(kBlack));
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(QColor(kWhite));
    // An opaque white background, so the seven blanks erase an earlier "22kHz".
    drawTextAt(p, plot.PlotRight + 4, plot.PlotBottom - 8, in.Continuing22k ? QStringLiteral("22kHz") : QString(7, ' '));
    return result;
}

// -1 makes paintSpectrum redraw the frame. H is painted first; V clears only when neither add mode
// nor H is shown, so with both shown V lies on H. The result is that of the last polarization
// painted, and it stays default when neither is shown.
PaintResult paintShownPolarizations(QImage& image, PlotState& plot, SpectrumArrays& arrays, bool showH, bool showV,
                                    const std::function<PaintInput(int32_t polarization)>& makeInput, Dither& dither) {
    PaintResult result;
    const bool add = arrays.AddMode != 0;
    if (!add) arrays.CleanBeforePaint = -1;
    if (showH) {
        arrays.PaintPol = 0;
        arrays.PolOffset = kPolOffsetH;
        result = paintSpectrum(image, plot, arrays, makeInput(0), dither);
    }
    if (showV) {
        arrays.PaintPol = 1;
        arrays.PolOffset = kPolOffsetV;
        arrays.CleanBeforePaint = (add || showH) ? 0 : -1;
        result = paintSpectrum(image, plot, arrays, makeInput(1), dither);
    }
    // Outside add mode the next paint starts from a clean frame again.
    if (!add) arrays.CleanBeforePaint = -1;
    return result;
}

void copyRegisteredToView(SpectrumArrays& arrays, int32_t polarization, int32_t firstOffset, int32_t lastOffset) {
    const size_t offset = size_t(polOffsetOf(polarization));
    // The range is clamped to 0..kPolHalfPoints, so offsets out of range copy less rather than
    // touching the other half.
    for (int32_t i = std::max(firstOffset, 0); i <= std::min(lastOffset, kPolHalfPoints); ++i)
        arrays.SpecView[offset + size_t(i)] = arrays.SpecPol[offset + size_t(i)];
}

QString thresholdEditText(float thresholdDb) {
    // The threshold is kept as positive dB below 0 and shown as dBm: 45.5 gives "-45.5".
    return formatFixed(-double(thresholdDb), 5, 1);
}

static int32_t thresholdShapeTop(const PlotState& plot, int32_t scaleTopDb, float thresholdDb) {
    // Example: threshold 45, top 20, 0.3 dB per pixel and PlotTop 30 give 83.3 + 30, rounded to
    // 113.
    return roundHalfEven((thresholdDb - float(scaleTopDb)) / plot.DbPerPixel + float(plot.PlotTop));
}

ThresholdView thresholdFromTrackBar(const PlotState& plot, int32_t scaleTopDb, int32_t scaleBottomDb,
                                    int32_t position) {
    ThresholdView v;
    // The track bar counts tenths of a dB between the two scale ends, whichever is larger. Top 20
    // and bottom 80 give 200..800, and position 455 gives 45.5 dB.
    v.TrackBarMin = 10 * std::min(scaleTopDb, scaleBottomDb);
    v.TrackBarMax = 10 * std::max(scaleTopDb, scaleBottomDb);
    v.TrackBarPosition = std::clamp(position, v.TrackBarMin, v.TrackBarMax);
    v.ThresholdDb = float(v.TrackBarPosition) / 10.0f;
    v.ThresholdText = thresholdEditText(v.ThresholdDb);
    v.ShapeTop = thresholdShapeTop(plot, scaleTopDb, v.ThresholdDb);
    return v;
}

ThresholdView thresholdFromText(const PlotState& plot, int32_t scaleTopDb, int32_t scaleBottomDb, const QString& text,
                                float current) {
    ThresholdView v;
    v.TrackBarMin = 10 * std::min(scaleTopDb, scaleBottomDb);
    v.TrackBarMax = 10 * std::max(scaleTopDb, scaleBottomDb);
    // The text is read as dBm and negated. Text that does not parse keeps `current`, and the text
    // is kept as typed.
    const std::optional<double> value = parseDecimal(text);
    v.ThresholdDb = value ? -float(*value) : current;
    v.TrackBarPosition = roundHalfEven(10.0 * double(v.ThresholdDb));
    v.ThresholdText = text;
    v.ShapeTop = thresholdShapeTop(plot, scaleTopDb, v.ThresholdDb);
    return v;
}

int32_t resizeGeometry(PlotState& plot, int32_t& clientWidth, int32_t& clientHeight, int32_t scaleTopDb,
                       int32_t scaleBottomDb, int32_t paintStartMhz, int32_t paintStopMhz) {
    // The client size is raised in place to at least 590 × 410 before the plot is placed.
    clientWidth = std::max(clientWidth, 590);
    clientHeight = std::max(clientHeight, 410);
    plot.PlotLeft = 40;
    plot.PlotTop = 30;
    plot.PlotRight = clientWidth - 45;
    plot.PlotBottom = std::max(clientHeight - 37, plot.PlotTop + 1);
    const int32_t span = std::max(1, paintStopMhz - paintStartMhz);
    // The same kHz rounding as drawSpectrumFrame, with a span of at least 1 MHz.
    const int32_t stepKhz = std::max(1, roundHalfEven(1000.0 * double(float(span) / float(plot.plotWidth()))));
    plot.MhzPerPixel = float(stepKhz) / 1000.0f;
    plot.DbPerPixel = safeDbPerPixel(scaleTopDb, scaleBottomDb, plot.plotHeight());
    plot.TopLevelDbm = -float(scaleTopDb);
    return stepKhz;
}

AutosizeResult autosizeWidth(int32_t startMhz, int32_t stopMhz, int32_t stepKhz) {
    const int32_t spanKhz = std::max(0, stopMhz - startMhz) * 1000;
    AutosizeResult r;
    // A step of 0 (a range narrower than the divisor) would divide by zero: at least 1 kHz.
    r.StepKhz = std::max(2, stepKhz);
    // The width is the plot columns plus 80 pixels of margins. Example: 2050 MHz at 2000 kHz gives
    // 1025 + 80 = 1105.
    r.ClientWidth = spanKhz / r.StepKhz + 80;
    if (r.ClientWidth > 2560) {
        r.StepKhz = std::max(1, spanKhz / 2480);
        r.ClientWidth = spanKhz / r.StepKhz + 80;
    }
    if (r.ClientWidth < 580) {
        // A narrow span is spread over about 500 columns: 100 MHz at 1000 kHz gives 180 < 580, so
        // the step becomes 200 kHz and the width 580.
        r.StepKhz = std::max(1, spanKhz / 500);
        r.ClientWidth = spanKhz / r.StepKhz + 80;
    }
    return r;
}

int32_t autosizeRetryWidth(int32_t startMhz, int32_t stopMhz, int32_t stepKhz) {
    // The width for a step one kHz finer: 2050 MHz at 1000 kHz gives 2050000 / 999 = 2052, plus
    // 80, so 2132.
    return std::max(0, stopMhz - startMhz) * 1000 / std::max(1, stepKhz - 1) + 80;
}

bool insidePlot(const PlotState& plot, int x, int y) {
    // All four edges count as inside.
    return x >= plot.PlotLeft && x <= plot.PlotRight && y >= plot.PlotTop && y <= plot.PlotBottom;
}

CursorReadout cursorReadout(const PlotState& plot, int32_t paintStartMhz, int32_t scaleTopDb, int x, int y,
                            bool expandRxBand, int32_t lo1Khz, bool mirrored) {
    CursorReadout r;
    r.Inside = insidePlot(plot, x, y);
    if (!r.Inside) return r;
    r.FreqMhz = float(paintStartMhz) + float(x - plot.PlotLeft) * plot.MhzPerPixel;
    // Example: PlotTop 30, y 130, 0.3 dB per pixel and top 20 give -29.7 - 20 = -49.7 dBm, rounded
    // to tenths.
    const double level = roundHalfEven((double(plot.PlotTop - y + 1) * plot.DbPerPixel - scaleTopDb) * 10) / 10.0;
    r.LevelDbm = float(level);
    r.Text = shortestDecimalText(double(r.FreqMhz)).left(8) + QStringLiteral(" MHz");
    if (expandRxBand) {
        const float lo = float(lo1Khz) / 1000.0f;
        // The expanded readout is three times the distance from LO1, on the mirrored side when
        // `mirrored` is set. LO1 9750 MHz with 9800 MHz gives 9900.
        const float expanded = mirrored ? lo - (lo - r.FreqMhz) * 3 : lo + (r.FreqMhz - lo) * 3;
        r.Text += QStringLiteral("\n") + shortestDecimalText(double(expanded)).left(8) + QStringLiteral(" MHz");
    }
    r.Text += QStringLiteral("\n ") + shortestDecimalText(level) + QStringLiteral(" dBm ");
    return r;
}

void applyColorPreset(PlotState& plot, ColorPreset preset) {
    // These grid steps last only until drawSpectrumFrame chooses its own from the scale.
    plot.GridMinorMhz = 5;
    plot.GridMajorMhz = 50;
    plot.WidthRfV = plot.WidthRfH = 1;
    if (preset == ColorPreset::PaperDiagram) {
        plot.ColorNet = qRgb(190, 190, 170);
        plot.ColorGridMajor = qRgb(210, 210, 190);
        plot.ColorGridMinor = qRgb(230, 230, 210);
        plot.ColorBack = qRgb(250, 250, 230);
        plot.ColorText = qRgb(70, 0, 0);
        plot.ColorRfV = qRgb(0, 0, 255);
        plot.ColorRfH = qRgb(255, 0, 0);
        plot.ColorSnrV = qRgb(150, 150, 255);
        plot.ColorSnrH = qRgb(255, 150, 150);
        plot.ColorSnrIq = qRgb(0, 0, 128);
    } else {
        plot.ColorNet = qRgb(70, 70, 70);
        plot.ColorGridMajor = qRgb(50, 50, 50);
        plot.ColorGridMinor = qRgb(30, 30, 30);
        plot.ColorBack = qRgb(0, 10, 0);
        plot.ColorText = qRgb(0, 0, 100);
        plot.ColorRfV = qRgb(0, 250, 100);
        plot.ColorRfH = qRgb(100, 250, 0);
        plot.ColorSnrV = qRgb(0, 120, 50);
        plot.ColorSnrH = qRgb(50, 120, 0);
        plot.ColorSnrIq = qRgb(0, 255, 0);
    }
}

void applyNetColor(PlotState& plot, QRgb chosen) {
    // Each channel is capped at 215, so the grid colours at +20 and +40 stay within 255.
    const int r = std::min(qRed(chosen), 215), g = std::min(qGreen(chosen), 215), b = std::min(qBlue(chosen), 215);
    plot.ColorNet = qRgb(r, g, b);
    plot.ColorGridMajor = qRgb(r + 20, g + 20, b + 20);
    plot.ColorGridMinor = qRgb(r + 40, g + 40, b + 40);
}

QImage polarizationPicture(const PlotState& plot, const SpectrumArrays& arrays, int32_t polarization,
                           const PaintInput& in) {
    const int32_t pol = polarization == 1 ? 1 : 0;
    // A polarization that has not been measured gives a null image.
    if (!arrays.CurveMeasured[pol]) return {};
    QImage image = makeSpectrumImage();
    // Works on copies of PlotState and of the arrays, so the window's own state is not changed.
    // The copy gets a clean frame without add mode, its registered range in the view, and its own
    // Dither.
    PlotState p = plot;
    auto a = std::make_unique<SpectrumArrays>(arrays);
    a->CleanBeforePaint = -1;
    a->AddMode = 0;
    copyRegisteredToView(*a, pol, in.RegStartOffsetMhz, in.RegStopOffsetMhz);
    Dither dither;
    paintShownPolarizations(image, p, *a, pol == 0, pol == 1, [&in](int32_t) { return in; }, dither);
    // The result is cut to the client size the input gives, within the image.
    const int w = std::clamp(in.Frame.ClientWidth, 1, image.width()), h = std::clamp(in.Frame.ClientHeight, 1, image.height());
    return image.copy(0, 0, w, h);
}
