// The mark of a found carrier on the spectrum image: a model of the carrier between its measured top
// and the level its MODCOD needs (filled at 25 %), its occupied-band bracket, the label, tick, dotted
// line, ellipse, level and SNR texts and a small marker on its top. Also the model fill of the
// spectrum arrays while an HR spectrum is shown.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <random>
#include <span>
#include <vector>

class QPainter;
class LabelStagger;

struct MarkPlot {
    int plotLeft = 40, plotTop = 40, plotRight = 1000, plotBottom = 400;
    double mhzPerPixel = 2.0;
    double dbPerPixel = 0.1;
    int32_t paintStartMhz = 10700;
    int32_t moveMaximum = 20;     // spectrum window SpinEdit1: y(L) = PlotTop + round((-moveMaximum - L) / dB per pixel)
    QColor colorBack = Qt::black;
    QColor colorNet = Qt::darkGray;    // frame pen
    QColor colorGridMinor = Qt::gray;  // the lighter grid shade (grid colour + 40 per channel)
    LabelStagger* labels = nullptr;    // the labels on the picture, to stagger a new one (none: its own row)

    int rowOfLevel(double levelDbm) const;
    double levelOfRow(int row) const;
};

struct MarkCarrier {
    int32_t freq100Khz = 0;   // F
    int paintPol = 0;         // 0 H, 1 V
    double snr = 0;           // s, dB
    float required = 0;       // R, dB (after the cut to the SNR)
    float margin = 0;         // FoundMargin
    double rollOff = 0.35;
    int32_t symbolRateSps = 0;   // rounded
    int32_t carrierWidthKhz = 0; // occupied band
    double topLevelDbm = 0;   // L0: the curve under the carrier, or noise + SNR with an HR spectrum
    QString label;
};

struct MarkColors {
    QColor rf;                // RF pen of the polarization ("Color  RF V" / "Color  RF H")
    QColor snr;               // "Color  SNR V" / "Color  SNR H"
    QColor ellipse;           // the SNR colour, or silver when the SNR was missing
    int sidebarPenWidth = 1;  // SpinEdit6 (V) / SpinEdit7 (H)
    int ellipsePenWidth = 1;  // SpinEdit7
    bool potting = true;      // main window "Potting": the 25 % fill
    bool sidebar = true;      // main window "Sidebar": the smoothed outline
};

// Columns and rows of the carrier model (pixels).
struct MarkOutline {
    int x0 = 0, xa = 0, xb = 0, xs = 0, xo = 0, xe = 0;
    int xi = 0, xj = 0;           // edges of the carrier's top (the symbol rate less the roll-off)
    int yT = 0, yN = 0, yR = 0, yS = 0, ySLower = 0;
    int lowerTop = 0;             // top row of the lower outline: yR, or the SNR's row when the outlines swap
    // Upper (yT-based) and lower (lowerTop-based) outline rows of column x in xo - 1 .. xe + 1.
    int upperRow(int x) const;
    int lowerRow(int x) const;

private:
    int outlineRow(int x, int top, int shoulder) const;
};

MarkOutline carrierOutline(const MarkPlot& plot, const MarkCarrier& c);

// The outline of a feed report's mark: the top two rows below the level under the mouse, and when
// the SNR s is below the required Es/N0 R the outlines swap roles: the upper one rises to R
// (yT = yN - round(R / d)) and the lower one to s.
MarkOutline feedCarrierOutline(const MarkPlot& plot, const MarkCarrier& c);

// Draws the mark into `image` (the spectrum image in the plot's coordinates). Pixels outside the
// image are skipped.
void paintCarrierMark(QImage& image, const MarkPlot& plot, const MarkCarrier& c, const MarkColors& colors);

// How a feed report's mark differs from the blind scan's (the carrier's level comes from the mouse).
struct FeedMarkStyle {
    bool locked = true;           // fill at 25 % of the SNR colour when locked, 15 % when not
    QColor text;                  // margin text: the style's text colour
    // "Sidebar": draws the painted spectrum line of the columns xo .. xe again over the mark.
    std::function<void(QImage& image, int xo, int xe)> redrawSpectrumLine;
};

// The feed report's mark. Outline and fill only for a symbol rate below 50,010,000 S/s and an SNR
// above -3 dB; with neither "Potting" nor "Sidebar" a hatched polygon replaces the fill; the
// smoothed outline only with "Sidebar" alone; the end pixels of the band on the noise row, the
// occupied-band bracket two columns narrower than the scan's, the margin text only when the band
// is wider than 8 columns; label, tick, dotted line, ellipse and level text only above -3 dB; the
// SNR text without a leading blank over the higher of the two outlines.
void paintFeedCarrierMark(QImage& image, const MarkPlot& plot, const MarkCarrier& c, const MarkColors& colors,
                          const FeedMarkStyle& style);
// Pen colour of the hatched polygon: each channel c of the RF colour becomes min(c, 80) + 175.
QColor hatchColor(const QColor& rf);

// Model fill of the spectrum arrays for one carrier (HR spectrum shown): index i stands for
// SpecBaseMhz + i MHz; writing at i sets specLast[i] and specPol[polOffset + i]. Indices outside
// either array are skipped. `lastWritten` is the index of the last column written (0 at scan start).
struct ModelFillInputs {
    int32_t freq100Khz = 0;
    int32_t specBaseMhz = 0;
    int32_t symbolRateSps = 0;
    int32_t carrierWidthKhz = 0;
    double snr = 0;
    double noiseFigure = 0.35;   // LnbNoiseFigure
    double noiseLevelDbm = -50;  // NoiseLevelDbm
    int polOffset = 0;
};
void modelFill(std::span<float> specLast, std::span<float> specPol, const ModelFillInputs& in, int& lastWritten,
               const std::function<int()>& random0to29);

// The header strip of the spectrum image at the start of each polarization's sweep: cleared to
// white from (2, 2) to (PlotRight + 39, PlotTop - 1), with the column legends of the carrier marks
// written vertically in grey at x = PlotLeft + 1.
void paintSweepHeader(QImage& image, const MarkPlot& plot);
