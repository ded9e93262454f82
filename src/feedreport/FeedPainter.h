// The feed report's pictures: the report Image3 (940 x 587) and the small feed picture Image1
// (682 x 274). Frames, grids, labels, the density plots, the radial histograms and the text blocks,
// drawn onto QImages.
#pragma once

#include <QImage>
#include <QRgb>
#include <QString>

#include "feedreport/IqStatistics.h"

constexpr int kReportWidth = 940, kReportHeight = 587;
constexpr int kFeedWidth = 682, kFeedHeight = 274;

struct FeedColors {
    QRgb background = qRgb(250, 250, 230);  // plot background (the spectrum's background colour)
    QRgb grid = qRgb(190, 190, 170);        // grid colour
    QRgb polarization = qRgb(255, 0, 0);    // RF colour of the run's polarization
};

// A text at its cell's top-left corner in Tahoma (or `family`) of the given size and colour, on a
// clear background unless `background` is given.
struct TextStyle {
    int size = 7;
    bool bold = false;
    QRgb color = qRgb(0, 0, 0);
    bool opaque = false;
    QRgb background = qRgb(255, 255, 255);
    const char* family = "Tahoma";
};
void drawReportText(QImage& image, int x, int y, const QString& text, const TextStyle& style = {});
// Vertical text through the one routine of the program (reads upwards from (x, y + 2)).
void drawReportVertText(QImage& image, int x, int y, const QString& text, const TextStyle& style = {});
// RoundRect (x1, y1)-(x2, y2) of the drawing surface: right and bottom edges excluded.
void roundRect(QImage& image, int x1, int y1, int x2, int y2, int corner, const QColor& pen, const QColor* brush);

// Opening of a run: white report with its two rounded frames.
void prepareReportImage(QImage& report);
// Left end of the header line `line` whose antenna text has `antennaLength` characters.
int headerLineX(const QString& line, int antennaLength);
// Header line: site, antenna text and the spectrum window's small picture, the rules at y = 37.
void drawHeaderLine(QImage& report, const QString& latitudeText, const QString& longitudeText,
                    const QString& antennaText, const QImage& icon);
// The fixed frame, grid, axes, labels and palette strip of the I/Q plot.
void drawIqFrame(QImage& report, const DensityPalette& palette, const FeedColors& colors);
// The R/Fi box (filled at the opening) and its overlay (outline, axes, ring guides, labels).
void fillPolarBox(QImage& report, const FeedColors& colors);
void drawPolarOverlay(QImage& report);
// The small feed picture's frame, left and right boxes, grid, labels and palette strip.
void drawFeedFrame(QImage& feed, const DensityPalette& palette, const FeedColors& colors);

// Density plots of a step. `scale` is v = 45 / m.
void drawIqDensity(QImage& report, QImage& feed, const DensityGrid& iq, const DensityPalette& palette,
                   double scale, const FeedColors& colors);
void drawPolarDensity(QImage& report, const DensityGrid& polar, const DensityPalette& palette, double scale,
                      const FeedColors& colors);
// Magenta marks of the cells outside the analysis square, on the small picture.
void drawOutsideMarks(QImage& feed, const DensityGrid& iq, const ModulationPreset& preset);

// The radial histograms of pass A (on the small picture) or pass B (on the report).
enum class RadialTarget { PassA, PassB };
void drawRadialPlots(QImage& image, const RadialPass& pass, RadialTarget target, const FeedColors& colors);

// The spectrum window's two small pictures that the report carries: a dish beside the header
// (42 x 35) and a satellite beside the title (20 x 40).
void paintHeaderIcon(QImage& image);
void paintTitleIcon(QImage& image);

// The vertical offset of a density cell's colour index: round(value / 2 * v) of the 3 x 3 weighting.
int densityColourIndex(const DensityGrid& d, int i, int q, double scale);
QRgb densityColour(int index, const DensityPalette& palette, const FeedColors& colors);
