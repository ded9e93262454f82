// The blind scan in the real program: windows, device start and the simulated sky of the program
// directory; the spectrum is read with RFScan at 1 MHz per column and handed to the scan.
#include <gtest/gtest.h>

#include <vector>

#include <QDir>
#include <cstdio>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include "FastProgram.h"
#include "config/FrequencyPlanController.h"
#include "app/SettingsController.h"
#include "QtPrinters.h"
#include "ScanWindowSupport.h"
#include "app/Automation.h"
#include "app/Program.h"
#include "blindscan/BlindScanController.h"
#include "blindscan/BlindscanDumps.h"
#include "blindscan/FoundTable.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "spectrum/Registration.h"
#include "common/TextDrawing.h"
#include "spectrum/RegistrationController.h"

namespace {
struct RealProgram : FastProgram {
    std::vector<float> curve[2];

    RealProgram() {
        TForm0& f0 = program->form0;
        ScanSpectrumSource& src = program->blindScan->scan().spectrum;
        src.specLast = [this] { return std::span<const float>(curve[program->state.Tuning.Polarization == 0 ? 0 : 1]); };
        paintedAtOneMhzPerColumn(src);
        f0.Image1->setCanvasSize(2200, 600);
        f0.SpinEdit4->setValue(10700);
        f0.SpinEdit5->setValue(12750);
        f0.FromSpectrum->setChecked(false);  // the sweep; the guided scan has tests of its own
        src.registeredCurve = [this](int pol) {
            LevelCurve c;
            c.startMhz = 10700;
            c.levelsDbm = curve[pol == 0 ? 0 : 1];
            return c;
        };
    }
    // The curve of one polarization as the registration would leave it, 1 MHz per column.
    // No carrier twice: rows of one polarization lie at least 0.5 MHz apart.
    static void expectNoCarrierTwice(const FoundCarrierTable& t) {
        for (int i = 1; i <= t.TransponderCount; ++i)
            for (int j = i + 1; j <= t.TransponderCount; ++j)
                if (t.FoundInfo[i].PolCode == t.FoundInfo[j].PolCode) {
                    EXPECT_GE(std::abs(t.FoundFreq[i] - t.FoundFreq[j]), 5) << "rows " << i << " and " << j;
                }
    }
    void register_(int pol) {
        TunerDevice& tuner = program->tuner;
        curve[pol].clear();
        for (int32_t mhz = 10700; mhz <= 12750; ++mhz) {
            double level = -99;
            tuner.RFScan(mhz * 1000, pol, 9750000, 10600000, 11700000, &level);
            curve[pol].push_back(float(level));
        }
    }
};
}  // namespace

TEST(ProgramBlindscan, BothPolarizationsOfTheDefaultSkyAndDumpFound) {
    RealProgram p;
    TForm1& f1 = p.program->form1;
    TForm0& f0 = p.program->form0;
    ASSERT_NE(p.program->state.Device.DeviceStarted, 0) << f1.Edit17->text().toStdString();
    p.register_(0);
    p.register_(1);
    f1.CheckBox5->setChecked(true);
    f1.CheckBox4->setChecked(false);
    f0.Button5->click();
    const int h = p.program->state.Found.FoundCountH;
    f1.CheckBox4->setChecked(true);
    f1.CheckBox5->setChecked(false);
    f0.Button5->click();
    const int v = p.program->state.Found.FoundCountV;
    EXPECT_GE(h, 12);
    EXPECT_GE(v, 15);
    EXPECT_EQ(p.program->state.Found.TransponderCount, h + v);
    EXPECT_TRUE(f0.Edit1->text().endsWith(QStringLiteral("     Locked  %1 V  %2 H transp.").arg(v).arg(h)))
        << f0.Edit1->text().toStdString();

    QString text;
    QTextStream out(&text);
    Automation automation(p.program->state, p.dialogs, out);
    addBlindscanDumps(automation, p.program->state, p.program->blindScan->scan());
    ASSERT_TRUE(automation.runText(QStringLiteral("dump found\n")));
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), h + v);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("FOUND 1 ")));
    RealProgram::expectNoCarrierTwice(p.program->state.Found);
}

TEST(ProgramBlindscan, RegisteredSpectrumThenBlindscanWithTheSpectrumWindowWired) {
    RealProgram p;
    TForm1& f1 = p.program->form1;
    TForm0& f0 = p.program->form0;
    // The spectrum subsystem's own data, not the test's curve; wiring it again connects nothing twice.
    p.program->blindScan->useSpectrumWindow();
    p.program->blindScan->useSpectrumWindow();
    int polarizationsSwept = 0;
    // Start-up chooses the HR mode ("dF"), whose registration enters carriers itself: a 6 MHz
    // registration leaves the table to the blind scan.
    f0.FromSpectrum->setChecked(false);
    f1.RadioGroup1->setItemIndex(kMode6Mhz);
    p.program->registration->RadioGroup1Click();
    for (int pol : {0, 1}) {
        // The polarization list decides what is registered; the H and V boxes follow it.
        f1.ComboBox1->setCurrentIndex(pol);
        p.program->frequencyPlan->ComboBox1Change();
        f1.Button38->click();  // "  Spectrum   " registers this polarization
        f0.Button5->click();
        ++polarizationsSwept;
    }
    ASSERT_EQ(polarizationsSwept, 2);
    // The default sky holds 42 carriers: one is PLS-scrambled, two lack the Es/N0 their MODCOD needs,
    // and the scan asks for at least the step box's rate (10 MS/s), which eight are below.
    const SharedState& s = p.program->state;
    EXPECT_GE(s.Found.FoundCountH + s.Found.FoundCountV, 31) << f1.Edit17->text().toStdString();
    EXPECT_LE(s.Found.FoundCountH + s.Found.FoundCountV, 42);
    for (int n = 1; n <= s.Found.TransponderCount; ++n)
        EXPECT_GE(s.Found.FoundInfo[n].SymbolRate, f1.SpinEdit10->value() * 1000000) << "row " << n;
    RealProgram::expectNoCarrierTwice(s.Found);
    std::printf("registered and scanned: %d H, %d V\n", s.Found.FoundCountH, s.Found.FoundCountV);
    EXPECT_TRUE(f0.Edit1->text().contains(QStringLiteral("     Locked  ")));
}

// "Extra" searches with a 100 kHz band and a lowest rate of 100 kS/s while the sweep still steps
// by the "Step" box: the demodulator pulls in a carrier from anywhere in its occupied band, so
// every carrier the default scan finds is found again. The virtual time of the scans is that of
// a real card.
TEST(ProgramBlindscan, ExtraFindsEveryCarrierTheDefaultScanFinds) {
    RealProgram p;
    TForm1& f1 = p.program->form1;
    TForm0& f0 = p.program->form0;
    ASSERT_NE(p.program->state.Device.DeviceStarted, 0) << f1.Edit17->text().toStdString();
    p.register_(0);
    p.register_(1);
    const FoundCarrierTable& t = p.program->state.Found;
    auto scanBoth = [&] {
        const int64_t start = p.clock.nowMs();
        for (int pol : {0, 1}) {
            (pol == 0 ? f1.CheckBox5 : f1.CheckBox4)->setChecked(true);
            (pol == 0 ? f1.CheckBox4 : f1.CheckBox5)->setChecked(false);
            f0.Button5->click();
        }
        return p.clock.nowMs() - start;
    };
    const int64_t standardMs = scanBoth();
    const int standardRows = t.TransponderCount;
    ASSERT_GE(standardRows, 25);
    // A carrier found again updates its row: the Extra scan starts from an empty table.
    std::vector<std::pair<int32_t, int32_t>> standard;  // frequency (100 kHz), polarization code
    for (int i = 1; i <= standardRows; ++i) standard.emplace_back(t.FoundFreq[i], t.FoundInfo[i].PolCode);
    p.program->state.Found.reset();
    f1.CheckBox33->setChecked(true);
    const int64_t extraMs = scanBoth();
    for (const auto& [freq, pol] : standard) {
        bool again = false;
        for (int j = 1; j <= t.TransponderCount; ++j)
            again |= t.FoundInfo[j].PolCode == pol && std::abs(t.FoundFreq[j] - freq) <= 2;
        EXPECT_TRUE(again) << "not found with Extra: " << freq << " pol " << pol;
    }
    EXPECT_GE(t.TransponderCount, standardRows);
    // A full H+V sweep of the Ku band: minutes of searches, as on a real card.
    EXPECT_GE(standardMs, 60000);
    EXPECT_LE(standardMs, 600000);
    std::printf("default scan %d carriers in %.1f s, Extra %d carriers in %.1f s\n", standardRows, standardMs / 1000.0,
                t.TransponderCount - standardRows, extraMs / 1000.0);
}

namespace {
// Pixels of the label colour (near black) inside a cell of the spectrum picture.
int darkPixels(const QImage& image, const QRect& cell) {
    int n = 0;
    const QRect r = cell.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            n += qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60 ? 1 : 0;
        }
    return n;
}
}  // namespace

// Emptying the found-carrier table takes the carriers' labels off the picture: "CleanTransp", and
// "Clean" ticked at the start of a scan.
TEST(ProgramBlindscan, ClearingTheTableRedrawsThePictureWithoutItsLabels) {
    for (const bool byButton : {true, false}) {
        RealProgram p;
        TForm1& f1 = p.program->form1;
        TForm0& f0 = p.program->form0;
        p.program->blindScan->useSpectrumWindow();  // the spectrum subsystem's own data
        f0.FromSpectrum->setChecked(false);  // the described sweep: its "Clean" case relies on the threshold
        f1.RadioGroup1->setItemIndex(kMode6Mhz);
        p.program->registration->RadioGroup1Click();
        f1.ComboBox1->setCurrentIndex(0);
        p.program->frequencyPlan->ComboBox1Change();
        f1.Edit13->setText(QStringLiteral("10700"));
        f1.Edit14->setText(QStringLiteral("10900"));
        p.program->frequencyPlan->Button45Click();
        f1.Button38->click();
        DrawnTextRecorder drawn;
        f0.Button5->click();
        SharedState& s = p.program->state;
        ASSERT_GE(s.Found.TransponderCount, 2);
        std::vector<QRect> labels;
        for (int n = 1; n <= s.Found.TransponderCount; ++n)
            for (const DrawnText& t : drawn.texts())
                if (t.vertical && t.text == s.Found.FoundLabel[size_t(n)]) labels.push_back(t.cell);
        ASSERT_EQ(int(labels.size()), s.Found.TransponderCount);
        for (const QRect& cell : labels) ASSERT_GT(darkPixels(f0.Image1->canvas(), cell), 20);

        if (byButton) {
            f0.Button2->click();  // "CleanTransp"
        } else {
            f0.CheckBox12->setChecked(true);  // "Clean"
            s.Signal.ThresholdDb = 0;                // no column reaches 0 dBm: the scan finds nothing
            f0.Button5->click();
        }
        EXPECT_EQ(s.Found.TransponderCount, 0);
        for (const QRect& cell : labels)
            EXPECT_EQ(darkPixels(f0.Image1->canvas(), cell), 0) << (byButton ? "CleanTransp" : "Clean") << " at x " << cell.x();
    }
}

// "From spectrum" is on in a fresh settings file and stored like the other boxes.
TEST(ProgramBlindscan, FromSpectrumIsOnInAFreshSettingsFileAndStored) {
    FastProgram p;
    EXPECT_TRUE(p.program->form0.FromSpectrum->isChecked());
    EXPECT_EQ(p.program->form0.FromSpectrum->text(), QStringLiteral("From spectrum"));
    p.program->form0.FromSpectrum->setChecked(false);
    p.program->form1.close();
    QFile f(p.program->settings->settingsPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(f.readAll()).contains(QStringLiteral("FromSpectrum=0")));
}

// The guided scan through the spectrum window: every lockable carrier of the default sky at 1 MS/s
// and more, the scan kept under the satellite's Scans folder, its figures and, after the same sky is
// scanned again, nothing new or gone.
TEST(ProgramBlindscan, GuidedScanKeepsTheScanAndReportsChanges) {
    RealProgram p;
    TForm1& f1 = p.program->form1;
    TForm0& f0 = p.program->form0;
    ASSERT_NE(p.program->state.Device.DeviceStarted, 0) << f1.Edit17->text().toStdString();
    p.register_(0);
    p.register_(1);
    f0.FromSpectrum->setChecked(true);
    f0.CheckBox12->setChecked(true);  // "Clean"
    f1.CheckBox5->setChecked(true);
    f1.CheckBox4->setChecked(true);
    const SharedState& s = p.program->state;
    f0.Button5->click();
    EXPECT_GE(s.Found.FoundCountH + s.Found.FoundCountV, 39) << f1.Edit17->text().toStdString();
    RealProgram::expectNoCarrierTwice(s.Found);
    EXPECT_EQ(f1.Edit17->text(), QStringLiteral(" Scan kept; no earlier scan of this satellite to compare with "));
    const QDir scans(s.Paths.ProgramDir + QStringLiteral("/Satellites/") + s.Site.SatFolder + QStringLiteral("/Scans"));
    EXPECT_EQ(scans.entryList({QStringLiteral("*.scan")}, QDir::Files).size(), 1);

    f0.Button5->click();
    EXPECT_EQ(f1.Edit17->text(), QStringLiteral(" 0 new, 0 gone since the last scan "));
    EXPECT_EQ(scans.entryList({QStringLiteral("*.scan")}, QDir::Files).size(), 2);

    QString text;
    QTextStream out(&text);
    Automation automation(p.program->state, p.dialogs, out);
    addBlindscanDumps(automation, p.program->state, p.program->blindScan->scan());
    ASSERT_TRUE(automation.runText(QStringLiteral("dump scanstats\ndump changes\n")));
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 8) << text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Polarization=H"));
    EXPECT_EQ(lines[3], QStringLiteral("Found=%1").arg(s.Found.FoundCountH));
    EXPECT_EQ(lines[4], QStringLiteral("Polarization=V"));
    EXPECT_EQ(lines[7], QStringLiteral("Found=%1").arg(s.Found.FoundCountV));
    const int searches = lines[1].mid(9).toInt() + lines[5].mid(9).toInt();
    EXPECT_LE(searches, 1.3 * (s.Found.FoundCountH + s.Found.FoundCountV)) << text.toStdString();
    EXPECT_GT(lines[2].mid(12).toDouble(), 0.0) << text.toStdString();
}
