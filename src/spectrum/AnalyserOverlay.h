// What the spectrum window draws over its picture for measuring: the hold traces, the markers with
// their numbers, the readout box (marker levels, delta, C/N, channel power) and the span being
// dragged out. Drawn on each paint of the window, clipped to the plot: the picture underneath stays
// as the painter made it (what "Save" stores).
#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "spectrum/Markers.h"

struct PlotState;

// Pixel mapping of the plot as last painted.
struct OverlayGeometry {
    int PlotLeft = 40, PlotTop = 30, PlotRight = 1422, PlotBottom = 564;
    double StartMhz = 10700, MhzPerPixel = 1;
    double TopLevelDbm = -25, DbPerPixel = 0.1;
    double xOf(double mhz) const { return PlotLeft + (mhz - StartMhz) / MhzPerPixel; }
    double yOf(double dbm) const { return PlotTop + (TopLevelDbm - dbm) / DbPerPixel; }
    double mhzAt(int x) const { return StartMhz + (x - PlotLeft) * MhzPerPixel; }
    QRect plotRect() const { return QRect(QPoint(PlotLeft, PlotTop), QPoint(PlotRight, PlotBottom)); }
};
OverlayGeometry overlayGeometry(const PlotState& plot, int paintStartMhz);

struct OverlayTrace {
    QColor Color;
    Trace Levels;
};
struct OverlayMarker {
    int Number = 1;
    double FreqMhz = 0, LevelDbm = 0;
    bool Active = false;
};
struct AnalyserOverlay {
    std::vector<OverlayTrace> Traces;
    std::vector<OverlayMarker> Markers;
    QStringList Readout;         // lines of the readout box (none: no box)
    std::optional<QRect> Band;   // the span being dragged out, image pixels
    bool empty() const { return Traces.empty() && Markers.empty() && Readout.isEmpty() && !Band; }
};

// The colour of a marker (1..4) and of each hold trace.
QColor markerColor(int number);
QColor holdColor(int kind);  // 0 max, 1 min, 2 avg

// The readout's lines: "M1 11493.000 MHz  -45.3 dBm", "ΔF 12.000 MHz  ΔL -10.2 dB", "C/N 10.1 dB",
// "CHP -38.2 dBm" (numbers with ".").
QStringList markerReadoutLines(const MarkerReadout& r);

void paintAnalyserOverlay(QPainter& p, const OverlayGeometry& g, const AnalyserOverlay& overlay);
