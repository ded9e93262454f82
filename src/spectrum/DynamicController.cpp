/*
 * Drives the dynamic spectrum window. "Dynamical" takes reference readings around the transponder,
 * sets the scale, draws the axes, shows the window and then runs the sweep loop inside the same
 * call. DynamicLoopSession calls back through LoopWindow to pump messages, poll the stop flag and
 * draw frames, so button handlers run re-entrantly while the loop is on the stack. Every stop
 * request sets state_.Stops.DynStopFlag to 1. loopRunning_ refuses a second start, and QPointers
 * catch a controller or window destroyed during the loop. The axes picture is handed to frames_ on
 * each redraw, and every trace frame is drawn with it and dynPlot_, so drawAxes must run after any
 * size or scale change.
 */
#include "spectrum/DynamicController.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPointer>
#include <QTextStream>

#include "app/SharedState.h"
#include "common/NumberText.h"
#include "common/TextDrawing.h"
#include "config/StartupText.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/JpegFile.h"
#include "spectrum/DynamicSession.h"
#include "spectrum/DynamicSpectrum.h"
#include "spectrum/Registration.h"
#include "spectrum/SpectrumContext.h"
#include "spectrum/SpectrumFile.h"
#include "ui/FormBase.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"
#include "ui/TForm4.h"

namespace {
// The window is never allowed below this height: placement on start, FormResize and the save
// picture all depend on it.
constexpr int32_t kMinHeight = 513;
const QString kRunningText = QStringLiteral(" The dynamic spectrum is running: press Stop first");

// Polarization 1 takes the vertical colour, and any other value the horizontal one.
QRgb mainColorOf(const PlotState& plot, int32_t pol) { return pol == 1 ? plot.ColorRfV : plot.ColorRfH; }
}  // namespace

// ---- The loop's host -----------------------------------------------------------------------------------

// The loop's frames on the window; the window may be closed (or destroyed) while messages run.
class DynamicController::LoopWindow final : public DynamicHost {
public:
    // The window is held by QPointer, so windowClosed reports true rather than touching a window
    // destroyed while messages were pumped.
    explicit LoopWindow(DynamicController& c) : c_(c), window_(&c.window_) {}

    void pumpMessages() override { ::pumpMessages(); }
    // The loop polls this flag. It is set by Stop, closing the window, a scale change,
    // Button1Click, saving and the program's quit.
    bool stopRequested() override { return c_.state_.Stops.DynStopFlag == 1; }
    bool windowClosed() override { return !window_ || !window_->isVisible(); }
    LofArgs lofs() override { return c_.state_.Tuning.Lofs; }
    DynReadOptions readOptions() override { return c_.readOptions(); }
    void intermediateFrame() override { c_.drawFrame(Frame::Intermediate); }
    void cycleDone() override { c_.drawFrame(Frame::NewCycle); }

private:
    DynamicController& c_;
    QPointer<TForm4> window_;
};

// ---- Construction --------------------------------------------------------------------------------------

DynamicController::DynamicController(TForm1& form, TForm4& window, TForm0* spectrumWindow, SharedState& state,
                                     SpectrumContext& spectrum, TunerDevice& tuner, Clock& clock, Links links)
    : form_(form), window_(window), spectrumWindow_(spectrumWindow), state_(state), sp_(spectrum), tuner_(tuner),
      clock_(clock), links_(std::move(links)) {
    connectControls();
    // Lets the spectrum code start the dynamic view. The destructor clears the hook so that it
    // never calls a destroyed controller.
    sp_.StartDynamic = [this] { Button34Click(); };
}

DynamicController::~DynamicController() { sp_.StartDynamic = nullptr; }

void DynamicController::connectControls() {
    TForm4& w = window_;
    connect(form_.Button34, &QPushButton::clicked, this, [this] { Button34Click(); });
    const std::pair<QPushButton*, void (DynamicController::*)()> buttons[] = {
        {w.Button3, &DynamicController::Button3Click}, {w.Button5, &DynamicController::Button5Click},
        {w.Button6, &DynamicController::Button6Click}, {w.Button2, &DynamicController::Button2Click},
        {w.Button1, &DynamicController::Button1Click}};
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
    connect(w.SpinEdit1, &QSpinBox::valueChanged, this, [this] { SpinEdit1Change(); });
    // Both scale spin boxes and the centre box rebuild the axes through the same handler.
    connect(w.SpinEdit3, &QSpinBox::valueChanged, this, [this] { SpinEdit1Change(); });
    connect(w.CheckBox2, &QCheckBox::toggled, this, [this] { SpinEdit1Change(); });
    connect(&w, &ui::AuxForm::closing, this, [this] { FormClose(); });
    connect(&w, &ui::AuxForm::resized, this, [this] {
        // FormResize itself resizes the window and its canvases, which emits resized again. The
        // flag stops that from recursing.
        if (!resizing_) FormResize();
    });
    // The program's end stops a loop that is still running.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { state_.Stops.DynStopFlag = 1; });
}

DynReadOptions DynamicController::readOptions() const {
    DynReadOptions o;
    o.NoiseLevelDbm = state_.Signal.NoiseLevelDbm;
    o.RfScale = state_.Signal.RfScale;
    // These options are read afresh each time the loop asks for them, so a change applies to the
    // next reading.
    o.Tbs6983 = form_.CheckBox29->isChecked();
    return o;
}

// ---- "Dynamical" ---------------------------------------------------------------------------------------

void DynamicController::Button34Click() {
    SharedState& s = state_;
    TForm1& f = form_;
    TForm4& w = window_;
    if (loopRunning_) {
        // The running loop keeps its window: a new reference would pull the data from under it.
        f.setStatus(kRunningText);
        return;
    }
    // The wait cursor stays up through the reference readings and is restored before the loop
    // starts, because Button3Click does not return until the loop ends.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    sp_.HrPresent = 0;
    if (links_.stopMeters) links_.stopMeters();
    // A text that is no number falls back to 1.0 for the RF scale and to −50 dBm for the noise
    // level.
    s.Signal.RfScale = float(decimalOrDefault(f.Edit19->text(), 1.0));
    s.Signal.NoiseLevelDbm = float(decimalOrDefault(f.Edit6->text(), -50.0));
    // Combo index 1 means vertical, and any other index horizontal. The other trace always takes
    // the opposite polarization.
    s.Tuning.Polarization = f.ComboBox1->currentIndex() == 1 ? 1 : 0;
    s.Tuning.TunedFreq = s.Tuning.TransponderFreqKhz;
    sp_.arrays.PaintPol = s.Tuning.Polarization;
    sp_.arrays.SpecBaseMhz = s.Plan.BandMinMhz;
    sp_.arrays.PaintStartMhz = s.Plan.RegStartMhz;

    DynamicSpectrum& dyn = sp_.Dyn;
    dyn.place = dynamicWindowPlace(s.Tuning.TransponderFreqKhz, s.Plan.BandMinMhz, s.Plan.BandMaxMhz, s.Plan.FswapMhz);
    // The LNB's real oscillators; the switch argument as the window's place needs it.
    LofArgs lofs = s.Plan.realLofs();
    lofs.lofSwKhz = dyn.place.LofSwitchKhz;
    s.Tuning.Lofs = lofs;
    dyn.main.Polarization = s.Tuning.Polarization;
    dyn.other.Polarization = s.Tuning.Polarization == 1 ? 0 : 1;
    // A new window: the references of the last one no longer apply.
    dyn.main.Referenced = dyn.other.Referenced = false;
    w.CheckBox1->setText(s.Tuning.Polarization == 0 ? QStringLiteral("H+v") : QStringLiteral("V+h"));
    dyn.bothPolarizations = w.CheckBox1->isChecked();

    // The reader fetches s.Tuning.Lofs on each call, so it uses the oscillators just stored with
    // this window's switch value.
    const DynReadFn read = dynamicReader(tuner_, [&s] { return s.Tuning.Lofs; });
    const DynReadOptions opts = readOptions();
    dyn.takeReference(dyn.main, read, opts);
    if (dyn.bothPolarizations) dyn.takeReference(dyn.other, read, opts);
    // The tuned frequency becomes the one at kDynWindowMhz inside the new window.
    s.Tuning.TunedFreq = dyn.freqKhzAt(kDynWindowMhz);

    // The kept place is the frame's (a client-area geometry would move the window by its frame at
    // every start); placeFrame also keeps it on the screen.
    ui::placeFrame(&w, s.Places.LeftTransponder, s.Places.TopTransponder, ui::storedFrame(&w).width(),
                   std::max(kMinHeight, s.Places.HeightTransponder), spectrumWindow_);
    // With both polarizations the scale spans the extremes of both traces.
    float hi = dyn.main.MaxDbm, lo = dyn.main.MinDbm;
    if (dyn.bothPolarizations) {
        hi = std::max(hi, dyn.other.MaxDbm);
        lo = std::min(lo, dyn.other.MinDbm);
    }
    {
        // The scale: 3 dB above the highest to 2 dB below the lowest level.
        const QSignalBlocker b1(w.SpinEdit1), b3(w.SpinEdit3);
        // The spin boxes hold negated dBm. For hi −41.4 and lo −78.6, roundHalfEven gives −41 and
        // −79, so the values become 38 and 81, that is −38 and −81 dBm. The blockers keep these
        // two changes from running SpinEdit1Change twice, and Button1Click below redraws once.
        w.SpinEdit1->setValue(-roundHalfEven(hi) - 3);
        w.SpinEdit3->setValue(2 - roundHalfEven(lo));
    }
    dyn.resetHistory();
    // Button1Click takes the level reading and draws the axes. FormResize then fits the canvases
    // to the window height and redraws the axes and a frame.
    Button1Click();
    FormResize();
    w.show();
    QApplication::restoreOverrideCursor();
    // The loop runs inside this call. Button1Click at 594 left the stop flag at 1, and runLoop
    // clears it.
    Button3Click();
}

// ---- The transponders window ---------------------------------------------------------------------------

DynAxesInput DynamicController::axesInput() const {
    const SharedState& s = state_;
    const PlotState& p = sp_.plot;
    DynAxesInput in;
    in.WindowStartMhz = sp_.Dyn.place.StartMhz;
    in.Lof1Khz = s.Tuning.Lofs.lof1Khz;
    in.Lof2Khz = s.Tuning.Lofs.lof2Khz;
    in.LofSwitchKhz = s.Tuning.Lofs.lofSwKhz;
    in.TunedKhz = s.Tuning.TransponderFreqKhz;
    in.Centre = window_.CheckBox2->isChecked();
    in.ColorBack = p.ColorBack;
    in.ColorNet = p.ColorNet;
    in.ColorGridMajor = p.ColorGridMajor;
    in.ColorGridMinor = p.ColorGridMinor;
    in.ColorText = p.ColorText;
    return in;
}

QImage DynamicController::drawAxes() {
    TForm4& w = window_;
    // The plot geometry comes from the canvas height and the two scale values. drawFrame, runLoop
    // and Button2Click all place their drawing by dynPlot_.
    dynPlot_ = dynamicPlot(w.Image1->canvas().height(), w.SpinEdit1->value(), w.SpinEdit3->value());
    QImage axes(w.Image1->canvas().size(), QImage::Format_RGB32);
    drawDynamicAxes(axes, dynPlot_, axesInput());
    // Image2 and frames_ get the same clean axes picture, and the caller also receives it.
    w.Image2->canvas() = axes;
    frames_.setAxes(axes);
    return axes;
}

void DynamicController::Button1Click() {
    SharedState& s = state_;
    // A loop running lower on the stack sees the flag at its next poll, after this handler
    // returns.
    s.Stops.DynStopFlag = 1;
    clock_.sleep(200);
    DynamicSpectrum& dyn = sp_.Dyn;
    dyn.main.Polarization = form_.ComboBox1->currentIndex() == 1 ? 1 : 0;
    dyn.other.Polarization = dyn.main.Polarization == 1 ? 0 : 1;
    // One reading at the transponder sets the level the spectrum window's scale refers to.
    const DynReadFn read = dynamicReader(tuner_, [&s] { return s.Tuning.Lofs; });
    // If the reading fails, the spectrum window's top level stays as it was.
    if (const std::optional<double> level = read(s.Tuning.TransponderFreqKhz, dyn.main.Polarization))
        sp_.plot.TopLevelDbm = calibratedLevel(*level, s.Signal.NoiseLevelDbm, s.Signal.RfScale);
    // The canvas is replaced by the bare axes, which erases any traces until the next frame.
    window_.Image1->canvas() = drawAxes();
    window_.Image1->update();
}

void DynamicController::drawFrame(Frame kind) {
    TForm4& w = window_;
    DynamicSpectrum& dyn = sp_.Dyn;
    const PlotState& p = sp_.plot;
    QImage& image = w.Image1->canvas();
    frames_.beginFrame(image);
    const QRgb mainColor = mainColorOf(p, dyn.main.Polarization), otherColor = mainColorOf(p, dyn.other.Polarization);
    if (kind == Frame::Intermediate) {
        // The main trace uses the width from SpinEdit2; the other polarization is always drawn 1
        // px wide.
        frames_.trace(image, dynPlot_, DynamicSpectrum::intermediateTrace(dyn.main), mainColor, w.SpinEdit2->value());
        if (dyn.bothPolarizations)
            frames_.trace(image, dynPlot_, DynamicSpectrum::intermediateTrace(dyn.other), otherColor, 1);
    } else {
        frames_.trace(image, dynPlot_, dyn.main.Shown, mainColor, w.SpinEdit2->value());
        DynFigures f;
        f.Cn = dyn.DynCn;
        // Only a new cycle pushes C/N into the history, so a redraw shows the mean without adding
        // a value.
        f.CnMean = kind == Frame::NewCycle ? dyn.pushCn() : dyn.cnMean();
        f.MaxDbm = dyn.main.MaxDbm;
        f.MinDbm = dyn.main.MinDbm;
        f.TraceColor = mainColor;
        f.ColorBack = p.ColorBack;
        frames_.figures(image, dynPlot_, f);
        if (dyn.bothPolarizations) {
            frames_.trace(image, dynPlot_, dyn.other.Shown, otherColor, 1);
            // The other trace's figures start as a copy of the main ones, so they show the main
            // trace's C/N mean.
            DynFigures o = f;
            o.Cn = dyn.other.cn();
            o.MaxDbm = dyn.other.MaxDbm;
            o.MinDbm = dyn.other.MinDbm;
            o.TraceColor = otherColor;
            o.OtherPolarization = true;
            frames_.figures(image, dynPlot_, o);
        }
    }
    w.Image1->update();
}

void DynamicController::runLoop(bool start100) {
    if (loopRunning_) {
        // A second start inside the running loop would run two loops over one set of traces.
        form_.setStatus(kRunningText);
        return;
    }
    // Both pointers are checked after run, because the controller or the window may be destroyed
    // while the loop pumps messages.
    QPointer<DynamicController> self(this);
    QPointer<TForm4> window(&window_);
    // Clearing the flag first keeps an earlier stop request from ending the new loop at once.
    state_.Stops.DynStopFlag = 0;
    loopRunning_ = true;
    LoopWindow host(*this);
    const DynamicLoopResult r =
        DynamicLoopSession(sp_.Dyn).run(tuner_, clock_, DynamicLoopRequest{start100, window_.CheckBox1->isChecked()}, host);
    if (!self || !window) return;
    loopRunning_ = false;
    QPainter p(&window_.Image1->canvas());
    p.setFont(tahomaFont(7));
    p.setPen(QColor(sp_.plot.ColorText));
    // After the loop, its elapsed time is written at the plot's lower left.
    drawTextAt(p, dynPlot_.Left + 5, dynPlot_.Bottom - 14, elapsedClockText(r.elapsedMs));
    p.end();
    // The canvas was drawn on outside frames_, so frames_ is told to invalidate.
    frames_.invalidate();
    window_.Image1->update();
}

void DynamicController::Button3Click() { runLoop(false); }
// The two start buttons differ only in the start100 flag they pass to the loop.
void DynamicController::Button5Click() { runLoop(true); }

void DynamicController::Button6Click() {
    // The status message appears only when no loop runs; the flag is set in either case.
    if (!loopRunning_) form_.setStatus(QStringLiteral(" The dynamic spectrum is not running"));
    state_.Stops.DynStopFlag = 1;
    clock_.sleep(100);
}

void DynamicController::FormClose() {
    state_.Stops.DynStopFlag = 1;
    clock_.sleep(150);
    window_.keepPlace();
}

void DynamicController::SpinEdit1Change() {
    state_.Stops.DynStopFlag = 1;
    clock_.sleep(150);
    // The scale change redraws the axes through Button1Click, which also takes a new level reading
    // at the transponder.
    Button1Click();
    // The last traces on the new scale, so that the change shows at once ("Start" goes on from them).
    if (sp_.Dyn.main.Referenced) drawFrame(Frame::Redraw);
}

void DynamicController::FormResize() {
    TForm4& w = window_;
    resizing_ = true;
    if (w.height() < kMinHeight) w.resize(w.width(), kMinHeight);
    // The picture is as high as the window.
    if (w.Image1->canvas().height() != w.height()) {
        w.Image1->setCanvasSize(w.Image1->canvas().width(), w.height());
        w.Image2->setCanvasSize(w.Image2->canvas().width(), w.height());
    }
    drawAxes();
    drawFrame(Frame::NewCycle);
    // The place is kept once the window manager's frame is known: before the first show the frame's
    // size would be taken as the client's, and the window would shrink at every start. Closing the
    // window keeps it in any case.
    if (w.isVisible() && w.frameGeometry() != w.geometry()) w.keepPlace();
    resizing_ = false;
}

void DynamicController::Button2Click() {
    SharedState& s = state_;
    TForm4& w = window_;
    s.Stops.DynStopFlag = 1;
    const QDateTime now = clock_.now();
    const QString timeText = now.toString(QStringLiteral("hhmm"));
    // Both polarizations keep the full text, such as "V+h"; one polarization keeps its first
    // letter, such as "V".
    const QString polText = w.CheckBox1->isChecked() ? w.CheckBox1->text() : w.CheckBox1->text().left(1);
    const QString folder = spectrumsFolder(s.Paths.ProgramDir, s.Site.SatFolder);
    QDir().mkpath(folder);
    const std::optional<QString> chosen = appDialogs().saveFile(
        &w, QStringLiteral("   S A V E   G R A P H I C   S P E C T R U M  "),
        folder + dynamicPictureName(s.Site.SatDateTag, timeText, s.Tuning.TransponderFreqKhz, polText),
        QStringLiteral("  Graphic  spectrum (*.jpg);; All (*)"));
    if (!chosen) return;
    QString path = *chosen;
    // Only a dot after the last slash counts as an extension. "x.png" becomes "x.jpg", and a name
    // without a dot in a folder "b.c" just gets ".jpg" appended.
    const int dot = path.lastIndexOf('.');
    if (dot > path.lastIndexOf('/')) path.truncate(dot);
    path += QStringLiteral(".jpg");

    QImage& image = w.Image1->canvas();
    {
        QPainter p(&image);
        p.setFont(tahomaFont(7));
        p.setPen(QColor(128, 128, 128));
        DrawVertText(p, 0, dynPlot_.Bottom - 10,
                     orbitalPositionText(s.Site.SatPosition) + QStringLiteral("    ") + form_.Edit2->text() +
                         QStringLiteral("   ") + form_.Edit18->text());
        DrawVertText(p, image.width() - 16, dynPlot_.Bottom - 10, s.Device.DeviceName + QStringLiteral("   Skalvion ") + s.Device.VersionText);
    }
    frames_.invalidate();
    w.Image1->update();
    DynSaveTexts t;
    t.Date = now.toString(QStringLiteral("dd.MM.yy"));
    t.Time = now.toString(QStringLiteral("hh:mm"));
    // The title drops the tag's last six characters and rounds the frequency to whole MHz:
    // 11493500 kHz gives (11493500+500)/1000 = 11494.
    t.Title = s.Site.SatDateTag.left(std::max<qsizetype>(0, s.Site.SatDateTag.size() - 6)) +
              QString::number((s.Tuning.TransponderFreqKhz + 500) / 1000) + QStringLiteral(" ") + polText;
    // The saved picture is no taller than the window, even if the canvas is taller.
    const QImage picture = dynamicSavePicture(image, image.width(), std::min(image.height(), w.height()), t);
    if (!saveJpeg(picture, path, nullptr))
        appDialogs().message(&w, QStringLiteral("Error"), QStringLiteral("Cannot write ") + path, Dialogs::Buttons::Ok);
    else
        form_.setStatus(QStringLiteral(" Saved ") + path);
}

QString DynamicController::dumpDynamic(const QStringList&, QTextStream& out) {
    const DynamicSpectrum& dyn = sp_.Dyn;
    out << "DynWindowStartMhz=" << dyn.place.StartMhz << '\n';
    for (int i = 0; i < kDynRefPoints; ++i) out << "REF " << i << ' ' << formatFixed(dyn.main.Ref[size_t(i)], 1, 2) << '\n';
    // The history's sum is divided by kDynCnHistory, not by the number of values pushed so far.
    const double mean = [&] {
        double sum = 0;
        for (float v : dyn.CnHistory) sum += v;
        return sum / kDynCnHistory;
    }();
    out << "DynCn=" << formatFixed(dyn.DynCn, 1, 2) << '\n' << "DynCnMean=" << formatFixed(mean, 1, 2) << '\n';
    out << "DynCycles=" << dyn.cycles << '\n';
    // An empty string is returned after the lines are written.
    return QString();
}
