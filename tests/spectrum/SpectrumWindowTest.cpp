// The registration and the spectrum window through the real forms, with a synthetic sky behind RFScan.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <cmath>
#include <memory>

#include "app/Program.h"
#include "app/SharedState.h"
#include "config/FrequencyPlanController.h"
#include "blindscan/BlindScanController.h"
#include "NoStream.h"
#include "spectrum/SpectrumWindowController.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "tuner/TunerDevice.h"
#include "FakeTunerDevice.h"
#include "spectrum/Registration.h"
#include "spectrum/RegistrationController.h"
#include "spectrum/SpectrumContext.h"
#include "tuner/MeterController.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"

namespace {

struct Carrier {
    double fMhz, widthMhz, levelDb;
};
const Carrier kCarriers[] = {{10773, 30, 14}, {11141, 24, 10}, {11765, 36, 16}, {12380, 27, 12}};

double skyLevel(double fMhz, int32_t polarization) {
    double level = -62.0;
    if (polarization != 0) return level;
    for (const Carrier& c : kCarriers) {
        const double x = (fMhz - c.fMhz) / (c.widthMhz / 2);
        if (std::fabs(x) < 1) level = std::max(level, -62.0 + c.levelDb * std::cos(x * M_PI / 2));
    }
    return level;
}

struct Windows {
    VirtualClock clock;
    SharedState state;
    FakeTunerDevice tuner;
    TForm1 form1{state, tuner};
    TForm0 form0{state};
    SpectrumContext& spectrum = form1.SpectrumData;
    NoStream stream;
    MeterController meters{form1, nullptr, state, tuner, clock};
    std::unique_ptr<SpectrumWindowController> painter;
    std::unique_ptr<BlindScanController> scan;
    std::unique_ptr<RegistrationController> registration;

    Windows() {
        setAppClock(&clock);
        form1.Form0 = &form0;
        // The spectrum window's controllers and the registration area wired as the program wires them.
        SpectrumWindowController::Links links;
        links.paintHr = [this] { registration->Button67Click(); };
        links.saveListSteps = [this] { return scan->saveTransponderListSteps(); };
        links.saveListPicture = [this] { scan->saveTransponderListPicture(); };
        links.restoreScanBoxes = [this](int32_t band, int32_t step) { scan->restoreScanBoxes(band, step); };
        links.clearFoundTable = [this] { scan->clearFoundTable(); };
        painter = std::make_unique<SpectrumWindowController>(form0, form1, state, spectrum, clock, std::move(links));
        scan = std::make_unique<BlindScanController>(form0, form1, state, spectrum, *painter, stream, tuner, clock,
                                                     BlindScanController::Links{});
        registration = std::make_unique<RegistrationController>(form1, &form0, state, spectrum, tuner, clock, meters,
                                                                 registrationLinks(form1, *painter));
        tuner.rfScan = [](int32_t f, int32_t pol, int32_t, int32_t, int32_t, double* level) {
            *level = skyLevel(f / 1000.0, pol);
            return 1;
        };
        form1.ComboBox1->setCurrentIndex(0);
        form1.CheckBox5->setChecked(true);
        form1.CheckBox4->setChecked(false);
    }
    ~Windows() { setAppClock(nullptr); }
};

}  // namespace

TEST(SpectrumWindow, SixMhzRegistrationShowsEachStrongCarrierAsAPeakNearItsFrequency) {
    Windows w;
    w.form1.RadioGroup1->setItemIndex(kMode6Mhz);
    w.form1.Button38->click();
    const SpectrumArrays& a = w.spectrum.arrays;
    for (const Carrier& c : kCarriers) {
        int32_t best = 0;
        float bestLevel = -1000;
        for (int32_t i = int32_t(c.fMhz) - 10700 - 15; i <= int32_t(c.fMhz) - 10700 + 15; ++i)
            if (a.SpecPol[size_t(kPolOffsetH + i)] > bestLevel) bestLevel = a.SpecPol[size_t(kPolOffsetH + (best = i))];
        EXPECT_LE(std::abs(10700 + best - c.fMhz), 3.0) << c.fMhz;
        EXPECT_GT(bestLevel, -62.0f + c.levelDb - 3) << c.fMhz;
    }
    EXPECT_TRUE(w.form1.Edit17->text().startsWith(QStringLiteral("  T=")));
    EXPECT_FALSE(w.form1.Button66->isVisible());
}

// A registration has the tuner to itself: the meters' tick stops, the SNR board's runs on.
TEST(SpectrumWindow, RegistrationStopsTheMetersTickButNotTheBoards) {
    Windows w;
    w.form1.Timer3->start();
    w.form1.Timer2->start();
    w.form1.RadioGroup1->setItemIndex(kMode6Mhz);
    w.form1.Button38->click();
    EXPECT_FALSE(w.form1.Timer3->isActive());
    EXPECT_TRUE(w.form1.Timer2->isActive());
}

// "Apply" of the frequency plan shows the new registration range in the spectrum window's range
// edits, the threshold slider at its default and a fresh frame without the old picture.
TEST(SpectrumWindow, ApplyShowsThePlansRangeAndAFreshFrame) {
    Windows w;
    FrequencyPlanController plan(w.form1, w.state, w.painter.get(), nullptr);
    w.form0.TrackBar2->setValue(400);
    w.spectrum.arrays.CleanBeforePaint = 1;
    w.form0.Image1->canvas().fill(Qt::magenta);
    w.form0.hide();
    w.form1.Edit13->setText(QStringLiteral("11000"));
    w.form1.Edit14->setText(QStringLiteral("11600"));
    plan.Button45Click();  // "Apply"
    EXPECT_EQ(w.form0.SpinEdit4->value(), 11000);
    EXPECT_EQ(w.form0.SpinEdit5->value(), 11600);
    EXPECT_EQ(w.form0.TrackBar2->value(), std::min(652, w.form0.TrackBar2->maximum()));  // its default, in range
    EXPECT_TRUE(w.form0.isVisible());
    const QImage& picture = w.form0.Image1->canvas();
    int magenta = 0;
    for (int y = 0; y < picture.height(); y += 7)
        for (int x = 0; x < picture.width(); x += 7) magenta += picture.pixel(x, y) == QColor(Qt::magenta).rgb();
    EXPECT_EQ(magenta, 0);
}

TEST(SpectrumWindow, ThresholdSliderAndEdit20FollowEachOther) {
    Windows w;
    w.form0.TrackBar2->setValue(400);
    EXPECT_EQ(w.form1.Edit20->text(), QStringLiteral("-40.0"));
    w.form1.Edit20->setText(QStringLiteral("-52.5"));
    EXPECT_EQ(w.form0.TrackBar2->value(), 525);
    EXPECT_FLOAT_EQ(w.state.Signal.ThresholdDb, 52.5f);
}

namespace {

// Strong wide carriers of a satellite of the scenario on H: SR of 20 MS/s or more, Es/N0 of 12 dB or more.
std::vector<double> strongHorizontalCarriersMhz(const QString& satSection) {
    QFile file(QStringLiteral(SKALVION_PROGRAM_DIR "/Sky.ini"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<double> found;
    bool inSection = false;
    static const QRegularExpression row(QStringLiteral("^T\\d+=(\\d+),H,(\\d+),.*CN=([0-9.]+)"));
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('['))) inSection = line.startsWith(satSection);
        const QRegularExpressionMatch m = row.match(line);
        if (inSection && m.hasMatch() && m.captured(2).toDouble() >= 20e6 && m.captured(3).toDouble() >= 12.0)
            found.push_back(m.captured(1).toDouble() / 1000.0);
    }
    return found;
}

}  // namespace

TEST(SpectrumWindow, RegistrationOfTheDefaultSkyPeaksAtItsStrongCarriersInEveryMode) {
    Windows w;
    TunerDevice lib;
    ASSERT_TRUE(lib.load(QStringLiteral(SKALVION_PROGRAM_DIR "/libStreamReader.so"))) << lib.lastError().toStdString();
    lib.setTimeSource(&appClockNowMs);
    ASSERT_NE(lib.CheckForDVB(), 0);
    ASSERT_NE(lib.StartDVBEx(0), 0);
    w.tuner.rfScan = [&](int32_t f, int32_t pol, int32_t lo1, int32_t lo2, int32_t sw, double* level) {
        return lib.RFScan(f, pol, lo1, lo2, sw, level);
    };
    const SpectrumArrays& a = w.spectrum.arrays;
    auto level = [&](int32_t fMhz) { return a.SpecPol[size_t(kPolOffsetH + fMhz - 10700)]; };
    const std::vector<double> carriers = strongHorizontalCarriersMhz(QStringLiteral("[Sat0049]"));
    ASSERT_GE(carriers.size(), 5u);

    for (int32_t mode : {kMode1Mhz, kMode3Mhz, kMode6Mhz}) {
        w.form1.RadioGroup1->setItemIndex(mode);
        w.form1.Button38->click();
        for (double f : carriers) {
            // The carrier's flat top: the run above half-way between the floor and its level, centred on it.
            const int32_t centre = int32_t(std::lround(f));
            const float top = level(centre), floor = -50.0f;
            ASSERT_GT(top, floor + 4.0f) << "mode " << mode << " " << f;
            const float half = (top + floor) / 2;
            int32_t lo = centre, hi = centre;
            while (lo > 10700 && level(lo - 1) > half) --lo;
            while (hi < 12750 && level(hi + 1) > half) ++hi;
            EXPECT_LE(std::fabs((lo + hi) / 2.0 - f), 3.0) << "mode " << mode << " " << f << " seen " << lo << ".." << hi;
        }
    }

    // "Standard" takes the painted curve; "Calibr" against it on the unchanged sky gives the noise level.
    w.form1.Button17->click();
    w.form1.CheckBox10->setChecked(true);
    w.form1.Button38->click();
    EXPECT_FALSE(w.form1.CheckBox10->isChecked());  // switched off after use
    const float noise = w.state.Signal.NoiseLevelDbm;
    // Only the library's reading jitter (0.15 dB, sharpened by the rebuild) is left.
    double sumDeviation = 0;
    for (int32_t f = 10705; f <= 12750; ++f) {
        ASSERT_NEAR(level(f), noise, 1.5f) << f;
        sumDeviation += std::fabs(level(f) - noise);
    }
    EXPECT_LT(sumDeviation / (12750 - 10705 + 1), 0.3);
    lib.StopDVB();
}

// The first "Apply" shows a window never shown before; its first picture is what the handlers draw
// on a picture of any content when asked directly: a fresh frame and the curve (at the design size,
// or resized before it is first shown), or under "Add" (where a resize keeps the picture) the frame.
TEST(SpectrumWindow, TheFirstShownPictureIsAFreshFrameWithTheCurve) {
    struct Case {
        QSize size;
        bool add;
    };
    for (const Case c : {Case{QSize(), false}, Case{QSize(1000, 500), false}, Case{QSize(), true}}) {
        Windows w;
        FrequencyPlanController plan(w.form1, w.state, w.painter.get(), nullptr);
        if (!c.size.isEmpty()) w.form0.resize(c.size);
        w.spectrum.arrays.AddMode = c.add ? -1 : 0;
        ASSERT_FALSE(w.form0.isVisible());
        plan.Button45Click();  // "Apply"
        QCoreApplication::processEvents();
        ASSERT_TRUE(w.form0.isVisible());
        const QImage shown = w.form0.Image1->canvas().copy();

        w.form0.Image1->canvas().fill(Qt::magenta);
        w.painter->cleanPicture();
        if (!c.add) w.painter->Paint0Click();
        EXPECT_TRUE(shown == w.form0.Image1->canvas()) << c.size.width() << " add " << c.add;
        int plotBackground = 0;  // the frame is there: the plot's background inside it
        const int row = (w.spectrum.plot.PlotTop + w.spectrum.plot.PlotBottom) / 2 + 3;
        for (int x = 0; x < shown.width(); x += 5) plotBackground += shown.pixel(x, row) == w.spectrum.plot.ColorBack;
        EXPECT_GT(plotBackground, 50);
    }
}

TEST(SpectrumWindow, SaveWritesPictureAndFileUnderTheSatelliteFolderAndLoadReproducesTheCurve) {
    Windows w;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScriptedDialogs dialogs;
    setAppDialogs(&dialogs);
    w.state.Paths.ProgramDir = dir.path();
    w.state.Site.SatFolder = QStringLiteral("4°9E");
    w.state.Site.SatDateTag = QStringLiteral("4°9E_261212");
    w.form1.RadioGroup1->setItemIndex(kMode6Mhz);
    w.form1.Button38->click();
    const SpecArray registered = w.spectrum.arrays.SpecPol;

    // The save dialogs suggest the names; the script answers with them.
    const QString folder = dir.path() + QStringLiteral("/Satellites/4°9E/Spectrums/");
    const QString stamp = QStringLiteral("4°9E_261212") + appClock().now().toString(QStringLiteral("hhmm"));
    const QString picture = folder + stamp + QStringLiteral("_10700-12750 H ");
    const QString rfs = folder + stamp + QStringLiteral(".rfs");
    dialogs.queueFile(picture);
    dialogs.queueFile(rfs);
    w.form0.Button3->click();
    EXPECT_EQ(dialogs.suggested, (QStringList{picture, rfs}));
    EXPECT_TRUE(dialogs.unanswered.isEmpty());
    const QImage saved(picture + QStringLiteral(".jpg"));
    EXPECT_EQ(saved.size(), QSize(w.form0.width() + 5, w.form0.height() + 11));
    ASSERT_TRUE(QFile::exists(rfs));

    // Loading brings back both polarizations as the file keeps them (H here, V still the noise level).
    w.spectrum.arrays.SpecPol.fill(0.0f);
    dialogs.queueFile(rfs);
    w.form1.Button14->click();
    for (int i = 1; i < kSpecSize; ++i)
        ASSERT_NEAR(w.spectrum.arrays.SpecPol[size_t(i)], registered[size_t(i)], 0.011f) << i;
    EXPECT_EQ(w.form1.RadioGroup1->itemIndex(), 0);
    EXPECT_TRUE(w.form1.Edit17->text().startsWith(QStringLiteral("Loaded ")));
    setAppDialogs(nullptr);
}

TEST(SpectrumWindow, ResizeRescalesThePlotUnlessAddModeHoldsThePicture) {
    Windows w;
    w.form0.show();
    w.form0.resize(1000, 500);
    QCoreApplication::processEvents();
    // The repaint after the resize draws a fresh frame, whose margins (40 and 35 pixels) stand last.
    EXPECT_EQ(w.spectrum.plot.PlotRight, 1000 - 40);
    EXPECT_EQ(w.spectrum.plot.PlotBottom, 500 - 35);
    EXPECT_EQ(w.form0.SpinEdit6->value(), 2228);  // 2050 MHz over 920 pixels, in kHz
    EXPECT_EQ(w.form0.SpinEdit5->y(), 500 - 37 + 12);

    w.spectrum.arrays.AddMode = -1;  // "Add" was on: the accumulated picture keeps its scale
    w.form0.resize(1200, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.spectrum.plot.PlotRight, 1000 - 40);
    EXPECT_EQ(w.form0.SpinEdit6->value(), 2228);
}

TEST(MainWindowPanels, ClickOnTheTuningGroupShowsTheOptionPanelAndItsStyleGroupHidesIt) {
    Windows w;
    w.form1.show();
    ASSERT_TRUE(w.form1.Panel2->isHidden());
    // The group's title, its frame and an empty spot inside all take the click.
    for (const QPoint at : {QPoint(30, 4), QPoint(1, 150), QPoint(300, 260)}) {
        QTest::mouseClick(w.form1.GroupBox9, Qt::LeftButton, {}, at);
        EXPECT_TRUE(w.form1.Panel2->isVisible()) << at.x() << "," << at.y();
        QTest::mouseClick(w.form1.GroupBox13, Qt::LeftButton, {}, at.y() > 240 ? QPoint(20, 240) : at);
        EXPECT_TRUE(w.form1.Panel2->isHidden()) << at.x() << "," << at.y();
    }
    // A click on a control inside the group is that control's, not the group's.
    QLabel* label = w.form1.GroupBox9->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_TRUE(w.form1.Panel2->isHidden());
    // With the panel open, its band and step options can be changed.
    QTest::mouseClick(w.form1.GroupBox9, Qt::LeftButton, {}, QPoint(30, 4));
    EXPECT_TRUE(w.form1.SpinEdit11->isVisible());
    EXPECT_TRUE(w.form1.SpinEdit10->isVisible());
}

TEST(SpectrumWindow, RegistrationPutsTheRememberedBandAndStepBack) {
    Windows w;
    w.form1.SpinEdit11->setValue(20);
    w.form1.SpinEdit10->setValue(25);
    // What the scan remembers (typed while a spectrum was shown, or from the settings).
    w.scan->scan().rememberedBand = 33;
    w.scan->scan().rememberedStep = 7;
    w.form1.RadioGroup1->setItemIndex(kMode6Mhz);
    w.form1.Button38->click();  // before: the boxes kept 20 and 25
    EXPECT_EQ(w.form1.SpinEdit11->value(), 33);
    EXPECT_EQ(w.form1.SpinEdit10->value(), 7);
}

TEST(SpectrumWindow, ASpectrumFileNamedWithoutExtensionIsSavedAsRfs) {
    Windows w;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScriptedDialogs dialogs;
    setAppDialogs(&dialogs);
    w.state.Paths.ProgramDir = dir.path();
    w.state.Site.SatFolder = QStringLiteral("4°9E");
    w.form1.RadioGroup1->setItemIndex(kMode6Mhz);
    w.form1.Button38->click();
    dialogs.queueFile(QString());  // no picture
    dialogs.queueFile(dir.path() + QStringLiteral("/band1"));
    w.form0.Button3->click();  // before: "band1" without extension, hidden by Load's filter
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/band1.rfs")));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/band1")));
    setAppDialogs(nullptr);
}

TEST(SpectrumWindow, ClicksHideTheReportListsAndTheBrowserPanel) {
    Windows w;
    w.form0.show();
    for (QWidget* shown : {static_cast<QWidget*>(w.form0.Memo1), static_cast<QWidget*>(w.form0.Memo2),
                           static_cast<QWidget*>(w.form0.Panel1)}) {
        shown->show();
        QWidget* target = shown == w.form0.Panel1 ? shown : static_cast<QPlainTextEdit*>(shown)->viewport();
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(1, 15));
        EXPECT_TRUE(shown->isHidden()) << shown->objectName().toStdString();
    }
    // A click on the browser panel's address field is the field's.
    w.form0.Panel1->show();
    QTest::mouseClick(w.form0.Edit22, Qt::LeftButton);
    EXPECT_FALSE(w.form0.Panel1->isHidden());
}

TEST(SpectrumWindow, DoubleClickOnALevelEditTakesTheAutoScaledTop) {
    Windows w;
    w.form0.show();
    w.form0.SpinEdit1->setValue(25);
    w.form0.SpinEdit3->setValue(65);
    w.form0.CheckBox1->setChecked(true);
    w.spectrum.plot.TopLevelDbm = -40.4f;  // where the auto scale put the top
    QLineEdit* field = w.form0.SpinEdit1->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    QTest::mouseDClick(field, Qt::LeftButton);
    EXPECT_FALSE(w.form0.CheckBox1->isChecked());
    EXPECT_EQ(w.form0.SpinEdit1->value(), 40);

    // A top outside the two edits changes nothing.
    w.spectrum.plot.TopLevelDbm = -70.0f;
    QTest::mouseDClick(w.form0.SpinEdit3->findChild<QLineEdit*>(), Qt::LeftButton);
    EXPECT_EQ(w.form0.SpinEdit3->value(), 65);
}
