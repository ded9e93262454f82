/*
 * Connects the main window's and the spectrum window's controls to the RF registration and to the
 * HR (dF) column walk, and puts their results on screen. Button38Click is the main path. It reads
 * the form into RegistrationParams and, in dF mode, first prepares the guide with hrFirstStage. It
 * then runs RegistrationSession through the RegistrationWindow host and shows the end texts. After
 * a dF run that was not stopped, hrSecondStage runs HrWalkSession through the HrWalkWindow host
 * and stores the walk's columns, shapes and carriers in the SpectrumContext. Button67Click and
 * dumpHr later read those stored results. Both sessions stop on Stops.StopFlag, which
 * Button38Click sets to 0 before a run and Button66Click sets to 1. The constructor installs
 * PaintHr and RepaintRegistered into the SpectrumContext, and the destructor clears them so that
 * no callback keeps a pointer to a destroyed controller.
 */
#include "spectrum/RegistrationController.h"

#include <QApplication>
#include <QPainter>
#include <QTextStream>

#include "app/SharedState.h"
#include "blindscan/CandidateScan.h"
#include "blindscan/FoundTable.h"
#include "common/NumberText.h"
#include "common/TextDrawing.h"
#include "feedreport/FeedReportData.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "spectrum/HrWalkSession.h"
#include "spectrum/RegistrationSession.h"
#include "spectrum/SpectrumContext.h"
#include "spectrum/SpectrumDump.h"
#include "spectrum/SpectrumFile.h"
#include "spectrum/SpectrumPainter.h"
#include "tuner/TuningOperations.h"
#include "ui/MeasurementGuard.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"

namespace {
// Raised range end of the guide registration: the points past the view's end that the last
// columns' curve needs.
constexpr int32_t kGuideRangeExtraMhz = 18;
// Shown in Label55 once the guide is drawn, while the walk's threshold is being set.
const QString kThresholdHint = QStringLiteral(" Set the analysis threshold on the RF spectrum ");

// Polarization 0 takes the H colour and any other value takes the V colour.
QRgb curveColorOf(const PlotState& plot, int32_t polarization) {
    return polarization == 0 ? plot.ColorRfH : plot.ColorRfV;
}

// The trace geometry on the spectrum window's plot as it stands, its scale from the range edits.
HrGeometry hrGeometryOf(PlotState& plot, int32_t spinEdit1, int32_t spinEdit3, float noiseDbm, float lnbNoiseFigure) {
    // Writes the scale into the plot as well as into the geometry. For example, SpinEdit1 = 30,
    // SpinEdit3 = 80 and a plot height of 400 give a top of -30 dBm and 50/400 = 0.125 dB per
    // pixel. The max(1, …) avoids a zero height, and the 0.0001 floor keeps the scale positive
    // when SpinEdit3 is not above SpinEdit1.
    plot.TopLevelDbm = -float(spinEdit1);
    plot.DbPerPixel = std::max(0.0001f, float(spinEdit3 - spinEdit1) / float(std::max(1, plot.plotHeight())));
    HrGeometry g;
    g.PlotLeft = plot.PlotLeft;
    g.PlotTop = plot.PlotTop;
    // The cap keeps PlotLeft + Columns + 2 inside the trace's kHrTraceSize entries.
    g.Columns = std::min(plot.plotWidth(), kHrTraceSize - plot.PlotLeft - 2);
    g.TopLevelDbm = plot.TopLevelDbm;
    g.DbPerPixel = plot.DbPerPixel;
    g.NoiseLevelDbm = noiseDbm;
    g.JitterRows = hrJitterRows(lnbNoiseFigure, g.DbPerPixel);
    return g;
}

// The HR scale: its top at most 25 dB above the noise, its bottom 10 dB below it.
void setHrScale(TForm0& f0, float noiseDbm) {
    // The blockers stop the two spin edits from emitting change signals while they are set here.
    const QSignalBlocker b1(f0.SpinEdit1), b3(f0.SpinEdit3);
    // SpinEdit1 holds the negated top level. With noise at -52 and SpinEdit1 = 20, the top of -20
    // lies above -27, so SpinEdit1 becomes 27. A top already at or below noise + 25 is kept.
    if (-f0.SpinEdit1->value() > noiseDbm + 25) f0.SpinEdit1->setValue(-roundHalfEven(noiseDbm + 25));
    // The bottom is always reset. Noise at -52 gives 62, that is -62 dBm.
    f0.SpinEdit3->setValue(-roundHalfEven(noiseDbm - 10));
}
}  // namespace

// ---- The registration's host ------------------------------------------------------------------------

// The registration's steps on the main window's status line, progress bar and time text.
class RegistrationController::RegistrationWindow final : public RegistrationHost {
public:
    // p_ is kept as a reference, so the parameters must outlive the host; in Button38Click both
    // live in the same scope.
    RegistrationWindow(RegistrationController& c, const RegistrationParams& p, QColor curveColor)
        : c_(c), f_(c.form_), p_(p), curveColor_(curveColor) {}

    // Without "Add" the spectrum is cleaned before the 10 ms wait as well as after it. The
    // progress bar takes the curve colour and restarts at a width of 5.
    void started(const QString& status) override {
        if (!p_.Add) c_.call(c_.links_.cleanSpectrum);
        c_.clock_.sleep(10);
        f_.Edit17->setText(status);
        f_.Shape9->setBrushColor(curveColor_);
        f_.Shape9->setPenColor(curveColor_);
        f_.Shape9->resize(5, f_.Shape9->height());
        f_.Shape9->show();
        c_.call(c_.links_.cleanSpectrum);
    }
    void pgcMeasured(const QString& status) override { f_.Edit17->setText(status); }
    // Copies the frequency being scanned into the shared tuning state.
    void scanPointAt(int32_t freqKhz) override { c_.state_.Tuning.TransponderFreqKhz = freqKhz; }
    // Pumping messages here is what lets a click on Button66 set StopFlag, which stopRequested
    // then reads.
    void showProgress(const RegistrationProgress& progress) override {
        f_.Shape9->resize(progress.ShapeWidth, f_.Shape9->height());
        f_.Label55->setText(progress.TimeLabel);
        pumpMessages();
    }
    bool stopRequested() override { return c_.state_.Stops.StopFlag == 1; }

private:
    RegistrationController& c_;
    TForm1& f_;
    const RegistrationParams& p_;
    const QColor curveColor_;
};

// ---- Construction --------------------------------------------------------------------------------------

RegistrationController::RegistrationController(TForm1& form, TForm0* spectrumWindow, SharedState& state,
                                               SpectrumContext& spectrum, TunerDevice& tuner, Clock& clock,
                                               MeterOperations& meters, Links links)
    : form_(form), spectrumWindow_(spectrumWindow), state_(state), sp_(spectrum), tuner_(tuner), clock_(clock),
      meters_(meters), links_(std::move(links)) {
    // The callbacks capture this; the destructor clears them again.
    connectControls();
    sp_.PaintHr = [this] { Button67Click(); };
    sp_.RepaintRegistered = [this] { repaintRegistered(); };
}

RegistrationController::~RegistrationController() {
    sp_.PaintHr = nullptr;
    sp_.RepaintRegistered = nullptr;
}

void RegistrationController::connectControls() {
    TForm1& f = form_;
    // Button15 repaints the view through the same handler as CheckBox19.
    const std::pair<QPushButton*, void (RegistrationController::*)()> buttons[] = {
        {f.Button38, &RegistrationController::Button38Click}, {f.Button66, &RegistrationController::Button66Click},
        {f.Button15, &RegistrationController::CheckBox19Click}, {f.Button14, &RegistrationController::Button14Click},
        {f.Button17, &RegistrationController::Button17Click}, {f.Button25, &RegistrationController::Button25Click},
        {f.Button26, &RegistrationController::Button26Click}, {f.Button67, &RegistrationController::Button67Click},
        {f.Button68, &RegistrationController::Button68Click}};
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
    connect(f.Edit20, &QLineEdit::textChanged, this, [this] { Edit20Change(); });
    ui::onOwnClick(f.GroupBox9, [this] { GroupBox9Click(); });
    ui::onOwnClick(f.GroupBox13, [this] { GroupBox13Click(); });
    connect(f.RadioGroup1, &ui::RadioGroup::clicked, this, [this] { RadioGroup1Click(); });
    connect(f.RadioGroup2, &ui::RadioGroup::clicked, this, [this] { RadioGroup1Click(); });
    connect(f.CheckBox19, &QCheckBox::toggled, this, [this] { CheckBox19Click(); });
    connect(f.CheckBox52, &QCheckBox::toggled, this, [this] { CheckBox52Click(); });
    // The colour buttons are found by object name, and a name with no matching button is skipped.
    // Each button's number is passed to pickSpectrumColor, which maps it to a swatch.
    for (int button : {20, 21, 22, 23, 24, 29, 30, 31}) {
        QPushButton* b = f.findChild<QPushButton*>(QStringLiteral("Button%1").arg(button));
        if (b) connect(b, &QPushButton::clicked, this, [this, button] { pickSpectrumColor(button); });
    }
    // "Sidebar" and "Potting" exclude each other; "Potting" is off while both polarizations are shown.
    connect(f.CheckBox8, &QCheckBox::toggled, this, [&f](bool on) {
        // Checking "Sidebar" clears "Potting".
        if (on) f.CheckBox6->setChecked(false);
    });
    connect(f.CheckBox6, &QCheckBox::toggled, this, [&f](bool on) {
        // Checking "Potting" clears "Sidebar".
        if (on) f.CheckBox8->setChecked(false);
        // When CheckBox4 and CheckBox5 are both checked, "Potting" is unchecked again at once. The
        // signal this emits carries on = false, so it changes nothing further.
        if (on && f.CheckBox4->isChecked() && f.CheckBox5->isChecked()) f.CheckBox6->setChecked(false);
    });
}

// ---- "  Spectrum   " -----------------------------------------------------------------------------------

// The option panel (style buttons and blind-scan options) lies over the tuning group.
void RegistrationController::GroupBox9Click() { form_.Panel2->show(); }
void RegistrationController::GroupBox13Click() { form_.Panel2->hide(); }

// Writes the edits back into the shared state first: the transponder frequency, the noise level
// and the polarization (combo index 1 gives 1, any other index gives 0). Text that does not parse
// keeps the current value. The parameters then copy from that state.
RegistrationParams RegistrationController::registrationParams() {
    SharedState& s = state_;
    TForm1& f = form_;
    s.Tuning.TransponderFreqKhz = strToIntDef(f.Edit23->text(), s.Tuning.TransponderFreqKhz);
    s.Signal.NoiseLevelDbm = float(decimalOrDefault(f.Edit6->text(), double(s.Signal.NoiseLevelDbm)));
    s.Tuning.Polarization = f.ComboBox1->currentIndex() == 1 ? 1 : 0;

    RegistrationParams p;
    // With no radio item selected, the 6 MHz mode is used.
    p.Mode = f.RadioGroup1->itemIndex() < 0 ? kMode6Mhz : f.RadioGroup1->itemIndex();
    p.Add = f.CheckBox2->isChecked();
    p.Calibr = f.CheckBox10->isChecked();
    p.Averaging = f.CheckBox29->isChecked();
    p.Pgc = f.CheckBox37->isChecked();
    p.UsbFilter = f.CheckBox11->isChecked();
    p.ReadingsPerPoint = f.SpinEdit16->value();
    p.NoiseLevelDbm = s.Signal.NoiseLevelDbm;
    p.Polarization = s.Tuning.Polarization;
    p.Plan = s.Plan;
    p.RegStartText = f.Edit13->text();
    p.RegStopText = f.Edit14->text();
    p.MhzPerPixel = sp_.plot.MhzPerPixel;
    p.SatPosition = s.Site.SatPosition;
    p.SatName = f.Edit2->text();
    p.SiteLatitude = f.Edit3->text();
    p.SiteLongitude = f.Edit7->text();
    return p;
}

void RegistrationController::Button38Click() {
    // Every later step, showRegistrationEnd and hrFirstStage included, dereferences the spectrum
    // window, so the handler ends here without one.
    if (!spectrumWindow_) {
        form_.setStatus(QStringLiteral(" The spectrum window is missing: no registration "));
        return;
    }
    TForm0& w = *spectrumWindow_;
    const ui::MeasurementGuard input([this] { form_.noteDroppedInput(); });  // only STOP acts meanwhile
    form_.showSpectrumWindow();  // the registration is drawn there
    QApplication::setOverrideCursor(Qt::WaitCursor);
    form_.Button66->show();
    // Clearing StopFlag before the run keeps an earlier STOP from ending this run at its first
    // point.
    state_.Stops.StopFlag = 0;
    sp_.HrPresent = 0;
    sp_.HrRunning = 0;
    meters_.stopMeterTick();  // the registration has the tuner to itself
    w.Shape3->hide();
    w.Image2->hide();
    form_.Shape10->hide();
    w.Label2->setText(QStringLiteral(" "));
    call(links_.restoreScanBoxes);

    // The parameters are read only after the window has been reset.
    RegistrationParams p = registrationParams();
    const QColor curveColor(p.Polarization == 1 ? sp_.plot.ColorRfV : sp_.plot.ColorRfH);
    const bool hr = p.Mode == kModeDf;
    // hrFirstStage changes p itself (Calibr and a raised RegStopOffsetMhz), so the session
    // registers that wider range.
    if (hr) hrFirstStage(p);  // "dF": a pale guide, read every MHz, first
    RegistrationWindow host(*this, p, curveColor);
    // The session runs to completion or to a stop. In between, the host's callbacks update the
    // status line, the progress bar and the tuning frequency.
    const RegistrationResult r = RegistrationSession(sp_.arrays).run(tuner_, clock_, p, host);
    showRegistrationEnd(r);
    // Only a run that was not stopped reports its range, using the offsets from p, which in dF
    // mode are the raised ones.
    if (!r.Stopped && sp_.Registered) sp_.Registered(p.Polarization, p.Plan.RegStartOffsetMhz, p.Plan.RegStopOffsetMhz);
    // hrSecondStage repaints through CheckBox19Click itself, so that repaint is called here only
    // on the other paths.
    if (hr && !r.Stopped)
        hrSecondStage();  // the column walk over the guide
    else
        CheckBox19Click();
    // Cleared here as well, because a stopped dF run never reaches hrSecondStage, which clears it
    // too.
    sp_.HrRunning = 0;
    // Pairs with the wait cursor set at the start.
    QApplication::restoreOverrideCursor();
    if (sp_.PlaySound) sp_.PlaySound(QStringLiteral("Eng/camera-click-1.ogg"));  // relative to the working folder
    form_.Button66->hide();
    w.Button7->hide();
    form_.update();
}

// The time mark on the picture, the end texts, the caption.
void RegistrationController::showRegistrationEnd(const RegistrationResult& r) {
    // This needs the spectrum window, which Button38Click has already checked.
    TForm0& w = *spectrumWindow_;
    TForm1& f = form_;
    // Only the 3 and 6 MHz modes produce a time mark. It is drawn in black on an opaque white box,
    // 14 px right of the plot's left edge.
    if (!r.TimeMark.isEmpty()) {
        QPainter painter(&w.Image1->canvas());
        painter.setFont(tahomaFont(8));
        painter.setPen(Qt::black);
        painter.setBackgroundMode(Qt::OpaqueMode);
        painter.setBackground(Qt::white);
        drawTextAt(painter, sp_.plot.PlotLeft + 14, 11, r.TimeMark);
        w.Image1->update();
        f.Edit17->setText(r.TimeStatus);
    }
    // Follows the result's request to switch "Calibr" off.
    if (r.UncheckCalibr) f.CheckBox10->setChecked(false);
    f.Label55->setText(QStringLiteral(" "));
    // Edit17 is written in turn with the executed time and then with FinalStatus, which is what
    // stays shown.
    f.Edit17->setText(r.ExecutedStatus);
    w.Edit1->setText(r.Caption);
    w.Label2->setText(r.FinalStatus);
    f.Edit17->setText(r.FinalStatus);
    f.Shape9->hide();
}

void RegistrationController::Button66Click() {
    // Both hosts' stopRequested read this flag. Hiding the button allows one press per run.
    state_.Stops.StopFlag = 1;
    form_.Button66->hide();
}

// RadioGroup2's clicks also come here. HrPresent becomes -1 in dF mode and 0 otherwise.
void RegistrationController::RadioGroup1Click() {
    TForm1& f = form_;
    const bool hr = f.RadioGroup1->itemIndex() == kModeDf;
    sp_.HrPresent = hr ? -1 : 0;
    f.Label61->setText(hr ? QStringLiteral("HR spectrum Mode") : QStringLiteral("RF spectrum Mode"));
    QPalette pal = f.Label61->palette();
    pal.setColor(QPalette::WindowText, hr ? Qt::red : Qt::black);
    f.Label61->setPalette(pal);
    // The HR trace's own commands and smoothing come with the HR mode.
    f.Button67->setVisible(hr);
    f.Button68->setVisible(hr);
    f.RadioGroup2->setVisible(hr);
}

// Runs the same handler that a click would, so the label and the HR buttons follow the new item.
void RegistrationController::selectFrequencyStep(int item) {
    form_.RadioGroup1->setItemIndex(item);
    RadioGroup1Click();
}

void RegistrationController::CheckBox19Click() {
    if (!spectrumWindow_) return;  // nothing to paint on
    const SharedState& s = state_;
    form_.showSpectrumWindow();  // the spectrum is painted there
    // Shows the V/R half (1) unless CheckBox5 is checked, in which case it shows the H/L half (0).
    copyRegisteredToView(sp_.arrays, form_.CheckBox5->isChecked() ? 0 : 1, s.Plan.RegStartOffsetMhz, s.Plan.RegStopOffsetMhz);
    call(links_.paintSpectrum);
}

// ---- Spectrum file, standard, threshold ----------------------------------------------------------------

void RegistrationController::Button14Click() {
    // The header is prefilled with the current edit texts and the caption before the file is read.
    SharedState& s = state_;
    TForm1& f = form_;
    if (spectrumWindow_) spectrumWindow_->Shape3->hide();
    const std::optional<QString> path =
        appDialogs().openFile(&f, QStringLiteral("   L O A D   RF - S P E C T R U M   "),
                              spectrumsFolder(s.Paths.ProgramDir, s.Site.SatFolder) + s.Site.SatDateTag,
                              QStringLiteral(" RF-spectrum  (*.rfs);; All (*)"));
    if (path) {
        const QString caption = spectrumWindow_ ? spectrumWindow_->Edit1->text() : QString();
        RfsHeader h{caption, f.Edit18->text(), f.Edit25->text(), f.Edit13->text(), f.Edit14->text(), f.Edit26->text(),
                    f.Edit9->text(), f.Edit10->text(), f.Edit11->text(), f.Edit6->text(), f.Edit19->text()};
        const RfsLoadReport report = readRfsFile(*path, h, sp_.arrays.SpecView);
        if (!report.Opened) {
            appDialogs().message(&f, QStringLiteral("Error"), report.Error, Dialogs::Buttons::Ok);
        } else {
            // Both polarizations are marked as measured, since one file supplies both.
            sp_.arrays.CurveMeasured[0] = sp_.arrays.CurveMeasured[1] = true;  // a file holds both polarizations
            if (spectrumWindow_) spectrumWindow_->Edit1->setText(QStringLiteral("Loaded ") + h.Caption);
            f.Edit17->setText(rfsLoadStatus(report, h.Caption));
            f.Edit25->setText(h.BandMinMhz);
            f.Edit13->setText(h.RegStartMhz);
            f.Edit14->setText(h.RegStopMhz);
            f.Edit26->setText(h.BandMaxMhz);
            f.Edit9->setText(h.Lo1);
            f.Edit10->setText(h.Lo2);
            f.Edit11->setText(h.FswapMhz);
            f.Edit6->setText(h.NoiseDbm);
            f.Edit19->setText(h.Scale);
        }
    }
    // The arrays are applied even when the dialog was cancelled or the file failed to open.
    applyLoadedSpectrum(sp_.arrays);
    sp_.HrTraceValid = false;  // SpecPol holds per-MHz levels again
    // Switching to item 0 (1 MHz) and running the handler hides the HR-only controls.
    f.RadioGroup1->setItemIndex(0);
    RadioGroup1Click();
    if (!f.CheckBox2->isChecked()) call(links_.applyBand);  // "Apply" the band of the file
    CheckBox19Click();
}

void RegistrationController::Button17Click() {
    form_.showSpectrumWindow();
    takeStandard(sp_.arrays);
}

void RegistrationController::Edit20Change() {
    SharedState& s = state_;
    // The edit holds the threshold negated: "-45" stores 45. Text that does not parse leaves the
    // stored threshold unchanged.
    if (!spectrumWindow_) {  // no spectrum window: the threshold alone
        if (const auto v = parseDecimal(form_.Edit20->text())) s.Signal.ThresholdDb = float(-*v);
        return;
    }
    TForm0& w = *spectrumWindow_;
    // From the edit text and the window's scale, this gets the threshold, the slider position and
    // the marker's top row.
    const ThresholdView v =
        thresholdFromText(sp_.plot, w.SpinEdit1->value(), w.SpinEdit3->value(), form_.Edit20->text(), s.Signal.ThresholdDb);
    s.Signal.ThresholdDb = v.ThresholdDb;
    // The slider follows without writing the edit back while the user types.
    const QSignalBlocker block(w.TrackBar2);
    w.TrackBar2->setValue(v.TrackBarPosition);
    w.Shape2->move(w.Shape2->x(), v.ShapeTop);
}

void RegistrationController::resetSpectrumArrays(const std::vector<float>& reference) {
    // The noise level comes from Edit6, or from the stored level when that text does not parse.
    loadStandardAtStart(sp_.arrays, float(decimalOrDefault(form_.Edit6->text(), double(state_.Signal.NoiseLevelDbm))),
                        reference);
}

void RegistrationController::copyReferenceToDisplay() { showStandard(sp_.arrays); }

std::vector<float> RegistrationController::referenceSpectrum() const { return standardForSettings(sp_.arrays); }

QString RegistrationController::dumpSpectrum(const QStringList& args, QTextStream& out) {
    return ::dumpSpectrum(sp_.arrays, state_.Plan.RegStartOffsetMhz, state_.Plan.RegStopOffsetMhz, args, out);
}

// ---- Display style -------------------------------------------------------------------------------------

void RegistrationController::Button25Click() {
    TForm1& f = form_;
    // After the preset is applied, the swatches copy its colours so that they match the plot.
    applyColorPreset(sp_.plot, ColorPreset::PaperDiagram);
    const PlotState& p = sp_.plot;
    const std::pair<ui::Shape*, QRgb> swatches[] = {{f.Shape1, p.ColorRfV}, {f.Shape2, p.ColorRfH}, {f.Shape3, p.ColorBack},
                                                    {f.Shape4, p.ColorNet}, {f.Shape5, p.ColorText}, {f.Shape6, p.ColorSnrV},
                                                    {f.Shape7, p.ColorSnrH}, {f.Shape8, p.ColorSnrIq}};
    for (const auto& [shape, color] : swatches) shape->setBrushColor(QColor(color));
    f.SpinEdit4->setValue(1);
    f.SpinEdit5->setValue(1);
}

void RegistrationController::Button26Click() {
    TForm1& f = form_;
    // Only the three SNR swatches are set here, to fixed colours.
    applyColorPreset(sp_.plot, ColorPreset::Oscillograph);
    f.Shape6->setBrushColor(Qt::cyan);
    f.Shape7->setBrushColor(Qt::yellow);
    f.Shape8->setBrushColor(Qt::green);
    f.SpinEdit4->setValue(1);
    f.SpinEdit5->setValue(1);
}

void RegistrationController::pickSpectrumColor(int button) {
    TForm1& f = form_;
    PlotState& p = sp_.plot;
    struct Target {
        ui::Shape* swatch;
        QRgb* color;
    };
    Target t{nullptr, nullptr};
    // Buttons 20–24 and 29–31 each map to one swatch and one plot colour. Any other number returns
    // before a dialog opens.
    switch (button) {
    case 20: t = {f.Shape1, &p.ColorRfV}; break;
    case 21: t = {f.Shape2, &p.ColorRfH}; break;
    case 22: t = {f.Shape3, &p.ColorBack}; break;
    case 23: t = {f.Shape4, &p.ColorNet}; break;
    case 24: t = {f.Shape5, &p.ColorText}; break;
    case 29: t = {f.Shape6, &p.ColorSnrV}; break;
    case 30: t = {f.Shape7, &p.ColorSnrH}; break;
    case 31: t = {f.Shape8, &p.ColorSnrIq}; break;
    default: return;
    }
    // Cancel leaves the dialog's preset, the swatch colour, as the chosen one.
    const std::optional<QColor> chosen = appDialogs().color(&f, t.swatch->brushColor());
    if (chosen) t.swatch->setBrushColor(*chosen);
    // A cancelled dialog writes the swatch's existing colour back.
    const QRgb value = (chosen ? *chosen : t.swatch->brushColor()).rgb();
    // The net colour (button 23) goes through applyNetColor, while every other colour is written
    // directly.
    if (button == 23)
        applyNetColor(p, value);
    else
        *t.color = value;
}

// ---- HR spectrum ---------------------------------------------------------------------------------------

// The walk's window: the controls it reads at every column and the picture it draws on.
class RegistrationController::HrWalkWindow final : public HrWalkHost {
public:
    // background_ is a copy of the canvas at the start of the walk, the guide picture that
    // traceChanged restores under the columns. startMs_ times the progress text.
    HrWalkWindow(RegistrationController& c, const HrGeometry& g, QRgb color, bool potting)
        : c_(c), f1_(c.form_), w_(*c.spectrumWindow_), sp_(c.sp_), g_(g), color_(color), potting_(potting),
          background_(w_.Image1->canvas().copy()), startMs_(c.clock_.nowMs()) {}

    void pumpMessages() override { ::pumpMessages(); }
    bool stopRequested() override { return c_.state_.Stops.StopFlag == 1; }
    // Uses the threshold typed in Edit20, or the negated stored threshold when that text does not
    // parse.
    double thresholdDbm() override { return decimalOrDefault(f1_.Edit20->text(), -double(c_.state_.Signal.ThresholdDb)); }
    SymbolRateLimits readLimits() override {
        // The limit edits' enabled state and texts are refreshed first, then the limits are read
        // from the same controls.
        c_.CheckBox52Click();
        return symbolRateLimits(f1_.CheckBox52->isChecked(), f1_.CheckBox29->isChecked(), w_.SpinEdit6->value(),
                                f1_.Edit28->text(), f1_.Edit29->text());
    }
    std::span<const float> guideLevels() override {
        // This is the first Columns + 2 entries of SpecLast; a negative column count gives an
        // empty span.
        return std::span<const float>(sp_.arrays.SpecLast.data(), size_t(std::max(0, g_.Columns + 2)));
    }
    int32_t& jumpRequestKhz() override { return c_.state_.Stops.ScanJumpKhz; }
    HrWalkPosition& position() override { return sp_.HrWalk; }
    void progress(int32_t k) override {
        // 418 px means the full bar. With 400 columns and k = 200, the width is round(1.045 × 200)
        // = 209.
        f1_.Shape9->resize(roundHalfEven(418.0 / std::max(1, g_.Columns) * k), f1_.Shape9->height());
        const int64_t t = c_.clock_.nowMs() - startMs_;
        // The time estimate appears only after 30 s of walking.
        if (t > 30000) f1_.Label55->setText(progressTimeText(t, k, g_.Columns - k));
    }
    void repeated(int32_t kj) override { w_.Label2->setText(QStringLiteral("  Kj = ") + QString::number(kj)); }
    void traceChanged(int32_t from, int32_t to) override {
        QImage& image = w_.Image1->canvas();
        // The range is widened by one column on each side and clamped to the plot. If nothing is
        // left, there is nothing to draw.
        from = std::max(from - 1, g_.PlotLeft);
        to = std::min(to + 1, g_.PlotLeft + g_.Columns);
        if (to < from) return;
        // The guide picture under the columns first, then the trace over it.
        QPainter p(&image);
        // Restores the full-height strip of the guide picture, so that the old trace pixels
        // disappear.
        p.drawImage(QRect(from, 0, to - from + 1, image.height()), background_,
                    QRect(from, 0, to - from + 1, image.height()));
        if (potting_) {
            // "Potting": the inside of the shapes in a quarter of the curve colour.
            const int32_t noiseRow = g_.rowOf(g_.NoiseLevelDbm);
            // An alpha of 64 out of 255 gives the quarter-strength fill.
            const QColor fill = QColor::fromRgba(qRgba(qRed(color_), qGreen(color_), qBlue(color_), 64));
            for (int32_t x = from; x <= to; ++x)
                if (sp_.Hr.Y[size_t(x)] < noiseRow - g_.JitterRows)
                    p.fillRect(x, sp_.Hr.Y[size_t(x)], 1, noiseRow - sp_.Hr.Y[size_t(x)], fill);
        }
        p.end();
        drawHrTrace(image, sp_.Hr, from, to, color_);
        w_.Image1->update();
    }
    void newCarrier(const NewCarrier& c, const HrCarrierShape& shape, const HrCarrierAnalysis& analysis) override {
        // Kept for hrSecondStage, which copies them into the SpectrumContext after the walk.
        shapes.push_back(shape);
        carriers.push_back({c.row, analysis});
        w_.Label2->setText(QStringLiteral(" K=") + QString::number(c_.state_.Found.TransponderCount));
        f1_.Edit17->setText(c.statusLine);
        // The label is drawn into background_, so every later strip restoration keeps it.
        QPainter p(&background_);
        p.setFont(tahomaFont(7));
        // The label colour inverts the background's RGB; a black background gives white.
        p.setPen(QColor(0xFFFFFF ^ (sp_.plot.ColorBack & 0xFFFFFF)));
        // CarrierLabels.place returns the row at which this label is drawn, between PlotBottom - 3
        // and PlotTop + 30.
        const int labelY = sp_.plot.CarrierLabels.place(p, shape.Centre - 6, sp_.plot.PlotBottom - 3, sp_.plot.PlotTop + 30, c.label);
        DrawVertText(p, shape.Centre - 6, labelY, c.label);
        p.end();
        // Redraws eight columns on each side of the carrier, so the new label appears under the
        // trace.
        traceChanged(shape.Centre - 8, shape.Centre + 8);
    }

    // These are public so that hrSecondStage can read them once the session has returned.
    std::vector<HrCarrierShape> shapes;
    std::vector<SpectrumContext::HrCarrierRow> carriers;

private:
    RegistrationController& c_;
    TForm1& f1_;
    TForm0& w_;
    SpectrumContext& sp_;
    HrGeometry g_;
    QRgb color_;
    bool potting_;
    QImage background_;
    int64_t startMs_;
};

void RegistrationController::CheckBox52Click() {
    TForm1& f = form_;
    const SymbolRateLimits l =
        symbolRateLimits(f.CheckBox52->isChecked(), f.CheckBox29->isChecked(),
                         spectrumWindow_ ? spectrumWindow_->SpinEdit6->value() : 1000, f.Edit28->text(), f.Edit29->text());
    f.Edit28->setEnabled(l.EditsEnabled);
    f.Edit29->setEnabled(l.EditsEnabled);
    f.Edit28->setText(l.MinKsText);
    f.Edit29->setText(l.MaxKsText);
}

// This dereferences the spectrum window without a check; Button38Click checks it before calling.
void RegistrationController::hrFirstStage(RegistrationParams& p) {
    SharedState& s = state_;
    TForm1& f = form_;
    const float noise = s.Signal.NoiseLevelDbm;
    if (!p.Add) {
        // Without "Add", autoscale is turned off and the HR scale is set from the noise level.
        spectrumWindow_->CheckBox1->setChecked(false);
        setHrScale(*spectrumWindow_, noise);
    }
    sp_.HrPresent = -1;
    sp_.HrRunning = -1;
    sp_.HrTraceValid = false;
    // The guide is calibrated against the standard spectrum when one has been taken; a standard of
    // 0 dBm everywhere (none in the settings yet) would shift the guide 50 dB below the sky and no
    // column would reach the threshold.
    const SpecArray& std0 = sp_.arrays.SpecStd;
    const int32_t offset = polOffsetOf(p.Polarization);
    bool haveStandard = false;
    // A standard counts as present if any point of this polarization's half, within the clamped
    // registered range, is nonzero.
    for (int32_t i = std::max(0, p.Plan.RegStartOffsetMhz); i <= std::min(p.Plan.RegStopOffsetMhz, kPolHalfPoints); ++i)
        haveStandard = haveStandard || std0[size_t(offset + i)] != 0.0f;
    f.CheckBox10->setChecked(haveStandard);
    // Sets the form's checkbox and the parameters alike, so the session sees the same choice that
    // is shown.
    p.Calibr = haveStandard;
    // The noise is a 32-bit value read from a text of at most two decimals: the texts keep those two
    // (-52.09 - 3 reads "-55.09", not the widened "-55.0900001525879").
    const auto hundredths = [](double v) { return shortestDecimalText(roundHalfEven(v * 100) / 100.0); };
    // With noise at -52.09, the edits read "-62.09" (Edit20) and "-55.09" (Edit21).
    f.Edit20->setText(hundredths(double(noise) - 10));
    f.Edit21->setText(hundredths(double(noise) - 3));
    call(links_.cleanSpectrum);
    // Example: a stop offset of 2040 becomes 2058, unless kPolHalfPoints is lower, in which case
    // it is capped there.
    p.Plan.RegStopOffsetMhz = std::min(p.Plan.RegStopOffsetMhz + kGuideRangeExtraMhz, kPolHalfPoints);
}

HrWalkRequest RegistrationController::hrWalkRequest(const HrGeometry& g) {
    const SharedState& s = state_;
    TForm1& f = form_;
    HrWalkRequest request;
    HrWalkParams& p = request.walk;
    p.RegStartMhz = s.Plan.RegStartMhz;
    p.RegStopMhz = s.Plan.RegStopMhz;
    // A step of 0 or less in SpinEdit6 becomes 1 kHz.
    p.DfKhz = std::max(1, spectrumWindow_->SpinEdit6->value());
    p.MhzPerPixel = sp_.plot.MhzPerPixel;
    p.Polarization = s.Tuning.Polarization;
    p.Lofs = s.Tuning.Lofs;
    p.Geometry = g;
    p.ClearLoop = f.CheckBox53->isChecked();
    p.Tbs6983 = f.CheckBox29->isChecked();
    // Every new carrier gets the feed report's constellation capture on the program's IQ buffer.
    if (links_.iqWorkspace) {
        const IqWorkspace iq = links_.iqWorkspace();
        p.Analysis.Geometry = iq.geometry;
        p.Analysis.Samples = iq.samples;
    }
    p.Analysis.Points = f.SpinEdit3->value();
    p.Analysis.InputPoint = f.SpinEdit18->value();
    p.Analysis.Mapping.s2x = f.CheckBox49->isChecked();
    p.Analysis.Mapping.scale = double(s.Signal.S2XScale);
    p.Analysis.Mapping.shift = s.Signal.S2XShift;
    p.Analysis.Mapping.hq = f.CheckBox20->isChecked();
    // Default scrambling is requested only when the device has the PLS-select capability.
    request.defaultScrambling = (s.Device.DeviceCaps & kCapPlsSel) != 0;
    request.minLevelRf = f.CheckBox19->isChecked();
    return request;
}

void RegistrationController::hrSecondStage() {
    SharedState& s = state_;
    TForm1& f = form_;
    const int64_t startMs = clock_.nowMs();
    // End of the guide: its pale curve, and the threshold half way between display floor and noise.
    f.Label55->setText(kThresholdHint);
    // Turning "Calibr" off and repainting leaves the guide drawn as registered.
    f.CheckBox10->setChecked(false);
    CheckBox19Click();
    // The floor comes from Edit21, or from noise - 3 when that text does not parse.
    const float floorDbm = float(decimalOrDefault(f.Edit21->text(), double(s.Signal.NoiseLevelDbm) - 3));
    // This is the negated midpoint: a floor of -55.09 and noise of -52.09 give 53.59, that is a
    // threshold of -53.59 dBm.
    s.Signal.ThresholdDb = -(floorDbm + s.Signal.NoiseLevelDbm) / 2;
    f.Edit20->setText(thresholdEditText(s.Signal.ThresholdDb));
    sp_.HrRunning = 0;

    spectrumWindow_->Shape2->show();
    // The walk tunes with the plan's real LNB values.
    s.Tuning.Lofs = s.Plan.realLofs();
    const int32_t pol = s.Tuning.Polarization;
    sp_.arrays.PolOffset = polOffsetOf(pol);
    CheckBox52Click();
    f.CheckBox2->setChecked(true);  // "Add": the walk draws over the guide
    const PlotState& plot = sp_.plot;
    // Resets SpecWork to the noise level for every plot column plus five on each side. Only
    // indices within 0..kPolHalfPoints are written.
    for (int32_t x = plot.PlotLeft - 5; x <= plot.PlotRight + 5; ++x) {
        // Turns a plot column into an offset inside the polarization half; the +5 matches the
        // five-column margin.
        const int32_t i = x + sp_.arrays.PaintStartMhz - plot.PlotLeft - sp_.arrays.SpecBaseMhz + 5;
        if (i >= 0 && i <= kPolHalfPoints) sp_.arrays.SpecWork[size_t(sp_.arrays.PolOffset + i)] = s.Signal.NoiseLevelDbm;
    }
    if (s.Device.DeviceCaps & kCapPlsSel) {
        // The searches run with the default scrambling (the session selects it).
        f.ComboBox9->setCurrentIndex(0);
        f.SpinEdit23->setValue(1);
        s.Tuning.PlsMode = 0;
        s.Tuning.PlsCode = 1;
    }

    const HrGeometry g = hrGeometryOf(sp_.plot, spectrumWindow_->SpinEdit1->value(), spectrumWindow_->SpinEdit3->value(),
                                      s.Signal.NoiseLevelDbm, s.Signal.LnbNoiseFigure);
    const HrWalkRequest request = hrWalkRequest(g);
    // "Potting" comes from CheckBox6.
    HrWalkWindow window(*this, g, curveColorOf(plot, pol), f.CheckBox6->isChecked());
    const HrWalkResult r = HrWalkSession(s.Tuning.SignalInfo, s.Found, sp_.Hr, sp_.arrays).run(tuner_, clock_, request, window);
    // Stored so that Button67Click can resample the columns for another view and dumpHr can list
    // them.
    sp_.HrLast = r;
    sp_.HrShapes = window.shapes;
    sp_.HrCarriers = window.carriers;
    sp_.HrPlot = g;
    // The column span holds the start in MHz, the column step in MHz (DfKhz / 1000) and the column
    // count.
    sp_.HrColumns = HrSpan{double(request.walk.RegStartMhz), double(request.walk.DfKhz) / 1000.0, g.Columns};
    sp_.HrPolarization = pol;
    drawHrWalkEnd(r, g, startMs);
}

// The levels the walk left drawn as the curve over the erased live trace, and the end texts.
void RegistrationController::drawHrWalkEnd(const HrWalkResult& r, const HrGeometry& g, int64_t startMs) {
    TForm0& w = *spectrumWindow_;
    const PlotState& plot = sp_.plot;
    const int32_t pol = sp_.HrPolarization;
    // The flag is set here, before the redraw, so that later repaints and dumps take the walked
    // columns.
    sp_.HrTraceValid = true;
    QImage& image = w.Image1->canvas();
    // Redraws the live trace in the background colour to erase it, then draws the SpecLast curve
    // in its place.
    drawHrTrace(image, sp_.Hr, g.PlotLeft, g.PlotLeft + g.Columns, plot.ColorBack);
    LinFromTo2(image, plot, sp_.arrays.SpecLast, curveColorOf(plot, pol), pol == 0 ? plot.WidthRfH : plot.WidthRfV);
    w.Image1->update();

    sp_.HrElapsedMs = clock_.nowMs() - startMs;
    form_.Edit17->setText(r.End == HrWalkEnd::TableFull ? tableFullStatusText() : scanEndStatusText());
    flashStatus();
    // Label2 shows the whole elapsed seconds and the number of transponders found.
    w.Label2->setText(QString::number(sp_.HrElapsedMs / 1000) + QStringLiteral("s  K=") +
                      QString::number(state_.Found.TransponderCount));
    form_.Label55->setText(QStringLiteral(" "));
}

// The end text in red on yellow for a moment, then in the status line's own colours.
void RegistrationController::flashStatus() {
    ui::Edit* status = form_.Edit17;
    const QPalette normal = status->palette();
    QPalette flash = normal;
    flash.setColor(QPalette::Text, Qt::red);
    flash.setColor(QPalette::Base, Qt::yellow);
    status->setPalette(flash);
    // The status line stays highlighted for 700 ms while messages are still handled, then its own
    // palette returns.
    clock_.sleepWithMessages(700);
    status->setPalette(normal);
}

void RegistrationController::Button67Click() {
    if (!spectrumWindow_) return;
    TForm0& w = *spectrumWindow_;
    PlotState& plot = sp_.plot;
    // Uses the walked polarization while the trace is valid, and otherwise the painted one.
    const int32_t pol = sp_.HrTraceValid ? sp_.HrPolarization : sp_.arrays.PaintPol;
    const int32_t width = std::max(1, plot.plotWidth());
    // A view other than the walked one (zoomed, panned, another width) gets the walked columns
    // resampled to its own; the walked view its columns as they are.
    const int32_t viewStart = w.SpinEdit4->value();
    // The view's MHz per pixel is rounded to thousandths, with 0.001 as the least. For example,
    // 10700..12750 over 1000 px gives 2.05. When SpinEdit5 is not above SpinEdit4, the span counts
    // as 1 MHz.
    const double viewMpp =
        std::max(1, roundHalfEven(1000.0 * double(float(std::max(w.SpinEdit5->value(), viewStart + 1) - viewStart) / float(width)))) /
        1000.0;
    // The walked columns are resampled only when the trace is valid, has columns, and the view
    // differs from the walked one.
    const HrPixels px = !sp_.HrTraceValid || sp_.HrColumns.Columns <= 0 || sp_.HrColumns.sameView(viewStart, viewMpp, width)
                            ? hrPixelsOf(sp_.arrays, polOffsetOf(pol), width)
                            : hrPixelsForView(sp_.arrays, polOffsetOf(pol), sp_.HrColumns, viewStart, viewMpp, width);
    if (w.CheckBox1->isChecked()) {
        const QSignalBlocker b1(w.SpinEdit1), b3(w.SpinEdit3);
        // Autoscale puts the top 4 dB above the highest level and the bottom 7 dB below the
        // lowest. A highest level of -30.4 gives SpinEdit1 = 26.
        w.SpinEdit1->setValue(-roundHalfEven(px.MaxDbm + 4));
        w.SpinEdit3->setValue(-roundHalfEven(px.MinDbm - 7));
    }
    // This is called for its side effect: it writes the scale into the plot, and its return value
    // is not used.
    hrGeometryOf(plot, w.SpinEdit1->value(), w.SpinEdit3->value(), state_.Signal.NoiseLevelDbm, state_.Signal.LnbNoiseFigure);
    // The smoothing index comes from RadioGroup2, and no selection (-1) counts as 0.
    smoothHrInto(px.P, width, std::max(0, form_.RadioGroup2->itemIndex()), sp_.arrays.SpecLast);
    sp_.arrays.CleanBeforePaint = -1;
    call(links_.cleanSpectrum);
    QImage& image = w.Image1->canvas();
    LinFromTo2(image, plot, sp_.arrays.SpecLast, curveColorOf(plot, pol), pol == 0 ? plot.WidthRfH : plot.WidthRfV);
    QPainter p(&image);
    p.setFont(tahomaFont(7));
    p.setPen(Qt::red);
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(Qt::white);
    // Seven spaces on the opaque white background cover an earlier "22kHz".
    drawTextAt(p, plot.PlotRight + 4, plot.PlotBottom - 8, form_.CheckBox30->isChecked() ? QStringLiteral("22kHz") : QString(7, ' '));
    p.end();
    w.Image1->update();
    w.show();
    form_.CheckBox20->setChecked(false);
    // Edit20 shows the negated stored threshold with one decimal.
    form_.Edit20->setText(formatFixed(-double(state_.Signal.ThresholdDb), 1, 1));
}

void RegistrationController::Button68Click() {
    if (!spectrumWindow_) return;
    TForm0& w = *spectrumWindow_;
    SharedState& s = state_;
    PlotState& plot = sp_.plot;
    // "Add" is switched off and the noise level is re-read from Edit6 before clearing.
    form_.CheckBox2->setChecked(false);
    s.Signal.NoiseLevelDbm = float(decimalOrDefault(form_.Edit6->text(), double(s.Signal.NoiseLevelDbm)));
    const float noise = s.Signal.NoiseLevelDbm;
    sp_.arrays.CleanBeforePaint = -1;
    const int32_t polOffset = polOffsetOf(sp_.HrTraceValid ? sp_.HrPolarization : sp_.arrays.PaintPol);
    // Sets every point of the chosen half in all four per-point arrays to the noise level.
    for (int32_t i = 0; i <= kPolHalfPoints; ++i) {
        sp_.arrays.SpecPol[size_t(polOffset + i)] = noise;
        sp_.arrays.SpecView[size_t(polOffset + i)] = noise;
        sp_.arrays.SpecWork[size_t(polOffset + i)] = noise;
        sp_.arrays.SpecHr[size_t(polOffset + i)] = noise;
    }
    if (w.CheckBox1->isChecked()) {
        setHrScale(w, noise);
        w.CheckBox1->setChecked(false);
    }
    const HrGeometry g = hrGeometryOf(plot, w.SpinEdit1->value(), w.SpinEdit3->value(), noise, s.Signal.LnbNoiseFigure);
    // Keeps at least 0.002 MHz per pixel.
    plot.MhzPerPixel = std::max(0.002f, plot.MhzPerPixel);
    // Only the first plotWidth + 2 entries of SpecLast are set, and never more than kSpecSize.
    for (int32_t k = 0; k <= plot.plotWidth() + 1 && k < kSpecSize; ++k) sp_.arrays.SpecLast[size_t(k)] = noise;
    sp_.Hr.fillFloor(g, 0, kHrTraceSize - 1);
    sp_.HrPlot = g;
    sp_.HrShapes.clear();
    sp_.HrCarriers.clear();
    call(links_.cleanSpectrum);
    drawHrTrace(w.Image1->canvas(), sp_.Hr, g.PlotLeft, g.PlotLeft + g.Columns,
                curveColorOf(plot, sp_.HrTraceValid ? sp_.HrPolarization : sp_.arrays.PaintPol));
    w.Image1->update();
}

QString RegistrationController::dumpHr(const QStringList&, QTextStream& out) {
    const SpectrumContext& sp = sp_;
    // Without a valid trace, nothing is written and the message is returned. Otherwise the
    // function returns an empty string after writing.
    if (!sp.HrTraceValid) return QStringLiteral("no HR spectrum");
    const HrGeometry& g = sp.HrPlot;
    out << "HrColumns=" << sp.HrLast.Columns << '\n' << "HrSearched=" << sp.HrLast.Searched << '\n'
        << "HrFound=" << sp.HrLast.Found << '\n';
    // "HR <plot column> <MHz .001> <dBm .1>" for the columns under each modelled carrier.
    for (const HrCarrierShape& shape : sp.HrShapes)
        for (int32_t x = shape.Centre - shape.HalfFloor; x <= shape.Centre + shape.HalfFloor; ++x) {
            const int32_t k = x - g.PlotLeft;
            // Columns are counted from 1, so k runs over 1..Columns + 1 and Level is read at k -
            // 1.
            if (k < 1 || k > g.Columns + 1) continue;
            // Example: with PaintStartMhz = 10700, k = 10 and 2.05 MHz per pixel, the column lies
            // at 10720.500 MHz.
            const double mhz = sp.arrays.PaintStartMhz + double(k) * double(sp.plot.MhzPerPixel);
            out << "HR " << k << ' ' << formatFixed(mhz, 1, 3) << ' ' << formatFixed(sp.Hr.Level[size_t(k - 1)], 1, 1)
                << '\n';
        }
    // "HRIQ <row> MERr=<dB> Quality=<%> Presence=<n> Modulation=<index> SNR=<dB>" per carrier of the walk:
    // its constellation capture, the modulation the row holds and GetSignalExEx's SNR.
    for (const SpectrumContext::HrCarrierRow& c : sp.HrCarriers) {
        const HrCarrierAnalysis& a = c.Analysis;
        out << "HRIQ " << c.Row << " MERr=" << formatFixed(a.Figures.MERr, 1, 2) << " Quality=" << a.Figures.Quality
            << " Presence=" << a.Presence << " Modulation=" << state_.Found.FoundInfo[size_t(c.Row)].Modulation
            << " SNR=" << (a.SignalSnr ? formatFixed(*a.SignalSnr, 1, 1) : QStringLiteral("-")) << '\n';
    }
    // The found table's own dump lines come last.
    for (const QString& line : foundTableDump(state_.Found)) out << line << '\n';
    return QString();
}
