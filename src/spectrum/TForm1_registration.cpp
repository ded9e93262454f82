// Main window handlers of the RF spectrum: registration, stop, step mode, spectrum file, standard,
// threshold edit and the two colour presets. Thin: they read the controls, call the spectrum core and
// write the controls back.
#include <QApplication>
#include <QDir>
#include <QPainter>

#include "app/SharedState.h"
#include "common/NumberText.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "spectrum/Registration.h"
#include "spectrum/SpectrumContext.h"
#include "spectrum/SpectrumDump.h"
#include "spectrum/SpectrumFile.h"
#include "spectrum/SpectrumPainter.h"
#include "common/TextDrawing.h"
#include "tuner/TunerDevice.h"
#include "spectrum/SpectrumWindowOperations.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"

// Wires the RF spectrum controls to their handlers. The "spectrumConnected" property turns every
// later call into a no-op, so each signal gets exactly one connection. The HR handlers are wired
// first through connectHrHandlers, which keeps its own property guard.
void TForm1::connectSpectrumHandlers() {
    if (property("spectrumConnected").toBool()) return;  // connected once
    setProperty("spectrumConnected", true);
    connectHrHandlers();
    connect(Edit20, &QLineEdit::textChanged, this, [this] { Edit20Change(); });
    ui::onOwnClick(GroupBox9, [this] { GroupBox9Click(); });
    ui::onOwnClick(GroupBox13, [this] { GroupBox13Click(); });
    connect(Button38, &QPushButton::clicked, this, [this] { Button38Click(); });
    connect(Button66, &QPushButton::clicked, this, [this] { Button66Click(); });
    connect(RadioGroup1, &ui::RadioGroup::clicked, this, [this] { RadioGroup1Click(); });
    // The HR smoothing group shares RadioGroup1Click. That handler reads only RadioGroup1's index,
    // so a smoothing click just refreshes the mode label and the visibility of the HR controls.
    connect(RadioGroup2, &ui::RadioGroup::clicked, this, [this] { RadioGroup1Click(); });
    connect(CheckBox19, &QCheckBox::toggled, this, [this] { CheckBox19Click(); });
    connect(Button15, &QPushButton::clicked, this, [this] { CheckBox19Click(); });
    connect(Button14, &QPushButton::clicked, this, [this] { Button14Click(); });
    connect(Button17, &QPushButton::clicked, this, [this] { Button17Click(); });
    connect(Button25, &QPushButton::clicked, this, [this] { Button25Click(); });
    connect(Button26, &QPushButton::clicked, this, [this] { Button26Click(); });
    // The colour buttons are found by object name, and a name with no matching button is skipped.
    // The number captured here is what pickSpectrumColor uses to choose the swatch and the
    // PlotState colour.
    for (int button : {20, 21, 22, 23, 24, 29, 30, 31}) {
        QPushButton* b = findChild<QPushButton*>(QStringLiteral("Button%1").arg(button));
        if (b) connect(b, &QPushButton::clicked, this, [this, button] { pickSpectrumColor(button); });
    }
    // "Sidebar" and "Potting" exclude each other; "Potting" is off while both polarizations are shown.
    connect(CheckBox8, &QCheckBox::toggled, this, [this](bool on) {
        if (on) CheckBox6->setChecked(false);
    });
    connect(CheckBox6, &QCheckBox::toggled, this, [this](bool on) {
        if (on) CheckBox8->setChecked(false);
        // If both CheckBox4 and CheckBox5 are checked, turning "Potting" on unchecks it straight
        // away. The toggled(false) this emits re-enters the lambda and changes nothing, because
        // both branches need on to be true.
        if (on && CheckBox4->isChecked() && CheckBox5->isChecked()) CheckBox6->setChecked(false);
    });
}

// The option panel (style buttons and blind-scan options) lies over the tuning group.
void TForm1::GroupBox9Click() { Panel2->show(); }
void TForm1::GroupBox13Click() { Panel2->hide(); }

// Runs one registration. It copies the controls into SharedState and RegistrationParams, then, in
// dF mode, calls hrFirstStage before Registration::start. Next it drives runRegistration with a
// tuner-reading callback and a progress callback. A dF run that was not stopped goes on to
// hrSecondStage; any other run is repainted through CheckBox19Click.
void TForm1::Button38Click() {
    SharedState& s = state();
    SpectrumContext& sp = *Spectrum;
    const ui::MeasurementGuard input([this] { noteDroppedInput(); });  // only STOP acts meanwhile
    showSpectrumWindow();  // the registration is drawn there
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Button66->show();
    // StopFlag is cleared before the run. The progress callback keeps the loop going only while
    // StopFlag is not 1, and Button66 is what sets it to 1.
    s.StopFlag = 0;
    sp.HrPresent = 0;
    sp.HrRunning = 0;
    Timer3->stop();
    Form0->Shape3->hide();
    Form0->Image2->hide();
    Shape10->hide();
    Form0->Label2->setText(QStringLiteral(" "));
    if (SpectrumWindow) SpectrumWindow->restoreScanBoxes();

    // The current state values are passed as the fallbacks, so an edit that does not parse leaves
    // the earlier value in place.
    s.TransponderFreqKhz = strToIntDef(Edit23->text(), s.TransponderFreqKhz);
    s.NoiseLevelDbm = float(decimalOrDefault(Edit6->text(), double(s.NoiseLevelDbm)));
    // Every combo index other than 1 counts as polarization 0.
    s.Polarization = ComboBox1->currentIndex() == 1 ? 1 : 0;

    RegistrationParams p;
    // With no mode selected (index -1), the run uses kMode6Mhz.
    p.Mode = RadioGroup1->itemIndex() < 0 ? kMode6Mhz : RadioGroup1->itemIndex();
    p.Add = CheckBox2->isChecked();
    p.Calibr = CheckBox10->isChecked();
    p.Averaging = CheckBox29->isChecked();
    p.Pgc = CheckBox37->isChecked();
    p.UsbFilter = CheckBox11->isChecked();
    p.ReadingsPerPoint = SpinEdit16->value();
    p.NoiseLevelDbm = s.NoiseLevelDbm;
    p.Polarization = s.Polarization;
    p.Lo1Khz = s.Lo1Khz;
    p.Lo2Khz = s.Lo2Khz;
    p.FswapMhz = s.FswapMhz;
    p.BandMinMhz = s.BandMinMhz;
    p.RegStartMhz = s.RegStartMhz;
    p.RegStopMhz = s.RegStopMhz;
    p.RegStartOffsetMhz = s.RegStartOffsetMhz;
    p.RegStopOffsetMhz = s.RegStopOffsetMhz;
    p.Edit13Text = Edit13->text();
    p.Edit14Text = Edit14->text();
    p.MhzPerPixel = sp.plot.MhzPerPixel;
    p.SatPosition = s.SatPosition;
    p.SatName = Edit2->text();
    p.SiteLatitude = Edit3->text();
    p.SiteLongitude = Edit7->text();
    const QColor curveColor(p.Polarization == 1 ? sp.plot.ColorRfV : sp.plot.ColorRfH);
    const bool hr = p.Mode == kModeDf;
    if (hr) hrFirstStage(p);  // "dF": a pale guide, read every MHz, first

    // Registration receives p after hrFirstStage may have changed it. In dF mode Calibr follows
    // whether a standard was found, and RegStopOffsetMhz is raised by 18 MHz, capped at
    // kPolHalfPoints.
    Registration reg(sp.arrays, appClock());
    const QString status = reg.start(p);
    if (!p.Add) SpectrumWindow->cleanFrame();
    appClock().sleep(10);
    Edit17->setText(status);
    Shape9->setBrushColor(curveColor);
    Shape9->setPenColor(curveColor);
    // Shape9 is the progress bar. It starts 5 pixels wide in the polarization's curve colour, and
    // the progress callback sets its width from then on.
    Shape9->resize(5, Shape9->height());
    Shape9->show();
    SpectrumWindow->cleanFrame();

    bool pgcShown = false;
    const RegistrationResult r = runRegistration(
        reg,
        [&](const ReadingRequest& q, double& level) {
            // A reading counts as successful when RFScan returns nonzero; the level comes back
            // through the pointer.
            return Tuner.RFScan(q.FreqKhz, q.Polarization, q.Lof1Khz, q.Lof2Khz, q.LofSwitchKhz, &level) != 0;
        },
        [&](const ReadingRequest& q, const RegistrationProgress& progress) {
            // The PGC status goes into the status line once, the first time the registration
            // reports a non-empty one.
            if (!pgcShown && !reg.pgcStatus().isEmpty()) {
                Edit17->setText(reg.pgcStatus());
                pgcShown = true;
            }
            // For readings flagged FollowsTuning, TransponderFreqKhz tracks the frequency being
            // read.
            if (q.FollowsTuning) s.TransponderFreqKhz = q.FreqKhz;
            Shape9->resize(progress.ShapeWidth, Shape9->height());
            Label55->setText(progress.TimeLabel);
            // Pumping messages here is what lets a STOP click run during the loop. Once StopFlag
            // is 1, the next return of false ends the registration.
            pumpMessages();
            return s.StopFlag != 1;
        });

    // The time mark is drawn at the plot's top left only when the result carries one.
    if (!r.TimeMark.isEmpty()) {
        QPainter painter(&Form0->Image1->canvas());
        painter.setFont(tahomaFont(8));
        painter.setPen(Qt::black);
        painter.setBackgroundMode(Qt::OpaqueMode);
        painter.setBackground(Qt::white);
        drawTextAt(painter, sp.plot.PlotLeft + 14, 11, r.TimeMark);
        Form0->Image1->update();
        Edit17->setText(r.TimeStatus);
    }
    if (r.UncheckCalibr) CheckBox10->setChecked(false);
    Label55->setText(QStringLiteral(" "));
    Edit17->setText(r.ExecutedStatus);
    Form0->Edit1->setText(r.Caption);
    Form0->Label2->setText(r.FinalStatus);
    Edit17->setText(r.FinalStatus);
    Shape9->hide();
    // The Registered callback runs only when it is set and the run was not stopped, and it gets
    // the registered offset range.
    if (!r.Stopped && sp.Registered) sp.Registered(p.Polarization, p.RegStartOffsetMhz, p.RegStopOffsetMhz);
    // hrSecondStage runs only for a dF run that finished; a stopped dF run falls back to the plain
    // repaint.
    if (hr && !r.Stopped)
        hrSecondStage();  // the column walk over the guide
    else
        CheckBox19Click();
    // HrRunning is reset on both paths, whether or not the HR walk ran.
    Spectrum->HrRunning = 0;
    QApplication::restoreOverrideCursor();
    if (sp.PlaySound) sp.PlaySound(QStringLiteral("Eng/camera-click-1.ogg"));  // relative to the working folder
    Button66->hide();
    Form0->Button7->hide();
    update();
}

// Sets the flag that both the registration's progress callback and the HR walk's stopRequested
// check.
void TForm1::Button66Click() {
    state().StopFlag = 1;
    Button66->hide();
}

// Switching to dF mode sets HrPresent to -1, and any other mode sets it to 0. The label text, its
// colour and the HR-only controls follow the same choice.
void TForm1::RadioGroup1Click() {
    const bool hr = RadioGroup1->itemIndex() == kModeDf;
    Spectrum->HrPresent = hr ? -1 : 0;
    Label61->setText(hr ? QStringLiteral("HR spectrum Mode") : QStringLiteral("RF spectrum Mode"));
    QPalette pal = Label61->palette();
    pal.setColor(QPalette::WindowText, hr ? Qt::red : Qt::black);
    Label61->setPalette(pal);
    // The HR trace's own commands and smoothing come with the HR mode.
    Button67->setVisible(hr);
    Button68->setVisible(hr);
    RadioGroup2->setVisible(hr);
}

// Copies the registered levels into the view and repaints. It copies polarization 0 when CheckBox5
// is checked and 1 otherwise, over the current registration offsets.
void TForm1::CheckBox19Click() {
    if (!Form0 || !SpectrumWindow) return;  // the spectrum window is not wired yet
    const SharedState& s = state();
    showSpectrumWindow();  // the spectrum is painted there
    copyRegisteredToView(Spectrum->arrays, CheckBox5->isChecked() ? 0 : 1, s.RegStartOffsetMhz, s.RegStopOffsetMhz);
    SpectrumWindow->paintShown();
}

// Loads an .rfs spectrum into SpecView. Whether the dialog is cancelled, the read fails or it
// succeeds, the steps after the if still run: apply, HR trace invalidated, mode reset and repaint.
void TForm1::Button14Click() {
    SharedState& s = state();
    SpectrumContext& sp = *Spectrum;
    Form0->Shape3->hide();
    const std::optional<QString> path =
        appDialogs().openFile(this, QStringLiteral("   L O A D   RF - S P E C T R U M   "),
                              spectrumsFolder(s.ProgramDir, s.SatFolder) + s.SatDateTag,
                              QStringLiteral(" RF-spectrum  (*.rfs);; All (*)"));
    if (path) {
        // The header starts out as the current edit texts; after a successful read its fields are
        // written back to those edits. The caption appears in Form0's Edit1 with "Loaded " in
        // front.
        RfsHeader h{Form0->Edit1->text(), Edit18->text(), Edit25->text(), Edit13->text(), Edit14->text(),
                    Edit26->text(), Edit9->text(), Edit10->text(), Edit11->text(), Edit6->text(), Edit19->text()};
        const RfsLoadReport report = readRfsFile(*path, h, sp.arrays.SpecView);
        if (!report.Opened) {
            appDialogs().message(this, QStringLiteral("Error"), report.Error, Dialogs::Buttons::Ok);
        } else {
            sp.arrays.CurveMeasured[0] = sp.arrays.CurveMeasured[1] = true;  // a file holds both polarizations
            Form0->Edit1->setText(QStringLiteral("Loaded ") + h.Caption);
            Edit17->setText(rfsLoadStatus(report, h.Caption));
            Edit25->setText(h.Edit25);
            Edit13->setText(h.Edit13);
            Edit14->setText(h.Edit14);
            Edit26->setText(h.Edit26);
            Edit9->setText(h.Edit9);
            Edit10->setText(h.Edit10);
            Edit11->setText(h.Edit11);
            Edit6->setText(h.Edit6);
            Edit19->setText(h.Edit19);
        }
    }
    applyLoadedSpectrum(sp.arrays);
    sp.HrTraceValid = false;  // SpecPol holds per-MHz levels again
    RadioGroup1->setItemIndex(0);
    RadioGroup1Click();
    // With "Add" off, "Apply" is clicked to take over the file's band; with "Add" on, the current
    // band stays.
    if (!CheckBox2->isChecked()) Button45->click();  // "Apply" the band of the file
    CheckBox19Click();
}

void TForm1::Button17Click() {
    showSpectrumWindow();
    takeStandard(Spectrum->arrays);
}

// Keeps the threshold in SharedState as the negated edit value: "-55.5" gives ThresholdDb 55.5.
// Without a wired spectrum window, text that does not parse leaves it unchanged. Otherwise
// thresholdFromEdit20 also works out the slider position and the marker's top.
void TForm1::Edit20Change() {
    SharedState& s = state();
    if (!Form0 || !SpectrumWindow) {  // the spectrum window is not wired: the threshold alone
        if (const auto v = parseDecimal(Edit20->text())) s.ThresholdDb = float(-*v);
        return;
    }
    const ThresholdView v = thresholdFromEdit20(Spectrum->plot, Form0->SpinEdit1->value(), Form0->SpinEdit3->value(),
                                                Edit20->text(), s.ThresholdDb);
    s.ThresholdDb = v.ThresholdDb;
    // The slider follows without writing the edit back while the user types.
    const QSignalBlocker block(Form0->TrackBar2);
    Form0->TrackBar2->setValue(v.TrackBarPosition);
    Form0->Shape2->move(Form0->Shape2->x(), v.ShapeTop);
}

// After the preset, all eight swatches are repainted from the new PlotState colours, and SpinEdit4
// and SpinEdit5 are both reset to 1.
void TForm1::Button25Click() {
    applyColorPreset(Spectrum->plot, ColorPreset::PaperDiagram);
    const PlotState& p = Spectrum->plot;
    const std::pair<ui::Shape*, QRgb> swatches[] = {{Shape1, p.ColorRfV}, {Shape2, p.ColorRfH}, {Shape3, p.ColorBack},
                                                    {Shape4, p.ColorNet}, {Shape5, p.ColorText}, {Shape6, p.ColorSnrV},
                                                    {Shape7, p.ColorSnrH}, {Shape8, p.ColorSnrIq}};
    for (const auto& [shape, color] : swatches) shape->setBrushColor(QColor(color));
    SpinEdit4->setValue(1);
    SpinEdit5->setValue(1);
}

// Only Shape6, Shape7 and Shape8 are recoloured here, with fixed colours; Shape1 to Shape5 keep
// their earlier brush colours.
void TForm1::Button26Click() {
    applyColorPreset(Spectrum->plot, ColorPreset::Oscillograph);
    Shape6->setBrushColor(Qt::cyan);
    Shape7->setBrushColor(Qt::yellow);
    Shape8->setBrushColor(Qt::green);
    SpinEdit4->setValue(1);
    SpinEdit5->setValue(1);
}

// Maps a colour button's number to its swatch and its PlotState colour, and returns on any other
// number. The chosen colour, or the swatch colour on cancel, is stored as an RGB value.
void TForm1::pickSpectrumColor(int button) {
    PlotState& p = Spectrum->plot;
    struct Target {
        ui::Shape* swatch;
        QRgb* color;
    };
    Target t{nullptr, nullptr};
    switch (button) {
    case 20: t = {Shape1, &p.ColorRfV}; break;
    case 21: t = {Shape2, &p.ColorRfH}; break;
    case 22: t = {Shape3, &p.ColorBack}; break;
    case 23: t = {Shape4, &p.ColorNet}; break;
    case 24: t = {Shape5, &p.ColorText}; break;
    case 29: t = {Shape6, &p.ColorSnrV}; break;
    case 30: t = {Shape7, &p.ColorSnrH}; break;
    case 31: t = {Shape8, &p.ColorSnrIq}; break;
    default: return;
    }
    // Cancel leaves the dialog's preset, the swatch colour, as the chosen one.
    const std::optional<QColor> chosen = appDialogs().color(this, t.swatch->brushColor());
    if (chosen) t.swatch->setBrushColor(*chosen);
    const QRgb value = (chosen ? *chosen : t.swatch->brushColor()).rgb();
    // Button 23, the net colour, goes through applyNetColor instead of a direct write into
    // PlotState.
    if (button == 23)
        applyNetColor(p, value);
    else
        *t.color = value;
}

// A change of the minimum RF level only triggers a repaint of the registered view.
void TForm1::minLevelRfChanged() {
    CheckBox19Click();
}

// The noise level comes from Edit6 and falls back to the state's noise level when the text does
// not parse.
void TForm1::resetSpectrumArrays(const std::vector<float>& reference) {
    loadStandardAtStart(Spectrum->arrays, float(decimalOrDefault(Edit6->text(), double(state().NoiseLevelDbm))),
                        reference);
}

void TForm1::copyReferenceToDisplay() {
    showStandard(Spectrum->arrays);
}

std::vector<float> TForm1::referenceSpectrum() const {
    return standardForSettings(Spectrum->arrays);
}

// The dump covers the current registration offset range and passes the arguments on unchanged.
QString TForm1::dumpSpectrum(const QStringList& args, QTextStream& out) {
    const SharedState& s = state();
    return ::dumpSpectrum(Spectrum->arrays, s.RegStartOffsetMhz, s.RegStopOffsetMhz, args, out);
}
