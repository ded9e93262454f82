// "Beam Pattern" (main window) and the beam-pattern window's own handlers: the motor sweep east and
// west of the start position, the chart, the polar diagram, the -3 dB width and the table; "Save".
#include <QApplication>
#include <QDir>

#include "app/SharedState.h"
#include "config/FrequencyPlan.h"
#include "common/NumberText.h"
#include "dish/BeamChart.h"
#include "dish/BeamPattern.h"
#include "dish/Diseqc.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/JpegFile.h"
#include "spectrum/SpectrumContext.h"
#include "tuner/TunerDevice.h"
#include "ui/TForm1.h"
#include "ui/TForm6.h"

// ---- Shared steps of the beam pattern and the fine tune ------------------------------------------------

int32_t TForm1::setDishTuning() {
    // The transponder in the library's plan, as "Set Channel" tunes it.
    SharedState& s = state();
    s.TunedFreq = (s.TransponderFreqKhz + 500) / 1000;
    s.TuneFreqKhz = virtualFromRfKhz(s.TransponderFreqKhz, s.VirtualShiftMhz, s.PlanMirrored);
    s.setTuneLofs(s.libraryLofs());
    s.SymbolRateSps = SpinEdit9->value() * 1000;
    s.Polarization = ComboBox1->currentIndex();
    return s.Polarization;
}

double TForm1::dishLevelReading() {
    SharedState& s = state();
    return levelReading([&](double& level) {
        return Tuner.RFScan(s.TuneFreqKhz, s.Polarization, s.TuneLof1Khz, s.TuneLof2Khz, s.TuneLofSwKhz, &level) != 0;
    });
}

bool TForm1::dishSearch() {
    SharedState& s = state();
    return Tuner.BLScan(s.TuneFreqKhz, 5000, s.Polarization, s.TuneLof1Khz, s.TuneLof2Khz, s.TuneLofSwKhz,
                                 1000000, &s.SignalInfo) != 0;
}

void TForm1::driveDish(bool east, int steps, const QString& caption) {
    // One "Send" per message: a move beyond 127 steps goes out in parts (the step byte's range).
    for (const DiseqcMessage& m : driveStepsMessages(east, steps, caption)) {
        prepareDiseqc(m);
        Button16Click();
    }
}

// ---- Beam Pattern --------------------------------------------------------------------------------------

TForm1::DishMeasurement::DishMeasurement(TForm1& form) : meters_(form), input_([&form] { form.noteDroppedInput(); }) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TForm1::DishMeasurement::~DishMeasurement() { QApplication::restoreOverrideCursor(); }

void TForm1::DishMeasurement::showProgress() {
    // Paint what changed and let STOP act; other clicks and keys are dropped (not queued) meanwhile.
    pumpMessages();
}

void TForm1::Button49Click() {
    SharedState& s = state();
    if (!Form6) {
        setStatus(QStringLiteral(" The beam pattern window is missing: no measurement "));
        return;
    }
    TForm6& w = *Form6;
    const PlotState& style = Spectrum->plot;
    const int32_t paintPol = Spectrum->arrays.PaintPol;
    DishMeasurement busy(*this);
    Clock& clock = appClock();

    // The window stays where it is (its first place is given at start-up).
    w.Image3->hide();
    w.Image4->hide();
    const double K = decimalOrDefault(Edit22->text(), s.StepsPerDegree);
    BeamPatternRun run;
    run.theory = dishTheory(s.TransponderFreqKhz, SpinEdit20->value(), K);
    const DishTheory& th = run.theory;
    const int N = th.stepsPerSide;
    run.store.assign(size_t(2 * N + 1), 0.0f);

    // The start position goes into the positioner's memory slot Nmemory for the returns.
    const int rememberedSlot = SpinEdit1->value();
    SpinEdit1->setValue(s.Nmemory);
    Button1Click();

    const int32_t polarization = setDishTuning();
    double R0 = dishLevelReading();

    // The carrier's SNR gives the noise level under it (for the scale and the polar diagram).
    SignalInfoRec& rec = s.SignalInfo;
    if (dishSearch()) {
        if (rec.Locked) {
            s.NoiseLevelDbm = float(R0 - rec.Snr);
            Edit6->setText(formatFixed(s.NoiseLevelDbm, 6, 2));
        } else {
            s.NoiseLevelDbm = float(decimalOrDefault(Edit6->text(), s.NoiseLevelDbm));
            R0 = -w.SpinEdit1->value() - 2;  // no carrier: 2 dB under the top of the scale
            rec.Snr = R0 - s.NoiseLevelDbm;
        }
    }
    const double snrO = rec.Snr;
    run.snrODb = snrO;
    w.NoiseNz = -roundHalfEven(s.NoiseLevelDbm);
    s.SignalSnr = float(snrO);
    setStatus(beamStartStatus(th.freqMhz, polarization, R0, snrO));

    w.setWindowTitle(QStringLiteral("                                                   B E A M      P A T T E R N"));
    w.Edit1->setText(beamTitleText(s.SatPosition, Edit2->text(), th.freqMhz, paintPol, R0, s.SignalSnr));

    // Chart: "Auto" spans from 2 dB above the centre level to 6 dB below the noise.
    QImage& image = w.Image1->canvas();
    if (!w.CheckBox2->isChecked()) {
        if (w.CheckBox1->isChecked()) {
            w.SpinEdit1->setValue(-roundHalfEven(R0 + 2));
            w.SpinEdit3->setValue(-roundHalfEven(s.NoiseLevelDbm - 6));
        }
    }
    w.Chart = beamChartGeometry(image.height(), N, th.stepDeg, w.SpinEdit1->value(), w.SpinEdit3->value());
    const BeamChartGeometry& g = w.Chart;
    w.ChartPaintPol = paintPol;
    if (!w.CheckBox2->isChecked()) {
        BeamFrameInput frame;
        frame.stepsPerSide = N;
        frame.stepDeg = th.stepDeg;
        frame.antennaText = Edit18->text();
        frame.stepsText = Edit22->text();
        frame.image4Left = w.Image4->x();
        drawBeamFrame(image, g, style, frame);
        w.Image4->move(w.Image4->x(), g.yB - 78);
    }
    w.show();
    w.Image1->update();
    busy.showProgress();

    const QRgb rf = beamRfColor(style, paintPol), inverse = beamInverse(style.ColorBack);
    const QRgb red = qRgb(255, 0, 0), black = qRgb(0, 0, 0);
    auto centreMarker = [&] { drawBeamMarker(image, QPoint(g.xC(), g.y(R0)), rf, rf, red); };
    centreMarker();
    run.store[size_t(N)] = float(R0);

    // One side: N steps of n motor steps, a reading 2 s after each move.
    auto sweep = [&](bool east) {
        if (th.motorSteps == 0) return;
        const QString caption = east ? QStringLiteral(" Tumbling on east on ISteps ") : QStringLiteral(" Tumbling on west on ISteps ");
        QString running = tenthsText(R0) + QStringLiteral(" ");
        QPoint previous(g.xC(), g.y(R0));
        for (int k = 1; k <= N; ++k) {
            clock.sleep(100);
            driveDish(east, th.motorSteps, caption);
            setStatus(running);
            clock.sleep(2000);
            const double level = dishLevelReading();
            const int index = east ? N - k : N + k;
            run.store[size_t(index)] = float(level);
            running += QStringLiteral(" ") + tenthsText(level);
            setStatus(running);
            const QPoint at(g.xL + storeColumn(index, N), g.y(level));
            drawBeamLine(image, previous, at, style.ColorGridMinor);
            drawBeamMarker(image, at, inverse, rf, black);
            previous = at;
            w.Image1->update();
            busy.showProgress();
            if (!east) clock.sleep(100);
        }
    };
    sweep(true);

    // Back to the start; the motor needs up to N s steps' travel, then a new centre reading.
    Button4Click();
    clock.sleep(1000);
    clock.sleep(4000);
    R0 = dishLevelReading();
    run.store[size_t(N)] = float(R0);
    centreMarker();
    sweep(false);

    Button4Click();
    clock.sleep(1000);
    SpinEdit1->setValue(rememberedSlot);
    centreMarker();
    const QRgb curveColor = rf;

    run.centreDbm = R0;
    evaluateBeamPattern(run, g.a);
    w.Image4->move(w.Image4->x(), g.yB - 74);
    w.Image4->show();
    w.Image3->show();
    const int penWidth = w.SpinEdit2->value();

    // The polar diagram, drawn column by column while the dish picture runs along the arc.
    QPoint previous(g.xC(), g.yB);
    for (int j = 0; j < kFineColumns; ++j) {
        const PolarStep step = drawPolarColumn(image, g, style, run.fine, w.NoiseNz, curveColor, j, previous);
        w.Image3->move(step.dishTopLeft);
        w.Image1->update();
        busy.showProgress();
        clock.sleep(150);
    }
    finishPolar(image, g, curveColor, previous);

    drawFineCurve(image, g, run.fine, curveColor, penWidth);
    drawBeamWidth(image, g, style, run.width);
    BeamTableInput table;
    table.thetaTDeg = th.thetaTDeg;
    table.thetaMDeg = run.width.thetaMDeg;
    table.widthAtLeast = run.width.atLeast();
    table.gainTDb = th.gainTDb;
    table.gainMDb = run.gainMDb;
    table.apertureM = th.apertureM;
    table.centreDbm = R0;
    table.maxDbm = run.width.maxDbm;
    table.minDbm = run.width.minDbm;
    table.snrODb = snrO;
    drawBeamTable(image, g, beamTableTexts(table));
    w.LastBeam = run;
    w.Image3->hide();
    w.Image1->update();
    repaint();
    SpinEdit1->setValue(rememberedSlot);
}

QString TForm1::dumpBeam() const { return Form6 ? beamDumpText(Form6->LastBeam) : QStringLiteral("no beam pattern window\n"); }

// ---- The beam-pattern window ------------------------------------------------------------------------

void TForm6::connectBeamHandlers(const PlotState& style, std::function<void(const QString&)> status) {
    Style = &style;
    Status = std::move(status);
    Image3->canvas() = beamDishPicture();
    Image3->resize(Image3->canvas().size());
    Image4->canvas() = beamSmallPicture();
    Image4->resize(Image4->canvas().size());
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(this, &AuxForm::resized, this, [this] { FormResize(); });
}

void TForm6::FormResize() {
    Image4->move(Image4->x(), Image1->canvas().height() - 35 - 60);
    if (QWidget* f = focusWidget()) f->clearFocus();
}

void TForm6::Button3Click() {
    SharedState& s = state();
    const QDateTime now = appClock().now();
    const QString folder = s.ProgramDir + QStringLiteral("/Satellites/") + s.SatFolder + QStringLiteral("/BeamPatterns");
    if (!QDir().mkpath(folder)) {
        appDialogs().message(this, QString(), QStringLiteral("Cannot create the folder ") + folder, Dialogs::Buttons::Ok);
        return;
    }
    const int32_t freqMhz = LastBeam.done ? LastBeam.theory.freqMhz : (s.TransponderFreqKhz + 500) / 1000;
    const QString suggested = folder + QStringLiteral("/") + beamSaveFileName(s.SatDateTag, now, freqMhz, ChartPaintPol);
    const std::optional<QString> chosen = appDialogs().saveFile(
        this, QStringLiteral("   S A V I N G    P A T T E R N S    "), suggested, QStringLiteral("JPEG (*.jpg)"));
    if (!chosen || chosen->isEmpty()) return;
    QString path = *chosen;
    if (!path.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive)) path += QStringLiteral(".jpg");
    const QImage picture =
        beamSavePicture(Image1->canvas(), Chart, Edit1->text(), now, Image3->canvas(), Image3->pos(), Image3->isVisible(),
                        Image4->canvas(), Image4->pos(), Image4->isVisible(), Style ? Style->ColorText : qRgb(70, 0, 0));
    if (!saveJpeg(picture, path, nullptr)) {
        appDialogs().message(this, QString(), QStringLiteral("Cannot write ") + path, Dialogs::Buttons::Ok);
        return;
    }
    if (Status) Status(QStringLiteral(" Beam pattern saved: ") + path);
}
