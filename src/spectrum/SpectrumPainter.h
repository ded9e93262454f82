// The spectrum window's picture: frame, grid and labels, the curve prepared from the spectrum arrays
// and resampled to one value per pixel column (left in SpecLast for the blind scan), the curve
// drawing with its per-pixel blends, the threshold line and the layout arithmetic of the window.
// Everything draws into a QImage (the window's 1920 x 1080 bitmap) and takes the controls' values as
// arguments.
#pragma once

#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "spectrum/SpectrumArrays.h"

constexpr int kSpectrumImageWidth = 1920, kSpectrumImageHeight = 1080;

// A new bitmap of the spectrum window (white).
QImage makeSpectrumImage();

// Values of the spectrum window's and main window's controls that the frame needs.
struct FrameInput {
    int32_t ClientWidth = 1462, ClientHeight = 599;
    int32_t ScaleTopDb = 25;       // top of the scale, dB below 0 dBm (SpinEdit1)
    int32_t ScaleBottomDb = 65;    // bottom of the scale (SpinEdit3)
    int32_t ViewStartMhz = 10700;  // view start (SpinEdit4)
    int32_t ViewStopMhz = 12750;   // view end (SpinEdit5)
    QString Lo1Text = QStringLiteral(" 9750000"), Lo2Text = QStringLiteral("10600000");  // LO1, LO2 (loTextMhz)
    QString SwitchMhzText = QStringLiteral("11700");  // switch frequency, MHz
    bool BlindScanRunning = false;                    // Button7 visible: the three rotated legends
};

// Grid steps for a scale: (1, 5) MHz, widened while the major step is narrower than 50 pixels.
void chooseGridSteps(float mhzPerPixel, int32_t& minorMhz, int32_t& majorMhz);

// Intermediate frequency label of an RF frequency (MHz) for the LO values (MHz): mirrored parts of
// the plan (F below the oscillator) give LO - F.
int32_t intermediateLabelMhz(int32_t fMhz, int32_t lo1Mhz, int32_t lo2Mhz, int32_t switchMhz);

// Frame, grid, RF/IF and level labels, ticks and corner texts ("Clean"). Sets the geometry and both
// scales in `plot` and the view range in `arrays`; returns the step in kHz per pixel. The caller
// runs it only when CleanBeforePaint is set.
int32_t drawSpectrumFrame(QImage& image, PlotState& plot, SpectrumArrays& arrays, const FrameInput& in);

// A found carrier's mark on the painted polarization.
struct CarrierMark {
    float PixelX = 0;    // pixel column of the carrier from PlotLeft
    QString Label;       // the carrier's label text
    float SnrDb = 0;
};

struct PaintInput {
    FrameInput Frame;
    int32_t BandMinMhz = 10700, RegStartOffsetMhz = 0, RegStopOffsetMhz = 2050;
    float NoiseLevelDbm = -50.0f;   // Edit6
    float FloorDbm = -51.0f;        // Edit21
    float RfScale = 1.0f;           // Edit19
    float LnbNoiseFigure = 0.35f;
    bool Calibr = false;            // CheckBox10 of the main window
    bool HrStage = false;           // the HR stage is running: Sm9 and Min level always, no calibration
    bool Sm3 = false;               // CheckBox12
    bool Sm9 = true;                // CheckBox15
    bool MinLevelRf = false;        // CheckBox19
    bool Noise = true;              // CheckBox18 (hidden): dither on the resampled curve
    bool Auto = false;              // CheckBox1: scale follows the curve
    bool Continuing22k = false;     // CheckBox30
    bool ShowMarks = true;          // CheckBox36 (hidden)
    std::vector<CarrierMark> Marks;
};

struct PaintResult {
    int32_t ScaleTopDb = 25, ScaleBottomDb = 65;  // changed by "Auto"
    int32_t StepKhz = 1000;                       // kHz per pixel after the frame draw
    float CurveMaxDbm = 0, CurveMinDbm = 0;
    int32_t PixelColumns = 0;                // W
};

// The dither of "Min level RF" and "Noise": (sum of four random integers 0..29) * NF / 120 - NF / 2.
class Dither {
public:
    explicit Dither(uint32_t seed = 1) : rng_(seed) {}
    float operator()(float lnbNoiseFigure);

private:
    std::mt19937 rng_;
};

using PlotCurveArray = std::array<float, kPlotCurveSize>;

// The paint's data: SpecView from SpecPol (scaled or calibrated) over the registration range,
// then "Sm3", "Sm9" and "Min level RF" into the per-MHz plot curve of the polarization `PolOffset`.
void prepareView(SpectrumArrays& arrays, const PaintInput& in);
PlotCurveArray buildPlotCurve(const SpectrumArrays& arrays, const PaintInput& in, Dither& dither);

// Resampling to one value per pixel column: `s` = view start - SpecBaseMhz, `spanMhz` = stop - start,
// `columns` = W. Returns PixelCurve[0 .. W + 4]; element x + 1 is column x.
std::vector<float> resampleToPixels(const PlotCurveArray& curve, int32_t s, int32_t spanMhz, float mhzPerPixel,
                                    int32_t columns, const std::function<float()>& noise);

// The whole paint of one polarization ("Paint"): prepares the curve, leaves it per pixel in SpecLast,
// applies "Auto", draws the frame when CleanBeforePaint is set, the marks and the curve.
PaintResult paintSpectrum(QImage& image, PlotState& plot, SpectrumArrays& arrays, const PaintInput& in,
                          Dither& dither);

// Paint0Click: paints H then V as shown by the main window's "H" / "V" boxes. The V curve goes over
// the H picture when both are shown; with AddMode nothing starts from an empty frame. `makeInput`
// gives the paint input of a polarization (0 = H/L, 1 = V/R). Returns the result of the last paint.
PaintResult paintShownPolarizations(QImage& image, PlotState& plot, SpectrumArrays& arrays, bool showH, bool showV,
                                    const std::function<PaintInput(int32_t polarization)>& makeInput, Dither& dither);

// One polarization's registered spectrum painted alone from an empty frame, as "Paint" paints it, on
// copies of the plot state and arrays (the window's own picture and state stay as they are); the
// client part of the picture. A null image when the polarization holds no measured curve.
QImage polarizationPicture(const PlotState& plot, const SpectrumArrays& arrays, int32_t polarization,
                           const PaintInput& in);

// CheckBox19Click's copy: SpecView := SpecPol over the registration range of a polarization.
void copyRegisteredToView(SpectrumArrays& arrays, int32_t polarization, int32_t firstOffset, int32_t lastOffset);

// The curve of SpecLast (one value per pixel column) in `ColLine` with line width `width`.
void LinFromTo2(QImage& image, const PlotState& plot, const SpecArray& specLast, QRgb ColLine, int width);
// A straight segment between two pixel columns of the plot on the overlay image, the levels given in
// dB below the top of the scale.
void LinFromTo3(QImage& overlay, const PlotState& plot, int32_t column1, int32_t column2, QRgb color,
                float level1Db, float level2Db);

// Level (dBm) to image row and frequency (MHz) to image column.
int32_t levelToY(const PlotState& plot, int32_t scaleTopDb, float levelDbm);
float frequencyToX(const PlotState& plot, int32_t paintStartMhz, float fMhz);

// The threshold line.
struct ThresholdView {
    float ThresholdDb = 45.0f;
    int32_t TrackBarPosition = 450;
    int32_t TrackBarMin = 250, TrackBarMax = 650;
    int32_t ShapeTop = 0;        // Shape2 top
    QString ThresholdText;       // -ThresholdDb, one decimal, at least 5 characters (Edit20)
};
// TrackBar2Change: the slider moved to `position`.
ThresholdView thresholdFromTrackBar(const PlotState& plot, int32_t scaleTopDb, int32_t scaleBottomDb,
                                    int32_t position);
// Edit20Change: the edit holds `text`; a text that is no number keeps `current`.
ThresholdView thresholdFromText(const PlotState& plot, int32_t scaleTopDb, int32_t scaleBottomDb, const QString& text,
                                float current);
QString thresholdEditText(float thresholdDb);

// FormResize geometry: minimum client size 590 x 410, PlotRight = width - 45, PlotBottom = height - 37,
// both scales (MhzPerPixel rounded to whole kHz); returns the kHz step.
int32_t resizeGeometry(PlotState& plot, int32_t& clientWidth, int32_t& clientHeight, int32_t scaleTopDb,
                       int32_t scaleBottomDb, int32_t paintStartMhz, int32_t paintStopMhz);

// "Autosize": the client width for a step in kHz per pixel (at least 2 kHz).
struct AutosizeResult {
    int32_t StepKhz = 1000;
    int32_t ClientWidth = 0;
};
AutosizeResult autosizeWidth(int32_t startMhz, int32_t stopMhz, int32_t stepKhz);
// Width set when the window did not keep the step: (end - start) * 1000 / (step - 1) + 80.
int32_t autosizeRetryWidth(int32_t startMhz, int32_t stopMhz, int32_t stepKhz);

// The cursor readout of the spectrum window.
struct CursorReadout {
    bool Inside = false;
    float FreqMhz = 0;
    float LevelDbm = 0;
    QString Text;
};
// Whether an image pixel lies on the plot (its frame included): only there is the cursor a frequency.
bool insidePlot(const PlotState& plot, int x, int y);
CursorReadout cursorReadout(const PlotState& plot, int32_t paintStartMhz, int32_t scaleTopDb, int x, int y,
                            bool expandRxBand, int32_t lo1Khz, bool mirrored);

// Colour presets and the "Net color" rule.
enum class ColorPreset { PaperDiagram, Oscillograph };
void applyColorPreset(PlotState& plot, ColorPreset preset);
void applyNetColor(PlotState& plot, QRgb chosen);
