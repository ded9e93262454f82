// " FineTune " (main window): levels half a beam width east and west of the start position, the
// parabola through them, the correction angle, and on "Yes" the move to the estimated peak.
#include "app/SharedState.h"
#include "common/NumberText.h"
#include "dish/BeamChart.h"
#include "dish/BeamPattern.h"
#include "dish/FineTune.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "spectrum/SpectrumContext.h"
#include "common/ShortestText.h"
#include "ui/TForm1.h"
#include "ui/TForm6.h"


// Without the beam window nothing moves and nothing is read. busy lives until the handler returns.
void TForm1::Button48Click() {
    SharedState& s = state();
    if (!Form6) {
        setStatus(QStringLiteral(" The beam pattern window is missing: no fine tune "));
        return;
    }
    TForm6& w = *Form6;
    const PlotState& style = Spectrum->plot;
    const int32_t paintPol = Spectrum->arrays.PaintPol;
    Clock& clock = appClock();
    DishMeasurement busy(*this);

    // Edit22 overrides the shared steps per degree only when it holds a number.
    const double K = decimalOrDefault(Edit22->text(), s.StepsPerDegree);
    const DishTheory th = dishTheory(s.TransponderFreqKhz, SpinEdit20->value(), K);
    const int n = th.halfBeamSteps;
    const int rememberedSlot = SpinEdit1->value();
    // Stores the current position in slot Nmemory so that Button4Click can return there later. The
    // user's slot is put back into SpinEdit1 afterwards.
    SpinEdit1->setValue(s.Nmemory);
    Button1Click();

    const int32_t polarization = setDishTuning();
    BeamChartGeometry g = w.Chart;  // the last beam pattern's chart, or the start-up geometry
    g.topDb = w.SpinEdit1->value();
    QImage& image = w.Image1->canvas();
    FineTuneRun run;
    run.R0 = dishLevelReading();
    if (image.rect().contains(g.xC(), g.y(run.R0))) image.setPixel(g.xC(), g.y(run.R0), qRgb(0, 0, 0));

    SignalInfoRec& rec = s.SignalInfo;
    if (dishSearch()) {
        if (rec.Locked) {
            // Later readings tune to the locked carrier's own frequency. An unlocked carrier takes
            // the noise from Edit6 instead. A failed search changes neither, and snrO is then the
            // record's previous SNR.
            s.TuneFreqKhz = rec.FreqKhz;  // the following readings on the locked carrier
            s.NoiseLevelDbm = float(run.R0 - rec.Snr - 1.25);
            Edit6->setText(formatFixed(s.NoiseLevelDbm, 6, 2));
        } else {
            s.NoiseLevelDbm = float(decimalOrDefault(Edit6->text(), s.NoiseLevelDbm));
            rec.Snr = run.R0 - s.NoiseLevelDbm;
        }
    }
    run.snrO = rec.Snr;
    const double D3 = fineTuneD3(run.R0, s.NoiseLevelDbm);
    const QString startText = fineTuneStartStatus(th.freqMhz, polarization, run.R0, run.snrO);
    setStatus(startText);

    const QRgb rf = beamRfColor(style, paintPol), white = qRgb(255, 255, 255);
    // Half the beam width in chart columns, since g.a is degrees per column. Example: thetaT 2°, a
    // 0.02 gives 50 columns either side of centre column 200.
    const int halfBeamColumns = int(th.thetaTDeg * 0.5 / g.a);
    auto marker = [&](int column, double level, QRgb centre) {
        drawBeamMarker(image, QPoint(g.xL + column, g.y(level)), rf, white, centre);
    };
    const QString eastCaption = QStringLiteral(" Tumbling on east on IStep ");
    const QString westCaption = QStringLiteral(" Tumbling on west on IStep ");
    QString status = startText;
    // When n is 0 the dish never moves, and three equal levels give A 0, so the dialog reports no
    // curvature.
    run.P1 = run.Rc = run.P2 = run.R0;  // without a move all three are the start level
    int64_t returnedAtMs = clock.nowMs();
    if (n > 0) {
        clock.sleep(100);
        // Order: n steps east for P1, n west back to the start for Rc, n further west for P2, then
        // Button4Click returns to the stored slot. Each reading waits 5 s after its move.
        driveDish(true, n, eastCaption);
        setStatus(startText);
        clock.sleep(5000);
        run.P1 = dishLevelReading();
        status += QStringLiteral(" P1=") + tenthsText(run.P1);
        setStatus(status);
        marker(200 - halfBeamColumns, run.P1, qRgb(0, 0, 0));
        w.Image1->update();
        busy.showProgress();

        clock.sleep(100);
        driveDish(false, n, westCaption);
        clock.sleep(5000);
        run.Rc = dishLevelReading();
        marker(200, run.Rc, qRgb(0, 0, 255));
        w.Image1->update();
        busy.showProgress();
        status += QStringLiteral(" RF=") + tenthsText(run.Rc);
        setStatus(status);

        clock.sleep(100);
        driveDish(false, n, westCaption);
        clock.sleep(5000);
        run.P2 = dishLevelReading();
        marker(200 + halfBeamColumns, run.P2, qRgb(0, 0, 0));
        w.Image1->update();
        busy.showProgress();
        status += QStringLiteral(" P2=") + tenthsText(run.P2);
        setStatus(status);
        clock.sleep(100);
        Button4Click();
        // Records when the return command went out, so a correction can wait out that move's
        // settling.
        returnedAtMs = clock.nowMs();
    }

    const FineTuneFit fit = fitFineTune(run.P1, run.Rc, run.P2, th.thetaTDeg, K);
    run.A = fit.A;
    run.B = fit.B;
    run.X = fit.X;
    run.correctionDeg = fit.correctionDeg;
    run.steps = fit.steps;
    const FineTuneEdges edges = drawFineTuneParabola(image, g, th.thetaTDeg, fit.A, fit.B, run.Rc, D3);
    drawFineTuneEdges(image, g, style, paintPol, edges, D3);
    SpinEdit1->setValue(rememberedSlot);
    w.Image1->update();
    repaint();
    clock.sleep(100);

    // The measured width is the edge columns' distance times degrees per column.
    run.thetaMDeg = (edges.Q - edges.Y) * g.a;
    const double eta = measuredEfficiency(th.thetaTDeg, run.thetaMDeg);
    FineTuneDialogInput dialog;
    dialog.header = fineTuneHeader(th.freqMhz, paintPol, run.Rc, s.SignalSnr);
    dialog.gainMDb = eta > 0 ? apertureGainDb(th.freqMhz, th.apertureM, eta) : 0;
    dialog.thetaTDeg = th.thetaTDeg;
    dialog.thetaMDeg = run.thetaMDeg;
    dialog.fit = fit;
    run.done = true;
    // Stored before the dialog, so the dump holds the fit even when the user answers No.
    w.LastFineTune = run;

    const QString text = fineTuneDialogText(dialog);
    if (!fit.canCorrect()) {
        appDialogs().message(this, QString(), text, Dialogs::Buttons::Ok);
        SpinEdit1->setValue(rememberedSlot);
        return;
    }
    if (appDialogs().message(this, QString(), text, Dialogs::Buttons::YesNo) == Dialogs::Answer::Yes) {
        const QString angle = shortestText(fit.correctionDeg);
        // A negative correction drives east, the same direction flag as the P1 move. A correction
        // of exactly 0 sends nothing but still reads again after 5 s.
        const int steps = std::abs(fit.steps);
        if (fit.correctionDeg != 0) {
            // The return to the start must be over before a relative move: the same 5 s settling as
            // after the other moves, counted from the return command (a user's answer usually takes longer).
            const int64_t settled = returnedAtMs + 5000 - clock.nowMs();
            if (settled > 0) clock.sleep(int(settled));
            clock.sleep(100);
            driveDish(fit.correctionDeg < 0, steps, QStringLiteral(" Tumbling on ") + angle + QStringLiteral("° "));
            clock.sleep(100);
            setStatus(dialog.header + QStringLiteral(" --> ") + angle + QStringLiteral("° "));
        }
        clock.sleep(5000);
        const double Rnew = dishLevelReading();
        const bool searched = dishSearch();
        // With a successful search, dRF and dSNR are measured against the start values (R0, snrO);
        // without one, dRF is measured against Rc.
        setStatus(searched ? fineTuneDoneStatus(fit.correctionDeg, Rnew - run.R0, true, rec.Snr - run.snrO)
                           : fineTuneDoneStatus(fit.correctionDeg, Rnew - run.Rc, false, 0));
        run.corrected = true;
        run.correctedLevelDbm = Rnew;
        // Stored signed, west positive, like the fit's steps.
        run.stepsSent = fit.correctionDeg < 0 ? -steps : steps;
        w.LastFineTune = run;
    }
    SpinEdit1->setValue(rememberedSlot);
}

QString TForm1::dumpFineTune() const {
    return Form6 ? fineTuneDumpText(Form6->LastFineTune) : QStringLiteral("no beam pattern window\n");
}
