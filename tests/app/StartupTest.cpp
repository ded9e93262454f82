// The program's start-up and shutdown through its real windows, on the offscreen platform.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <dlfcn.h>

#include "FakeTunerDevice.h"
#include "app/Program.h"
#include "config/IniFile.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

namespace {

// A program directory of its own: links to the built library and data, a settings file of its own.
struct ProgramDir {
    QTemporaryDir dir;
    QString oldCwd = QDir::currentPath();

    explicit ProgramDir(const QString& library = QString(SKALVION_PROGRAM_DIR) + "/libStreamReader.so") {
        const QString built = SKALVION_PROGRAM_DIR;
        QFile::link(library, path("libStreamReader.so"));
        QFile::link(built + "/Sky.ini", path("Sky.ini"));
        QFile::link(built + "/Positions", path("Positions"));
        QDir::setCurrent(dir.path());   // StreamReader.log is written in the current folder
    }
    ~ProgramDir() { QDir::setCurrent(oldCwd); }
    QString path(const QString& name) const { return dir.path() + "/" + name; }
    QString ini() const { return path("Skalvion_2.INI"); }
};

// Runs the program's life in-process: FormCreate, the deferred start-up, then closing the main window.
struct ProgramRun {
    VirtualClock clock;
    ScriptedDialogs dialogs;
    std::unique_ptr<Program> program;

    // `device`: the tuner the program uses instead of loading the library (nullptr: the library).
    explicit ProgramRun(const ProgramDir& dir, TunerDevice* device = nullptr) {
        setAppClock(&clock);
        setAppDialogs(&dialogs);
        program = std::make_unique<Program>(dir.dir.path(), dir.path("Skalvion_2"), true, device);
        program->start();
        finishStartup();
    }
    void finishStartup() {
        for (int i = 0; i < 100 && program->form1.Timer4->isActive(); ++i) QTest::qWait(20);
    }
    ~ProgramRun() {
        if (program->form1.isVisible()) program->form1.close();
        program.reset();
        setAppClock(nullptr);
        setAppDialogs(nullptr);
    }
    TForm1& f() { return program->form1; }
    SharedState& s() { return program->state; }
};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(Startup, FirstCloseWritesEverySectionAndASecondRunLeavesTheFileUnchanged) {
    ProgramDir dir;
    {
        ProgramRun run(dir);
        EXPECT_FALSE(run.f().Timer4->isActive());
        EXPECT_EQ(run.s().DeviceStarted, -1);
        EXPECT_EQ(run.s().SatFolder, "4°9E");
        EXPECT_TRUE(QDir(dir.path("Satellites/4°9E")).exists());
    }
    const QByteArray first = readAll(dir.ini());
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(first.count("\r\n"), first.count('\n')) << "every line ends in CR LF";
    IniFile ini;
    ini.parse(first);
    EXPECT_EQ(ini.sections(), QStringList({"FORM", "DEVICE", "SAT", "USALS", "DISEQC", "FREQUENCY", "BLINDSCAN",
                                           "PARSER", "CALIBRATION"}));
    const QStringList calibration = ini.keys("CALIBRATION");
    ASSERT_EQ(calibration.size(), 203);
    EXPECT_EQ(calibration.mid(0, 3), QStringList({"LNB_NF", "Noise", "Scale"}));
    for (int i = 1; i <= 200; ++i) EXPECT_EQ(calibration[2 + i], QString::number(i));
    EXPECT_EQ(ini.readString("SAT", "SatCode", ""), "0049");
    EXPECT_EQ(ini.readString("FREQUENCY", "Ftransponder", ""), "11034000");
    EXPECT_EQ(ini.readString("BLINDSCAN", "Threshold", ""), "-65.0");

    { ProgramRun again(dir); }
    EXPECT_EQ(readAll(dir.ini()), first);
}

TEST(Startup, SettingsFileValuesReachTheControlsAndComeBack) {
    ProgramDir dir;
    IniFile ini;
    ini.writeString("SAT", "SatCode", "0130");
    ini.writeString("SAT", "SatName", " Hot Bird ");
    ini.writeInteger("FREQUENCY", "Ftransponder", 12130000);
    ini.writeInteger("FREQUENCY", "ItemIndexPol", 0);
    ini.writeInteger("DEVICE", "IndDevice", 1);
    ini.writeString("CALIBRATION", "Noise", " -48.5");
    ini.save(dir.ini());
    {
        ProgramRun run(dir);
        EXPECT_EQ(run.f().Edit1->text(), "0130");
        EXPECT_EQ(run.s().SatPosition, 130);
        EXPECT_EQ(run.s().SatFolder, "13°0E");
        EXPECT_EQ(run.s().FreqTag, "12130_H");
        EXPECT_TRUE(run.f().CheckBox5->isChecked());
        EXPECT_FALSE(run.f().CheckBox4->isChecked());
        EXPECT_EQ(run.s().DeviceIndex, 1);
        EXPECT_EQ(run.s().NoiseLevelDbm, -48.5f);
        // The second tuner has no multistream and no PLS selection.
        EXPECT_FALSE(run.f().ComboBox13->isEnabled());
        EXPECT_FALSE(run.f().SpinEdit23->isEnabled());
    }
    IniFile written;
    written.load(dir.ini());
    // Loading position 0130's file at start-up puts that table's satellite name in place of the stored one.
    EXPECT_EQ(written.readString("SAT", "SatName", ""), "Meridian 2A");
    EXPECT_EQ(written.readString("FREQUENCY", "ItemIndexPol", ""), "0");
    EXPECT_EQ(written.readString("DEVICE", "IndDevice", ""), "1");
}

TEST(Startup, BandPresetsGiveTheirFrequencyPlans) {
    ProgramDir dir;
    ProgramRun run(dir);
    struct Case {
        int row;
        bool mirrored;
        int shiftMhz, lof1Khz, lof2Khz;
        bool expandEnabled;
    };
    const Case cases[] = {
        {5, true, 14900, 9750000, 9750000, true},
        {3, false, 0, 9750000, 10600000, false},
        {8, false, 7500, 9750000, 9750000, true},
    };
    for (const Case& c : cases) {
        run.f().ComboBox7->setCurrentIndex(c.row);
        run.f().ComboBox7Click();
        EXPECT_EQ(run.s().PlanMirrored, c.mirrored) << c.row;
        EXPECT_EQ(run.s().VirtualShiftMhz, c.shiftMhz) << c.row;
        EXPECT_EQ(run.s().LibLof1Khz, c.lof1Khz) << c.row;
        EXPECT_EQ(run.s().LibLof2Khz, c.lof2Khz) << c.row;
        EXPECT_EQ(run.f().CheckBox54->isEnabled(), c.expandEnabled) << c.row;
    }
}

TEST(Startup, PolarizationControlsFollowEachOther) {
    ProgramDir dir;
    ProgramRun run(dir);
    run.f().CheckBox5->click();   // H
    EXPECT_EQ(run.f().ComboBox1->currentIndex(), 0);
    EXPECT_FALSE(run.f().CheckBox4->isChecked());
    EXPECT_TRUE(run.s().FreqTag.endsWith("_H"));
    EXPECT_EQ(run.s().StatusLine, "Switch on H/L  18V    DiSEqC 1.1 - 0 - No    DiSEqC 1.0 0 - No");
    run.f().CheckBox5->click();   // clearing H checks V
    EXPECT_EQ(run.f().ComboBox1->currentIndex(), 1);
    EXPECT_TRUE(run.f().CheckBox4->isChecked());
    EXPECT_TRUE(run.s().StatusLine.startsWith("Switch on V/R")) << run.s().StatusLine.toStdString();
}

TEST(Startup, DeviceListNamesAndRestartWithAFakeTuner) {
    ProgramDir dir(FAKE_TUNER_PATH);
    ProgramRun run(dir);
    // Two groups in the log: items at their device numbers; the group nearest the start wins.
    EXPECT_EQ(run.f().ComboBox5->itemText(0), " First card");
    EXPECT_EQ(run.f().ComboBox5->itemText(3), " Third card");
    EXPECT_EQ(run.s().DeviceIndex, 0);
    EXPECT_EQ(run.s().DeviceCaps, 2057);
    EXPECT_EQ(run.f().ListBox1->item(0)->text(), " Table of Capability 000000000000100000001001");

    // Picking the item the spin edit already shows keeps characters 4..63; another item ends with 1..60.
    run.f().ComboBox5->setCurrentIndex(0);
    run.f().ComboBox5Change();
    EXPECT_EQ(run.s().DeviceName, "rst card");
    run.f().ComboBox5->setCurrentIndex(3);
    run.f().ComboBox5Change();
    EXPECT_EQ(run.s().DeviceName, " Third card");
    EXPECT_EQ(run.f().SpinEdit8->value(), 3);

    void* lib = dlopen(FAKE_TUNER_PATH, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr);
    auto calls = reinterpret_cast<const char* (*)()>(dlsym(lib, "FakeTunerCalls"));
    auto reset = reinterpret_cast<void (*)()>(dlsym(lib, "FakeTunerReset"));
    reset();
    run.f().Button37->click();
    run.f().Button37->click();
    EXPECT_STREQ(calls(), "StopDVB;StartDVBEx(3);StopDVB;StartDVBEx(3);");
    dlclose(lib);
    // Functions the library lacks fail instead of crashing.
    double level = 1;
    EXPECT_EQ(run.f().Tuner.RFScan(11000000, 0, 9750000, 10600000, 11700000, &level), 0);
}

TEST(Startup, TheDeviceHandedToTheProgramServesStartupStartAndShutdown) {
    ProgramDir dir;
    FakeTunerDevice tuner;
    tuner.caps = kCapSignalEx;  // no multistream, no PLS
    {
        ProgramRun run(dir, &tuner);
        EXPECT_EQ(&run.program->tuner, &tuner);
        EXPECT_EQ(&run.f().Tuner, &tuner);
        EXPECT_EQ(run.program->form0.BlindScan.tuner, &tuner);
        ASSERT_FALSE(tuner.calls.empty());
        EXPECT_EQ(tuner.calls.front(), "CheckForDVB");
        EXPECT_EQ(run.s().DeviceStarted, -1);
        EXPECT_EQ(run.s().DeviceCaps, kCapSignalEx);
        EXPECT_FALSE(run.f().ComboBox13->isEnabled());
        EXPECT_NE(tuner.timeSource, nullptr);  // virtual time reaches the device too

        tuner.calls.clear();
        run.f().SpinEdit8->setValue(2);
        run.f().Button37->click();
        EXPECT_EQ(tuner.calls, (std::vector<std::string>{"StopDVB", "StartDVBEx(2)", "GetCaps", "GetCaps"}));
        tuner.calls.clear();
    }
    EXPECT_EQ(tuner.calls, std::vector<std::string>{"StopDVB"});
}

TEST(Startup, MissingTunerLibraryIsReportedNotFatal) {
    ProgramDir dir(QStringLiteral("/nonexistent/libStreamReader.so"));
    ProgramRun run(dir);
    EXPECT_EQ(run.s().DeviceStarted, 0);
    EXPECT_TRUE(run.s().VersionText.endsWith(" StreamReader 0.0.0.0 ")) << run.s().VersionText.toStdString();
    for (int i = 0; i < run.f().ComboBox5->count(); ++i) EXPECT_TRUE(run.f().ComboBox5->itemText(i).trimmed().isEmpty());
    EXPECT_FALSE(run.f().ListBox1->isVisible());
}

TEST(Automation, ScriptRunsThroughTheRealProgramAndFailuresNameTheLine) {
    ProgramDir dir;
    QFile::copy(QString(SKALVION_PROGRAM_DIR) + "/Skalvion_2", dir.path("Skalvion_2"));
    QFile script(dir.path("a.script"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("choose TForm1.ComboBox7 5\nprint STATE.VirtualShiftMhz\nprint STATE.LibLof1Khz\n"
                 "set TForm1.Edit9 9750\nkey TForm1.Edit9 Return\nprint STATE.Lo1Khz\n");
    script.close();
    QProcess p;
    p.setWorkingDirectory(dir.dir.path());
    p.setProcessEnvironment([] {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }());
    p.start(dir.path("Skalvion_2"), {"--fast", "--script", dir.path("a.script")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()),
              "STATE.VirtualShiftMhz=14900\nSTATE.LibLof1Khz=9750000\nSTATE.Lo1Khz=9750000\n");
    EXPECT_TRUE(QFile::exists(dir.ini()));

    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    script.write("print STATE.Lo1Khz\nclick TForm1.NoSuchButton\nprint STATE.Lo2Khz\n");
    script.close();
    p.start(dir.path("Skalvion_2"), {"--fast", "--script", dir.path("a.script")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardError().contains("a.script:2: no control NoSuchButton in TForm1"));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), "STATE.Lo1Khz=9750000\n");
}

TEST(Startup, GetLockAtTheDesignSettingsLocksAnUnscrambledCarrier) {
    ProgramDir dir;
    ProgramRun run(dir);
    run.f().ComboBox4->setCurrentIndex(11);
    QMetaObject::invokeMethod(run.f().ComboBox4, "activated", Q_ARG(int, 11));
    run.f().Button62->click();
    EXPECT_FALSE(run.s().LockText.isEmpty()) << run.s().StatusLine.toStdString();
    EXPECT_TRUE(run.s().StatusLine.startsWith(" Transponder   ")) << run.s().StatusLine.toStdString();
}
