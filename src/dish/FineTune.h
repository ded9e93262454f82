// Fine tune of a dish on a DiSEqC 1.2 positioner: a parabola through the levels half a beam width
// east (P1), at the start (Rc) and half a beam width west (P2) gives the correction angle towards the
// beam's peak; the texts of the dialog and the status lines; the measurement itself as a session over
// the tuner and the positioner (runFineTune), hosted by the controller (DishController).
#pragma once

#include <QString>
#include <QStringList>

#include "dish/BeamPattern.h"
#include "dish/DishSession.h"

class Clock;

// Parabola L(x) = A x^2 + B x + Rc through (-1, P1), (0, Rc), (+1, P2), x in half beam widths.
struct FineTuneFit {
    double A = 0, B = 0;
    double X = 0;              // vertex x* = -0.5 B / A (0 when there is none)
    enum class Shape { Peak, NoCurvature, NoPeak } shape = Shape::Peak;
    double correctionDeg = 0;  // c = round(thetaT 0.5 x* 100) / 100, west positive
    int steps = 0;             // round(c K), west positive
    bool canCorrect() const { return shape == Shape::Peak; }
};
// With three collinear levels (A = 0) there is no vertex; with A > 0 the vertex is the lowest point
// of the parabola (the dish looks at a null or a side lobe): in both cases no correction is offered.
FineTuneFit fitFineTune(double P1, double Rc, double P2, double thetaTDeg, double stepsPerDegree);

// D3: the fine tune's -3 dB level, where the carrier above the noise has half its power at R0.
double fineTuneD3(double R0, double noiseDbm);

// Status line of the start reading: "11727 MHz Н  RF=-35.2dBm  SNRo=14.3dB ".
QString fineTuneStartStatus(int freqMhz, int polarization, double R0, double snrO);
// Header H of the dialog and the final status line.
QString fineTuneHeader(int freqMhz, int paintPol, double Rc, double signalSnr);

struct FineTuneDialogInput {
    QString header;            // H
    double gainMDb = 0;
    double thetaTDeg = 0, thetaMDeg = 0;
    FineTuneFit fit;
};
// The dialog's lines, joined by a line feed and a carriage return.
QString fineTuneDialogText(const FineTuneDialogInput& in);

// " The position of the antenna was adjusted by 0.06°   dRF=0.3dB   dSNR=0.2dB " (with the final search),
// or the shorter text with the level change only.
QString fineTuneDoneStatus(double correctionDeg, double dRf, bool withSnr, double dSnr);

// ---- The measurement ------------------------------------------------------------------------------

struct FineTuneRequest : DishRequest {
    int32_t paintPol = 0;           // the painted polarization (dialog header)
    double signalSnr = 0;           // SignalSnr (dialog header)
};

// The three readings of the fine tune: half a beam width east, the start, half a beam width west.
enum class FineTunePoint { East, Centre, West };

class FineTuneHost : public DishHost {
public:
    // After the start reading and the search: the host keeps the noise level and marks R0 on the chart.
    virtual void started(const DishStart& start) = 0;
    // A reading of the three, for its marker on the chart.
    virtual void pointMeasured(FineTunePoint point, double levelDbm) = 0;
    // The parabola of `fit` through Rc and its -3 dB edges on the chart; returns the measured width
    // thetaM (degrees) between the edges.
    virtual double drawFit(const FineTuneFit& fit, double Rc) = 0;
    // The dialog with `text`: only "OK" when `offerCorrection` is false; true when the user answers "Yes".
    virtual bool askCorrection(const QString& text, bool offerCorrection) = 0;
};

struct FineTuneResult {
    DishRunEnd end = DishRunEnd::Done;
    bool leftStart = false;       // the dish left its start position
    FineTuneRun run;              // done once the fit is made
    SignalInfoRec signalInfo{};   // the search record afterwards
    int32_t tuneFreqKhz = 0;      // the frequency read on: a carrier that locked is read on its own
};
// The fine tune: the start position stored in the memory slot, the centre reading R0 and the search,
// n steps east (P1), n back (Rc), n west (P2), each read 5 s after the move, back to the start; the fit
// and the dialog; on "Yes" the move by the correction (after the return has settled) and the reading
// and search there. STOP after a reading, or a positioner message refused, sends the dish back to its
// start and ends the measurement.
FineTuneResult runFineTune(TunerDevice& tuner, Clock& clock, const FineTuneRequest& request, FineTuneHost& host);
