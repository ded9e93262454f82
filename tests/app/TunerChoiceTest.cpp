// Which tuner library the program loads (--tuner, else the settings' DEVICE/Tuner, else the
// simulated sky) and what it shows when the Linux DVB back-end finds no card.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/Program.h"
#include "config/IniFile.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "tuner/TunerLibrary.h"
#include "tuner/TuningController.h"

namespace {

// The command line is checked first, then the settings value, and the simulated library is the
// fallback. The settings value is matched with spaces trimmed and case ignored, so " LinuxDVB "
// matches. "sim" on the command line beats linuxdvb in the settings. An unknown name falls back to
// the simulated library and gives a warning.
TEST(TunerChoice, TheCommandLineWinsThenTheSettingsThenTheSimulatedSky) {
    struct Case {
        const char *commandLine, *settings, *file;
        bool warns;
    } const cases[] = {
        {"", "", "libStreamReader.so", false},
        {"", "linuxdvb", "libStreamReader-linuxdvb.so", false},
        {"", " LinuxDVB ", "libStreamReader-linuxdvb.so", false},
        {"sim", "linuxdvb", "libStreamReader.so", false},
        {"linuxdvb", "", "libStreamReader-linuxdvb.so", false},
        {"", "usb-stick", "libStreamReader.so", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.commandLine) + " / " + c.settings);
        const TunerChoice choice = chooseTunerLibrary(c.commandLine, c.settings);
        EXPECT_EQ(choice.library.file, c.file);
        EXPECT_EQ(!choice.warning.isEmpty(), c.warns);
    }
    // tunerLibrary gives a value that tests false for a name it does not know.
    EXPECT_FALSE(tunerLibrary("usb-stick"));
}

// The program in a folder of its own with both libraries, started with a tuner choice.
struct ChosenRun {
    QTemporaryDir dir;
    // The current folder is taken before the constructor changes it, and the destructor restores
    // it.
    QString oldCwd = QDir::currentPath();
    VirtualClock clock;
    ScriptedDialogs dialogs;
    std::unique_ptr<Program> program;

    ChosenRun(const QString& commandLine, const QString& settings) {
        const QString built = SKALVION_PROGRAM_DIR;
        for (const char* name : {"libStreamReader.so", "libStreamReader-linuxdvb.so", "Sky.ini", "Positions"})
            QFile::link(built + "/" + name, dir.path() + "/" + name);
        if (!settings.isEmpty()) {
            IniFile ini;
            ini.writeString("DEVICE", "Tuner", settings);
            ini.save(dir.path() + "/Skalvion_2.INI");
        }
        QDir::setCurrent(dir.path());  // StreamReader.log is written in the current folder
        setAppClock(&clock);
        setAppDialogs(&dialogs);
        program = std::make_unique<Program>(dir.path(), dir.path() + "/Skalvion_2", true, nullptr, commandLine);
        program->start();
        // Waits for Timer4 to stop: at most 100 rounds of 20 ms, about 2 s.
        for (int i = 0; i < 100 && program->form1.Timer4->isActive(); ++i) QTest::qWait(20);
    }
    // The form is closed and the program destroyed while the clock and dialogs are still
    // installed; only then are they removed.
    ~ChosenRun() {
        program->form1.close();
        program.reset();
        setAppClock(nullptr);
        setAppDialogs(nullptr);
        QDir::setCurrent(oldCwd);
    }
};

TEST(TunerChoice, TheLinuxDvbBackEndWithoutACardListsNoDeviceAndSaysSo) {
    // On a machine that has DVB devices the "no card" messages cannot be checked, so the test is
    // skipped.
    if (QDir("/dev/dvb").exists()) GTEST_SKIP() << "this machine has DVB devices";
    // The same result is required whether linuxdvb comes from the command line or from the
    // settings file.
    for (const auto& [commandLine, settings] :
         {std::pair<QString, QString>{"linuxdvb", ""}, std::pair<QString, QString>{"", "linuxdvb"}}) {
        SCOPED_TRACE(qPrintable(commandLine + " / " + settings));
        ChosenRun run(commandLine, settings);
        const SharedState& s = run.program->state;
        EXPECT_EQ(s.Device.DeviceCount, 0);
        EXPECT_EQ(s.Device.DeviceStarted, 0);
        EXPECT_EQ(s.Device.StatusLine, " No DVB-S/S2 device found (Linux DVB) ");
        EXPECT_TRUE(s.Device.VersionText.contains(" StreamReader-linuxdvb (Linux DVB) ")) << qPrintable(s.Device.VersionText);
        EXPECT_TRUE(run.program->form1.ComboBox5->toolTip().endsWith("(StreamReader-linuxdvb (Linux DVB))"));
        // "Start" by hand says the same.
        run.program->tuning->Button37Click();
        EXPECT_EQ(s.Device.StatusLine, " No DVB-S/S2 device found (Linux DVB) ");
    }
}

TEST(TunerChoice, WithoutAChoiceTheSimulatedSkyStartsAsBefore) {
    ChosenRun run("", "");
    const SharedState& s = run.program->state;
    // The simulated library lists at least one device and starts with DeviceStarted at -1, the
    // same as the default start-up test.
    EXPECT_GT(s.Device.DeviceCount, 0);
    EXPECT_EQ(s.Device.DeviceStarted, -1);
    EXPECT_TRUE(s.Device.VersionText.contains(" StreamReader 2.")) << qPrintable(s.Device.VersionText);
    EXPECT_EQ(run.program->form1.ComboBox5->toolTip(), "Choose  device");
}

}  // namespace
