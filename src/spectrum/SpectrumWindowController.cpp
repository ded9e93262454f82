/*
 * Connects the spectrum window's controls to handlers that read values from this window and the
 * main window and pass them to the painter functions, then write the results back into the
 * windows. The paint and geometry state lives in the shared spectrum context: the plot geometry
 * and colours, and in the arrays the flags CleanBeforePaint and AddMode and the polarization being
 * painted. Each paint first copies the two RF widths from the main window's spin edits into the
 * plot state, because the painter reads them there. A resize forces a fresh frame and repaints the
 * shown polarizations, and the resizing_ flag keeps the window resizes it makes from starting a
 * second resize. Saving a spectrum writes a JPEG picture, an .rfs file or both, from one folder
 * and base name.
 */
#include "spectrum/SpectrumWindowController.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QLineEdit>

#include "app/SharedState.h"
#include "common/NumberText.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/FileNames.h"
#include "platform/JpegFile.h"
#include "spectrum/SpectrumContext.h"
#include "spectrum/SpectrumFile.h"
#include "spectrum/SpectrumPainter.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"

// Both images send mouse moves to the same readout, so the cursor readout also works while the
// overlay Image2 lies over the plot.
SpectrumWindowController::SpectrumWindowController(TForm0& window, TForm1& mainWindow, SharedState& state,
                                                   SpectrumContext& spectrum, Clock& clock, Links links)
    : f0_(window), f1_(mainWindow), s_(state), sp_(spectrum), clock_(clock), links_(std::move(links)) {
    TForm0& f = f0_;
    connect(f.Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(f.Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(f.TrackBar2, &QSlider::valueChanged, this, [this] { TrackBar2Change(); });
    connect(f.Button12, &QPushButton::clicked, this, [this] { Button12Click(); });
    connect(f.Image1, &ui::ImageView::mouseMoved, this, [this](int x, int y) { Image1MouseMove(x, y); });
    connect(f.Image2, &ui::ImageView::mouseMoved, this, [this](int x, int y) { Image1MouseMove(x, y); });
    connect(f.Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    // FormResize resizes the window itself when the minimum size applies, and Button12Click
    // resizes before calling it; while resizing_ is set those resize events are ignored instead of
    // starting a nested resize.
    connect(&f, &ui::AuxForm::resized, this, [this] {
        if (!resizing_) FormResize();
    });
    connect(f.Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(f.Button47, &QPushButton::clicked, this, [this] { Button47Click(); });
    connect(f.Image2, &ui::ImageView::clicked, this, [this] { Image2Click(); });
    // The hidden controls whose events paint.
    connect(f.CheckBox3, &QCheckBox::toggled, this, [this] { Button4Click(); });
    connect(f.ComboBox1, &QComboBox::activated, this, [this] { Button4Click(); });
    connect(f.CheckBox2, &QCheckBox::toggled, this, [this] { Button4Click(); });
    connect(f.CheckBox6, &QCheckBox::toggled, this, [this] { Button4Click(); });
    connect(f.SpinEdit2, &QSpinBox::valueChanged, this, [this] { Button4Click(); });
    connect(f.CheckBox4, &QCheckBox::toggled, this, [this] { CheckBox4Click(); });
    // A spin edit's double-click lands in its text field.
    for (QSpinBox* spin : {static_cast<QSpinBox*>(f.SpinEdit1), static_cast<QSpinBox*>(f.SpinEdit3),
                           static_cast<QSpinBox*>(f.SpinEdit4), static_cast<QSpinBox*>(f.SpinEdit5)})
        if (QLineEdit* field = spin->findChild<QLineEdit*>()) field->installEventFilter(this);
    // A click on the lists of the report or on the browser panel hides it again.
    ui::onOwnClick(f.Memo1->viewport(), [this] { Memo1Click(); });
    ui::onOwnClick(f.Memo2->viewport(), [this] { Memo2Click(); });
    ui::onOwnClick(f.Panel1, [this] { Panel1Click(); });
}

// Reads the controls at call time; ClientWidth and ClientHeight are the spectrum window's width
// and height, and a visible Button7 is what marks a running blind scan.
FrameInput SpectrumWindowController::spectrumFrameInput() const {
    FrameInput in;
    in.ClientWidth = f0_.width();
    in.ClientHeight = f0_.height();
    in.ScaleTopDb = f0_.SpinEdit1->value();
    in.ScaleBottomDb = f0_.SpinEdit3->value();
    in.ViewStartMhz = f0_.SpinEdit4->value();
    in.ViewStopMhz = f0_.SpinEdit5->value();
    in.Lo1Text = f1_.Edit9->text();
    in.Lo2Text = f1_.Edit10->text();
    in.SwitchMhzText = f1_.Edit11->text();
    in.BlindScanRunning = f0_.Button7->isVisible();
    return in;
}

// Text edits that do not parse fall back: Edit6 to the shared NoiseLevelDbm, Edit21 to -51 and
// Edit19 to 1. Marks stay empty when no CarrierMarks callback is set.
PaintInput SpectrumWindowController::spectrumPaintInput(int32_t polarization) const {
    const SharedState& s = s_;
    PaintInput in;
    in.Frame = spectrumFrameInput();
    in.BandMinMhz = s.Plan.BandMinMhz;
    in.RegStartOffsetMhz = s.Plan.RegStartOffsetMhz;
    in.RegStopOffsetMhz = s.Plan.RegStopOffsetMhz;
    in.NoiseLevelDbm = float(decimalOrDefault(f1_.Edit6->text(), double(s.Signal.NoiseLevelDbm)));
    in.FloorDbm = float(decimalOrDefault(f1_.Edit21->text(), -51.0));
    in.RfScale = float(decimalOrDefault(f1_.Edit19->text(), 1.0));
    in.LnbNoiseFigure = s.Signal.LnbNoiseFigure;
    in.Calibr = f1_.CheckBox10->isChecked();
    in.HrStage = sp_.HrRunning != 0;
    in.Sm3 = f1_.CheckBox12->isChecked();
    in.Sm9 = f1_.CheckBox15->isChecked();
    in.MinLevelRf = f1_.CheckBox19->isChecked();
    in.Noise = f1_.CheckBox18->isChecked();
    in.Auto = f0_.CheckBox1->isChecked();
    in.Continuing22k = f1_.CheckBox30->isChecked();
    in.ShowMarks = f1_.CheckBox36->isChecked();
    if (sp_.CarrierMarks) in.Marks = sp_.CarrierMarks(polarization);
    return in;
}

// Shows the scale ends, which "Auto" may have changed, and the step; it also unchecks the main
// window's "HQ" box after every paint and schedules a repaint of Image1.
void SpectrumWindowController::applyPaintResult(const PaintResult& r) {
    f0_.showScale(r.ScaleTopDb, r.ScaleBottomDb, r.StepKhz);
    f1_.CheckBox20->setChecked(false);  // "HQ"
    f0_.Image1->update();
}

void SpectrumWindowController::cleanPicture() { Button1Click(); }

// Enables the window, sets the view to the registration range, moves the threshold slider and then
// shows the window.
void SpectrumWindowController::showPlan(int32_t regStartMhz, int32_t regStopMhz) {
    TForm0& w = f0_;
    w.setEnabled(true);
    w.SpinEdit4->setValue(regStartMhz);
    w.SpinEdit5->setValue(regStopMhz);
    w.TrackBar2->setValue(652);  // the threshold at -65.2 dBm
    // A window never shown yet gets its first size as it is shown below, and that resize draws the
    // whole picture afresh (FormResize, outside "Add"): a frame drawn here would be painted over
    // unseen, and drawing the 1920 x 1080 picture is a measurable part of the start-up.
    const bool firstShowRepaints = w.testAttribute(Qt::WA_PendingResizeEvent) && sp_.arrays.AddMode == 0 && !resizing_;
    if (!firstShowRepaints) cleanPicture();
    w.Image1->show();
    w.show();
    w.update();
}

// Draws nothing when CleanBeforePaint is 0, which CheckBox4Click sets when CheckBox4 is unchecked,
// so "Clean" and cleanPicture then leave the picture as it is.
void SpectrumWindowController::Button1Click() {
    if (sp_.arrays.CleanBeforePaint == 0) return;
    const int32_t stepKhz = drawSpectrumFrame(f0_.Image1->canvas(), sp_.plot, sp_.arrays, spectrumFrameInput());
    f0_.showStep(stepKhz);
    f0_.Image1->update();
}

namespace {
// An HR spectrum on show is repainted from its per-pixel levels, never as a per-MHz curve.
bool paintsHr(const SpectrumContext& sp) { return sp.HrPresent != 0 && sp.HrRunning == 0 && sp.HrTraceValid; }
}  // namespace

// Paints only the polarization in PaintPol; the plot's V width comes from the main window's
// SpinEdit4 and its H width from SpinEdit5.
void SpectrumWindowController::Button4Click() {
    if (paintsHr(sp_)) return links_.paintHr();
    sp_.plot.WidthRfV = f1_.SpinEdit4->value();
    sp_.plot.WidthRfH = f1_.SpinEdit5->value();
    applyPaintResult(paintSpectrum(f0_.Image1->canvas(), sp_.plot, sp_.arrays, spectrumPaintInput(sp_.arrays.PaintPol),
                                   sp_.dither));
}

// H is shown by the main window's CheckBox5 and V by its CheckBox4; every paint's input is read
// afresh from the controls.
void SpectrumWindowController::Paint0Click() {
    if (paintsHr(sp_)) return links_.paintHr();
    sp_.plot.WidthRfV = f1_.SpinEdit4->value();
    sp_.plot.WidthRfH = f1_.SpinEdit5->value();
    applyPaintResult(paintShownPolarizations(f0_.Image1->canvas(), sp_.plot, sp_.arrays, f1_.CheckBox5->isChecked(),
                                             f1_.CheckBox4->isChecked(),
                                             [this](int32_t pol) { return spectrumPaintInput(pol); }, sp_.dither));
}

// The value -1 means "draw the frame before painting". Both FormResize and repaintWithoutMarks set
// it to -1 and leave it there, whatever this box shows.
void SpectrumWindowController::CheckBox4Click() { sp_.arrays.CleanBeforePaint = f0_.CheckBox4->isChecked() ? -1 : 0; }

// Stores the new threshold in the shared signal state, updates the slider range, moves the Shape2
// line to its row and writes the threshold as text into the main window's Edit20.
void SpectrumWindowController::TrackBar2Change() {
    const ThresholdView v =
        thresholdFromTrackBar(sp_.plot, f0_.SpinEdit1->value(), f0_.SpinEdit3->value(), f0_.TrackBar2->value());
    f0_.showThresholdRange(v.TrackBarMin, v.TrackBarMax);
    s_.Signal.ThresholdDb = v.ThresholdDb;
    f0_.Shape2->move(f0_.Shape2->x(), v.ShapeTop);
    f1_.Edit20->setText(v.ThresholdText);
}

// Nothing is done in AddMode, so the added curves are not overwritten. resizeGeometry may raise
// the size to its 590 x 410 minimum, and only then is the window resized.
void SpectrumWindowController::FormResize() {
    if (sp_.arrays.AddMode != 0) return;
    resizing_ = true;
    f1_.CheckBox20->setChecked(false);
    int32_t w = f0_.width(), h = f0_.height();
    const int32_t stepKhz = resizeGeometry(sp_.plot, w, h, f0_.SpinEdit1->value(), f0_.SpinEdit3->value(),
                                           f0_.SpinEdit4->value(), f0_.SpinEdit5->value());
    if (w != f0_.width() || h != f0_.height()) f0_.resize(w, h);
    const PlotState& p = sp_.plot;
    f0_.placeScaleControls(p.PlotLeft, p.PlotTop, p.PlotRight, p.PlotBottom, w);
    f0_.showStep(stepKhz);
    const ThresholdView v =
        thresholdFromTrackBar(p, f0_.SpinEdit1->value(), f0_.SpinEdit3->value(), f0_.TrackBar2->value());
    f0_.showThresholdRange(v.TrackBarMin, v.TrackBarMax);
    f0_.Shape2->move(f0_.Shape2->x(), v.ShapeTop - 4);
    // Forces a fresh frame so Paint0Click redraws the grid for the new geometry; the flag stays -1
    // after this.
    sp_.arrays.CleanBeforePaint = -1;
    Paint0Click();
    // The threshold text is rewritten from the shared value after the paint, not from the slider.
    f1_.Edit20->setText(thresholdEditText(s_.Signal.ThresholdDb));
    resizing_ = false;
}

// Unchecks the main window's CheckBox2 and sets the width for the requested step. The 200 ms wait
// processes messages so that the resize updates SpinEdit6. If the step shown differs, the retry
// width is used: for 10700 to 12750 MHz and a 2001 kHz step it is 2050 * 1000 / 2000 + 80 = 1105.
// FormResize always runs at the end.
void SpectrumWindowController::Button12Click() {
    f1_.CheckBox2->setChecked(false);
    const AutosizeResult r = autosizeWidth(f0_.SpinEdit4->value(), f0_.SpinEdit5->value(), f0_.SpinEdit6->value());
    f0_.resize(r.ClientWidth, f0_.height());
    clock_.sleepWithMessages(200);
    if (f0_.SpinEdit6->value() != r.StepKhz) {
        f0_.showStep(r.StepKhz);
        f0_.resize(autosizeRetryWidth(f0_.SpinEdit4->value(), f0_.SpinEdit5->value(), r.StepKhz), f0_.height());
    }
    FormResize();
}

// Outside the plot only the label is hidden, so the stored mouse frequency and level keep their
// last values from inside. Within 68 pixels of PlotRight the readout is placed differently so it
// stays on the window.
void SpectrumWindowController::Image1MouseMove(int x, int y) {
    const CursorReadout r = cursorReadout(sp_.plot, sp_.arrays.PaintStartMhz, f0_.SpinEdit1->value(), x, y,
                                          s_.ExpandRxBand, s_.Plan.Lo1Khz, s_.Plan.Mirrored);
    if (!r.Inside) {
        f0_.Label1->hide();
        return;
    }
    sp_.MouseFreqMhz = r.FreqMhz;
    sp_.MouseFreqWholeMhz = int32_t(r.FreqMhz);
    sp_.MouseLevelDbm = r.LevelDbm;
    f0_.showCursorReadout(r.Text, x, y, QColor(sp_.plot.ColorBack), x > sp_.plot.PlotRight - 68);
}

void SpectrumWindowController::Image2Click() { f0_.Image2->hide(); }

// The folder is created before the dialog opens. Cancelling returns silently. The overlay is drawn
// into the picture only when Image2 is visible and has an alpha channel; otherwise Image1 alone is
// used. A failed write shows the error text.
void SpectrumWindowController::saveGraphicSpectrum(const QString& folder, const QString& base) {
    QDir().mkpath(folder);
    const std::optional<QString> chosen = appDialogs().saveFile(
        &f0_, QStringLiteral("   S A V E   G R A P H I C   S P E C T R U M  "),
        folder + pictureFileName(base, f1_.Edit13->text(), f1_.Edit14->text(), f1_.CheckBox4->isChecked(),
                                 f1_.CheckBox5->isChecked()),
        QStringLiteral("  Graphic  spectrum (*.jpg);; All (*)"));
    if (!chosen) return;
    PictureInfo info;
    info.ClientWidth = f0_.width();
    info.ClientHeight = f0_.height();
    info.WindowWidth = f0_.frameGeometry().width();
    info.InfoText = sp_.ScanTermsText ? sp_.ScanTermsText() : QString();
    info.RegistrationMs = sp_.arrays.RegistrationMs;
    info.DeviceName = s_.Device.DeviceName;
    info.VersionText = s_.Device.VersionText;
    info.HasCarriers = s_.Found.TransponderCount > 0;
    info.SatPosition = s_.Site.SatPosition;
    info.SatName = f1_.Edit2->text();
    info.Latitude = f1_.Edit3->text();
    info.Longitude = f1_.Edit7->text();
    info.Antenna = f1_.Edit18->text();
    info.Badge = f0_.Image3->canvas();
    info.SiteBadge = f0_.Image4->canvas();
    info.Now = clock_.now();
    const QImage* overlay =
        f0_.Image2->isVisible() && f0_.Image2->canvas().hasAlphaChannel() ? &f0_.Image2->canvas() : nullptr;
    QString error;
    if (!saveJpeg(composeSpectrumPicture(f0_.Image1->canvas(), overlay, sp_.plot, info), withJpgExtension(*chosen),
                  &error))
        appDialogs().message(&f0_, QStringLiteral("Error"), error, Dialogs::Buttons::Ok);
}

// The header fields are taken from the edits in this fixed order, and the registered SpecPol
// arrays of both polarizations are written.
void SpectrumWindowController::saveRfSpectrum(const QString& folder, const QString& base) {
    QDir().mkpath(folder);
    const std::optional<QString> chosen =
        appDialogs().saveFile(&f0_, QStringLiteral("    S A V E   RF - S P E C T R U M "), folder + rfsFileName(base),
                              QStringLiteral(" RF-spectrum (*.rfs);; All (*)"));
    if (!chosen) return;
    const RfsHeader h{f0_.Edit1->text(),  f1_.Edit18->text(), f1_.Edit25->text(), f1_.Edit13->text(),
                      f1_.Edit14->text(), f1_.Edit26->text(), f1_.Edit9->text(),  f1_.Edit10->text(),
                      f1_.Edit11->text(), f1_.Edit6->text(),  f1_.Edit19->text()};
    QString error;
    // A name typed without extension gets ".rfs", so that "Load" (filter *.rfs) shows it.
    if (!writeRfsFile(withDefaultExtension(*chosen, QStringLiteral("rfs")), h, sp_.arrays.SpecPol, &error))
        appDialogs().message(&f0_, QStringLiteral("Error"), error, Dialogs::Buttons::Ok);
}

// Folder and base name are computed once, so every file saved by this click shares one time stamp.
// When saveListSteps is set and returns false, nothing further is saved.
void SpectrumWindowController::Button3Click() {
    const QString folder = spectrumsFolder(s_.Paths.ProgramDir, s_.Site.SatFolder);
    const QString base = spectrumBaseName(s_.Site.SatDateTag, clock_.now());
    // The list, the receiver tables and the previous list.
    if (links_.saveListSteps && !links_.saveListSteps()) return;
    if (f0_.CheckBox10->isChecked()) saveGraphicSpectrum(folder, base);  // "Spectr"
    if (f0_.RF->isChecked()) saveRfSpectrum(folder, base);
    if (links_.saveListPicture) links_.saveListPicture();  // "JPG": the list picture, then "Clean"
}

// Clears the report list Memo2 and then, when the link is set, the blind scan's found table.
void SpectrumWindowController::Button2Click() {
    f0_.Memo2->clear();
    if (links_.clearFoundTable) links_.clearFoundTable();  // the table is the blind scan's
}

// The HR path is taken only when the HR trace on show is of this polarization. PaintPol and
// PolOffset are set before the paint because paintSpectrum reads them from the arrays.
// CleanBeforePaint stays 0 after this.
void SpectrumWindowController::paintSweptPolarization(int32_t polarization) {
    if (paintsHr(sp_) && sp_.HrPolarization == polarization) return links_.paintHr();
    sp_.arrays.PaintPol = polarization;
    sp_.arrays.PolOffset = polOffsetOf(polarization);
    sp_.arrays.CleanBeforePaint = 0;  // over the picture: the marks of the carriers found stay
    sp_.plot.WidthRfV = f1_.SpinEdit4->value();
    sp_.plot.WidthRfH = f1_.SpinEdit5->value();
    applyPaintResult(
        paintSpectrum(f0_.Image1->canvas(), sp_.plot, sp_.arrays, spectrumPaintInput(polarization), sp_.dither));
}

// AddMode is restored after the paint, but CleanBeforePaint is left at -1.
void SpectrumWindowController::repaintWithoutMarks() {
    // A fresh frame under the curves, whatever "Add" says: the labels and marks lie on the old one.
    SpectrumArrays& a = sp_.arrays;
    const int32_t add = a.AddMode;
    a.AddMode = 0;
    a.CleanBeforePaint = -1;
    Paint0Click();
    a.AddMode = add;
}

void SpectrumWindowController::restoreScanBoxes() {
    if (links_.restoreScanBoxes) links_.restoreScanBoxes(-1, -1);
}

void SpectrumWindowController::restoreScanBoxes(int32_t bandMhz, int32_t stepMsps) {
    if (links_.restoreScanBoxes) links_.restoreScanBoxes(bandMhz, stepMsps);
}

// QUrl::fromUserInput turns the typed text into an address, so a bare path counts as a local file.
// A local page is set twice, with a 100 ms message wait in between.
void SpectrumWindowController::Button47Click() {
    const QUrl url = QUrl::fromUserInput(f0_.Edit22->text());
    // The embedded view shows local pages; other addresses go to the desktop's browser (once: a second
    // navigation there would open a second page).
    if (!url.isLocalFile()) {
        QDesktopServices::openUrl(url);
        return;
    }
    f0_.WebBrowser1->setSource(url);
    clock_.sleepWithMessages(100);
    f0_.WebBrowser1->setSource(url);
}

// Only double clicks are acted on, and every event is still passed to the base filter, whose
// result is returned, so the line edits handle the click as usual.
bool SpectrumWindowController::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (watched == f0_.SpinEdit1->findChild<QLineEdit*>()) SpinEdit1DblClick();
        if (watched == f0_.SpinEdit3->findChild<QLineEdit*>()) SpinEdit3DblClick();
        if (watched == f0_.SpinEdit4->findChild<QLineEdit*>()) SpinEdit4DblClick();
        if (watched == f0_.SpinEdit5->findChild<QLineEdit*>()) SpinEdit5DblClick();
    }
    return QObject::eventFilter(watched, e);
}

// The level scale's ends: the top of an auto-scaled plot becomes the fixed top when it lies strictly
// inside the range of the two edits.
void SpectrumWindowController::SpinEdit1DblClick() { takeTopLevel(f0_.SpinEdit1); }
void SpectrumWindowController::SpinEdit3DblClick() { takeTopLevel(f0_.SpinEdit3); }

// The auto-scaled top is turned into dB below 0 dBm. With SpinEdit1 at 25, SpinEdit3 at 65 and
// TopLevelDbm at -40.3, top is 40.3, which lies inside the range, so "Auto" is unchecked, the edit
// becomes -roundHalfEven(-40.3) = 40 and the picture is repainted. A top equal to either end
// changes nothing.
void SpectrumWindowController::takeTopLevel(QSpinBox* edit) {
    const double top = -double(sp_.plot.TopLevelDbm);
    if (top <= f0_.SpinEdit1->value() || top >= f0_.SpinEdit3->value()) return;
    f0_.CheckBox1->setChecked(false);
    edit->setValue(-roundHalfEven(sp_.plot.TopLevelDbm));
    Paint0Click();
}

void SpectrumWindowController::Memo1Click() { f0_.Memo1->hide(); }
void SpectrumWindowController::Memo2Click() { f0_.Memo2->hide(); }
void SpectrumWindowController::Panel1Click() { f0_.Panel1->hide(); }

// The last registered frequency becomes the view start only when it lies strictly inside the view.
// For example, 11700 in a 10700..12750 view makes the start 11700, and the shown polarizations are
// then repainted.
void SpectrumWindowController::SpinEdit4DblClick() {
    const int32_t f = sp_.arrays.LastRegisteredMhz;
    if (f <= f0_.SpinEdit4->value() || f >= f0_.SpinEdit5->value()) return;
    f0_.SpinEdit4->setValue(f);
    Paint0Click();
}

// Same rule as SpinEdit4DblClick, but the frequency becomes the view end. For example, 11700 in a
// 10700..12750 view makes the view 10700..11700.
void SpectrumWindowController::SpinEdit5DblClick() {
    const int32_t f = sp_.arrays.LastRegisteredMhz;
    if (f <= f0_.SpinEdit4->value() || f >= f0_.SpinEdit5->value()) return;
    f0_.SpinEdit5->setValue(f);
    Paint0Click();
}
