/*
 * Draws the measuring layer over the spectrum picture on each paint. overlayGeometry copies the
 * last paint's pixel mapping from PlotState, and markerReadoutLines formats the readout text.
 * paintAnalyserOverlay draws the hold traces, the markers, the dragged band and the readout box in
 * that order, clipped to the plot rectangle. The painter's state is saved and restored, so the
 * caller's painter comes back unchanged.
 */
#include "spectrum/AnalyserOverlay.h"

#include <QFontMetrics>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "common/NumberText.h"
#include "spectrum/SpectrumArrays.h"
#include "common/TextDrawing.h"

OverlayGeometry overlayGeometry(const PlotState& plot, int paintStartMhz) {
    OverlayGeometry g;
    g.PlotLeft = plot.PlotLeft;
    g.PlotTop = plot.PlotTop;
    g.PlotRight = plot.PlotRight;
    g.PlotBottom = plot.PlotBottom;
    g.StartMhz = paintStartMhz;
    // xOf and yOf divide by these two values. A non-positive MHz step becomes 1, and only a zero
    // dB step is replaced, so a negative dB step is kept.
    g.MhzPerPixel = plot.MhzPerPixel > 0 ? plot.MhzPerPixel : 1.0;
    g.TopLevelDbm = plot.TopLevelDbm;
    g.DbPerPixel = plot.DbPerPixel != 0 ? plot.DbPerPixel : 0.1;
    return g;
}

QColor markerColor(int number) {
    static const QColor kColors[] = {QColor(0, 150, 0), QColor(200, 100, 0), QColor(150, 0, 180), QColor(0, 140, 160)};
    // Numbers outside 1..4 are clamped, so 0 takes the first colour and 7 the fourth.
    return kColors[std::clamp(number, 1, 4) - 1];
}

QColor holdColor(int kind) {
    static const QColor kColors[] = {QColor(230, 120, 0), QColor(0, 160, 200), QColor(120, 120, 120)};
    // A kind outside 0..2 takes the nearest end colour.
    return kColors[std::clamp(kind, 0, 2)];
}

namespace {
QString fixed(double v, int decimals) { return formatFixed(v, 0, decimals); }
}  // namespace

QStringList markerReadoutLines(const MarkerReadout& r) {
    QStringList lines;
    for (const MarkerReadout::Point& m : r.Points)
        lines << QStringLiteral("M%1 %2 MHz  %3 dBm").arg(m.Number).arg(fixed(m.FreqMhz, 3), fixed(m.LevelDbm, 1));
    // The delta line needs both values, and each of the other lines needs its own value.
    if (r.DeltaMhz && r.DeltaDb)
        lines << QStringLiteral("\u0394F %1 MHz  \u0394L %2 dB").arg(fixed(*r.DeltaMhz, 3), fixed(*r.DeltaDb, 1));
    if (r.CnDb) lines << QStringLiteral("C/N %1 dB (M1/M2)").arg(fixed(*r.CnDb, 1));
    if (r.ChannelPowerDbm) lines << QStringLiteral("CHP %1 dBm (M1-M2)").arg(fixed(*r.ChannelPowerDbm, 1));
    return lines;
}

void paintAnalyserOverlay(QPainter& p, const OverlayGeometry& g, const AnalyserOverlay& o) {
    if (o.empty()) return;
    p.save();
    const QRect plot = g.plotRect();
    p.setClipRect(plot);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Hold traces: one point per pixel column of the plot.
    const int columns = std::max(1, g.PlotRight - g.PlotLeft);
    QPolygon line;  // whole pixels: the raster engine's fast path for thin lines
    line.reserve(columns + 1);
    for (const OverlayTrace& t : o.Traces) {
        if (t.Levels.empty()) continue;
        p.setPen(QPen(t.Color, 1));
        line.clear();
        // Points no sweep has reached (NaN) break the line.
        for (int x = 0; x <= columns + 1; ++x) {
            const double f = g.StartMhz + x * g.MhzPerPixel;
            const bool inside = x <= columns && f >= t.Levels.StartMhz && f <= t.Levels.stopMhz();
            const float level = inside ? t.Levels.levelAt(f) : std::nanf("");
            if (std::isnan(level)) {
                // A lone point between gaps is not drawn, because a polyline needs at least two
                // points.
                if (line.size() > 1) p.drawPolyline(line);
                line.clear();
                continue;
            }
            // Off-scale levels are clamped to one pixel beyond the plot, so lines leave through
            // the clipped edge instead of jumping to huge coordinates.
            line << QPoint(g.PlotLeft + x, int(std::lround(std::clamp(g.yOf(level), double(g.PlotTop - 1), double(g.PlotBottom + 1)))));
        }
    }
    // Markers: a filled triangle pointing down at the level, the number above it.
    p.setFont(tahomaFont(8, true));
    for (const OverlayMarker& m : o.Markers) {
        const double x = g.xOf(m.FreqMhz);
        // Only y is clamped, so the tip of a level beyond the scale stays on the edge. A marker
        // whose frequency lies outside the span is clipped away.
        const double y = std::clamp(g.yOf(m.LevelDbm), double(g.PlotTop), double(g.PlotBottom));
        const QColor c = markerColor(m.Number);
        // The tip sits at the level, with a 12-pixel-wide base 10 pixels above it.
        const QPointF tri[] = {{x, y}, {x - 6, y - 10}, {x + 6, y - 10}};
        p.setPen(QPen(m.Active ? Qt::black : c, 1));
        p.setBrush(c);
        p.drawPolygon(tri, 3);
        p.setPen(c);
        drawTextAt(p, int(x) - 3, int(y) - 24, QString::number(m.Number));
    }
    // The brush is cleared so that drawRect below outlines the band and the box without filling
    // them in the last marker's colour.
    p.setBrush(Qt::NoBrush);
    if (o.Band) {
        p.setPen(QPen(QColor(0, 0, 0), 1, Qt::DashLine));
        p.fillRect(o.Band->intersected(plot), QColor(0, 0, 255, 30));
        p.drawRect(o.Band->intersected(plot));
    }
    if (!o.Readout.isEmpty()) {
        p.setFont(tahomaFont(8));
        const QFontMetrics fm = p.fontMetrics();
        int w = 0;
        for (const QString& l : o.Readout) w = std::max(w, fm.horizontalAdvance(l));
        const int lineH = fm.height();
        // The box is right-aligned 4 px inside the plot's right edge, 30 px below its top. With w
        // = 120, lineH = 13 and three lines, it spans PlotRight−134 for 130 px and is 45 px high.
        const QRect box(g.PlotRight - w - 14, g.PlotTop + 30, w + 10, lineH * int(o.Readout.size()) + 6);
        p.fillRect(box, QColor(255, 255, 255, 220));
        p.setPen(QColor(120, 120, 120));
        p.drawRect(box);
        p.setPen(Qt::black);
        for (int i = 0; i < o.Readout.size(); ++i) drawTextAt(p, box.left() + 5, box.top() + 3 + i * lineH, o.Readout[i]);
    }
    p.restore();
}
