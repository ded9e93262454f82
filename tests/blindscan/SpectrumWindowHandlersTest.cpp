/*
 * Drives the blind scan through the real main and spectrum windows, with a scripted tuner sky and
 * a painted curve in place of live spectrum data. Each test builds a Windows fixture, ticks
 * polarization and option boxes, clicks the scan button, and then checks the found table, the
 * status texts, the saved lists and pictures, the automation dump and the band marker. The fixture
 * installs a virtual clock and scripted dialogs as the app-wide ones for the length of a test, and
 * stubs painting and streaming so that only the scan and table logic run.
 */
#include <gtest/gtest.h>

#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTextStream>

#include "QtPrinters.h"
#include "ScanWindowSupport.h"
#include "FakeTunerDevice.h"
#include "NoStream.h"
#include "app/Automation.h"
#include "app/SharedState.h"
#include "blindscan/BlindScanController.h"
#include "blindscan/BlindscanDumps.h"
#include "config/FrequencyPlanController.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "spectrum/SpectrumWindowOperations.h"
#include "tables/ListPicture.h"
#include "tables/TransponderList.h"
#include "ui/TForm0.h"
#include "tables/TablesController.h"
#include "ui/TForm1.h"

namespace {
// Symbol rates are in S/s. Two carriers are on polarization 0 and one is on polarization 1. The
// curve painter below derives its raised columns from these entries, so the spectrum and the tuner
// agree on where carriers sit.
const std::vector<SkyCarrier> kSky = {{10773000, 1, 22000000}, {10847000, 0, 27500000}, {11750000, 0, 27500000}};

// The spectrum window's painting is not part of these windows (nor is the stream: NoStream).
struct NoPainting final : SpectrumWindowOperations {
    void cleanFrame() override {}
    void paintShown() override {}
    void cleanPicture() override {}
    void showPlan(int32_t, int32_t) override {}
    void repaintWithoutMarks() override {}
    void paintSweptPolarization(int32_t) override {}
    void restoreScanBoxes() override {}
    void restoreScanBoxes(int32_t, int32_t) override {}
};

// Windows with a painted curve of 1 MHz per column from 10700 MHz.
struct Windows {
    SharedState state;
    FakeTunerDevice tuner{FakeTunerDevice::Sky::CarrierList};
    TForm1 main{state, tuner};
    TForm0 spectrum{state};
    std::vector<float> curve = std::vector<float>(2051, -60.0f);
    VirtualClock clock;
    ScriptedDialogs dialogs;
    NoPainting painting;
    NoStream stream;
    std::unique_ptr<BlindScanController> scan;

    // Construction order matters: the global clock and dialogs are installed, the curve is painted
    // and tuner.sky is set before the controller is created. The controller is declared last, so
    // it is destroyed first, before the painting, stream and tuner it was given.
    Windows() {
        setAppClock(&clock);
        setAppDialogs(&dialogs);
        for (const SkyCarrier& c : kSky) {
            // Column = MHz − 10700, and the half width is rate/2 MHz in whole MHz. Example:
            // 10847000 kHz at 27500000 S/s gives centre 147 and half 13, so columns 134..160 rise
            // from −60 to −40.
            const int centre = c.freqKhz / 1000 - 10700, half = c.symbolRateSps / 2000000;
            for (int i = centre - half; i <= centre + half; ++i) curve[size_t(i)] = -40.0f;
        }
        tuner.sky = kSky;
        scan = std::make_unique<BlindScanController>(spectrum, main, state, main.SpectrumData, painting, stream, tuner,
                                                     clock, BlindScanController::Links{});
        // The scan reads the test's curve alone, not the spectrum window's arrays.
        ScanSpectrumSource& src = scan->scan().spectrum;
        // Reset first, so no source hook still reads the spectrum window's own arrays. Only the
        // test curve and the 1 MHz-per-column plot remain.
        src = ScanSpectrumSource{};
        src.specLast = [this] { return std::span<const float>(curve); };
        paintedAtOneMhzPerColumn(src);
        spectrum.Image1->setCanvasSize(2200, 600);
        // setValue clamps to the spin box range, so the range is widened before the 10700..12750
        // MHz start and stop are set.
        spectrum.SpinEdit4->setRange(0, 30000);
        spectrum.SpinEdit5->setRange(0, 30000);
        spectrum.SpinEdit4->setValue(10700);
        spectrum.SpinEdit5->setValue(12750);
        main.show();
    }
    ~Windows() {
        // Cleared so later tests never reach this fixture's clock and dialogs after they are
        // destroyed.
        setAppClock(nullptr);
        setAppDialogs(nullptr);
    }
};
}  // namespace

TEST(SpectrumWindowBlindscan, ButtonScansAndDumpListsTheFoundCarriers) {
    Windows w;
    w.main.CheckBox5->setChecked(true);
    w.main.CheckBox4->setChecked(true);
    w.spectrum.Button5->click();
    EXPECT_EQ(w.state.Found.TransponderCount, 3);
    EXPECT_TRUE(w.spectrum.Edit1->text().contains(QStringLiteral("transp.")));
    // The status line that a completed scan leaves.
    EXPECT_EQ(w.main.Edit17->text(), QStringLiteral("If you want, dublclick on top unlocked transponder and save spectrum"));
    EXPECT_FALSE(w.spectrum.Button7->isVisible());

    QString text;
    QTextStream out(&text);
    Automation automation(w.state, w.dialogs, out);
    // Registers the blindscan dump commands on this automation instance. Their output goes into
    // text.
    addBlindscanDumps(automation, w.state, w.scan->scan());
    ASSERT_TRUE(automation.runText(QStringLiteral("dump found\n"))) << automation.error().toStdString();
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One dump line per found carrier, matching the three in the table.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("FOUND 1 10847.0 H 27500 3/4 8PSK DVB-S2 10.0 2.1 ACM 100")))
        << lines[0].toStdString();
}

TEST(SpectrumWindowBlindscan, StopDuringTheScanAndRefusalWithoutSpectrum) {
    Windows w;
    w.main.CheckBox5->setChecked(true);
    // A zero MHz-per-pixel scale means there is no usable spectrum. The scan refuses, finds
    // nothing, and leaves a message in Edit17.
    w.scan->scan().spectrum.mhzPerPixel = [] { return 0.0; };
    w.spectrum.Button5->click();
    EXPECT_EQ(w.state.Found.TransponderCount, 0);
    EXPECT_FALSE(w.main.Edit17->text().isEmpty());

    w.scan->scan().spectrum.mhzPerPixel = [] { return 1.0; };
    // " STOP" pressed as soon as the first carrier is in the table.
    bool stopped = false;
    // Edit23 changes as the scan runs, so this stands in for a user pressing stop mid-scan. The
    // flag makes the stop fire only once, when the first carrier has reached the table.
    QObject::connect(w.main.Edit23, &QLineEdit::textChanged, [&] {
        if (!stopped && w.state.Found.TransponderCount == 1) {
            stopped = true;
            w.scan->Button7Click();
        }
    });
    w.spectrum.Button5->click();
    EXPECT_TRUE(stopped);
    // The scan ends with only the row found before the stop.
    EXPECT_EQ(w.state.Found.TransponderCount, 1);
}

TEST(SpectrumWindowBlindscan, SaveWritesThePreviousListAndMarksAnAddedCarrierAsNew) {
    Windows w;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    w.state.Paths.ProgramDir = dir.path();
    w.state.Site.SatFolder = QStringLiteral("4°8E");
    w.state.Site.SatDateTag = QStringLiteral("0048_261212");
    w.main.Edit1->setText(QStringLiteral("0048"));
    w.main.CheckBox5->setChecked(true);
    w.spectrum.Button5->click();
    // With only CheckBox5 ticked, two carriers are found, as many as kSky has on polarization 0.
    ASSERT_EQ(w.state.Found.TransponderCount, 2);
    ASSERT_TRUE(w.scan->saveTransponderListSteps());
    ASSERT_TRUE(w.scan->saveTransponderListPicture());
    // The folder is fresh and has no earlier list, so no row is marked.
    EXPECT_EQ(w.state.Found.SnrChange, (std::vector<int32_t>{0, 0}));
    QStringList previous;
    ASSERT_TRUE(readCp1251TextFile(previousListPath(dir.path(), QStringLiteral("0048")), previous));
    EXPECT_EQ(previous.size(), 12);
    EXPECT_TRUE(QFileInfo::exists(listPicturePath(dir.path(), w.state.Site.SatFolder, w.scan->scan().saveBaseName)));

    // A carrier added to the sky is new in the next save.
    w.tuner.sky.push_back({11100000, 0, 27500000});
    // Raises columns 387..413 (11100 MHz ± 13), the same width the fixture paints for a 27.5 MS/s
    // carrier.
    for (int i = 11100 - 10700 - 13; i <= 11100 - 10700 + 13; ++i) w.curve[size_t(i)] = -40.0f;
    w.spectrum.CheckBox12->setChecked(true);  // "Clean": a fresh table
    w.spectrum.Button5->click();
    ASSERT_EQ(w.state.Found.TransponderCount, 3);
    ASSERT_TRUE(w.scan->saveTransponderListSteps());
    // The added 11100 MHz carrier is the middle one of the three rows, between 10847 and 11750.
    // Only it carries kNewTransponder; the other two match the previous list.
    EXPECT_EQ(w.state.Found.SnrChange, (std::vector<int32_t>{0, kNewTransponder, 0}));
}

TEST(SpectrumWindowBlindscan, ANewSatelliteForgetsTheListOfThePreviousSave) {
    Windows w;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    w.state.Paths.ProgramDir = dir.path();
    w.state.Site.SatFolder = QStringLiteral("4°8E");
    w.main.Edit1->setText(QStringLiteral("0048"));
    w.spectrum.Button5->click();
    ASSERT_TRUE(w.scan->saveTransponderListSteps());
    ASSERT_GT(w.state.Found.ListCount, 0);
    FrequencyPlanController plan{w.main, w.state, nullptr, nullptr};
    TablesController tables{w.main, w.state, plan};
    w.main.Edit1->setText(QStringLiteral("0130"));
    // Changing the satellite number through the tables controller must drop the found table, the
    // saved list lines and the SNR change marks.
    tables.Edit1Change();
    EXPECT_EQ(w.state.Found.TransponderCount, 0);
    EXPECT_EQ(w.state.Found.ListCount, 0);
    EXPECT_TRUE(w.state.Found.listLines.isEmpty());
    EXPECT_TRUE(w.state.Found.SnrChange.empty());
    // "JPG" then has no list to draw: no picture of the old satellite's list in the new folder.
    w.state.Site.SatFolder = QStringLiteral("13°0E");
    w.spectrum.CheckBox13->setChecked(true);
    ASSERT_TRUE(w.scan->saveTransponderListPicture());
    // The found list is empty, so ticking JPG and saving writes no picture into the new
    // satellite's folder.
    EXPECT_FALSE(QFileInfo::exists(listPicturePath(dir.path(), w.state.Site.SatFolder, w.scan->scan().saveBaseName)));
}

TEST(SpectrumWindowBlindscan, TenthBoxSetsTheFactorAndTheBandMarker) {
    Windows w;
    w.main.SpinEdit11->setValue(15);
    w.main.CheckBox31->setChecked(true);
    EXPECT_FLOAT_EQ(w.scan->scan().ScanFactor, 0.1f);
    // The tenth box scales the 15 MHz band to 1.5 MHz, which at 1 MHz per pixel rounds to a
    // 2-pixel marker.
    EXPECT_EQ(w.spectrum.Shape3->width(), 2);  // 1.5 MHz at 1 MHz per pixel rounds to 2
    EXPECT_EQ(w.main.SpinEdit11->palette().color(QPalette::Base), QColor(Qt::yellow));
    w.main.CheckBox31->setChecked(false);
    EXPECT_FLOAT_EQ(w.scan->scan().ScanFactor, 1.0f);
    EXPECT_EQ(w.spectrum.Shape3->width(), 15);
    w.main.SpinEdit11->setValue(30);
    EXPECT_EQ(w.spectrum.Shape3->width(), 30);
    // The band and step boxes are remembered on the scan state as they change.
    EXPECT_EQ(w.scan->scan().rememberedBand, 30);
    w.main.SpinEdit10->setValue(20);
    EXPECT_EQ(w.scan->scan().rememberedStep, 20);
}

TEST(SpectrumWindowBlindscan, ASecondScanOfThePolarizationUpdatesItsCarriersInsteadOfListingThemTwice) {
    Windows w;
    w.main.CheckBox5->setChecked(true);
    w.main.CheckBox4->setChecked(true);
    w.spectrum.Button5->click();
    const int rows = w.state.Found.TransponderCount, v = w.state.Found.FoundCountV, h = w.state.Found.FoundCountH;
    ASSERT_GT(rows, 0);
    // A repeat scan of the same polarizations must merge into the existing rows. Row count,
    // per-polarization counts and the saved list length all stay the same.
    w.spectrum.Button5->click();  // before: every carrier twice
    EXPECT_EQ(w.state.Found.TransponderCount, rows);
    EXPECT_EQ(w.state.Found.FoundCountV, v);
    EXPECT_EQ(w.state.Found.FoundCountH, h);
    ASSERT_TRUE(w.scan->saveTransponderListSteps());
    EXPECT_EQ(w.state.Found.ListCount, rows);
}

TEST(SpectrumWindowBlindscan, ScanStartPaintsTheBandMarkerInTheLighterGridShadeAndAppliesTheTenthBox) {
    Windows w;
    w.main.CheckBox5->setChecked(true);
    ScanSpectrumSource& src = w.scan->scan().spectrum;
    const auto plot = src.plot;
    // Wraps the fixture's plot so that only the minor-grid colour differs, letting the marker's
    // brush be traced to it.
    src.plot = [plot] {
        MarkPlot p = plot();
        p.colorGridMinor = QColor(230, 231, 232);
        return p;
    };
    {
        // The signal blocker stops the tick from running its handler. Scan start must then apply
        // the tenth factor and the yellow highlight on its own.
        const QSignalBlocker quiet(w.main.CheckBox31);  // ticked without its handler (as a settings load would)
        w.main.CheckBox31->setChecked(true);
    }
    w.spectrum.Button5->click();
    EXPECT_EQ(w.spectrum.Shape3->brushColor(), QColor(230, 231, 232));
    EXPECT_EQ(w.main.SpinEdit10->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_FLOAT_EQ(w.scan->scan().ScanFactor, 0.1f);
}

TEST(SpectrumWindowBlindscan, TheListPictureTakesTheSpectrumColours) {
    Windows w;
    ScanSpectrumSource& src = w.scan->scan().spectrum;
    const auto plot = src.plot;
    src.plot = [plot] {
        MarkPlot p = plot();
        p.colorBack = QColor(1, 2, 3);
        p.colorNet = QColor(40, 50, 60);
        p.colorGridMinor = QColor(80, 90, 100);
        return p;
    };
    // The picture inputs copy the background, net and minor-grid colours from the current plot.
    const ListPictureInputs in = w.scan->listPictureInputs();  // before: fixed greys
    EXPECT_EQ(in.colorBack, QColor(1, 2, 3));
    EXPECT_EQ(in.colorNet, QColor(40, 50, 60));
    EXPECT_EQ(in.colorGridMinor, QColor(80, 90, 100));
}

// "From spectrum" with no registered curve at the spectrum's own resolution (an HR trace, or a
// test's painted columns only) sweeps as described.
TEST(SpectrumWindowBlindscan, FromSpectrumWithoutARegisteredCurveSweepsAsDescribed) {
    // With FromSpectrum ticked and no curve registered at the spectrum's resolution, the scan
    // still sweeps and finds all three carriers.
    Windows w;
    w.spectrum.FromSpectrum->setChecked(true);
    w.main.CheckBox5->setChecked(true);
    w.main.CheckBox4->setChecked(true);
    w.spectrum.Button5->click();
    EXPECT_EQ(w.state.Found.TransponderCount, 3);
    EXPECT_EQ(w.main.Edit17->text(), QStringLiteral("If you want, dublclick on top unlocked transponder and save spectrum"));
}
