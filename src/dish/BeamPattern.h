// Beam pattern of a dish on a DiSEqC 1.2 positioner: the theory values of the aperture, the level
// reading, the store of measured levels and its interpolation into the 401-column fine curve, the
// -3 dB width search and the texts of the comparison table; the measurement itself as a session over
// the tuner and the positioner (runBeamPattern). The painters are in BeamChart.h; the controller
// (DishController) is the session's host.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "dish/DishSession.h"

class Clock;

// ---- Theory ------------------------------------------------------------------------------------

// What the aperture promises at the carrier's frequency, and the sweep it asks for.
struct DishTheory {
    int32_t freqMhz = 0;        // F = (TransponderFreqKhz + 500) div 1000
    double apertureM = 0;       // D
    double stepsPerDegree = 0;  // K, positioner motor steps per degree
    double thetaTDeg = 0;       // -3 dB width of an aperture with 75 % efficiency: 69 / (F D / 300)
    double gainTDb = 0;         // its gain: 20 log10(F D / 300) + 10 + 10 log10(0.75)
    double stepDeg = 0;         // s: about a fifth of the beam width, in tenths, at least 0.1
    int stepsPerSide = 0;       // N: 1.5 beam widths per side, 10 .. 20 points
    int motorSteps = 0;         // n: motor steps of one sweep step, round(s K)
    int halfBeamSteps = 0;      // fine tune: motor steps of half a beam width, round(0.5 thetaT K)
};
DishTheory dishTheory(int32_t transponderFreqKhz, int32_t apertureCm, double stepsPerDegree);

// Gain (dB) of the aperture at efficiency `efficiency` (0..1): 20 log10(F D / 300) + 10 + 10 log10(eta).
double apertureGainDb(int32_t freqMhz, double apertureM, double efficiency);

// ---- Level reading -----------------------------------------------------------------------------

constexpr int kLevelReadingCalls = 81;
// One level reading (dBm): the sum of the levels of the successful calls of `readOnce` divided by 81,
// so a failed call pulls the mean towards 0 dBm rather than being skipped.
double levelReading(const std::function<bool(double& levelDbm)>& readOnce);

// t(x): the shortest decimal text of x rounded to tenths (status lines, title box, dialog).
QString tenthsText(double value);

// ---- Chart geometry ----------------------------------------------------------------------------

constexpr int kFineColumns = 401;  // the fine curve: one level per chart column 0 .. 400
using FineCurve = std::array<float, kFineColumns>;

// The chart of the beam-pattern window: plot edges (pixels of Image1), degrees and dB per pixel and
// the scale top (the window's SpinEdit1, dB below 0 dBm). Before the first beam pattern the plot edges
// are 0, a = 0.02 degree and d = 0.05 dB per pixel.
struct BeamChartGeometry {
    int xL = 0, xR = 0, yT = 0, yB = 0;
    double a = 0.02;   // degrees per pixel
    double d = 0.05;   // dB per pixel
    int topDb = 28;    // the top of the scale is at -topDb dBm
    // Row of a level (dBm).
    int y(double levelDbm) const;
    int xC() const { return xL + 200; }
    int rho() const { return yB - yT - 30; }  // radius of the polar diagram
};
// Degrees per chart pixel of a sweep of N steps of s degrees per side: the 2 N s degrees span 400 pixels.
double beamDegreesPerPixel(int stepsPerSide, double stepDeg);
// The geometry of a measurement: client height of Image1, N and s, the scale SpinEdit1 / SpinEdit3.
BeamChartGeometry beamChartGeometry(int clientHeight, int stepsPerSide, double stepDeg, int topDb, int bottomDb);

// Chart column (0 .. 400, from xL) of store index i (0 .. 2N): the centre at 200, a step every 200 / N.
int storeColumn(int index, int stepsPerSide);

// ---- Store and fine curve -------------------------------------------------------------------------

// 2N + 1 levels: index N is the start position, N - k the k-th step east, N + k the k-th step west.
// Angle of index i (degrees, west positive): (i - N) s.
double storeAngleDeg(int index, int stepsPerSide, double stepDeg);

// The fine curve through the store: the first and last segments straight, every other segment the
// mean of the straight line and a blend of the two end tangents, or, across a dip (falling into the
// segment, rising out of it), the mean of the straight line and a blend of the outer extrapolations.
// Each store point sits on its chart column (storeColumn); with N = 10 that is every 20th column.
FineCurve interpolateFineCurve(const std::vector<float>& store, int stepsPerSide);

// ---- -3 dB width -------------------------------------------------------------------------------

struct BeamWidth {
    float maxDbm = 0, minDbm = 0;
    int v = 200;          // column of the maximum
    double thresholdDbm = 0;  // T
    int w = 0, e = 0;     // outermost columns above T, west .. east of the chart (left .. right)
    bool openLeft = false, openRight = false;  // the curve stays above T to that end of the chart
    bool restarted = false;                    // the maximum lay outside w .. e: searched again
    double thetaMDeg = 0;                      // (e - w) a; a lower bound when an end is open
    double offsetDeg = 0;                      // (v - 200) a: west positive
    bool atLeast() const { return openLeft || openRight; }
};
// The level at which the carrier's power above the floor is half its power at the peak: the -3 dB
// level of the carrier itself, whatever its SNR (levels are carrier plus noise powers).
double halfPowerLevelDbm(double peakDbm, double floorDbm);

// T is the half-power level between the curve's maximum and its minimum (the noise under the side
// lobes). The edges are searched from the columns next to the centre outwards; a maximum outside the
// edges found (the dish far off the satellite) restarts the search on the maximum between them. A
// curve still above T at column 0 or 400 takes that column.
BeamWidth searchBeamWidth(const FineCurve& fine, double degreesPerPixel);

// ---- Results and table ----------------------------------------------------------------------------

// Efficiency (0..1) and gain of the measured width: eta = 0.75 thetaT / thetaM.
double measuredEfficiency(double thetaTDeg, double thetaMDeg);

struct BeamTableInput {
    double thetaTDeg = 0, thetaMDeg = 0;
    bool widthAtLeast = false;   // the measured width is a lower bound (curve open at an end)
    double gainTDb = 0, gainMDb = 0;
    double apertureM = 0;
    double centreDbm = 0;        // R0, the last centre reading
    double maxDbm = 0, minDbm = 0;
    double snrODb = 0;           // SNRo
};
struct BeamTableTexts {
    std::array<QString, 5> left, right;  // rows at yB - 66, -53, -40, -27, -14
};
BeamTableTexts beamTableTexts(const BeamTableInput& in);

// Title box of the beam-pattern window: position, satellite name, frequency, polarization, RF, SNR.
QString beamTitleText(int32_t satPosition, const QString& satName, int32_t freqMhz, int32_t paintPol,
                      double centreDbm, double signalSnr);
// Status line after the start reading: "11727 MHz Н   RF=-35.2dBm   SNRo=14.3dB ".
QString beamStartStatus(int32_t freqMhz, int32_t polarization, double centreDbm, double snrODb);
// "V" for polarization 1, else the Cyrillic "Н".
QString polarizationLetter(int32_t polarization);

// ---- Results kept between events (the beam-pattern window's data) ----------------------------------

struct BeamPatternRun {
    bool done = false;
    DishTheory theory;
    std::vector<float> store;   // 2N + 1 levels
    FineCurve fine{};
    BeamWidth width;
    double centreDbm = 0;       // R0, the last centre reading
    double snrODb = 0;          // SNRo
    double gainMDb = 0, efficiency = 0, apertureRealM = 0;
};
// `dump beam`: one "BEAM <i> <angle °> <dBm>" line per store index, then ThetaT=, ThetaM=,
// OffsetDeg= (west positive), Efficiency= (%), Gt=, Gm= (dB) and ApertureM=.
QString beamDumpText(const BeamPatternRun& run);
// The figures of a measured pattern, "NAME=value" (ThetaT, ThetaM, OffsetDeg, Efficiency, Gt, Gm,
// ApertureM), as the end of `dump beam` prints them; empty before a measurement.
QStringList beamFigureLines(const BeamPatternRun& run);
// Completes a run from its store and SNR: the fine curve, the width and the derived figures.
void evaluateBeamPattern(BeamPatternRun& run, double degreesPerPixel);

// ---- The measurement ------------------------------------------------------------------------------

// What both dish measurements (beam pattern, fine tune) start from.
struct DishRequest {
    DishTheory theory;              // F, thetaT, K and the sweep's steps
    int memorySlot = 59;            // Nmemory: the positioner slot that keeps the start position
    DishTuning tuning;              // the transponder read on
    SignalInfoRec signalInfo{};     // the search record as it stands (in/out of the searches)
    double noiseBoxDbm = -50;       // the noise box: the noise under a carrier that does not lock
};

struct BeamPatternRequest : DishRequest {
    int scaleTopDb = 28;  // the window's scale top (dB below 0 dBm): a carrier that does not lock is put 2 dB under it
};

class BeamPatternHost : public DishHost {
public:
    // After the start reading and the search: the host keeps the noise level, shows the start status,
    // the title, the scale and the chart's frame, and shows the window.
    virtual void started(const DishStart& start) = 0;
    // The centre marker at `levelDbm`: each side's line starts there.
    virtual void markCentre(double levelDbm) = 0;
    // A sweep reading at store index `index` (N - k: k steps east, N + k: k steps west).
    virtual void pointMeasured(int index, double levelDbm) = 0;
};

struct BeamPatternResult {
    DishRunEnd end = DishRunEnd::Done;
    bool leftStart = false;       // the dish left its start position (and was sent back)
    BeamPatternRun run;           // done and evaluated only when the sweep completed
    SignalInfoRec signalInfo{};   // the search record afterwards
};
// The beam pattern: the start position stored in the memory slot, the centre reading and the search,
// N steps of n motor steps east with a reading 2 s after each move, back to the start (5 s) and a new
// centre reading, the same to the west, back again; then the store's evaluation. STOP after a step,
// or a positioner message refused, sends the dish back to its start and ends the measurement.
BeamPatternResult runBeamPattern(TunerDevice& tuner, Clock& clock, const BeamPatternRequest& request,
                                 BeamPatternHost& host);

struct FineTuneRun {
    bool done = false;
    double R0 = 0, snrO = 0, P1 = 0, Rc = 0, P2 = 0;
    double thetaMDeg = 0;
    double correctedLevelDbm = 0;  // Rnew after "Yes"
    bool corrected = false;
    int stepsSent = 0;             // west positive
    // The fit (A, B, X, correction, steps).
    double A = 0, B = 0, X = 0, correctionDeg = 0;
    int steps = 0;
};
// `dump finetune`: R0=, SNRo=, P1=, Rc=, P2=, A=, B=, X=, CorrectionDeg=, Steps=.
QString fineTuneDumpText(const FineTuneRun& run);
