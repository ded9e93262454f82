// The spectrum window's analyser in the whole program (virtual time, a synthetic sky behind RFScan):
// markers by Ctrl + click and from the popup, zoom by wheel, drag and "Whole band", markers and zoom
// through a resize and a new registration, the live sweep with its hold traces, "Save trace", and the
// script commands.
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "FakeTunerDevice.h"
#include "FastProgram.h"
#include "app/Automation.h"
#include "spectrum/SpectrumAnalyserController.h"
#include "spectrum/SpectrumContext.h"
#include "spectrum/SpectrumPainter.h"
#include "ui/MeasurementGuard.h"

namespace {

// Two carriers on H over a -60 dBm floor; `raiseDb` lifts the whole sky (a new registration).
struct SyntheticSky {
    // Added to every level, floor and carriers alike; the test raises it by 3 dB before
    // registering again, so the marker levels move while the carrier-to-floor figures stay the
    // same.
    double raiseDb = 0;
    // Only H (pol 0) has carriers: within ±10 MHz of 11200 or 11260 MHz the floor's power and the
    // carrier's add, so the 12 dB carrier reads -60 + 10·log10(1 + 10^1.2) ≈ -47.73 dBm, and
    // anything on V reads only the floor.
    double level(double fMhz, int pol) const {
        double v = -60.0 + raiseDb;
        if (pol != 0) return v;
        for (const auto& [centre, top] : {std::pair{11200.0, 12.0}, std::pair{11260.0, 8.0}})
            if (std::fabs(fMhz - centre) <= 10) v = -60.0 + raiseDb + 10.0 * std::log10(1.0 + std::pow(10.0, top / 10.0));
        return v;
    }
};

struct AnalyserProgram {
    SyntheticSky sky;
    FakeTunerDevice tuner;
    std::unique_ptr<FastProgram> p;
    AnalyserProgram() {
        // The stub gets the frequency in kHz and reads the sky in MHz; the 15 ms sleep on the
        // application clock gives every reading a fixed cost in virtual time, which the
        // sweeps-per-second check below is built on.
        tuner.rfScan = [this](int32_t f, int32_t pol, int32_t, int32_t, int32_t, double* level) {
            appClock().sleep(15);
            *level = sky.level(f / 1000.0, pol);
            return 1;
        };
        // The rfScan stub is set first, so the tuner already answers once the program exists.
        p = std::make_unique<FastProgram>(&tuner);
        // Fixed settings before the window is shown: H shown, V hidden, and a 1 MHz step, so a 100
        // MHz span has 101 readings and 11190..11210 has 21.
        TForm1& f1 = form1();
        f1.ComboBox1->setCurrentIndex(0);
        f1.CheckBox5->setChecked(true);  // "H" shown
        f1.CheckBox4->setChecked(false);
        f1.RadioGroup1->setItemIndex(0);  // 1 MHz
        f0().show();
    }
    TForm1& form1() { return p->program->form1; }
    TForm0& f0() { return p->program->form0; }
    SpectrumAnalyserController& analyser() { return *p->program->analyser; }
    const PlotState& plot() { return form1().SpectrumData.plot; }
    void registerSpectrum() { form1().Button38->click(); }
    // Depends on the current span and scale, so it must be called after each zoom that the
    // following event should hit.
    int xOf(double mhz) { return int(std::lround(frequencyToX(plot(), form1().SpectrumData.arrays.PaintStartMhz, float(mhz)))); }
    int plotMiddleY() { return (plot().PlotTop + plot().PlotBottom) / 2; }
};

TEST(AnalyserWindow, CtrlClickPlacesMarkersThatSurviveResizeZoomAndReRegistration) {
    AnalyserProgram a;
    a.registerSpectrum();
    SpectrumAnalyserController& c = a.analyser();
    // An empty string means the zoom was accepted; a refused zoom returns a message instead (see
    // the measurement test).
    EXPECT_EQ(c.zoomTo({11150, 11300}), QString());
    EXPECT_EQ(a.f0().SpinEdit4->value(), 11150);
    EXPECT_EQ(a.f0().SpinEdit5->value(), 11300);
    const int32_t tunedBefore = a.p->program->state.Tuning.TransponderFreqKhz;
    // The marker at 11200 sits on the carrier, the one at 11230 on the floor; Ctrl places markers
    // without retuning.
    QTest::mouseClick(a.f0().Image1, Qt::LeftButton, Qt::ControlModifier, QPoint(a.xOf(11200), a.plotMiddleY()));
    QTest::mouseClick(a.f0().Image1, Qt::LeftButton, Qt::ControlModifier, QPoint(a.xOf(11230), a.plotMiddleY()));
    EXPECT_EQ(a.p->program->state.Tuning.TransponderFreqKhz, tunedBefore);  // no jump with Ctrl
    MarkerReadout r = c.readout();
    ASSERT_EQ(r.Points.size(), 2u);
    EXPECT_NEAR(r.Points[0].FreqMhz, 11200, 0.2);
    EXPECT_NEAR(r.Points[0].LevelDbm, -60.0 + 10.0 * std::log10(1.0 + std::pow(10.0, 1.2)), 0.1);
    ASSERT_TRUE(r.CnDb);
    // 12.0 dB is the carrier's own top in the sky model, not the 12.27 dB gap between the two
    // marker levels.
    EXPECT_NEAR(*r.CnDb, 12.0, 0.1);
    ASSERT_TRUE(r.DeltaMhz);
    // 11230 - 11200 MHz.
    EXPECT_NEAR(*r.DeltaMhz, 30.0, 0.3);

    // A resize keeps the span and the markers; a new registration moves the levels with the sky.
    a.f0().resize(1000, 500);
    // Lets the resize be handled before the span is checked.
    QTest::qWait(20);
    EXPECT_EQ(c.view(), (ViewSpan{11150, 11300}));
    a.sky.raiseDb = 3;
    a.registerSpectrum();
    EXPECT_EQ(c.view(), (ViewSpan{11150, 11300}));
    r = c.readout();
    ASSERT_EQ(r.Points.size(), 2u);
    EXPECT_NEAR(r.Points[0].FreqMhz, 11200, 0.2);
    // The carrier now reads 3 dB higher, about -44.73 dBm; the floor rose too, so C/N stays 12.
    EXPECT_NEAR(r.Points[0].LevelDbm, -57.0 + 10.0 * std::log10(1.0 + std::pow(10.0, 1.2)), 0.1);
    EXPECT_NEAR(*r.CnDb, 12.0, 0.1);

    // "Peak" moves the active marker (2) to the highest point of the span; "Next peak right" from
    // there finds the second carrier; "Clear markers" takes them all away.
    a.f0().Peak1->trigger();
    EXPECT_NEAR(c.readout().Points[1].FreqMhz, 11200, 0.6);
    a.f0().NextPeakRight1->trigger();
    EXPECT_NEAR(c.readout().Points[1].FreqMhz, 11260, 0.6);
    a.f0().ClearMarkers1->trigger();
    EXPECT_TRUE(c.readout().Points.empty());
    // With every marker cleared the command has nothing to start from and reports that in the
    // status box.
    a.f0().NextPeakLeft1->trigger();
    EXPECT_TRUE(a.form1().Edit17->text().contains("No marker")) << a.form1().Edit17->text().toStdString();
}

TEST(AnalyserWindow, WheelDragAndWholeBandSetTheVisibleSpanAndRedrawTheScale) {
    AnalyserProgram a;
    a.registerSpectrum();
    SpectrumAnalyserController& c = a.analyser();
    const ViewSpan band = c.band();
    const float wholeMpp = a.plot().MhzPerPixel;
    const QPoint at(a.xOf(11200), a.plotMiddleY());
    // One notch up (120) over 11200 MHz; the span must narrow and still contain that frequency.
    QWheelEvent wheel(at, a.f0().Image1->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(a.f0().Image1, &wheel);
    const ViewSpan wheeled = c.view();
    EXPECT_LT(wheeled.width(), band.width());
    EXPECT_LE(wheeled.FromMhz, 11200);
    EXPECT_GE(wheeled.ToMhz, 11200);
    // A smaller MHz per pixel shows the scale was recomputed for the narrower span.
    EXPECT_LT(a.plot().MhzPerPixel, wholeMpp);  // the scale was drawn again for the span
    // A middle-button drag from 11190 to 11270 MHz selects that span.
    QTest::mousePress(a.f0().Image1, Qt::MiddleButton, Qt::NoModifier, QPoint(a.xOf(11190), 100));
    QTest::mouseMove(a.f0().Image1, QPoint(a.xOf(11270), 100));
    QTest::mouseRelease(a.f0().Image1, Qt::MiddleButton, Qt::NoModifier, QPoint(a.xOf(11270), 100));
    EXPECT_NEAR(c.view().FromMhz, 11190, 1);
    EXPECT_NEAR(c.view().ToMhz, 11270, 1);
    // Shift + left drag does the same, without jumping to the frequency.
    const int32_t tunedBefore = a.p->program->state.Tuning.TransponderFreqKhz;
    QTest::mousePress(a.f0().Image1, Qt::LeftButton, Qt::ShiftModifier, QPoint(a.xOf(11200), 100));
    QTest::mouseMove(a.f0().Image1, QPoint(a.xOf(11230), 100));
    QTest::mouseRelease(a.f0().Image1, Qt::LeftButton, Qt::ShiftModifier, QPoint(a.xOf(11230), 100));
    EXPECT_NEAR(c.view().FromMhz, 11200, 1);
    EXPECT_NEAR(c.view().ToMhz, 11230, 1);
    EXPECT_EQ(a.p->program->state.Tuning.TransponderFreqKhz, tunedBefore);
    // Restores exactly the registered band.
    a.f0().WholeBand1->trigger();
    EXPECT_EQ(c.view(), band);
}

TEST(AnalyserWindow, BlindScanMarksOutsideAZoomedSpanAreNotDrawn) {
    AnalyserProgram a;
    a.registerSpectrum();
    SharedState& s = a.p->program->state;
    // Two found transponders at indices 1 and 2, as a blind scan leaves them; PolCode 0 puts both
    // on H, the polarization shown.
    s.Found.TransponderCount = 2;
    s.Found.FoundFreq[1] = 112000;  // 11200 MHz, H
    s.Found.FoundFreq[2] = 112600;
    s.Found.FoundInfo[1].PolCode = s.Found.FoundInfo[2].PolCode = 0;
    a.analyser().zoomTo({11150, 11230});
    SpectrumContext& sp = a.form1().SpectrumData;
    ASSERT_TRUE(sp.CarrierMarks);
    // Only the mark inside 11150..11230 comes back, with a pixel position inside the plot's width.
    const std::vector<CarrierMark> marks = sp.CarrierMarks(0);
    ASSERT_EQ(marks.size(), 1u);  // 11260 lies right of the span
    EXPECT_GE(marks[0].PixelX, 0.0f);
    EXPECT_LE(marks[0].PixelX, float(a.plot().plotWidth()));
}

TEST(AnalyserWindow, LiveSweepFillsTheHoldTracesAndReportsSweepsPerSecond) {
    AnalyserProgram a;
    SpectrumAnalyserController& c = a.analyser();
    a.registerSpectrum();
    c.zoomTo({11180, 11280});
    a.f0().MaxHold->setChecked(true);
    a.f0().LiveSweeps->setValue(3);
    // Checking the box runs the sweeps to the end before returning, then clears the box.
    a.f0().Live->setChecked(true);  // runs the three sweeps, then unchecks itself
    EXPECT_FALSE(a.f0().Live->isChecked());
    EXPECT_FALSE(c.liveRunning());
    // The registration counts as the first sweep into the hold traces.
    EXPECT_EQ(c.holdTraces().sweeps(0), 1 + 3);  // the registration and the three sweeps
    const QString status = a.form1().Edit17->text();
    EXPECT_TRUE(status.contains("3 sweeps")) << status.toStdString();
    // 101 readings × 15 ms = 1.515 s per sweep, so 1 / 1.515 ≈ 0.66 sweeps per second.
    EXPECT_TRUE(status.contains("0.66 sweeps/s")) << status.toStdString();  // 101 readings of 15 ms
    const AnalyserOverlay o = c.overlay();
    // Min hold was never checked, so the overlay carries just one trace.
    ASSERT_EQ(o.Traces.size(), 1u);  // "Max" only
    // Without a started tuner the box says why and stays off.
    a.p->program->state.Device.DeviceStarted = 0;
    a.f0().Live->setChecked(true);
    EXPECT_FALSE(a.f0().Live->isChecked());
    EXPECT_TRUE(a.form1().Edit17->text().contains("needs a started tuner"));
}

TEST(AnalyserWindow, WhileAnotherMeasurementRunsTheSpanStaysAndNoLiveSweepStarts) {
    AnalyserProgram a;
    a.registerSpectrum();
    SpectrumAnalyserController& c = a.analyser();
    const ViewSpan before = c.view();
    const int readings = a.tuner.rfCalls;
    {
        // While the guard lives, the view cannot change and no live sweep may read the tuner;
        // rfCalls staying put proves no reading was taken.
        const ui::MeasurementGuard scan([] {});  // as a blind scan holds it: it reads its range from the view
        EXPECT_FALSE(c.zoomTo({11150, 11300}).isEmpty());
        EXPECT_EQ(c.view(), before);
        a.f0().LiveSweeps->setValue(1);
        a.f0().Live->setChecked(true);
        EXPECT_FALSE(a.f0().Live->isChecked());
        EXPECT_EQ(a.tuner.rfCalls, readings);
        EXPECT_TRUE(a.form1().Edit17->text().contains("waits for the running measurement"));
    }
    // Once the guard is gone, the same zoom is accepted.
    EXPECT_TRUE(c.zoomTo({11150, 11300}).isEmpty());
    EXPECT_EQ(c.view(), (ViewSpan{11150, 11300}));
}

TEST(AnalyserWindow, SaveTraceWritesTheVisibleSpanWithTheHoldColumns) {
    AnalyserProgram a;
    a.registerSpectrum();
    a.analyser().zoomTo({11190, 11210});
    a.f0().MaxHold->setChecked(true);
    const QString path = a.p->dir.filePath("trace.csv");
    // The queued path answers the save dialog, so no real dialog opens.
    a.p->dialogs.queueFile(path);
    a.f0().SaveTrace1->trigger();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << a.form1().Edit17->text().toStdString();
    const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    // Two header lines (satellite and column names) and one row per MHz from 11190 to 11210; rows
    // end in CRLF.
    ASSERT_EQ(lines.size(), 2 + 21);
    EXPECT_TRUE(lines[0].startsWith("# Satellite")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("Polarization H/L"));
    EXPECT_EQ(lines[1], QStringLiteral("MHz,dBm,max dBm"));
    EXPECT_TRUE(lines[2].startsWith("11190.000,")) << lines[2].toStdString();
    // Frequency, level and the max-hold column: three fields, two commas.
    EXPECT_EQ(lines[2].count(','), 2);
}

TEST(AnalyserWindow, ScriptCommandsPlaceMarkersZoomAndDump) {
    AnalyserProgram a;
    QString text;
    QTextStream out(&text);
    // Dumps go to `text`; attaching connects the script commands to this program's windows.
    Automation automation(a.p->program->state, a.p->dialogs, out);
    a.p->program->attach(automation);
    ASSERT_TRUE(automation.runText("click TForm1.Button38\n"
                                   "zoom 11150 11300\n"
                                   "dump view\n"
                                   "marker 1 peak\n"
                                   "marker 2 11240\n"
                                   "dump markers\n"
                                   "marker 1 next\n"
                                   "dump markers\n"))
        << automation.errorLine() << ": " << automation.error().toStdString();
    EXPECT_TRUE(text.contains("VIEW 11150 11300\n")) << text.toStdString();
    // 11240 MHz lies between the carriers, so it reads the bare floor.
    EXPECT_TRUE(text.contains("MARKER 2 11240.000 -60.00\n")) << text.toStdString();
    // Marker 1 on the 11200 carrier's peak against marker 2 on the floor.
    EXPECT_TRUE(text.contains("CN=12.00\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("CHPOWER=")) << text.toStdString();
    // "next" moves marker 1 right from 11200 to the second carrier at 11260.
    EXPECT_TRUE(text.contains("MARKER 1 11260.000")) << text.toStdString();
    // Both are malformed commands and make runText fail: marker 5 is refused, and zoom is given a
    // single bound.
    EXPECT_FALSE(automation.runText("marker 5 peak\n"));
    EXPECT_FALSE(automation.runText("zoom 11000\n"));
    // "zoom all" is the script form of "Whole band".
    ASSERT_TRUE(automation.runText("zoom all\n"));
    EXPECT_EQ(a.analyser().view(), a.analyser().band());
}

}  // namespace
