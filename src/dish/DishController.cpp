/*
 * Wires the main window's dish buttons and the beam window's Save to handlers that send DiSEqC,
 * switch and USALS messages through positioner_, and runs the beam pattern and fine tune
 * measurements. Each measurement handler builds a DishRequest from the form and state_ and opens a
 * Measurement. It then passes a host object to runBeamPattern or runFineTune; the hosts draw on
 * the beam window and forward sends and status back here. chart_, chartPaintPol_ and noiseNz_ are
 * set when a beam pattern starts. They are reused by its final drawing, the fine tune and the
 * saved picture. Each measurement clears stopRequested_, and STOP sets it.
 */
#include "dish/DishController.h"

#include <QApplication>
#include <QDir>

#include "app/SharedState.h"
#include "config/FrequencyPlan.h"
#include "common/NumberText.h"
#include "dish/BeamChart.h"
#include "dish/Diseqc.h"
#include "dish/Usals.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/JpegFile.h"
#include "spectrum/SpectrumContext.h"
#include "tuner/TunerDevice.h"
#include "tuner/TuningOperations.h"
#include "ui/MeasurementGuard.h"
#include "ui/TForm1.h"
#include "ui/TForm6.h"

// ---- A measurement's frame -----------------------------------------------------------------------------

// For the length of a beam pattern or fine tune: busy cursor, the meters paused (their own area's
// pause), and paint-only event processing at the measurement's steps.
class DishController::Measurement {
public:
    // Members are built in declaration order: the meter pause first, then the input guard, whose
    // callback calls form.noteDroppedInput(); the wait cursor is set last. Destruction reverses
    // this, so the cursor is restored before the guard and the pause end.
    Measurement(TForm1& form, MeterOperations& meters) : meters_(meters), input_([&form] { form.noteDroppedInput(); }) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Measurement() { QApplication::restoreOverrideCursor(); }
    // Not copyable, since a copy would call restoreOverrideCursor a second time for one
    // setOverrideCursor.
    Measurement(const Measurement&) = delete;
    Measurement& operator=(const Measurement&) = delete;
    // Paint what changed and let STOP act; other clicks and keys are dropped (not queued) meanwhile.
    void showProgress() { pumpMessages(); }

private:
    MetersPause meters_;
    ui::MeasurementGuard input_;
};

// ---- Construction --------------------------------------------------------------------------------------

DishController::DishController(TForm1& form, TForm6* beamWindow, SharedState& state, TunerDevice& tuner, Clock& clock,
                               MeterOperations& meters)
    : form_(form), beamWindow_(beamWindow), state_(state), tuner_(tuner), clock_(clock), meters_(meters),
      positioner_(tuner, clock, this) {
    // beamWindow_ may be null. Otherwise the dish and badge pictures go into Image3 and Image4,
    // and each label is resized to its picture.
    if (beamWindow_) {
        beamWindow_->Image3->canvas() = beamDishPicture();
        beamWindow_->Image3->resize(beamWindow_->Image3->canvas().size());
        beamWindow_->Image4->canvas() = beamSmallPicture();
        beamWindow_->Image4->resize(beamWindow_->Image4->canvas().size());
    }
    connectControls();
}

DishController::~DishController() = default;

void DishController::connectControls() {
    TForm1& f = form_;
    // Each button is paired with a pointer to its handler. The init-capture handler = handler is
    // needed because a lambda cannot capture a structured binding before C++20.
    const std::pair<QPushButton*, void (DishController::*)()> buttons[] = {
        {f.Button16, &DishController::Button16Click}, {f.Button4, &DishController::Button4Click},
        {f.Button1, &DishController::Button1Click},   {f.Button8, &DishController::Button8Click},
        {f.Button11, &DishController::Button11Click}, {f.Button6, &DishController::Button6Click},
        {f.Button35, &DishController::Button35Click}, {f.Button10, &DishController::Button10Click},
        {f.Button9, &DishController::Button9Click},   {f.Button40, &DishController::Button40Click},
        {f.Button3, &DishController::Button3Click},   {f.Button48, &DishController::Button48Click},
        {f.Button49, &DishController::Button49Click}};
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
    // Save is connected only when the beam window exists, which is why Form6Button3Click
    // dereferences beamWindow_ unchecked.
    if (beamWindow_) connect(beamWindow_->Button3, &QPushButton::clicked, this, [this] { Form6Button3Click(); });
}

// ---- "Send", the positioner buttons, the switches, USALS -------------------------------------------------

void DishController::diseqcSent(const DiseqcMessage& m, const std::array<uint8_t, 5>& bytes, bool sent) {
    // The message in the five fields as "Send" sends it (the switch commands leave the fifth as it is).
    form_.Edit4->setText(m.fields[0]);
    form_.Edit5->setText(m.fields[1]);
    form_.Edit8->setText(m.fields[2]);
    form_.Edit15->setText(m.fields[3]);
    if (!m.keepsLastField) form_.Edit16->setText(m.fields[4]);
    state_.Dish.DiseqcCmdText = m.text;
    // The recorded length is always 4, while all five bytes are copied into DiseqcCmd. The
    // description stored here is what the next manual Send reports.
    state_.Dish.DiseqcLen = 4;
    std::copy(bytes.begin(), bytes.end(), state_.Dish.DiseqcCmd.begin());
    form_.setStatus(diseqcSendStatus(m.text, m.fields, sent));
}

// Unlike diseqcSent, it writes all five fields and leaves DiseqcLen and DiseqcCmdText as they
// were.
void DishController::usalsSent(const UsalsResult& u, bool sent) {
    form_.Edit4->setText(u.fields[0]);
    form_.Edit5->setText(u.fields[1]);
    form_.Edit8->setText(u.fields[2]);
    form_.Edit15->setText(u.fields[3]);
    form_.Edit16->setText(u.fields[4]);
    std::copy(u.bytes.begin(), u.bytes.end(), state_.Dish.DiseqcCmd.begin());
    form_.setStatus(usalsSendStatus(sent, u.positionText));
}

// Rebuilds a message from whatever the five fields hold, with the last stored description. If any
// field fails parseDiseqcFields, the status shows the error form, a dialog names the field, and
// positioner_ receives nothing. The parsed bytes serve only as this check.
void DishController::Button16Click() {
    DiseqcMessage m;
    m.fields = {form_.Edit4->text(), form_.Edit5->text(), form_.Edit8->text(), form_.Edit15->text(), form_.Edit16->text()};
    m.text = state_.Dish.DiseqcCmdText;
    const DiseqcBytes b = parseDiseqcFields(m.fields);
    if (!b.error.isEmpty()) {
        form_.setStatus(QStringLiteral(" ") + state_.Dish.DiseqcCmdText + QStringLiteral(" ---> Error ! "));
        appDialogs().message(&form_, QString(), b.error, Dialogs::Buttons::Ok);
        return;
    }
    positioner_.send(m);
}

// STOP raises both flags before its own command goes out, so a running loop that checks them ends
// too. Drive buttons repaint and wait 100 ms first. SpinEdit1 gives the slot for every button.
void DishController::positionerCommand(PositionerButton which) {
    if (which == PositionerButton::Stop) {
        state_.Stops.StopFlag = 1;    // also ends a running registration
        stopRequested_ = true;  // and a running beam pattern or fine tune
    }
    if (isDriveButton(which)) {
        form_.repaint();
        clock_.sleep(100);
    }
    positioner_.command(which, form_.SpinEdit1->value());
}

void DishController::Button4Click() { positionerCommand(PositionerButton::GoToPosition); }
void DishController::Button1Click() { positionerCommand(PositionerButton::StorePosition); }
void DishController::Button8Click() { positionerCommand(PositionerButton::Stop); }
void DishController::Button11Click() { positionerCommand(PositionerButton::East25); }
void DishController::Button6Click() { positionerCommand(PositionerButton::East5); }
void DishController::Button35Click() { positionerCommand(PositionerButton::East1); }
void DishController::Button10Click() { positionerCommand(PositionerButton::West25); }
void DishController::Button9Click() { positionerCommand(PositionerButton::West5); }
void DishController::Button40Click() { positionerCommand(PositionerButton::West1); }

void DishController::sendSwitches(const QString& polarizationItemText) {
    TForm1& f = form_;
    // With neither radio button checked, nothing is sent. RadioButton1 puts the committed switch
    // first; otherwise the uncommitted one goes first. The cascade's status line is set after all
    // sends and overwrites theirs.
    if (!f.RadioButton1->isChecked() && !f.RadioButton2->isChecked()) return;
    const SwitchCascade cascade =
        switchCascade(f.RadioButton1->isChecked(), polarizationItemText, f.ComboBox2->currentIndex(),
                      f.ComboBox2->currentText(), f.ComboBox3->currentIndex(), f.ComboBox3->currentText());
    for (const DiseqcMessage& message : cascade.messages) positioner_.send(message);
    f.setStatus(cascade.statusLine);
}

void DishController::Button3Click() {
    const UsalsResult u = computeUsals(usalsSatellitePosition(form_.Edit1->text()), usalsSiteDegrees(form_.Edit3->text()),
                                       usalsSiteDegrees(form_.Edit7->text()));
    // When the satellite is not visible, only the below-horizon status is shown and nothing goes
    // to the positioner.
    if (!u.visible) {
        form_.setStatus(usalsBelowHorizonStatus());
        form_.repaint();
        return;
    }
    form_.setStatus(u.angleStatus);
    positioner_.goToAngle(u);
    form_.repaint();
}

// ---- What the two measurements share ------------------------------------------------------------------

DishTuning DishController::setDishTuning() {
    SharedState& s = state_;
    // Writes the tuning into state_ as a side effect and returns the parts the run needs.
    // TunedFreq rounds kHz to MHz: (11727500 + 500) / 1000 = 11728. SpinEdit9 is multiplied by
    // 1000, so 27500 gives 27500000.
    s.Tuning.TunedFreq = (s.Tuning.TransponderFreqKhz + 500) / 1000;
    s.Tuning.TuneFreqKhz = virtualFromRfKhz(s.Tuning.TransponderFreqKhz, s.Plan.VirtualShiftMhz, s.Plan.Mirrored);
    s.Tuning.Lofs = s.Plan.libraryLofs();
    s.Tuning.SymbolRateSps = form_.SpinEdit9->value() * 1000;
    s.Tuning.Polarization = form_.ComboBox1->currentIndex();
    return DishTuning{s.Tuning.TuneFreqKhz, s.Tuning.Polarization, s.Tuning.Lofs};
}

DishRequest DishController::dishRequest() {
    DishRequest r;
    // Edit22 and Edit6 are read through decimalOrDefault with the stored steps-per-degree and
    // noise level as defaults. Building a request also calls setDishTuning, which updates
    // state_.Tuning.
    const double K = decimalOrDefault(form_.Edit22->text(), state_.Dish.StepsPerDegree);
    r.theory = dishTheory(state_.Tuning.TransponderFreqKhz, form_.SpinEdit20->value(), K);
    r.memorySlot = state_.Dish.Nmemory;
    r.tuning = setDishTuning();
    r.signalInfo = state_.Tuning.SignalInfo;
    r.noiseBoxDbm = float(decimalOrDefault(form_.Edit6->text(), state_.Signal.NoiseLevelDbm));
    return r;
}

void DishController::keepNoise(const DishStart& start) {
    // An unchanged noise leaves state_ alone. Any other outcome stores noiseDbm, and only a
    // measured one is also written to Edit6.
    if (start.noise == DishStart::Noise::Unchanged) return;
    state_.Signal.NoiseLevelDbm = float(start.noiseDbm);
    // A measured level goes into the noise box too (its handler keeps the box's value).
    if (start.noise == DishStart::Noise::Measured) form_.Edit6->setText(formatFixed(state_.Signal.NoiseLevelDbm, 6, 2));
}

const PlotState& DishController::style() const { return form_.Spectrum->plot; }
int32_t DishController::paintPol() const { return form_.Spectrum->arrays.PaintPol; }

// What both measurements' hosts do alike: the messages shown as "Send" shows them, the status line,
// paint and STOP.
template <class Host>
class DishController::HostFrame : public Host {
public:
    // w_ dereferences beamWindow_, so a host may be built only after the null checks in
    // Button49Click and Button48Click.
    HostFrame(DishController& c, Measurement& busy) : c_(c), w_(*c.beamWindow_), busy_(busy) {}

    void diseqcSent(const DiseqcMessage& m, const std::array<uint8_t, 5>& bytes, bool sent) override {
        c_.diseqcSent(m, bytes, sent);
    }
    void usalsSent(const UsalsResult& u, bool sent) override { c_.usalsSent(u, sent); }
    void setStatus(const QString& text) override { c_.form_.setStatus(text); }
    void showProgress() override { busy_.showProgress(); }
    // positionerCommand sets this flag. Because showProgress pumps events, a STOP click handled
    // there is seen at the run's next check.
    bool stopRequested() override { return c_.stopRequested_; }

protected:
    DishController& c_;
    TForm6& w_;
    Measurement& busy_;
};

// ---- Beam Pattern ----------------------------------------------------------------------------------------

// The beam pattern's steps on the chart and the window.
class DishController::BeamHost final : public HostFrame<BeamPatternHost> {
public:
    // theory_ refers to the request's theory, which outlives the host because the request is
    // declared before it. rf_ is fixed from the polarization current at construction.
    BeamHost(DishController& c, Measurement& busy, const DishTheory& theory)
        : HostFrame(c, busy), theory_(theory), image_(w_.Image1->canvas()),
          rf_(beamRfColor(c.style(), c.paintPol())), inverse_(beamInverse(c.style().ColorBack)) {}

    void started(const DishStart& start) override {
        SharedState& s = c_.state_;
        c_.keepNoise(start);
        // noiseNz_ is the negated, half-even-rounded noise: -87.4 dBm gives 87. finishBeamPattern
        // uses it for the polar diagram.
        c_.noiseNz_ = -roundHalfEven(s.Signal.NoiseLevelDbm);
        s.Signal.SignalSnr = float(start.snrODb);
        setStatus(beamStartStatus(theory_.freqMhz, s.Tuning.Polarization, start.centreDbm, start.snrODb));
        w_.setWindowTitle(QStringLiteral("                                                   B E A M      P A T T E R N"));
        w_.Edit1->setText(beamTitleText(s.Site.SatPosition, c_.form_.Edit2->text(), theory_.freqMhz, c_.paintPol(),
                                        start.centreDbm, s.Signal.SignalSnr));
        // Chart: "Auto" spans from 2 dB above the centre level to 6 dB below the noise.
        if (!w_.CheckBox2->isChecked() && w_.CheckBox1->isChecked()) {
            // For example, a centre of -40.3 dBm gives -38.3, rounded to -38, so the top is 38; a
            // noise of -87.4 dBm gives -93.4, so the bottom is 93. With CheckBox2 checked, the
            // scale and frame stay as they are.
            w_.SpinEdit1->setValue(-roundHalfEven(start.centreDbm + 2));
            w_.SpinEdit3->setValue(-roundHalfEven(s.Signal.NoiseLevelDbm - 6));
        }
        // Recomputed at every start, so chart_ and chartPaintPol_ describe the last started
        // pattern even if it stopped early.
        c_.chart_ = beamChartGeometry(image_.height(), theory_.stepsPerSide, theory_.stepDeg, w_.SpinEdit1->value(),
                                      w_.SpinEdit3->value());
        c_.chartPaintPol_ = c_.paintPol();
        if (!w_.CheckBox2->isChecked()) {
            BeamFrameInput frame;
            frame.stepsPerSide = theory_.stepsPerSide;
            frame.stepDeg = theory_.stepDeg;
            frame.antennaText = c_.form_.Edit18->text();
            frame.stepsText = c_.form_.Edit22->text();
            frame.badgeLeft = w_.Image4->x();
            drawBeamFrame(image_, c_.chart_, c_.style(), frame);
            w_.Image4->move(w_.Image4->x(), c_.chart_.yB - 78);
        }
        w_.show();
        w_.Image1->update();
    }

    void markCentre(double levelDbm) override {
        const BeamChartGeometry& g = c_.chart_;
        // Setting previous_ here makes the first measured point's line start from the centre
        // marker; each point then starts the next line.
        previous_ = QPoint(g.xC(), g.y(levelDbm));
        drawBeamMarker(image_, previous_, rf_, rf_, qRgb(255, 0, 0));
    }

    void pointMeasured(int index, double levelDbm) override {
        const BeamChartGeometry& g = c_.chart_;
        const QPoint at(g.xL + storeColumn(index, theory_.stepsPerSide), g.y(levelDbm));
        drawBeamLine(image_, previous_, at, c_.style().ColorGridMinor);
        drawBeamMarker(image_, at, inverse_, rf_, qRgb(0, 0, 0));
        previous_ = at;
        w_.Image1->update();
    }

private:
    const DishTheory& theory_;
    QImage& image_;
    const QRgb rf_, inverse_;
    QPoint previous_;
};

void DishController::Button49Click() {
    if (!beamWindow_) {
        form_.setStatus(QStringLiteral(" The beam pattern window is missing: no measurement "));
        return;
    }
    // busy lives for the whole handler, so the cursor, pause and input guard also cover
    // finishBeamPattern and end on every return. stopRequested_ is cleared only after busy exists.
    Measurement busy(form_, meters_);
    stopRequested_ = false;
    // The window stays where it is (its first place is given at start-up).
    beamWindow_->Image3->hide();
    beamWindow_->Image4->hide();
    BeamPatternRequest request{dishRequest()};
    request.scaleTopDb = beamWindow_->SpinEdit1->value();
    BeamHost host(*this, busy, request.theory);
    const BeamPatternResult r = runBeamPattern(tuner_, clock_, request, host);
    // SignalInfo is copied back whatever the end. On any end other than Done, the status explains
    // it and lastBeam_ keeps the previous run.
    state_.Tuning.SignalInfo = r.signalInfo;
    if (r.end != DishRunEnd::Done) {
        form_.setStatus(dishRunEndStatus(r.end, request.memorySlot, r.leftStart));
        return;
    }
    finishBeamPattern(r.run, busy);
}

void DishController::finishBeamPattern(const BeamPatternRun& run, Measurement& busy) {
    TForm6& w = *beamWindow_;
    const BeamChartGeometry& g = chart_;
    QImage& image = w.Image1->canvas();
    const QRgb curveColor = beamRfColor(style(), chartPaintPol_);
    w.Image4->move(w.Image4->x(), g.yB - 74);
    w.Image4->show();
    w.Image3->show();
    // The polar diagram, drawn column by column while the dish picture runs along the arc.
    QPoint previous(g.xC(), g.yB);
    // Each column moves the dish picture, repaints, pumps events and sleeps 150 ms, so the
    // animation takes kFineColumns × 150 ms.
    for (int j = 0; j < kFineColumns; ++j) {
        const PolarStep step = drawPolarColumn(image, g, style(), run.fine, noiseNz_, curveColor, j, previous);
        w.Image3->move(step.dishTopLeft);
        w.Image1->update();
        busy.showProgress();
        clock_.sleep(150);
    }
    finishPolar(image, g, curveColor, previous);
    drawBeamResults(run);
    // Set only after a completed run is drawn; dumpBeam and the Save file name read it.
    lastBeam_ = run;
    w.Image3->hide();
    w.Image1->update();
    form_.repaint();
}

void DishController::drawBeamResults(const BeamPatternRun& run) {
    TForm6& w = *beamWindow_;
    QImage& image = w.Image1->canvas();
    const BeamChartGeometry& g = chart_;
    drawFineCurve(image, g, run.fine, beamRfColor(style(), chartPaintPol_), w.SpinEdit2->value());
    drawBeamWidth(image, g, style(), run.width);
    BeamTableInput table;
    table.thetaTDeg = run.theory.thetaTDeg;
    table.thetaMDeg = run.width.thetaMDeg;
    table.widthAtLeast = run.width.atLeast();
    table.gainTDb = run.theory.gainTDb;
    table.gainMDb = run.gainMDb;
    table.apertureM = run.theory.apertureM;
    table.centreDbm = run.centreDbm;
    table.maxDbm = run.width.maxDbm;
    table.minDbm = run.width.minDbm;
    table.snrODb = run.snrODb;
    drawBeamTable(image, g, beamTableTexts(table));
}

QString DishController::dumpBeam() const {
    return beamWindow_ ? beamDumpText(lastBeam_) : QStringLiteral("no beam pattern window\n");
}

// ---- " FineTune " --------------------------------------------------------------------------------------

// The fine tune's points and parabola on the last beam pattern's chart, and its dialog.
class DishController::FineHost final : public HostFrame<FineTuneHost> {
public:
    // g_ is a copy of chart_, so the topDb taken from SpinEdit1 changes only the fine tune's
    // drawing, not the stored chart.
    FineHost(DishController& c, Measurement& busy, const DishTheory& theory)
        : HostFrame(c, busy), theory_(theory), image_(w_.Image1->canvas()), g_(c.chart_),
          rf_(beamRfColor(c.style(), c.paintPol())) {
        g_.topDb = w_.SpinEdit1->value();  // the last beam pattern's chart, or the start-up geometry
    }

    void started(const DishStart& start) override {
        const QPoint at(g_.xC(), g_.y(start.centreDbm));
        // The pixel is set only inside the image. D3_ comes from the start levels and is later
        // passed to both parabola drawings.
        if (image_.rect().contains(at)) image_.setPixel(at, qRgb(0, 0, 0));
        c_.keepNoise(start);
        D3_ = fineTuneD3(start.centreDbm, c_.state_.Signal.NoiseLevelDbm);
    }

    void pointMeasured(FineTunePoint point, double levelDbm) override {
        // East and West lie symmetrically around column 200, at half thetaTDeg divided by g_.a and
        // truncated. With thetaTDeg 3.0 and g_.a 0.25 that is 6, so East is at 194 and West at
        // 206; only the centre marker is blue.
        const int halfBeamColumns = int(theory_.thetaTDeg * 0.5 / g_.a);
        const int column = point == FineTunePoint::East ? 200 - halfBeamColumns
                           : point == FineTunePoint::West ? 200 + halfBeamColumns
                                                          : 200;
        const QRgb centre = point == FineTunePoint::Centre ? qRgb(0, 0, 255) : qRgb(0, 0, 0);
        drawBeamMarker(image_, QPoint(g_.xL + column, g_.y(levelDbm)), rf_, qRgb(255, 255, 255), centre);
        w_.Image1->update();
    }

    double drawFit(const FineTuneFit& fit, double Rc) override {
        const FineTuneEdges edges = drawFineTuneParabola(image_, g_, theory_.thetaTDeg, fit.A, fit.B, Rc, D3_);
        drawFineTuneEdges(image_, g_, c_.style(), c_.paintPol(), edges, D3_);
        w_.Image1->update();
        c_.form_.repaint();
        return (edges.Q - edges.Y) * g_.a;
    }

    bool askCorrection(const QString& text, bool offerCorrection) override {
        // Without an offered correction, only an OK dialog appears and false is returned.
        // Otherwise the result is true only for Yes.
        if (!offerCorrection) {
            appDialogs().message(&c_.form_, QString(), text, Dialogs::Buttons::Ok);
            return false;
        }
        return appDialogs().message(&c_.form_, QString(), text, Dialogs::Buttons::YesNo) == Dialogs::Answer::Yes;
    }

private:
    const DishTheory& theory_;
    QImage& image_;
    BeamChartGeometry g_;
    const QRgb rf_;
    double D3_ = 0;
};

void DishController::Button48Click() {
    if (!beamWindow_) {
        form_.setStatus(QStringLiteral(" The beam pattern window is missing: no fine tune "));
        return;
    }
    Measurement busy(form_, meters_);
    stopRequested_ = false;
    FineTuneRequest request{dishRequest()};
    request.paintPol = paintPol();
    request.signalSnr = state_.Signal.SignalSnr;
    FineHost host(*this, busy, request.theory);
    const FineTuneResult r = runFineTune(tuner_, clock_, request, host);
    state_.Tuning.SignalInfo = r.signalInfo;
    // A zero tuneFreqKhz keeps the stored tuning frequency, and lastFineTune_ changes only for a
    // completed run. When the run ends Done, the status is whatever the host set last.
    if (r.tuneFreqKhz != 0) state_.Tuning.TuneFreqKhz = r.tuneFreqKhz;
    if (r.run.done) lastFineTune_ = r.run;
    if (r.end != DishRunEnd::Done) form_.setStatus(dishRunEndStatus(r.end, request.memorySlot, r.leftStart));
}

QString DishController::dumpFineTune() const {
    return beamWindow_ ? fineTuneDumpText(lastFineTune_) : QStringLiteral("no beam pattern window\n");
}

// ---- The beam-pattern window's "Save" ----------------------------------------------------------------

QImage DishController::beamPicture(const QDateTime& when) const {
    // Without a beam window the picture is empty. Image3 and Image4 are passed with their
    // positions and visibility as they currently are.
    if (!beamWindow_) return QImage();
    const TForm6& w = *beamWindow_;
    return beamSavePicture(w.Image1->canvas(), chart_, w.Edit1->text(), when, w.Image3->canvas(), w.Image3->pos(),
                           w.Image3->isVisible(), w.Image4->canvas(), w.Image4->pos(), w.Image4->isVisible(),
                           style().ColorText);
}

void DishController::Form6Button3Click() {
    TForm6& w = *beamWindow_;
    const SharedState& s = state_;
    const QDateTime now = clock_.now();
    // The folder is created if needed; if that fails, a dialog names it and nothing is saved.
    const QString folder = s.Paths.ProgramDir + QStringLiteral("/Satellites/") + s.Site.SatFolder + QStringLiteral("/BeamPatterns");
    if (!QDir().mkpath(folder)) {
        appDialogs().message(&w, QString(), QStringLiteral("Cannot create the folder ") + folder, Dialogs::Buttons::Ok);
        return;
    }
    // The name uses the last completed pattern's frequency, else the transponder frequency rounded
    // to MHz as in setDishTuning, together with chartPaintPol_.
    const int32_t freqMhz = lastBeam_.done ? lastBeam_.theory.freqMhz : (s.Tuning.TransponderFreqKhz + 500) / 1000;
    const QString suggested = folder + QStringLiteral("/") + beamSaveFileName(s.Site.SatDateTag, now, freqMhz, chartPaintPol_);
    const std::optional<QString> chosen = appDialogs().saveFile(
        &w, QStringLiteral("   S A V I N G    P A T T E R N S    "), suggested, QStringLiteral("JPEG (*.jpg)"));
    // Cancel or an empty name does nothing.
    if (!chosen || chosen->isEmpty()) return;
    QString path = *chosen;
    // The suffix check ignores case: "a.JPG" is kept, while "a" becomes "a.jpg". The same now is
    // used for both the name and the picture.
    if (!path.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive)) path += QStringLiteral(".jpg");
    if (!saveJpeg(beamPicture(now), path, nullptr)) {
        appDialogs().message(&w, QString(), QStringLiteral("Cannot write ") + path, Dialogs::Buttons::Ok);
        return;
    }
    form_.setStatus(QStringLiteral(" Beam pattern saved: ") + path);
}
