// The blind scan in the real program: windows, device start and the simulated sky of the program
// directory; the spectrum is read with RFScan at 1 MHz per column and handed to the scan.
#include <gtest/gtest.h>

#include <QDir>
#include <cstdio>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include "QtPrinters.h"
#include "ScanWindowSupport.h"
#include "app/Automation.h"
#include "app/Program.h"
#include "blindscan/BlindscanDumps.h"
#include "blindscan/FoundTable.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

namespace {
struct RealProgram {
    QTemporaryDir dir;
    QString oldCwd = QDir::currentPath();
    VirtualClock clock;
    ScriptedDialogs dialogs;
    std::unique_ptr<Program> program;
    std::vector<float> curve[2];

    RealProgram() {
        const QString built = SKALVION_PROGRAM_DIR;
        for (const char* name : {"libStreamReader.so", "Sky.ini", "Positions"})
            QFile::link(built + "/" + name, dir.path() + "/" + name);
        QDir::setCurrent(dir.path());
        setAppClock(&clock);
        setAppDialogs(&dialogs);
        program = std::make_unique<Program>(dir.path(), dir.path() + "/Skalvion_2", true);
        program->start();
        for (int i = 0; i < 100 && program->form1.Timer4->isActive(); ++i) QTest::qWait(20);
        TForm0& f0 = program->form0;
        f0.connectBlindscanHandlers();
        ScanSpectrumSource& src = f0.BlindScan.spectrum;
        src.specLast = [this] { return std::span<const float>(curve[program->state.Polarization == 0 ? 0 : 1]); };
        paintedAtOneMhzPerColumn(src);
        f0.Image1->setCanvasSize(2200, 600);
        f0.SpinEdit4->setValue(10700);
        f0.SpinEdit5->setValue(12750);
    }
    ~RealProgram() {
        if (program->form1.isVisible()) program->form1.close();
        program.reset();
        setAppClock(nullptr);
        setAppDialogs(nullptr);
        QDir::setCurrent(oldCwd);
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
    ASSERT_NE(p.program->state.DeviceStarted, 0) << f1.Edit17->text().toStdString();
    p.register_(0);
    p.register_(1);
    f1.CheckBox5->setChecked(true);
    f1.CheckBox4->setChecked(false);
    f0.Button5->click();
    const int h = p.program->state.FoundCountH;
    f1.CheckBox4->setChecked(true);
    f1.CheckBox5->setChecked(false);
    f0.Button5->click();
    const int v = p.program->state.FoundCountV;
    EXPECT_GE(h, 12);
    EXPECT_GE(v, 15);
    EXPECT_EQ(p.program->state.TransponderCount, h + v);
    EXPECT_TRUE(f0.Edit1->text().endsWith(QStringLiteral("     Locked  %1 V  %2 H transp.").arg(v).arg(h)))
        << f0.Edit1->text().toStdString();

    QString text;
    QTextStream out(&text);
    Automation automation(p.program->state, p.dialogs, out);
    addBlindscanDumps(automation, p.program->state);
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
    f0.BlindScan.spectrum = ScanSpectrumSource{};  // the spectrum subsystem's own data, not the test's curve
    f1.connectSpectrumHandlers();
    f0.connectBlindscanHandlers();
    f0.connectBlindscanHandlers();  // a second call connects nothing twice
    int polarizationsSwept = 0;
    for (int pol : {0, 1}) {
        (pol == 0 ? f1.CheckBox5 : f1.CheckBox4)->setChecked(true);
        (pol == 0 ? f1.CheckBox4 : f1.CheckBox5)->setChecked(false);
        f1.Button38->click();  // "  Spectrum   " registers this polarization
        f0.Button5->click();
        ++polarizationsSwept;
    }
    ASSERT_EQ(polarizationsSwept, 2);
    // The default sky holds 42 carriers: one is PLS-scrambled and two lack the Es/N0 their MODCOD needs.
    const SharedState& s = p.program->state;
    EXPECT_GE(s.FoundCountH + s.FoundCountV, 37) << f1.Edit17->text().toStdString();
    EXPECT_LE(s.FoundCountH + s.FoundCountV, 42);
    RealProgram::expectNoCarrierTwice(s.Found);
    std::printf("registered and scanned: %d H, %d V\n", s.FoundCountH, s.FoundCountV);
    EXPECT_TRUE(f0.Edit1->text().contains(QStringLiteral("     Locked  ")));
}
