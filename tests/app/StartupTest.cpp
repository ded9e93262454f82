// The program's start-up and shutdown through its real windows, on the offscreen platform.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <dlfcn.h>

#include "blindscan/BlindScanController.h"
#include "ProgramRun.h"
#include "config/FrequencyPlanController.h"
#include "FakeTunerDevice.h"
#include "app/Program.h"
#include "config/FrequencyPlan.h"
#include "config/IniFile.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "spectrum/RegistrationController.h"
#include "tuner/TuningController.h"

// A first run with no settings file writes all ten sections, ending every line in CR LF. A second
// run over that file must reproduce it byte for byte.
TEST(Startup, FirstCloseWritesEverySectionAndASecondRunLeavesTheFileUnchanged) {
    ProgramDir dir;
    {
        // Closing the ProgramRun at the end of this block is what writes the settings file, so
        // dir.ini() is read only after the block ends.
        ProgramRun run(dir);
        // An inactive Timer4 is the sign that start-up has finished; ChosenRun in the tuner-choice
        // tests waits on the same timer.
        EXPECT_FALSE(run.f().Timer4->isActive());
        // With the default simulated library this is -1; when the library cannot be loaded it is
        // 0.
        EXPECT_EQ(run.s().Device.DeviceStarted, -1);
        EXPECT_EQ(run.s().Site.SatFolder, "4°9E");
        EXPECT_TRUE(QDir(dir.path("Satellites/4°9E")).exists());
    }
    const QByteArray first = readAll(dir.ini());
    ASSERT_FALSE(first.isEmpty());
    // Each "\r\n" holds one '\n', so equal counts mean no line ends in a bare LF.
    EXPECT_EQ(first.count("\r\n"), first.count('\n')) << "every line ends in CR LF";
    IniFile ini;
    ini.parse(first);
    EXPECT_EQ(ini.sections(), QStringList({"FORM", "DEVICE", "SAT", "USALS", "DISEQC", "FREQUENCY", "BLINDSCAN",
                                           "PARSER", "CALIBRATION", "REPORT"}));
    const QStringList calibration = ini.keys("CALIBRATION");
    // 203 keys: the three named keys come first, then the numbers 1 to 200. The loop checks
    // positions 3 to 202 against "1" to "200".
    ASSERT_EQ(calibration.size(), 203);
    EXPECT_EQ(calibration.mid(0, 3), QStringList({"LNB_NF", "Noise", "Scale"}));
    for (int i = 1; i <= 200; ++i) EXPECT_EQ(calibration[2 + i], QString::number(i));
    EXPECT_EQ(ini.readString("SAT", "SatCode", ""), "0049");
    EXPECT_EQ(ini.readString("FREQUENCY", "Ftransponder", ""), "11034000");
    // The threshold is written with one decimal and a point.
    EXPECT_EQ(ini.readString("BLINDSCAN", "Threshold", ""), "-65.0");

    { ProgramRun again(dir); }
    // Equality here also covers key order and number formatting: loading the file and saving it
    // again changes nothing.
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
    // The leading space in " -48.5" still parses to -48.5.
    ini.writeString("CALIBRATION", "Noise", " -48.5");
    ini.save(dir.ini());
    {
        ProgramRun run(dir);
        EXPECT_EQ(run.f().Edit1->text(), "0130");
        // SatCode "0130" gives position 130 and the folder "13°0E", just as the default "0049"
        // gave "4°9E" above.
        EXPECT_EQ(run.s().Site.SatPosition, 130);
        EXPECT_EQ(run.s().Site.SatFolder, "13°0E");
        // The tag is built from Ftransponder 12130000 kHz shown as 12130, plus "_H" because
        // ItemIndexPol is 0.
        EXPECT_EQ(run.s().Tuning.FreqTag, "12130_H");
        // ItemIndexPol 0 checks the H box (CheckBox5) and leaves the V box (CheckBox4) clear.
        EXPECT_TRUE(run.f().CheckBox5->isChecked());
        EXPECT_FALSE(run.f().CheckBox4->isChecked());
        EXPECT_EQ(run.s().Device.DeviceIndex, 1);
        EXPECT_EQ(run.s().Signal.NoiseLevelDbm, -48.5f);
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

// Each row of ComboBox7 sets the mirroring, the virtual shift, both library LOFs and whether
// CheckBox54 can be used.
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
        // The click handler is called by hand after each row change; the checks below read its
        // result.
        run.program->frequencyPlan->ComboBox7Click();
        EXPECT_EQ(run.s().Plan.Mirrored, c.mirrored) << c.row;
        EXPECT_EQ(run.s().Plan.VirtualShiftMhz, c.shiftMhz) << c.row;
        EXPECT_EQ(run.s().Plan.LibLof1Khz, c.lof1Khz) << c.row;
        EXPECT_EQ(run.s().Plan.LibLof2Khz, c.lof2Khz) << c.row;
        EXPECT_EQ(run.f().CheckBox54->isEnabled(), c.expandEnabled) << c.row;
    }
}

TEST(Startup, PolarizationControlsFollowEachOther) {
    ProgramDir dir;
    ProgramRun run(dir);
    run.f().CheckBox5->click();   // H
    EXPECT_EQ(run.f().ComboBox1->currentIndex(), 0);
    EXPECT_FALSE(run.f().CheckBox4->isChecked());
    EXPECT_TRUE(run.s().Tuning.FreqTag.endsWith("_H"));
    // After H is chosen, the whole status line is compared, including its DiSEqC parts.
    EXPECT_EQ(run.s().Device.StatusLine, "Switch on H/L  18V    DiSEqC 1.1 - 0 - No    DiSEqC 1.0 0 - No");
    run.f().CheckBox5->click();   // clearing H checks V
    EXPECT_EQ(run.f().ComboBox1->currentIndex(), 1);
    EXPECT_TRUE(run.f().CheckBox4->isChecked());
    EXPECT_TRUE(run.s().Device.StatusLine.startsWith("Switch on V/R")) << run.s().Device.StatusLine.toStdString();
}

// Runs against the fake tuner library, which the test also drives directly through dlsym.
TEST(Startup, DeviceListNamesAndRestartWithAFakeTuner) {
    ProgramDir dir(FAKE_TUNER_PATH);
    ProgramRun run(dir);
    // Two groups in the log: items at their device numbers; the group nearest the start wins.
    EXPECT_EQ(run.f().ComboBox5->itemText(0), " First card");
    EXPECT_EQ(run.f().ComboBox5->itemText(3), " Third card");
    EXPECT_EQ(run.s().Device.DeviceIndex, 0);
    EXPECT_EQ(run.s().Device.DeviceCaps, 2057);
    // 2057 is 2048 + 8 + 1, so its 24-digit binary form has 1s only at bits 11, 3 and 0, as shown
    // after "Capability".
    EXPECT_EQ(run.f().ListBox1->item(0)->text(), " Table of Capability 000000000000100000001001");

    // Picking the item the spin edit already shows keeps characters 4..63; another item ends with 1..60.
    run.f().ComboBox5->setCurrentIndex(0);
    run.program->tuning->ComboBox5Change();
    // " First card" taken from its fourth character gives "rst card". " Third card" below keeps
    // its first character and is left whole.
    EXPECT_EQ(run.s().Device.DeviceName, "rst card");
    run.f().ComboBox5->setCurrentIndex(3);
    run.program->tuning->ComboBox5Change();
    EXPECT_EQ(run.s().Device.DeviceName, " Third card");
    EXPECT_EQ(run.f().SpinEdit8->value(), 3);

    // RTLD_NOLOAD returns a handle only if the program has already loaded the library, so the
    // checks talk to the same copy the program uses.
    void* lib = dlopen(FAKE_TUNER_PATH, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr);
    auto calls = reinterpret_cast<const char* (*)()>(dlsym(lib, "FakeTunerCalls"));
    auto reset = reinterpret_cast<void (*)()>(dlsym(lib, "FakeTunerReset"));
    // The call log is cleared so that only the two Start clicks below are recorded.
    reset();
    run.f().Button37->click();
    run.f().Button37->click();
    // Each click of Button37 stops the device and then starts device 3, the item chosen above.
    EXPECT_STREQ(calls(), "StopDVB;StartDVBEx(3);StopDVB;StartDVBEx(3);");
    // This dlclose balances the reference that the RTLD_NOLOAD dlopen added; the program's own
    // handle stays open.
    dlclose(lib);
    // Functions the library lacks fail instead of crashing.
    SignalInfoRec record{};
    EXPECT_EQ(run.f().Tuner.BLScanEx(11000000, 10000, 0, 9750000, 10600000, 11700000, 1000000, 0, &record), 0);
    // A reading that is not a number is a failed call: the caller's value stays.
    void* fake = dlopen(FAKE_TUNER_PATH, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(fake, nullptr);
    auto setReadings = reinterpret_cast<void (*)(double, float)>(dlsym(fake, "FakeTunerSetReadings"));
    ASSERT_NE(setReadings, nullptr);
    struct Case {
        double level;
        float snr;
    };
    // The four cases are: both readings finite, a NaN level, a minus-infinite level with a NaN
    // SNR, and a finite level with an infinite SNR.
    const Case cases[] = {{-45.5, 9.5f}, {std::nan(""), 9.5f}, {-HUGE_VAL, std::nanf("")}, {-40.0, HUGE_VALF}};
    for (const Case& c : cases) {
        setReadings(c.level, c.snr);
        // The values 1, 2 and 3 are set beforehand, so a reading the call did not write can be
        // told apart from one it did.
        double level = 1;
        float snr = 2, ber = 3;
        // Each call reports success exactly when its reading is finite. In the last case the level
        // -40 is written, while snr keeps 2.
        EXPECT_EQ(run.f().Tuner.RFScan(11000000, 0, 9750000, 10600000, 11700000, &level) != 0, std::isfinite(c.level));
        EXPECT_EQ(level, std::isfinite(c.level) ? c.level : 1.0);
        EXPECT_EQ(run.f().Tuner.GetSignalEx(&snr, &ber) != 0, std::isfinite(c.snr));
        EXPECT_EQ(snr, std::isfinite(c.snr) ? c.snr : 2.0f);
    }
    dlclose(fake);
}

// A FakeTunerDevice object passed in place of the library must be the one the program, the form
// and the blind scan all use.
TEST(Startup, TheDeviceHandedToTheProgramServesStartupStartAndShutdown) {
    ProgramDir dir;
    FakeTunerDevice tuner;
    tuner.caps = kCapSignalEx;  // no multistream, no PLS
    {
        ProgramRun run(dir, &tuner);
        EXPECT_EQ(&run.program->tuner, &tuner);
        EXPECT_EQ(&run.f().Tuner, &tuner);
        EXPECT_EQ(run.program->blindScan->scan().tuner, &tuner);
        ASSERT_FALSE(tuner.calls.empty());
        EXPECT_EQ(tuner.calls.front(), "CheckForDVB");
        EXPECT_EQ(run.s().Device.DeviceStarted, -1);
        EXPECT_EQ(run.s().Device.DeviceCaps, kCapSignalEx);
        EXPECT_FALSE(run.f().ComboBox13->isEnabled());
        EXPECT_NE(tuner.timeSource, nullptr);  // virtual time reaches the device too

        tuner.calls.clear();
        run.f().SpinEdit8->setValue(2);
        run.f().Button37->click();
        // A start with SpinEdit8 at 2 stops the device, starts device 2 and then reads the
        // capabilities twice.
        EXPECT_EQ(tuner.calls, (std::vector<std::string>{"StopDVB", "StartDVBEx(2)", "GetCaps", "GetCaps"}));
        tuner.calls.clear();
    }
    // The log was cleared inside the block, so this single StopDVB comes from closing the program.
    EXPECT_EQ(tuner.calls, std::vector<std::string>{"StopDVB"});
}

// A library path that cannot be loaded leaves the device unstarted (0), but the program still
// comes up.
TEST(Startup, MissingTunerLibraryIsReportedNotFatal) {
    ProgramDir dir(QStringLiteral("/nonexistent/libStreamReader.so"));
    ProgramRun run(dir);
    EXPECT_EQ(run.s().Device.DeviceStarted, 0);
    // Without a library, the version part of the text falls back to 0.0.0.0.
    EXPECT_TRUE(run.s().Device.VersionText.endsWith(" StreamReader 0.0.0.0 ")) << run.s().Device.VersionText.toStdString();
    // Every device item is blank or whitespace only.
    for (int i = 0; i < run.f().ComboBox5->count(); ++i) EXPECT_TRUE(run.f().ComboBox5->itemText(i).trimmed().isEmpty());
    EXPECT_FALSE(run.f().ListBox1->isVisible());
}

// Runs the built program as a separate process on the offscreen platform with a script. It checks
// the printed values, the exit code and the error text.
TEST(Automation, ScriptRunsThroughTheRealProgramAndFailuresNameTheLine) {
    ProgramDir dir;
    // The copied program runs from the test's folder; its settings file appears there, as checked
    // after the first run.
    QFile::copy(QString(SKALVION_PROGRAM_DIR) + "/Skalvion_2", dir.path("Skalvion_2"));
    QFile script(dir.path("a.script"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Row 5 is the mirrored preset with a 14900 MHz shift and LOF1 9750000 kHz. Typing 9750 into
    // Edit9 and pressing Return gives Lo1Khz 9750000.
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
    // Waits at most 60 s for the program to exit.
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
    // The error names the script file and the failing line number.
    EXPECT_TRUE(p.readAllStandardError().contains("a.script:2: no control NoSuchButton in TForm1"));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), "STATE.Lo1Khz=9750000\n");
}

TEST(Startup, GetLockAtTheDesignSettingsLocksAnUnscrambledCarrier) {
    ProgramDir dir;
    ProgramRun run(dir);
    // setCurrentIndex does not emit QComboBox::activated, so the signal is invoked by hand to run
    // the handler as a user's pick would.
    run.f().ComboBox4->setCurrentIndex(11);
    QMetaObject::invokeMethod(run.f().ComboBox4, "activated", Q_ARG(int, 11));
    run.f().Button62->click();
    // On failure the status line is printed, since it tells why the lock failed.
    EXPECT_FALSE(run.s().Tuning.LockText.isEmpty()) << run.s().Device.StatusLine.toStdString();
    EXPECT_TRUE(run.s().Device.StatusLine.startsWith(" Transponder   ")) << run.s().Device.StatusLine.toStdString();
}

// Bad settings and position files: the program starts, fits what it can and says what it changed.
namespace {

// A Positions folder of the test's own instead of the link to the shipped tables.
void ownPositions(const ProgramDir& dir, const QList<QPair<QString, QByteArray>>& files) {
    // Removing the path deletes the Positions link itself, not the shipped tables it points to; a
    // real folder then takes its place.
    QFile::remove(dir.path("Positions"));
    QDir().mkpath(dir.path("Positions"));
    for (const auto& [name, text] : files) {
        QFile f(dir.path("Positions/" + name));
        // An ASSERT in this helper returns only from the helper, not from the calling test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
}

}  // namespace

TEST(StartupBadInput, PositionFilesThatNameEachOtherAreFollowedOnceAndSaidSo) {
    ProgramDir dir;
    // 0111 and 0222 name each other. 0333 names 0444, and 0444 names itself.
    ownPositions(dir, {{"0111.INI", "[SATTYPE]\r\n1=0222\r\n2=First\r\n[DVB]\r\n0=1\r\n1=11034,H,27500,34,DVB-S,QPSK\r\n"},
                       {"0222.INI", "[SATTYPE]\r\n1=0111\r\n2=Second\r\n[DVB]\r\n0=1\r\n1=12034,V,27500,34,DVB-S,QPSK\r\n"},
                       {"0333.INI", "[SATTYPE]\r\n1=0444\r\n2=Moved\r\n"},
                       {"0444.INI", "[SATTYPE]\r\n1=0444\r\n2=Target\r\n[DVB]\r\n0=0\r\n"}});
    IniFile ini;
    ini.writeString("SAT", "SatCode", "0111");
    ini.save(dir.ini());
    ProgramRun run(dir);  // before: endless recursion at start-up
    EXPECT_FALSE(run.f().Timer4->isActive());

    // Typed by hand: the chain is cut at the second file and the status line says which file named what.
    run.f().Edit1->setText("0222");  // 0222 names 0111, whose file names 0222 again: not followed
    // Typing 0222 follows its file once to 0111. 0111's file names 0222 again, which is not
    // followed, so the field ends at 0111.
    EXPECT_EQ(run.f().Edit1->text(), "0111");
    EXPECT_TRUE(run.s().Device.StatusLine.contains("0111.INI names 0222: not followed")) << run.s().Device.StatusLine.toStdString();

    // A single redirect is still followed, without a note.
    run.f().Edit1->setText("0333");
    // 0444 naming itself does not count as a chain, so no note appears.
    EXPECT_EQ(run.f().Edit1->text(), "0444");
    EXPECT_EQ(run.s().Site.SatCode, "0444");
    EXPECT_FALSE(run.s().Device.StatusLine.contains("not followed")) << run.s().Device.StatusLine.toStdString();
}

TEST(StartupBadInput, AbsurdFrequencyPlanValuesAreClampedNamedAndSaved) {
    ProgramDir dir;
    IniFile ini;
    ini.writeInteger("FREQUENCY", "Fmin", 10700);
    ini.writeInteger("FREQUENCY", "Fmax", 2147483647);   // before: the start-up never ended
    ini.writeInteger("FREQUENCY", "Fswp", 11700000);     // kHz where MHz is meant
    ini.writeInteger("FREQUENCY", "FLo1", -5);
    ini.save(dir.ini());
    {
        ProgramRun run(dir);
        EXPECT_FALSE(run.f().Timer4->isActive());
        // Fmax is clamped to Fmin + kPlanMaxBandMhz. The status line shows this as 13200, from
        // Fmin 10700.
        EXPECT_EQ(run.s().Plan.BandMaxMhz, 10700 + kPlanMaxBandMhz);
        EXPECT_EQ(run.s().Plan.FswapMhz, kPlanMaxMhz);
        // A negative FLo1 of -5 becomes 0.
        EXPECT_EQ(run.s().Plan.Lo1Khz, 0);
        EXPECT_EQ(run.f().Edit26->text(), QString::number(10700 + kPlanMaxBandMhz));
        // Fstop defaults to Fmax and is clamped with it.
        EXPECT_EQ(run.s().Device.StatusLine, " Frequency out of range, set to FLo1=0 Fswp=40000 Fmax=13200 Fstop=13200")
            << run.s().Device.StatusLine.toStdString();
        // Fstop is read as Fmax, so it is clamped with it and stays within the band.
        EXPECT_LE(run.s().Plan.RegStopMhz, run.s().Plan.BandMaxMhz);
    }
    IniFile written;
    written.load(dir.ini());
    // The clamped values are saved back when the program closes, so the bad values do not return
    // on the next start.
    EXPECT_EQ(written.readString("FREQUENCY", "Fmax", ""), "13200");
    EXPECT_EQ(written.readString("FREQUENCY", "Fswp", ""), "40000");
}

TEST(StartupBadInput, WindowPlacesOutsideAnyScreenAreFittedToIt) {
    ProgramDir dir;
    IniFile ini;
    ini.writeInteger("FORM", "Left", 2147483647);
    ini.writeInteger("FORM", "Top", -2147483647 - 1);
    ini.writeInteger("FORM", "LeftSpectr", -2147483647 - 1);
    ini.writeInteger("FORM", "TopSpectr", 2147483647);
    ini.writeInteger("FORM", "WidthSpectr", 2147483647);
    ini.writeInteger("FORM", "HeightSpectr", -7);
    ini.writeInteger("FORM", "LeftTablo", 99999999);
    ini.writeInteger("FORM", "TopTablo", 99999999);
    ini.writeInteger("FORM", "WidthTablo", 2147483647);
    ini.save(dir.ini());
    ProgramRun run(dir);
    // Every window is checked against the available area of the screen the main form is on.
    const QRect area = run.f().screen()->availableGeometry();
    run.f().Button36->click();  // the SNR board opens at its stored place
    for (QWidget* w : QList<QWidget*>{&run.f(), &run.program->form0, &run.program->form3}) {
        // The frame starts inside the screen's available area (its title bar can be reached) and is
        // no wider than the area unless the window has a fixed size (the main window).
        const QRect frame = w->frameGeometry();
        const std::string where = w->objectName().toStdString() + " at " + std::to_string(frame.x()) + "," +
                                  std::to_string(frame.y()) + " " + std::to_string(frame.width()) + "x" +
                                  std::to_string(frame.height());
        EXPECT_TRUE(area.contains(frame.topLeft())) << where;
        // A window whose minimum and maximum widths are equal has a fixed size, so its width is
        // not checked.
        if (w->minimumWidth() != w->maximumWidth()) {
            EXPECT_LE(frame.width(), area.width()) << where;
        }
    }
}

TEST(StartupBadInput, ATemporarySettingsFileOfAKilledSaveIsRemovedAtStart) {
    ProgramDir dir;
    IniFile ini;
    ini.writeString("SAT", "SatCode", "0130");
    ini.save(dir.ini());
    for (const QString& name : {dir.ini() + ".k3Xz9Q", dir.ini() + ".bak", dir.ini() + ".k3Xz9", dir.path("Other.INI.k3Xz9Q")}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[SAT]\r\nSatCode=0049\r\n");
    }
    { ProgramRun run(dir); }
    // Only the file with the settings file's name plus a six-character suffix is removed.
    EXPECT_FALSE(QFile::exists(dir.ini() + ".k3Xz9Q"));
    // Only the save's own pattern goes: a backup, a shorter suffix and another file's temporary stay.
    EXPECT_TRUE(QFile::exists(dir.ini() + ".bak"));
    EXPECT_TRUE(QFile::exists(dir.ini() + ".k3Xz9"));
    EXPECT_TRUE(QFile::exists(dir.path("Other.INI.k3Xz9Q")));
}

TEST(StartupBadInput, BlindscanIsRefusedUntilTheSweptPolarizationHasAMeasuredCurve) {
    ProgramDir dir;
    ProgramRun run(dir);
    TForm0& spectrum = run.program->form0;
    // Which box is checked decides which polarization the refusal names.
    const bool h = run.f().CheckBox5->isChecked();
    spectrum.Button5->click();  // before: 90 s of marks over the flat start-up line
    EXPECT_EQ(run.s().Device.StatusLine, h ? " No H/L spectrum to scan: register or load a spectrum first"
                                    : " No V/R spectrum to scan: register or load a spectrum first");
    EXPECT_EQ(run.s().Found.TransponderCount, 0);
    // STOP (Button7) stays hidden because no scan was started.
    EXPECT_FALSE(spectrum.Button7->isVisible());

    run.f().RadioGroup1->setItemIndex(2);  // 6 MHz
    run.program->registration->RadioGroup1Click();
    // After Button38 is clicked with this step, Button5 no longer gives the refusal.
    run.f().Button38->click();
    // Now the scan runs; STOP at its first frequency.
    BlindScanController& scan = *run.program->blindScan;
    // Every change of Edit23 presses STOP, so the scan ends at its first frequency and the click
    // below returns quickly. The spectrum form is the connection's context, so the link ends when
    // that form is destroyed.
    QObject::connect(run.f().Edit23, &QLineEdit::textChanged, &spectrum, [&scan] { scan.Button7Click(); });
    spectrum.Button5->click();
    EXPECT_FALSE(run.s().Device.StatusLine.contains("spectrum to scan")) << run.s().Device.StatusLine.toStdString();
}

TEST(StartupBadInput, TheStoredBandAndStepAreRememberedAndShown) {
    ProgramDir dir;
    IniFile ini;
    ini.writeInteger("BLINDSCAN", "Band", 27);
    ini.writeInteger("BLINDSCAN", "Step", 9);
    ini.save(dir.ini());
    ProgramRun run(dir);
    // The stored band and step are kept in the scan state as read, and the two spin edits show
    // them.
    EXPECT_EQ(run.program->blindScan->scan().rememberedBand, 27);
    EXPECT_EQ(run.program->blindScan->scan().rememberedStep, 9);
    EXPECT_EQ(run.f().SpinEdit11->value(), 27);
    EXPECT_EQ(run.f().SpinEdit10->value(), 9);
}

TEST(StartupBadInput, NumbersKeepThePointUnderACommaLocale) {
    ProgramDir dir;
    QFile::copy(QString(SKALVION_PROGRAM_DIR) + "/Skalvion_2", dir.path("Skalvion_2"));
    QFile script(dir.path("a.script"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The point must appear even though the process runs under a locale whose decimal separator is
    // a comma.
    script.write("click TForm1.Button62\nprint TForm1.Label45\n");  // Get Lock shows the carrier's RF level
    script.close();
    QProcess p;
    p.setWorkingDirectory(dir.dir.path());
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LC_ALL", "de_DE.UTF-8");  // decimal comma
    env.insert("LANG", "de_DE.UTF-8");
    p.setProcessEnvironment(env);
    // The program runs from the test's folder under the locale set above.
    p.start(dir.path("Skalvion_2"), {"--fast", "--script", dir.path("a.script")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // The RF label shows its decimals with a point, as the .trs list and the exports write them.
    EXPECT_TRUE(out.startsWith("TForm1.Label45=RF     -")) << out.toStdString();
    EXPECT_TRUE(out.contains('.')) << out.toStdString();
    EXPECT_FALSE(out.contains(',')) << out.toStdString();
}
