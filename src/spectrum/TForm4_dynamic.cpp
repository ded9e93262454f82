// Handlers of the dynamic spectrum: "Dynamical" of the main window (reference reading and start) and
// the transponders spectrum window's loop, axes, scale, stop, close and save. Thin: the arithmetic is
// in spectrum/DynamicSpectrum, the pictures in spectrum/DynamicPainter.
#include <QApplication>
#include "config/StartupText.h"
#include <QDir>
#include <QPainter>
#include <QPointer>
#include <QTextStream>

#include "app/SharedState.h"
#include "common/NumberText.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/JpegFile.h"
#include "spectrum/DynamicPainter.h"
#include "spectrum/DynamicSpectrum.h"
#include "spectrum/Registration.h"
#include "spectrum/SpectrumContext.h"
#include "spectrum/SpectrumFile.h"
#include "common/TextDrawing.h"
#include "tuner/TunerDevice.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"
#include "ui/FormBase.h"
#include "ui/TForm4.h"

namespace {
constexpr int32_t kMinHeight = 513;
constexpr int kStartCycles = 330, kStart100Cycles = 1000;
const QString kRunningText = QStringLiteral(" The dynamic spectrum is running: press Stop first");

QRgb mainColorOf(const PlotState& plot, int32_t pol) { return pol == 1 ? plot.ColorRfV : plot.ColorRfH; }

// One reading of the tuner with the window's oscillator arguments; nothing when the call failed.
DynReadFn readerOf(TunerDevice& tuner, const SharedState& s) {
    return [&tuner, &s](int32_t freqKhz, int32_t pol) -> std::optional<double> {
        double level = 0;
        const LofArgs l = s.tuneLofs();
        if (tuner.RFScan(freqKhz, pol, l.lof1Khz, l.lof2Khz, l.lofSwKhz, &level) == 0) return std::nullopt;
        return level;
    };
}

DynReadOptions readOptions(TForm1& f1) {
    DynReadOptions o;
    o.NoiseLevelDbm = f1.state().NoiseLevelDbm;
    o.RfScale = f1.state().RfScale;
    o.Tbs6983 = f1.CheckBox29->isChecked();
    return o;
}
}  // namespace

void TForm1::Button34Click() {
    SharedState& s = state();
    SpectrumContext& sp = *Spectrum;
    if (!Form4) return;
    if (Form4->loopRunning()) {
        // The running loop keeps its window: a new reference would pull the data from under it.
        setStatus(kRunningText);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    sp.HrPresent = 0;
    Timer2->stop();
    Timer3->stop();
    s.RfScale = float(decimalOrDefault(Edit19->text(), 1.0));
    s.NoiseLevelDbm = float(decimalOrDefault(Edit6->text(), -50.0));
    s.Polarization = ComboBox1->currentIndex() == 1 ? 1 : 0;
    s.TunedFreq = s.TransponderFreqKhz;
    sp.arrays.PaintPol = s.Polarization;
    sp.arrays.SpecBaseMhz = s.Plan.BandMinMhz;
    sp.arrays.PaintStartMhz = s.Plan.RegStartMhz;

    DynamicSpectrum& dyn = sp.Dyn;
    dyn.place = dynamicWindowPlace(s.TransponderFreqKhz, s.Plan.BandMinMhz, s.Plan.BandMaxMhz, s.Plan.FswapMhz);
    // The LNB's real oscillators; the switch argument as the window's place needs it.
    LofArgs lofs = s.Plan.realLofs();
    lofs.lofSwKhz = dyn.place.LofSwitchKhz;
    s.setTuneLofs(lofs);
    dyn.main.Polarization = s.Polarization;
    dyn.other.Polarization = s.Polarization == 1 ? 0 : 1;
    // A new window: the references of the last one no longer apply.
    dyn.main.Referenced = dyn.other.Referenced = false;
    Form4->CheckBox1->setText(s.Polarization == 0 ? QStringLiteral("H+v") : QStringLiteral("V+h"));
    dyn.bothPolarizations = Form4->CheckBox1->isChecked();

    const DynReadFn read = readerOf(Tuner, s);
    const DynReadOptions opts = readOptions(*this);
    dyn.takeReference(dyn.main, read, opts);
    if (dyn.bothPolarizations) dyn.takeReference(dyn.other, read, opts);
    s.TunedFreq = dyn.freqKhzAt(kDynWindowMhz);

    // The kept place is the frame's (a client-area geometry would move the window by its frame at
    // every start); placeFrame also keeps it on the screen.
    ui::placeFrame(Form4, s.LeftTransponder, s.TopTransponder, ui::storedFrame(Form4).width(),
                   std::max(kMinHeight, s.HeightTransponder), Form0);
    float hi = dyn.main.MaxDbm, lo = dyn.main.MinDbm;
    if (dyn.bothPolarizations) {
        hi = std::max(hi, dyn.other.MaxDbm);
        lo = std::min(lo, dyn.other.MinDbm);
    }
    {
        // The scale: 3 dB above the highest to 2 dB below the lowest level.
        const QSignalBlocker b1(Form4->SpinEdit1), b3(Form4->SpinEdit3);
        Form4->SpinEdit1->setValue(-roundHalfEven(hi) - 3);
        Form4->SpinEdit3->setValue(2 - roundHalfEven(lo));
    }
    dyn.resetHistory();
    Form4->Button1Click();
    Form4->FormResize();
    Form4->show();
    QApplication::restoreOverrideCursor();
    Form4->Button3Click();
}

void TForm4::connectDynamicHandlers() {
    if (property("dynamicConnected").toBool()) return;
    setProperty("dynamicConnected", true);
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(SpinEdit1, &QSpinBox::valueChanged, this, [this] { SpinEdit1Change(); });
    connect(SpinEdit3, &QSpinBox::valueChanged, this, [this] { SpinEdit1Change(); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this] { SpinEdit1Change(); });
    connect(this, &ui::AuxForm::closing, this, [this] { FormClose(); });
    connect(this, &ui::AuxForm::resized, this, [this] {
        if (!resizing_) FormResize();
    });
    // The program's end stops a loop that is still running.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { state_.DynStopFlag = 1; });
}

DynAxesInput TForm4::axesInput() const {
    const SharedState& s = Form1->state();
    const PlotState& p = Spectrum->plot;
    DynAxesInput in;
    in.WindowStartMhz = Spectrum->Dyn.place.StartMhz;
    in.Lof1Khz = s.TuneLof1Khz;
    in.Lof2Khz = s.TuneLof2Khz;
    in.LofSwitchKhz = s.TuneLofSwKhz;
    in.TunedKhz = s.TransponderFreqKhz;
    in.Centre = CheckBox2->isChecked();
    in.ColorBack = p.ColorBack;
    in.ColorNet = p.ColorNet;
    in.ColorGridMajor = p.ColorGridMajor;
    in.ColorGridMinor = p.ColorGridMinor;
    in.ColorText = p.ColorText;
    return in;
}

void TForm4::Button1Click() {
    SharedState& s = state_;
    s.DynStopFlag = 1;
    appClock().sleep(200);
    DynamicSpectrum& dyn = Spectrum->Dyn;
    dyn.main.Polarization = Form1->ComboBox1->currentIndex() == 1 ? 1 : 0;
    dyn.other.Polarization = dyn.main.Polarization == 1 ? 0 : 1;
    // One reading at the transponder sets the level the spectrum window's scale refers to.
    if (const std::optional<double> level = readerOf(Form1->Tuner, s)(s.TransponderFreqKhz, dyn.main.Polarization))
        Spectrum->plot.TopLevelDbm = calibratedLevel(*level, s.NoiseLevelDbm, s.RfScale);
    dynPlot = dynamicPlot(Image1->canvas().height(), SpinEdit1->value(), SpinEdit3->value());
    QImage axes(Image1->canvas().size(), QImage::Format_RGB32);
    drawDynamicAxes(axes, dynPlot, axesInput());
    Image2->canvas() = axes;
    Image1->canvas() = axes;
    frames_.setAxes(axes);
    Image1->update();
}

void TForm4::drawFrame(Frame kind) {
    DynamicSpectrum& dyn = Spectrum->Dyn;
    const PlotState& p = Spectrum->plot;
    QImage& image = Image1->canvas();
    frames_.beginFrame(image);
    const QRgb mainColor = mainColorOf(p, dyn.main.Polarization), otherColor = mainColorOf(p, dyn.other.Polarization);
    if (kind == Frame::Intermediate) {
        frames_.trace(image, dynPlot, DynamicSpectrum::intermediateTrace(dyn.main), mainColor, SpinEdit2->value());
        if (dyn.bothPolarizations)
            frames_.trace(image, dynPlot, DynamicSpectrum::intermediateTrace(dyn.other), otherColor, 1);
    } else {
        frames_.trace(image, dynPlot, dyn.main.Shown, mainColor, SpinEdit2->value());
        DynFigures f;
        f.Cn = dyn.DynCn;
        f.CnMean = kind == Frame::NewCycle ? dyn.pushCn() : dyn.cnMean();
        f.MaxDbm = dyn.main.MaxDbm;
        f.MinDbm = dyn.main.MinDbm;
        f.TraceColor = mainColor;
        f.ColorBack = p.ColorBack;
        frames_.figures(image, dynPlot, f);
        if (dyn.bothPolarizations) {
            frames_.trace(image, dynPlot, dyn.other.Shown, otherColor, 1);
            DynFigures o = f;
            o.Cn = dyn.other.cn();
            o.MaxDbm = dyn.other.MaxDbm;
            o.MinDbm = dyn.other.MinDbm;
            o.TraceColor = otherColor;
            o.OtherPolarization = true;
            frames_.figures(image, dynPlot, o);
        }
    }
    Image1->update();
}

void TForm4::runLoop(bool start100) {
    if (!Spectrum || !Form1) return;
    if (loopRunning_) {
        // A second start inside the running loop would run two loops over one set of traces.
        Form1->setStatus(kRunningText);
        return;
    }
    SharedState& s = state_;
    DynamicSpectrum& dyn = Spectrum->Dyn;
    QPointer<TForm4> self(this);
    s.DynStopFlag = 0;
    loopRunning_ = true;
    const int64_t startMs = appClock().nowMs();
    dyn.bothPolarizations = CheckBox1->isChecked();
    const DynReadFn read = readerOf(Form1->Tuner, s);
    // "V+h" / "H+v" ticked after the reference was taken: the other polarization's reference first,
    // without which its ratios would divide nothing by the readings.
    for (DynPolTrace* t : {&dyn.main, &dyn.other})
        if ((t == &dyn.main || dyn.bothPolarizations) && !t->Referenced) dyn.takeReference(*t, read, readOptions(*Form1));
    dyn.startLoop();
    const int cycles = start100 ? kStart100Cycles : kStartCycles;
    for (int j = 1; j <= cycles && s.DynStopFlag != 1; ++j) {
        pumpMessages();
        // Closing the window, a scale change or the program's end set the flag while messages ran.
        if (!self || s.DynStopFlag == 1 || !isVisible()) break;
        const DynReadOptions opts = readOptions(*Form1);
        dyn.refreshPolarization(dyn.main, start100, read, opts, [this] { drawFrame(Frame::Intermediate); });
        if (dyn.bothPolarizations) dyn.refreshPolarization(dyn.other, start100, read, opts, [this] { drawFrame(Frame::Intermediate); });
        dyn.shift();
        drawFrame(Frame::NewCycle);
    }
    if (!self) return;
    loopRunning_ = false;
    QPainter p(&Image1->canvas());
    p.setFont(tahomaFont(7));
    p.setPen(QColor(Spectrum->plot.ColorText));
    drawTextAt(p, dynPlot.Left + 5, dynPlot.Bottom - 14, elapsedClockText(appClock().nowMs() - startMs));
    p.end();
    frames_.invalidate();
    Image1->update();
}

void TForm4::Button3Click() { runLoop(false); }
void TForm4::Button5Click() { runLoop(true); }

void TForm4::Button6Click() {
    if (!loopRunning_ && Form1) Form1->setStatus(QStringLiteral(" The dynamic spectrum is not running"));
    state_.DynStopFlag = 1;
    appClock().sleep(100);
}

void TForm4::FormClose() {
    state_.DynStopFlag = 1;
    appClock().sleep(150);
    storePlace();
}

void TForm4::SpinEdit1Change() {
    state_.DynStopFlag = 1;
    appClock().sleep(150);
    if (!Spectrum || !Form1) return;
    Button1Click();
    // The last traces on the new scale, so that the change shows at once ("Start" goes on from them).
    if (Spectrum->Dyn.main.Referenced) drawFrame(Frame::Redraw);
}

void TForm4::FormResize() {
    if (!Spectrum || !Form1) return;
    resizing_ = true;
    if (height() < kMinHeight) resize(width(), kMinHeight);
    // The picture is as high as the window.
    if (Image1->canvas().height() != height()) {
        Image1->setCanvasSize(Image1->canvas().width(), height());
        Image2->setCanvasSize(Image2->canvas().width(), height());
    }
    dynPlot = dynamicPlot(Image1->canvas().height(), SpinEdit1->value(), SpinEdit3->value());
    QImage axes(Image1->canvas().size(), QImage::Format_RGB32);
    drawDynamicAxes(axes, dynPlot, axesInput());
    Image2->canvas() = axes;
    frames_.setAxes(axes);
    drawFrame(Frame::NewCycle);
    // The place is kept once the window manager's frame is known: before the first show the frame's
    // size would be taken as the client's, and the window would shrink at every start. Closing the
    // window keeps it in any case.
    if (isVisible() && frameGeometry() != geometry()) storePlace();
    resizing_ = false;
}

void TForm4::Button2Click() {
    SharedState& s = state_;
    s.DynStopFlag = 1;
    const QDateTime now = appClock().now();
    const QString timeText = now.toString(QStringLiteral("hhmm"));
    const QString polText = CheckBox1->isChecked() ? CheckBox1->text() : CheckBox1->text().left(1);
    const QString folder = spectrumsFolder(s.ProgramDir, s.SatFolder);
    QDir().mkpath(folder);
    const std::optional<QString> chosen = appDialogs().saveFile(
        this, QStringLiteral("   S A V E   G R A P H I C   S P E C T R U M  "),
        folder + dynamicPictureName(s.SatDateTag, timeText, s.TransponderFreqKhz, polText),
        QStringLiteral("  Graphic  spectrum (*.jpg);; All (*)"));
    if (!chosen) return;
    QString path = *chosen;
    const int dot = path.lastIndexOf('.');
    if (dot > path.lastIndexOf('/')) path.truncate(dot);
    path += QStringLiteral(".jpg");

    QImage& image = Image1->canvas();
    {
        QPainter p(&image);
        p.setFont(tahomaFont(7));
        p.setPen(QColor(128, 128, 128));
        DrawVertText(p, 0, dynPlot.Bottom - 10,
                     orbitalPositionText(s.SatPosition) + QStringLiteral("    ") +
                         Form1->Edit2->text() + QStringLiteral("   ") + Form1->Edit18->text());
        DrawVertText(p, image.width() - 16, dynPlot.Bottom - 10,
                     s.DeviceName + QStringLiteral("   Skalvion ") + s.VersionText);
    }
    frames_.invalidate();
    Image1->update();
    DynSaveTexts t;
    t.Date = now.toString(QStringLiteral("dd.MM.yy"));
    t.Time = now.toString(QStringLiteral("hh:mm"));
    t.Title = s.SatDateTag.left(std::max<qsizetype>(0, s.SatDateTag.size() - 6)) +
              QString::number((s.TransponderFreqKhz + 500) / 1000) + QStringLiteral(" ") + polText;
    const QImage picture = dynamicSavePicture(image, image.width(), std::min(image.height(), height()), t);
    if (!saveJpeg(picture, path, nullptr))
        appDialogs().message(this, QStringLiteral("Error"), QStringLiteral("Cannot write ") + path, Dialogs::Buttons::Ok);
    else
        Form1->setStatus(QStringLiteral(" Saved ") + path);
}

QString TForm1::dumpDynamic(const QStringList&, QTextStream& out) {
    const DynamicSpectrum& dyn = Spectrum->Dyn;
    out << "DynWindowStartMhz=" << dyn.place.StartMhz << '\n';
    for (int i = 0; i < kDynRefPoints; ++i) out << "REF " << i << ' ' << formatFixed(dyn.main.Ref[size_t(i)], 1, 2) << '\n';
    const double mean = [&] {
        double sum = 0;
        for (float v : dyn.CnHistory) sum += v;
        return sum / kDynCnHistory;
    }();
    out << "DynCn=" << formatFixed(dyn.DynCn, 1, 2) << '\n' << "DynCnMean=" << formatFixed(mean, 1, 2) << '\n';
    out << "DynCycles=" << dyn.cycles << '\n';
    return QString();
}
