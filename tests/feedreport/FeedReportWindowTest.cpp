// The feed report in the real program against the truth sky: one run on a carrier of known Es/N0,
// its row in the found table, the report window and its files; the spectrum window's double click
// on a carrier too wide to be a transponder; clicks and the menu off the plot; "Go to Finish" during a
// blind scan.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "blindscan/BlindScanController.h"
#include "blindscan/CarrierMark.h"
#include "FakeTunerDevice.h"
#include "spectrum/SpectrumContext.h"
#include "TruthSky.h"
#include "app/Automation.h"
#include "app/Program.h"
#include "config/FrequencyPlanController.h"
#include "blindscan/BlindscanDumps.h"
#include "blindscan/CandidateScan.h"
#include "feedreport/FeedReportController.h"
#include "feedreport/FeedReportData.h"
#include "platform/Dialogs.h"
#include "spectrum/Registration.h"
#include "common/TextDrawing.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "spectrum/RegistrationController.h"

namespace {

struct FeedProgram {
    QTemporaryDir dir;
    QString oldCwd = QDir::currentPath();
    ScriptedDialogs dialogs;
    std::unique_ptr<Program> program;

    // `device`: a fake instead of the simulated library.
    explicit FeedProgram(TunerDevice* device = nullptr) {
        truthsky::library();  // the truth scenario, loaded once for the process
        const QString built = SKALVION_PROGRAM_DIR;
        for (const char* name : {"libStreamReader.so", "Positions"})
            QFile::link(built + "/" + name, dir.path() + "/" + name);
        QDir::setCurrent(dir.path());
        setAppClock(&truthsky::clock());
        setAppDialogs(&dialogs);
        program = std::make_unique<Program>(dir.path(), dir.path() + "/Skalvion_2", true, device);
        program->start();
        for (int i = 0; i < 100 && program->form1.Timer4->isActive(); ++i) QTest::qWait(20);
        TForm1& f1 = program->form1;
        f1.ComboBox1->setCurrentIndex(0);
        program->frequencyPlan->ComboBox1Change();
        f1.SpinEdit3->setValue(5500);
        f1.SpinEdit17->setValue(10);
    }
    ~FeedProgram() {
        if (program->form1.isVisible()) program->form1.close();
        program.reset();
        setAppDialogs(nullptr);
        QDir::setCurrent(oldCwd);
    }
    QStringList dump(const QString& command) {
        QString text;
        QTextStream out(&text);
        Automation automation(program->state, dialogs, out);
        program->attach(automation);
        EXPECT_TRUE(automation.runText(command + "\n")) << text.toStdString();
        return text.split('\n', Qt::SkipEmptyParts);
    }
};

TEST(FeedReportWindow, RunOnASimulatedCarrierMatchesItsEsNoAndAppendsItsRow) {
    FeedProgram p;
    TForm1& f1 = p.program->form1;
    SharedState& s = p.program->state;
    ASSERT_NE(s.Device.DeviceStarted, 0) << f1.Edit17->text().toStdString();
    const truthsky::Carrier& carrier = truthsky::carriers()[5];  // QPSK 3/4, 12 dB
    f1.Edit23->setText(QString::number(carrier.freqKhz));
    f1.CheckBox29->setChecked(true);
    f1.Form2->CheckBox1->setChecked(true);  // "Auto": saved at the end
    const int before = s.Found.TransponderCount;
    p.program->feedReport->Constelation1Click();

    const FeedFigures& r = p.program->feedReport->lastRun();
    ASSERT_TRUE(r.present);
    EXPECT_NEAR(r.step.MERr, carrier.esNoDb, 1.0);
    EXPECT_EQ(r.Validity, 98);
    EXPECT_GE(r.Presence, 1);
    EXPECT_NEAR(r.Margin, double(r.step.MERr) - r.RequiredEsNo, 1.5);
    ASSERT_EQ(s.Found.TransponderCount, before + 1);
    const int row = s.Found.TransponderCount;
    EXPECT_EQ(s.Found.FoundFreq[size_t(row)], carrier.freqKhz / 100);
    EXPECT_EQ(s.Found.FoundInfo[size_t(row)].SymbolRate, 10000000);
    EXPECT_EQ(s.Found.FoundInfo[size_t(row)].LevelDbm, 98);  // the quality code is the validity
    EXPECT_FLOAT_EQ(s.Found.FoundMargin[size_t(row)], r.Margin);
    // The forecast names the carrier's family and code rate.
    ASSERT_FALSE(r.forecast.empty());
    EXPECT_EQ(r.forecast[0].name.trimmed(), "QPSK");
    EXPECT_EQ(r.forecast[0].fec.trimmed(), "3/4");
    EXPECT_TRUE(r.Label.contains("3/4")) << r.Label.toStdString();

    // The window shows the report; "Auto" saved it into the transponder's folder.
    EXPECT_TRUE(f1.Form2->isVisible());
    EXPECT_TRUE(f1.Form2->Image1->isVisible());
    EXPECT_EQ(f1.Form2->Image1->canvas().size(), QSize(940, 587));
    // The spectrum window's satellite picture stands beside the title at (73, 3).
    EXPECT_EQ(f1.Form2->Image1->canvas().pixel(73 + 9, 3 + 5), p.program->form0.Image3->canvas().pixel(9, 5));
    EXPECT_NE(p.program->form0.Image3->canvas().pixel(9, 5), qRgb(255, 255, 255));
    EXPECT_EQ(s.Tuning.FreqTag, QString::number(carrier.freqKhz / 1000) + "_H");
    const QString jpeg = s.Paths.ProgramDir + "/Satellites/" + s.Site.SatFolder + "/Transponders/" + s.Tuning.FreqTag + "/" + s.Site.SatTag +
                         "_" + s.Tuning.FreqTag + "_1.jpg";
    EXPECT_TRUE(QFile::exists(jpeg)) << jpeg.toStdString();
    EXPECT_TRUE(f1.Edit17->text().startsWith(" Last searching at ")) << f1.Edit17->text().toStdString();

    // `dump feed` and `dump found` print the run.
    const QStringList feed = p.dump("dump feed");
    ASSERT_GE(feed.size(), 22);
    EXPECT_TRUE(feed[0].startsWith("MERr="));
    EXPECT_EQ(feed[17], "Validity=98");
    EXPECT_TRUE(feed[22].startsWith("FORECAST QPSK ")) << feed.join('|').toStdString();
    const QStringList found = p.dump("dump found");
    ASSERT_EQ(found.size(), row);
    EXPECT_TRUE(found.last().contains(QString::number(carrier.freqKhz / 1000))) << found.last().toStdString();
}

// The forecast box of a carrier with three MODCODs: its figures are drawn to 0.01 (the 32-bit table
// values are not widened into "4.03000020980835"), and the row it appends does not contradict itself:
// its SNR is the measured one and SNR - required Es/N0 = margin.
TEST(FeedReportWindow, ForecastBoxDrawsHundredthsAndItsRowKeepsTheMeasuredSnrAndItsMargin) {
    FeedProgram p;
    TForm1& f1 = p.program->form1;
    SharedState& s = p.program->state;
    f1.Edit23->setText(QString::number(truthsky::kAcmFreqKhz));
    f1.CheckBox29->setChecked(true);  // "TBS-6983": the MODCOD forecast
    DrawnTextRecorder drawn;
    p.program->feedReport->Constelation1Click();
    const FeedFigures& r = p.program->feedReport->lastRun();
    ASSERT_TRUE(r.present);
    ASSERT_GE(r.forecast.size(), 2u);

    static const QRegularExpression hundredths(QStringLiteral("^-?\\d+(\\.\\d{1,2})?$"));
    int lmTexts = 0;
    QString snrRegardingLm;
    for (const DrawnText& t : drawn.texts()) {
        if (!t.vertical && t.cell.x() == 633) {  // the "Linc Margin" column of the family lines
            ++lmTexts;
            EXPECT_TRUE(hundredths.match(t.text).hasMatch()) << t.text.toStdString();
        }
        if (t.text.startsWith(QStringLiteral("SNR regarding LM  "))) snrRegardingLm = t.text;
    }
    EXPECT_EQ(lmTexts, int(r.forecast.size()));
    const QString margin = snrRegardingLm.mid(18).section(QLatin1Char(' '), 0, 0);
    EXPECT_TRUE(hundredths.match(margin).hasMatch()) << snrRegardingLm.toStdString();

    const size_t row = size_t(s.Found.TransponderCount);
    ASSERT_GE(row, 1u);
    const SignalInfoRec& rec = s.Found.FoundInfo[row];
    EXPECT_NEAR(rec.Snr, 14.0, 1.0) << "the scenario's C/N";
    EXPECT_NEAR(rec.Snr - r.RequiredEsNo, s.Found.FoundMargin[row], 0.01)
        << "SNR " << rec.Snr << " required " << r.RequiredEsNo << " margin " << s.Found.FoundMargin[row];
    EXPECT_FLOAT_EQ(r.Margin, s.Found.FoundMargin[row]);
}

TEST(FeedReportWindow, RunWhoseCapturesAllFailReportsNoSignalAndAddsNoRow) {
    FakeTunerDevice fake;
    fake.caps = kCapSignalEx | kCapMisSel | kCapPlsSel;  // a tuner without IQ capture
    FeedProgram p(&fake);
    TForm1& f1 = p.program->form1;
    f1.Edit23->setText("11036000");
    f1.SpinEdit17->setValue(3);
    p.program->feedReport->Constelation1Click();
    const FeedFigures& r = p.program->feedReport->lastRun();
    ASSERT_TRUE(r.present);
    EXPECT_EQ(r.Presence, 0);
    EXPECT_DOUBLE_EQ(r.step.MERr, -10.0);  // nothing accumulated
    EXPECT_DOUBLE_EQ(r.step.MERa, -20.0);
    EXPECT_EQ(p.program->state.Found.TransponderCount, 0);
    EXPECT_TRUE(f1.Edit17->text().startsWith(" Last searching at 1103")) << f1.Edit17->text().toStdString();
}

TEST(FeedReportWindow, SecondStartDuringARunIsRefusedWithAStatusLine) {
    FeedProgram p;
    TForm1& f1 = p.program->form1;
    f1.Edit23->setText(QString::number(truthsky::carriers()[9].freqKhz));
    f1.SpinEdit3->setValue(200);
    f1.SpinEdit17->setValue(2);
    QString seen;
    QTimer::singleShot(0, &f1, [&] {
        p.program->feedReport->Constelation1Click();
        seen = f1.Edit17->text();
    });
    p.program->feedReport->Constelation1Click();
    EXPECT_EQ(seen, " Feed Report is running: wait for its end ");
    EXPECT_EQ(p.program->state.Found.TransponderCount, 1);
}

TEST(FeedReportWindow, DoubleClickOnATooWideCarrierIsMarkedDelAndLeavesTheTableAsItWas) {
    FeedProgram p;
    TForm1& f1 = p.program->form1;
    TForm0& f0 = p.program->form0;
    SharedState& s = p.program->state;
    s.Found.append(0, 109100, 5.0f, "CCM", SignalInfoRec{});  // an earlier row
    const int before = s.Found.TransponderCount;
    const int32_t nextFreqBefore = s.Found.FoundFreq[size_t(before + 1)];
    f1.Spectrum->MouseFreqMhz = float(truthsky::kWideFreqKhz / 1000.0);
    f1.Spectrum->MouseLevelDbm = -40;
    f1.Spectrum->HrWalk.LastFoundKhz = 10900000;  // an HR walk's carrier found last is forgotten
    p.program->blindScan->Image1DblClick();
    EXPECT_EQ(f1.Spectrum->HrWalk.LastFoundKhz, 0);
    EXPECT_GE(p.program->feedReport->lastRun().Presence, 1);  // the carrier was measured and a row appended ...
    EXPECT_EQ(s.Found.TransponderCount, before);     // ... and withdrawn
    EXPECT_EQ(s.Found.FoundCountH, before);
    EXPECT_EQ(s.Found.FoundFreq[size_t(before + 1)], nextFreqBefore);
    EXPECT_EQ(f0.Label2->text(), " K=" + QString::number(before));
    EXPECT_EQ(s.Stops.FeedFromSpectrum, 0);
}

TEST(FeedReportWindow, DoubleClickOnACarrierMarksItAndLabelsItsRowWithTheMeasuredSymbolRate) {
    FeedProgram p;
    TForm1& f1 = p.program->form1;
    TForm0& f0 = p.program->form0;
    SharedState& s = p.program->state;
    const truthsky::Carrier& carrier = truthsky::carriers()[5];  // QPSK 3/4, 12 dB
    f1.Spectrum->MouseFreqMhz = float(carrier.freqKhz / 1000.0);
    f1.Spectrum->MouseLevelDbm = -40;
    const QImage before = f0.Image1->canvas().copy();
    const int count = s.Found.TransponderCount;
    p.program->blindScan->Image1DblClick();

    ASSERT_EQ(s.Found.TransponderCount, count + 1);
    const size_t row = size_t(s.Found.TransponderCount);
    const SignalInfoRec& rec = s.Found.FoundInfo[row];
    EXPECT_EQ(s.Found.FoundLabel[row], carrierLabel(rec.FreqKhz, 0, rec.SymbolRate / 1000, rec.Fec, rec.Modulation,
                                                    s.Found.FoundMode[row], false));
    EXPECT_TRUE(s.Found.FoundLabel[row].contains(" 10000 3/4 ")) << s.Found.FoundLabel[row].toStdString();
    EXPECT_FALSE(s.Found.FoundLabel[row].endsWith("  "));
    // The mark stands on the carrier's columns: pixels changed around its centre, none far away.
    const MarkPlot plot = p.program->blindScan->scan().spectrum.plot();
    const int x0 = int(std::lround((carrier.freqKhz / 1000.0 - plot.paintStartMhz) / plot.mhzPerPixel)) + plot.plotLeft;
    const QImage& after = f0.Image1->canvas();
    int near = 0, far = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            if (after.pixel(x, y) == before.pixel(x, y)) continue;
            (std::abs(x - x0) <= 40 ? near : far) += 1;
        }
    EXPECT_GT(near, 100);
    EXPECT_EQ(far, 0);
    EXPECT_EQ(s.Stops.FeedFromSpectrum, 0);
}

TEST(SpectrumCommands, JumpSteersTheScanAndGoToFinishJumpsToTheStopFrequency) {
    FeedProgram p;
    TForm1& f1 = p.program->form1;
    BlindScanController& commands = *p.program->blindScan;
    SharedState& s = p.program->state;
    f1.Spectrum->HrPresent = 0;
    f1.Spectrum->MouseFreqMhz = 11727.456f;
    commands.Image1Click();
    EXPECT_EQ(s.Tuning.TransponderFreqKhz, 11727456);
    EXPECT_EQ(s.Stops.ScanJumpKhz, 11727456);
    EXPECT_EQ(f1.Edit23->text(), "11727456");
    // With an HR spectrum shown the tuning box keeps its frequency.
    f1.Spectrum->HrPresent = -1;
    f1.Spectrum->MouseFreqMhz = 11800.0f;
    commands.Image1Click();
    EXPECT_EQ(s.Stops.ScanJumpKhz, 11800000);
    EXPECT_EQ(f1.Edit23->text(), "11727456");

    f1.Edit14->setText("12750");
    commands.StopProces1Click();
    EXPECT_EQ(s.Stops.ScanJumpKhz, 12750000);
    EXPECT_EQ(f1.Spectrum->HrWalk.CurrentKhz, 12750000);  // an HR walk finishes there too
    EXPECT_EQ(f1.Edit17->text(), " Go to Frequency 12750 MHz ");
    f1.Edit14->setText("12x");
    s.Stops.ScanJumpKhz = 0;
    commands.StopProces1Click();
    EXPECT_EQ(s.Stops.ScanJumpKhz, 0);  // nothing changed
    EXPECT_EQ(p.dialogs.shown.size(), 1);

    commands.SetOptions1Click();
    EXPECT_TRUE(f1.Panel2->isVisible() || !f1.isVisible());
    EXPECT_EQ(f1.Edit17->text(), " Set Options for Blind Scan and Spectrum ");
}

namespace {

// Mouse events straight to the picture, as the window system hands them over (no popup grab between).
void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button,
                  type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ? button : Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
void clickAt(QWidget* w, QPoint at, Qt::MouseButton button) {
    sendMouse(w, QEvent::MouseMove, at);
    sendMouse(w, QEvent::MouseButtonPress, at, button);
    sendMouse(w, QEvent::MouseButtonRelease, at, button);
}

}  // namespace

TEST(SpectrumCommands, OnlyAClickOnThePlotJumpsAndTheMenuOpenedOffItSaysWhy) {
    FeedProgram p;
    TForm1& f1 = p.program->form1;
    TForm0& f0 = p.program->form0;
    SharedState& s = p.program->state;
    const PlotState& plot = f1.Spectrum->plot;
    const int32_t tuned = s.Tuning.TransponderFreqKhz;
    ASSERT_GT(tuned, 0);
    // The frequency scale under the plot, reached without crossing the plot (from the main window below).
    const QPoint scale((plot.PlotLeft + plot.PlotRight) / 2, plot.PlotBottom + 12);
    clickAt(f0.Image1, scale, Qt::LeftButton);
    sendMouse(f0.Image1, QEvent::MouseButtonDblClick, scale, Qt::LeftButton);
    EXPECT_EQ(s.Tuning.TransponderFreqKhz, tuned);
    EXPECT_EQ(s.Stops.ScanJumpKhz, 0);
    EXPECT_EQ(s.Stops.FeedFromSpectrum, 0);

    // On the plot the click takes the frequency of that column.
    const QPoint on(scale.x(), (plot.PlotTop + plot.PlotBottom) / 2);
    clickAt(f0.Image1, on, Qt::LeftButton);
    const double columnKhz = (f1.Spectrum->arrays.PaintStartMhz + (on.x() - plot.PlotLeft) * double(plot.MhzPerPixel)) * 1000.0;
    EXPECT_NEAR(s.Tuning.TransponderFreqKhz, columnKhz, 1.0);
    EXPECT_EQ(s.Stops.ScanJumpKhz, s.Tuning.TransponderFreqKhz);

    // The menu opened over the plot jumps to where it was opened; opened over the scale it has no
    // frequency to jump to and says so.
    const int32_t jumped = s.Tuning.TransponderFreqKhz;
    clickAt(f0.Image1, on + QPoint(40, 0), Qt::RightButton);
    f0.JumptoFrequency1->trigger();
    f0.PopupMenu1->hide();
    EXPECT_GT(s.Tuning.TransponderFreqKhz, jumped);
    const int32_t menuJump = s.Tuning.TransponderFreqKhz;
    // Every command that needs the frequency under the mouse refuses alike.
    for (QAction* item : {f0.JumptoFrequency1, f0.FeedReport1, f0.DynamicSpectrum1, f0.TunetoFrequency1}) {
        clickAt(f0.Image1, scale, Qt::RightButton);
        s.Stops.ScanJumpKhz = 0;
        f1.Edit17->setText(QString());
        item->trigger();
        f0.PopupMenu1->hide();
        EXPECT_EQ(s.Tuning.TransponderFreqKhz, menuJump) << item->objectName().toStdString();
        EXPECT_EQ(s.Stops.ScanJumpKhz, 0) << item->objectName().toStdString();
        EXPECT_EQ(s.Stops.FeedFromSpectrum, 0) << item->objectName().toStdString();
        EXPECT_FALSE(p.program->form4.isVisible()) << item->objectName().toStdString();
        EXPECT_EQ(f1.Edit17->text(), " Open the menu over the spectrum plot: there is no frequency under the mouse ")
            << item->objectName().toStdString();
    }
}

TEST(SpectrumCommands, GoToFinishEndsARunningBlindScan) {
    FeedProgram p;
    TForm1& f1 = p.program->form1;
    TForm0& f0 = p.program->form0;
    SharedState& s = p.program->state;
    f1.CheckBox5->setChecked(true);
    f1.CheckBox4->setChecked(false);
    // A 6 MHz registration (start-up chooses "dF", whose walk enters the carriers itself).
    f1.RadioGroup1->setItemIndex(kMode6Mhz);
    p.program->registration->RadioGroup1Click();
    f1.Button38->click();  // registers the horizontal band
    f1.Edit14->setText("12750");
    // The first message pump of the scan runs "Go to Finish".
    QTimer::singleShot(0, &f0, [&] { p.program->blindScan->StopProces1Click(); });
    f0.Button5->click();
    EXPECT_EQ(s.Found.FoundCountH, 0) << f1.Edit17->text().toStdString();
    EXPECT_FALSE(f0.Button7->isVisible());
    // Without the jump the same scan finds the carriers.
    f0.Button5->click();
    EXPECT_GE(s.Found.FoundCountH, 10);
}

}  // namespace
