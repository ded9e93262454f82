// The dish area: the DiSEqC column of the main window and the beam-pattern window.
//
// Controls and their handlers:
//   main window (TForm1)
//     Edit4, Edit5, Edit8, Edit15, Edit16   the message's five hex fields (read by "Send")
//     Button16 "Send"                       Button16Click
//     SpinEdit1                             the positioner memory slot N (read by the buttons below)
//     Button4 "Position  N"                 Button4Click
//     Button1 "Memory"                      Button1Click
//     Button8 "STOP"                        Button8Click (also ends a running beam pattern or fine tune)
//     Button11, Button6, Button35           Button11Click, Button6Click, Button35Click (east 25, 5, 1 steps)
//     Button10, Button9, Button40           Button10Click, Button9Click, Button40Click (west 25, 5, 1 steps)
//     Button3 "USALS"                       Button3Click
//     Button48 " FineTune "                 Button48Click
//     Button49 "Beam Pattern"               Button49Click
//     SpinEdit20 (aperture), Edit22 (steps per degree)   read by the two measurements
//     ComboBox2 (1.0), ComboBox3 (1.1), RadioButton1/2 (cascade order)
//                                           sendSwitches, after the polarization list's handler
//                                           (FrequencyPlanController::polarizationApplied, wired by the
//                                           program: the list, the H/V boxes and these four controls all
//                                           run it)
//   beam-pattern window (TForm6)
//     Button3 "Save"                        Form6Button3Click
//
// The measurements are core sessions (runBeamPattern, runFineTune); this controller is their host.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QString>

#include "dish/BeamPattern.h"
#include "dish/FineTune.h"
#include "dish/Positioner.h"

class Clock;
class MeterOperations;
class TForm1;
class TForm6;
class TunerDevice;
struct SharedState;
struct PlotState;

class DishController : public QObject, private PositionerObserver {
    Q_OBJECT
public:
    // `beamWindow` may be null (a window test without it): the two measurements then say so and do
    // nothing. `meters`: the meters' area, paused for the length of a measurement. Connects the controls.
    DishController(TForm1& form, TForm6* beamWindow, SharedState& state, TunerDevice& tuner, Clock& clock,
                   MeterOperations& meters);
    ~DishController() override;

    void Button16Click();  // "Send"
    void Button4Click();   // "Position  N"
    void Button1Click();   // "Memory"
    void Button8Click();   // "STOP"
    void Button11Click();  // east "25 steps"
    void Button6Click();   // east "5 steps"
    void Button35Click();  // east "1 step"
    void Button10Click();  // west "25 steps"
    void Button9Click();   // west "5 steps"
    void Button40Click();  // west "1 step"
    void Button3Click();   // "USALS"
    void Button48Click();  // " FineTune "
    void Button49Click();  // "Beam Pattern"
    void Form6Button3Click();  // beam-pattern window "Save"

    // Named operations for the other areas.
    // The DiSEqC switches in the order of the cascade (RadioButton1: 1.0 first, RadioButton2: 1.1 first),
    // each through "Send", for the polarization item `polarizationItemText`; the status line then names
    // both switches. Nothing when neither order is chosen.
    void sendSwitches(const QString& polarizationItemText);
    // The last beam pattern and fine tune (not done before the first complete one).
    const BeamPatternRun& lastBeam() const { return lastBeam_; }
    const FineTuneRun& lastFineTune() const { return lastFineTune_; }
    // The chart's geometry of the last beam pattern and the noise level (-dBm, rounded) of its polar diagram.
    const BeamChartGeometry& chart() const { return chart_; }
    int32_t polarNoiseNz() const { return noiseNz_; }
    // The beam-pattern window's chart as "Save" writes it (title strip, time `when`, the pictures); a
    // null image without the window.
    QImage beamPicture(const QDateTime& when) const;
    // `dump beam` and `dump finetune` of the automation.
    QString dumpBeam() const;
    QString dumpFineTune() const;

private:
    class Measurement;
    template <class Host>
    class HostFrame;
    class BeamHost;
    class FineHost;

    void diseqcSent(const DiseqcMessage& message, const std::array<uint8_t, 5>& bytes, bool sent) override;
    void usalsSent(const UsalsResult& usals, bool sent) override;
    void positionerCommand(PositionerButton button);
    void connectControls();
    // The dish measurements' tuning: the transponder in the library's plan, written to the tuning state
    // as "Set Channel" tunes it.
    DishTuning setDishTuning();
    // The start of both measurements: theory, memory slot, tuning (set as above), search record, noise box.
    DishRequest dishRequest();
    void keepNoise(const DishStart& start);
    const PlotState& style() const;
    int32_t paintPol() const;
    void finishBeamPattern(const BeamPatternRun& run, Measurement& busy);
    void drawBeamResults(const BeamPatternRun& run);

    TForm1& form_;
    TForm6* beamWindow_;
    SharedState& state_;
    TunerDevice& tuner_;
    Clock& clock_;
    MeterOperations& meters_;
    Positioner positioner_;
    // The beam-pattern window's data: the chart's geometry of the last measurement (the fine tune
    // draws on it too), the last results, the noise of the polar diagram and the chart's polarization.
    BeamChartGeometry chart_;
    BeamPatternRun lastBeam_;
    FineTuneRun lastFineTune_;
    int32_t noiseNz_ = 50;       // -round(noise level) of the last beam pattern
    int32_t chartPaintPol_ = 0;  // polarization the chart was measured on
    bool stopRequested_ = false; // "STOP" clicked since the running measurement started
};
