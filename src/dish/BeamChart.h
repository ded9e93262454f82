// Painters of the beam-pattern window's chart (Image1, 480 x 734): the frame with its angle and level
// grids, the point markers of the sweep, the fine curve, the polar diagram pass, the -3 dB width, the
// comparison table, the fine tune's parabola, the window's two small pictures and the picture that
// "Save" writes. Colours come from the spectrum window's style (background, grid and its two lighter
// shades, text, RF colour of the painted polarization).
#pragma once

#include <QDateTime>
#include <QImage>
#include <QPoint>
#include <QString>

#include "dish/BeamPattern.h"
#include "spectrum/SpectrumArrays.h"

constexpr int kBeamImageWidth = 480, kBeamImageHeight = 734;

// White minus the background, per channel: the colour of marks that must stand out on it.
QRgb beamInverse(QRgb background);
// The RF colour of a polarization (1: "Color  RF V", 0: "Color  RF H").
QRgb beamRfColor(const PlotState& style, int32_t paintPol);

struct BeamFrameInput {
    int stepsPerSide = 10;
    double stepDeg = 0.4;
    QString antennaText;   // Edit18
    QString stepsText;     // Edit22
    int badgeLeft = 8;     // left of the small picture Image4: the antenna line starts 20 pixels right of it
};
// Clears the picture and draws the frame, the vertical (angle) grid with its labels, the horizontal
// (level) grid with its fine and labelled lines, and the texts.
void drawBeamFrame(QImage& image, const BeamChartGeometry& g, const PlotState& style, const BeamFrameInput& in);

// A point marker: an ellipse (x - 2, y - 2) .. (x + 3, y + 3) in an outline and a fill colour, and the
// centre pixel.
void drawBeamMarker(QImage& image, QPoint at, QRgb outline, QRgb fill, QRgb centre);
// A straight line in a colour and pen width.
void drawBeamLine(QImage& image, QPoint from, QPoint to, QRgb color, int width = 1);

// The fine curve as a polyline through (xL + j, y(fine[j])).
void drawFineCurve(QImage& image, const BeamChartGeometry& g, const FineCurve& fine, QRgb color, int width);

// One column j (0 .. 400) of the polar pass: arc point, whole-degree label and ray, the dish's trail
// pixel, and the polar line from `previous` to this column's point (level above the noise Nz, in
// pixels of the level scale, along the direction of the column). Returns the top-left of the dish
// picture at this column and moves `previous` on.
struct PolarStep {
    QPoint dishTopLeft;
};
PolarStep drawPolarColumn(QImage& image, const BeamChartGeometry& g, const PlotState& style, const FineCurve& fine,
                          int noiseNz, QRgb curveColor, int column, QPoint& previous);
// The closing line of the polar diagram to the centre.
void finishPolar(QImage& image, const BeamChartGeometry& g, QRgb curveColor, QPoint previous);
// Cc div 2: the colour value (0x00BBGGRR) halved as one integer.
QRgb halvedColor(QRgb color);

// The -3 dB line, the tick at the maximum, the three circles and the width and offset texts.
void drawBeamWidth(QImage& image, const BeamChartGeometry& g, const PlotState& style, const BeamWidth& w);
// The comparison table in the lower part of the plot.
void drawBeamTable(QImage& image, const BeamChartGeometry& g, const BeamTableTexts& texts);

// Fine tune on the chart: the parabola L(x) = A x^2 + B x + Rc (x in half beam widths) as magenta
// pixels over the columns 100 .. 300, and its -3 dB edges at D3: Y is the last column left of the
// centre below D3, Q the last one right of it at or above D3 (0 when none).
struct FineTuneEdges {
    int Y = 0, Q = 0;
};
FineTuneEdges drawFineTuneParabola(QImage& image, const BeamChartGeometry& g, double thetaTDeg, double A, double B,
                                   double Rc, double D3);
// The two edge markers joined by a silver line, with the width and "-3dB" texts.
void drawFineTuneEdges(QImage& image, const BeamChartGeometry& g, const PlotState& style, int32_t paintPol,
                       const FineTuneEdges& edges, double D3);

// The window's pictures: the moving dish (Image3) and the small picture near the bottom (Image4).
QImage beamDishPicture();
QImage beamSmallPicture();

// "Save": the chart with the title strip (title centred, time at the left, date at the right), the two
// pictures where they stand, and the grey edge lines.
QImage beamSavePicture(const QImage& chart, const BeamChartGeometry& g, const QString& title, const QDateTime& when,
                       const QImage& dish, QPoint dishAt, bool dishShown, const QImage& small, QPoint smallAt,
                       bool smallShown, QRgb textColor);
// Proposed file name (no extension): SatDateTag + "hhnn" + "_" + F + "_" + "V" / "Н".
QString beamSaveFileName(const QString& satDateTag, const QDateTime& when, int32_t freqMhz, int32_t paintPol);
