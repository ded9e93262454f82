// Spectrum window handlers: frame, paint, threshold line, resize and autosize, cursor readout, save.
// Thin: the geometry, curve and file work is in the spectrum core.
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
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

// Wires each control to its handler. The "spectrumConnected" dynamic property makes any later call
// return at once, so no signal is connected twice and no handler runs twice for one event.
void TForm0::connectSpectrumHandlers() {
    if (property("spectrumConnected").toBool()) return;  // connected once, whoever calls first
    setProperty("spectrumConnected", true);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(TrackBar2, &QSlider::valueChanged, this, [this] { TrackBar2Change(); });
    connect(Button12, &QPushButton::clicked, this, [this] { Button12Click(); });
    // Image1 and Image2 both feed the same readout, so the cursor text follows the mouse whichever
    // of the two pictures is under it.
    connect(Image1, &ui::ImageView::mouseMoved, this, [this](int x, int y) { Image1MouseMove(x, y); });
    connect(Image2, &ui::ImageView::mouseMoved, this, [this](int x, int y) { Image1MouseMove(x, y); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    // While FormResize runs, resizing_ is true, so the resize() it may call itself does not start
    // FormResize again.
    connect(this, &ui::AuxForm::resized, this, [this] {
        if (!resizing_) FormResize();
    });
    // FormClose: the place is kept by the window itself; the blind scan stops.
    connect(this, &ui::AuxForm::closing, this, [this] { Form1->state().ScanStopFlag = 1; });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button47, &QPushButton::clicked, this, [this] { Button47Click(); });
    // A click on the overlay only hides it; nothing is repainted.
    connect(Image2, &ui::ImageView::clicked, this, [this] { Image2->hide(); });
    // The hidden controls whose events paint.
    connect(CheckBox3, &QCheckBox::toggled, this, [this] { Button4Click(); });
    connect(ComboBox1, &QComboBox::activated, this, [this] { Button4Click(); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this] { Button4Click(); });
    connect(CheckBox6, &QCheckBox::toggled, this, [this] { Button4Click(); });
    connect(SpinEdit2, &QSpinBox::valueChanged, this, [this] { Button4Click(); });
    // CheckBox4 only sets the flag, -1 when on and 0 when off. Button1Click then draws a fresh
    // frame only when the flag is nonzero.
    connect(CheckBox4, &QCheckBox::toggled, this,
            [this](bool on) { Spectrum->arrays.CleanBeforePaint = on ? -1 : 0; });
    // A spin edit's double-click lands in its text field.
    for (QSpinBox* spin : {static_cast<QSpinBox*>(SpinEdit1), static_cast<QSpinBox*>(SpinEdit3),
                           static_cast<QSpinBox*>(SpinEdit4), static_cast<QSpinBox*>(SpinEdit5)})
        if (QLineEdit* field = spin->findChild<QLineEdit*>()) field->installEventFilter(this);
    // A click on the lists of the report or on the browser panel hides it again.
    ui::onOwnClick(Memo1->viewport(), [this] { Memo1Click(); });
    ui::onOwnClick(Memo2->viewport(), [this] { Memo2Click(); });
    ui::onOwnClick(Panel1, [this] { Panel1Click(); });
}

// Gathers what the frame geometry needs: the form's size, the four scale edits (level top and
// bottom, view start and end) and the text of the main window's Edit9, Edit10 and Edit11.
FrameInput TForm0::spectrumFrameInput() const {
    FrameInput in;
    in.ClientWidth = width();
    in.ClientHeight = height();
    in.SpinEdit1 = SpinEdit1->value();
    in.SpinEdit3 = SpinEdit3->value();
    in.SpinEdit4 = SpinEdit4->value();
    in.SpinEdit5 = SpinEdit5->value();
    in.Edit9 = Form1->Edit9->text();
    in.Edit10 = Form1->Edit10->text();
    in.Edit11 = Form1->Edit11->text();
    // The blind scan counts as running while Button7 is visible; Button7's click sets
    // ScanStopFlag.
    in.BlindScanRunning = Button7->isVisible();
    return in;
}

// Builds the painter's input for one polarization: the frame input, the plan's band and
// registration offsets, levels parsed from the main window's edits, and its option boxes.
PaintInput TForm0::spectrumPaintInput(int32_t polarization) const {
    const SharedState& s = Form1->state();
    PaintInput in;
    in.Frame = spectrumFrameInput();
    in.BandMinMhz = s.Plan.BandMinMhz;
    in.RegStartOffsetMhz = s.Plan.RegStartOffsetMhz;
    in.RegStopOffsetMhz = s.Plan.RegStopOffsetMhz;
    // The second argument is the fallback: the shared noise level for Edit6, -51 dBm for the floor
    // in Edit21, and 1 for the scale in Edit19.
    in.NoiseLevelDbm = float(decimalOrDefault(Form1->Edit6->text(), double(s.NoiseLevelDbm)));
    in.FloorDbm = float(decimalOrDefault(Form1->Edit21->text(), -51.0));
    in.RfScale = float(decimalOrDefault(Form1->Edit19->text(), 1.0));
    in.LnbNoiseFigure = s.LnbNoiseFigure;
    in.Calibr = Form1->CheckBox10->isChecked();
    in.HrStage = Spectrum->HrRunning != 0;
    in.Sm3 = Form1->CheckBox12->isChecked();
    in.Sm9 = Form1->CheckBox15->isChecked();
    in.MinLevelRf = Form1->CheckBox19->isChecked();
    in.Noise = Form1->CheckBox18->isChecked();
    in.Auto = CheckBox1->isChecked();
    in.Continuing22k = Form1->CheckBox30->isChecked();
    in.ShowMarks = Form1->CheckBox36->isChecked();
    // Marks stay at their default when no CarrierMarks callback is set.
    if (Spectrum->CarrierMarks) in.Marks = Spectrum->CarrierMarks(polarization);
    return in;
}

// Writes the painter's scale top, bottom and grid step back into the edits. Signals are blocked,
// so any valueChanged connections stay quiet while the painter's own values go in. "HQ" is
// unchecked after every paint.
void TForm0::applyPaintResult(const PaintResult& r) {
    const QSignalBlocker b1(SpinEdit1), b3(SpinEdit3), b6(SpinEdit6);
    SpinEdit1->setValue(r.SpinEdit1);
    SpinEdit3->setValue(r.SpinEdit3);
    SpinEdit6->setValue(r.SpinEdit6);
    Form1->CheckBox20->setChecked(false);  // "HQ"
    Image1->update();
}

// Button1Click dereferences Spectrum and Form1, so without either of them the picture is only
// filled white.
void TForm0::cleanPicture() {
    if (Spectrum && Form1) {
        Button1Click();
    } else {
        Image1->canvas().fill(Qt::white);
        Image1->update();
    }
}

void TForm0::Button1Click() {
    // With the flag at 0, painting goes over the existing picture, so the frame, labels and marks
    // drawn earlier are kept.
    if (Spectrum->arrays.CleanBeforePaint == 0) return;
    // The frame drawer returns the grid step in kHz, which SpinEdit6 shows. The edit's signals are
    // blocked while it is set.
    const int32_t stepKhz = drawSpectrumFrame(Image1->canvas(), Spectrum->plot, Spectrum->arrays, spectrumFrameInput());
    const QSignalBlocker block(SpinEdit6);
    SpinEdit6->setValue(stepKhz);
    Image1->update();
}

// An HR spectrum on show is repainted from its per-pixel levels, never as a per-MHz curve.
static bool paintsHr(const SpectrumContext& sp) { return sp.HrPresent != 0 && sp.HrRunning == 0 && sp.HrTraceValid; }
// "Paint HR" of the registration area.
static void paintHr(const SpectrumContext& sp) {
    // With no PaintHr callback set, this does nothing.
    if (sp.PaintHr) sp.PaintHr();
}

// Paints only the polarization held in arrays.PaintPol. An HR spectrum on show is handed to its
// own painter instead.
void TForm0::Button4Click() {
    if (paintsHr(*Spectrum)) return paintHr(*Spectrum);
    // The curve widths are refreshed from the main window before each paint: V from its SpinEdit4,
    // H from its SpinEdit5.
    Spectrum->plot.WidthRfV = Form1->SpinEdit4->value();
    Spectrum->plot.WidthRfH = Form1->SpinEdit5->value();
    applyPaintResult(paintSpectrum(Image1->canvas(), Spectrum->plot, Spectrum->arrays,
                                   spectrumPaintInput(Spectrum->arrays.PaintPol), Spectrum->dither));
}

// Paints the polarizations selected by the main window's CheckBox5 and CheckBox4. The lambda
// builds each polarization's input with its own carrier marks.
void TForm0::Paint0Click() {
    if (paintsHr(*Spectrum)) return paintHr(*Spectrum);
    Spectrum->plot.WidthRfV = Form1->SpinEdit4->value();
    Spectrum->plot.WidthRfH = Form1->SpinEdit5->value();
    applyPaintResult(paintShownPolarizations(Image1->canvas(), Spectrum->plot, Spectrum->arrays,
                                             Form1->CheckBox5->isChecked(), Form1->CheckBox4->isChecked(),
                                             [this](int32_t pol) { return spectrumPaintInput(pol); },
                                             Spectrum->dither));
}

// The threshold comes from the level edits and the slider position.
void TForm0::TrackBar2Change() {
    const ThresholdView v =
        thresholdFromTrackBar(Spectrum->plot, SpinEdit1->value(), SpinEdit3->value(), TrackBar2->value());
    {
        // setRange can clamp the slider's value and emit valueChanged. Blocking it keeps this
        // handler from running again inside itself.
        const QSignalBlocker block(TrackBar2);
        TrackBar2->setRange(v.TrackBarMin, v.TrackBarMax);
    }
    // ThresholdDb is kept in the shared state; the horizontal line Shape2 moves to the matching
    // height.
    Form1->state().ThresholdDb = v.ThresholdDb;
    Shape2->move(Shape2->x(), v.ShapeTop);
    Form1->Edit20->setText(v.Edit20);
}

// Skipped while AddMode is nonzero, so curves being added are not wiped by a fresh frame.
void TForm0::FormResize() {
    SpectrumContext& sp = *Spectrum;
    if (sp.arrays.AddMode != 0) return;
    resizing_ = true;
    Form1->CheckBox20->setChecked(false);
    int32_t w = width(), h = height();
    // w and h go in as variables and are compared afterwards, so the geometry step may change the
    // window size it was given.
    const int32_t stepKhz = resizeGeometry(sp.plot, w, h, SpinEdit1->value(), SpinEdit3->value(), SpinEdit4->value(),
                                           SpinEdit5->value());
    // The window is resized only when the size actually changed. The resized signal that follows
    // is ignored because resizing_ is set.
    if (w != width() || h != height()) resize(w, h);
    const PlotState& p = sp.plot;
    // The scale edits, the step edit and the slider are placed around the plot edges the geometry
    // step just computed.
    SpinEdit1->move(SpinEdit1->x(), p.PlotTop - 3);
    SpinEdit3->move(SpinEdit3->x(), p.PlotBottom - 10);
    SpinEdit4->move(p.PlotLeft, p.PlotBottom + 12);
    SpinEdit6->move(w / 2 - 130, p.PlotBottom + 12);
    SpinEdit5->move(p.PlotRight - 70, p.PlotBottom + 12);
    TrackBar2->setGeometry(p.PlotRight + 28, p.PlotTop - 10, TrackBar2->width(), p.plotHeight() + 20);
    Shape2->resize(p.plotWidth() + 35, Shape2->height());
    {
        const QSignalBlocker block(SpinEdit6);
        SpinEdit6->setValue(stepKhz);
    }
    const ThresholdView v =
        thresholdFromTrackBar(p, SpinEdit1->value(), SpinEdit3->value(), TrackBar2->value());
    {
        const QSignalBlocker block(TrackBar2);
        TrackBar2->setRange(v.TrackBarMin, v.TrackBarMax);
    }
    Shape2->move(Shape2->x(), v.ShapeTop - 4);
    // The geometry changed, so the next paint starts from a fresh frame.
    sp.arrays.CleanBeforePaint = -1;
    Paint0Click();
    // Edit20 is filled from the stored ThresholdDb. This handler does not write v's threshold to
    // the state.
    Form1->Edit20->setText(thresholdEditText(Form1->state().ThresholdDb));
    resizing_ = false;
}

// Sizes the window so the view range fits the current grid step. The main window's CheckBox2 is
// unchecked first.
void TForm0::Button12Click() {
    Form1->CheckBox2->setChecked(false);
    const AutosizeResult r = autosizeWidth(SpinEdit4->value(), SpinEdit5->value(), SpinEdit6->value());
    resize(r.ClientWidth, height());
    // Processing events for 200 ms lets the resize signal run FormResize, which writes its own
    // grid step into SpinEdit6. The check below compares that step with the one autosize aimed at
    // and, if they differ, sets it and retries the width.
    appClock().sleepWithMessages(200);
    if (SpinEdit6->value() != r.StepKhz) {
        const QSignalBlocker block(SpinEdit6);
        SpinEdit6->setValue(r.StepKhz);
        resize(autosizeRetryWidth(SpinEdit4->value(), SpinEdit5->value(), r.StepKhz), height());
    }
    FormResize();
}

// Shows the frequency and level under the cursor. Outside the plot the label is hidden and the
// stored mouse values keep their last readings.
void TForm0::Image1MouseMove(int x, int y) {
    const SharedState& s = Form1->state();
    const CursorReadout r = cursorReadout(Spectrum->plot, Spectrum->arrays.PaintStartMhz, SpinEdit1->value(), x, y,
                                          s.ExpandRxBand, s.Plan.Lo1Khz, s.Plan.Mirrored);
    if (!r.Inside) {
        Label1->hide();
        return;
    }
    Spectrum->MouseFreqMhz = r.FreqMhz;
    // The cast truncates toward zero, so 11725.8 MHz is stored as 11725.
    Spectrum->MouseFreqWholeMhz = int32_t(r.FreqMhz);
    Spectrum->MouseLevelDbm = r.LevelDbm;
    const QColor back(Spectrum->plot.ColorBack);
    QPalette pal = Label1->palette();
    pal.setColor(QPalette::Window, back);
    // The text colour is the inverse of the plot background, for example background (0,0,64) gives
    // text (255,255,191).
    pal.setColor(QPalette::WindowText, QColor(255 - back.red(), 255 - back.green(), 255 - back.blue()));
    Label1->setAutoFillBackground(true);
    Label1->setPalette(pal);
    QFont font = Label1->font();
    font.setPointSize(7);
    Label1->setFont(font);
    Label1->setText(r.Text);
    Label1->adjustSize();
    // Near the right edge the label goes left of the cursor. With PlotRight 700 and x 650, 650 >
    // 632, so it is placed at x - width - 4.
    const bool nearRight = x > Spectrum->plot.PlotRight - 68;
    Label1->move(nearRight ? x - Label1->width() - 4 : x + 4, y - 35);
    Label1->show();
    Label1->raise();
}

// Saves in a fixed order: list steps (a false return ends the save), the graphic spectrum if
// "Spectr" is checked, the .rfs file if RF is checked, then the list picture.
void TForm0::Button3Click() {
    SharedState& s = Form1->state();
    const QString folder = spectrumsFolder(s.ProgramDir, s.SatFolder);
    // Both dialogs start from the same base name, built from the satellite's date tag and the
    // current time.
    const QString base = spectrumBaseName(s.SatDateTag, appClock().now());
    if (!saveTransponderListSteps()) return;   // the list, the receiver tables and the previous list
    if (CheckBox10->isChecked()) {  // "Spectr"
        QDir().mkpath(folder);
        const std::optional<QString> chosen = appDialogs().saveFile(
            this, QStringLiteral("   S A V E   G R A P H I C   S P E C T R U M  "),
            folder + pictureFileName(base, Form1->Edit13->text(), Form1->Edit14->text(), Form1->CheckBox4->isChecked(),
                                     Form1->CheckBox5->isChecked()),
            QStringLiteral("  Graphic  spectrum (*.jpg);; All (*)"));
        if (chosen) {
            PictureInfo info;
            info.ClientWidth = width();
            info.ClientHeight = height();
            info.WindowWidth = frameGeometry().width();
            info.InfoText = Spectrum->ScanTermsText ? Spectrum->ScanTermsText() : QString();
            info.RegistrationMs = Spectrum->arrays.RegistrationMs;
            info.DeviceName = s.DeviceName;
            info.VersionText = s.VersionText;
            info.HasCarriers = s.Found.TransponderCount > 0;
            info.SatPosition = s.SatPosition;
            info.SatName = Form1->Edit2->text();
            info.Latitude = Form1->Edit3->text();
            info.Longitude = Form1->Edit7->text();
            info.Edit18 = Form1->Edit18->text();
            info.Image3 = Image3->canvas();
            info.Image4 = Image4->canvas();
            info.Now = appClock().now();
            // The overlay is drawn into the saved picture only when it is visible and has an alpha
            // channel.
            const QImage* overlay =
                Image2->isVisible() && Image2->canvas().hasAlphaChannel() ? &Image2->canvas() : nullptr;
            QString error;
            // A failed write only shows a message; the .rfs save and the list picture still
            // follow.
            if (!saveJpeg(composeSpectrumPicture(Image1->canvas(), overlay, Spectrum->plot, info),
                         withJpgExtension(*chosen), &error))
                appDialogs().message(this, QStringLiteral("Error"), error, Dialogs::Buttons::Ok);
        }
    }
    if (RF->isChecked()) {
        QDir().mkpath(folder);
        const std::optional<QString> chosen =
            appDialogs().saveFile(this, QStringLiteral("    S A V E   RF - S P E C T R U M "),
                                  folder + rfsFileName(base), QStringLiteral(" RF-spectrum (*.rfs);; All (*)"));
        if (chosen) {
            // The header takes the texts in the order written here.
            const RfsHeader h{Edit1->text(),         Form1->Edit18->text(), Form1->Edit25->text(), Form1->Edit13->text(),
                              Form1->Edit14->text(), Form1->Edit26->text(), Form1->Edit9->text(),  Form1->Edit10->text(),
                              Form1->Edit11->text(), Form1->Edit6->text(),  Form1->Edit19->text()};
            QString error;
            // A name typed without extension gets ".rfs", so that "Load" (filter *.rfs) shows it.
            if (!writeRfsFile(withDefaultExtension(*chosen, QStringLiteral("rfs")), h, Spectrum->arrays.SpecPol, &error))
                appDialogs().message(this, QStringLiteral("Error"), error, Dialogs::Buttons::Ok);
        }
    }
    // Runs even when both save dialogs were cancelled or unchecked.
    saveTransponderListPicture();   // "JPG": the list picture, then "Clean"
}

// "CleanTransp": the report list, the found-carrier state and the counter label are reset before
// the picture is drawn again without marks.
void TForm0::Button2Click() {
    Memo2->clear();
    SharedState& s = Form1->state();
    s.Found.reset();
    Label2->setText(QStringLiteral(" K=0"));
    repaintWithoutMarks();
}

void TForm0::paintSweptPolarization(int32_t polarization) {
    if (!Spectrum || !Form1) return;
    SpectrumContext& sp = *Spectrum;
    // An HR spectrum is handed to its own painter only when it is of the swept polarization;
    // otherwise the per-MHz curve is painted.
    if (paintsHr(sp) && sp.HrPolarization == polarization) return paintHr(sp);
    sp.arrays.PaintPol = polarization;
    // PaintPol and PolOffset are set together so the painter reads that polarization's arrays.
    sp.arrays.PolOffset = polOffsetOf(polarization);
    sp.arrays.CleanBeforePaint = 0;  // over the picture: the marks of the carriers found stay
    sp.plot.WidthRfV = Form1->SpinEdit4->value();
    sp.plot.WidthRfH = Form1->SpinEdit5->value();
    applyPaintResult(paintSpectrum(Image1->canvas(), sp.plot, sp.arrays, spectrumPaintInput(polarization), sp.dither));
}

// AddMode is saved, forced to 0 for the repaint and restored afterwards. CleanBeforePaint is left
// at -1.
void TForm0::repaintWithoutMarks() {
    if (!Spectrum || !Form1) return;
    // A fresh frame under the curves, whatever "Add" says: the labels and marks lie on the old one.
    SpectrumArrays& a = Spectrum->arrays;
    const int32_t add = a.AddMode;
    a.AddMode = 0;
    a.CleanBeforePaint = -1;
    Paint0Click();
    a.AddMode = add;
}

void TForm0::Button47Click() {
    // fromUserInput turns a typed local path into a file URL and a bare host name into a web URL,
    // which decides the branch below.
    const QUrl url = QUrl::fromUserInput(Edit22->text());
    // The embedded view shows local pages; other addresses go to the desktop's browser (once: a second
    // navigation there would open a second page).
    if (!url.isLocalFile()) {
        QDesktopServices::openUrl(url);
        return;
    }
    // The embedded view is given the page, events run for 100 ms, and the page is set again.
    WebBrowser1->setSource(url);
    appClock().sleepWithMessages(100);
    WebBrowser1->setSource(url);
}

// Stops the blind scan through the shared flag and pops one override cursor from QApplication's
// stack.
void TForm0::Button7Click() {
    Form1->state().ScanStopFlag = 1;
    QApplication::restoreOverrideCursor();
}

// The double clicks are caught on the spin boxes' text fields, where the filter was installed.
// Nothing happens while Spectrum is null, and the event always goes on to the base filter
// afterwards.
bool TForm0::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonDblClick && Spectrum) {
        if (watched == SpinEdit1->findChild<QLineEdit*>()) SpinEdit1DblClick();
        if (watched == SpinEdit3->findChild<QLineEdit*>()) SpinEdit3DblClick();
        if (watched == SpinEdit4->findChild<QLineEdit*>()) SpinEdit4DblClick();
        if (watched == SpinEdit5->findChild<QLineEdit*>()) SpinEdit5DblClick();
    }
    return ui::AuxForm::eventFilter(watched, e);
}

// The level scale's ends: the top of an auto-scaled plot becomes the fixed top when it lies strictly
// inside the range of the two edits.
void TForm0::SpinEdit1DblClick() { takeTopLevel(SpinEdit1); }
void TForm0::SpinEdit3DblClick() { takeTopLevel(SpinEdit3); }

// The edits hold levels as positive numbers, so TopLevelDbm is negated. For example, -35.4 gives
// 35.4; with the edits at 20 and 60 it lies inside, auto scaling ("Auto") is turned off and the
// edit gets 35. A value equal to either edit is rejected.
void TForm0::takeTopLevel(QSpinBox* edit) {
    const double top = -double(Spectrum->plot.TopLevelDbm);
    if (top <= SpinEdit1->value() || top >= SpinEdit3->value()) return;
    CheckBox1->setChecked(false);
    edit->setValue(-roundHalfEven(Spectrum->plot.TopLevelDbm));
    Paint0Click();
}

void TForm0::Memo1Click() { Memo1->hide(); }
void TForm0::Memo2Click() { Memo2->hide(); }
void TForm0::Panel1Click() { Panel1->hide(); }

// The last registered frequency becomes the view start only when it lies strictly inside the view.
// For example, with 10700..12750 and 11500, the view becomes 11500..12750.
void TForm0::SpinEdit4DblClick() {
    const int32_t f = Spectrum->arrays.LastRegisteredMhz;
    if (f <= SpinEdit4->value() || f >= SpinEdit5->value()) return;
    SpinEdit4->setValue(f);
    Paint0Click();
}

// Same rule as SpinEdit4DblClick, but the frequency becomes the view end.
void TForm0::SpinEdit5DblClick() {
    const int32_t f = Spectrum->arrays.LastRegisteredMhz;
    if (f <= SpinEdit4->value() || f >= SpinEdit5->value()) return;
    SpinEdit5->setValue(f);
    Paint0Click();
}
