// The program's own files while it runs: settings written once a change settles, a settings save that
// fails at closing, stale save temporaries at start, and one program per program directory.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "ProgramRun.h"
#include "app/Program.h"
#include "config/IniFile.h"
#include "platform/ProgramLock.h"

namespace {

QString iniValue(const QString& path, const char* section, const char* key) {
    IniFile ini;
    ini.load(path);
    return ini.readString(section, key, QStringLiteral("<missing>"));
}

TEST(ProgramFiles, AChangedSettingIsWrittenOnceItSettlesWithoutClosing) {
    ProgramDir dir;
    ProgramRun run(dir);
    EXPECT_TRUE(run.settings().SettingsTimer->isActive());
    run.settings().SettingsTimerTimer();  // the file as the program would write it at start
    run.settings().SettingsTimerTimer();
    run.settings().SettingsTimerTimer();
    run.f().Edit3->setText("48.123");
    run.settings().SettingsTimerTimer();  // the change is seen
    EXPECT_NE(iniValue(dir.ini(), "USALS", "Lattitude"), "48.123") << "written before it settled";
    run.settings().SettingsTimerTimer();
    run.settings().SettingsTimerTimer();  // unchanged for two ticks: written
    EXPECT_EQ(iniValue(dir.ini(), "USALS", "Lattitude"), "48.123");
    // The program still runs: a kill now would keep the change.
    EXPECT_TRUE(run.f().isVisible());
}

TEST(ProgramFiles, ASettingsFileThatCannotBeWrittenAtClosingIsSaid) {
    ProgramDir dir;
    ProgramRun run(dir);
    // A folder where the file should be: the save cannot replace it.
    ASSERT_TRUE(QDir().mkpath(dir.ini()));
    run.f().close();
    ASSERT_EQ(run.dialogs.shown.size(), 1) << run.dialogs.shown.join('\n').toStdString();
    EXPECT_TRUE(run.dialogs.shown[0].startsWith("Error:  Settings not saved: Cannot create file \"" + dir.ini() +
                                                "\". Filename refers to a directory"))
        << run.dialogs.shown[0].toStdString();
    EXPECT_TRUE(QFileInfo(dir.ini()).isDir());
}

// Closing waits for the stream's last delivery only when a stream runs (before: 250 ms always). The
// program clock is virtual here: what it advanced is what a real close would wait.
TEST(ProgramFiles, ClosingWithoutAStreamDoesNotWaitForOne) {
    ProgramDir dir;
    ProgramRun run(dir);
    const int64_t before = run.clock.nowMs();
    run.f().close();
    EXPECT_LT(run.clock.nowMs() - before, 250);
}

TEST(ProgramFiles, StaleTemporariesOfListsExportsAndPicturesGoAtStart) {
    ProgramDir dir;
    QFile::remove(dir.path("Positions"));  // a Positions folder of this test's own
    const QStringList stale = {"Positions/Transponders/0130.trs.Ab12Cd", "Positions/DVBDream/0130.ini.x9Y8z7",
                               "Satellites/13°0E/13.0E_2612121405.jpg.ZZZZZZ", "Satellites/13°0E/a.rfs.abcdef",
                               "Satellites/13°0E/11034_V/13.0E_11034_V.htm.Q1w2E3", "Skalvion_2.INI.Zx81Zx"};
    const QStringList kept = {"Positions/Transponders/0130.trs", "Satellites/13°0E/notes.txt.Ab12Cd"};
    for (const QString& name : stale + kept) {
        QDir().mkpath(QFileInfo(dir.path(name)).absolutePath());
        QFile f(dir.path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    }
    ProgramRun run(dir);
    for (const QString& name : stale) EXPECT_FALSE(QFile::exists(dir.path(name))) << name.toStdString();
    for (const QString& name : kept) EXPECT_TRUE(QFile::exists(dir.path(name))) << name.toStdString();
}

TEST(ProgramFiles, OneLockPerProgramDirectoryNamesTheProcessThatHoldsIt) {
    QTemporaryDir dir;
    {
        const ProgramLock first(dir.path(), "Skalvion_2");
        EXPECT_FALSE(first.heldByAnother());
        EXPECT_TRUE(first.message().isEmpty());
        const ProgramLock second(dir.path(), "Skalvion_2");
        EXPECT_TRUE(second.heldByAnother());
        EXPECT_TRUE(second.message().contains(QStringLiteral("(process %1 on host").arg(QCoreApplication::applicationPid())))
            << second.message().toStdString();
        QTemporaryDir other;
        EXPECT_FALSE(ProgramLock(other.path(), "Skalvion_2").heldByAnother()) << "another folder is free";
    }
    EXPECT_FALSE(ProgramLock(dir.path(), "Skalvion_2").heldByAnother()) << "free again once the first has ended";
}

TEST(ProgramFiles, ASecondProgramInTheSameDirectoryEndsWithoutTouchingItsFiles) {
    ProgramDir dir;
    QFile::copy(QString(SKALVION_PROGRAM_DIR) + "/Skalvion_2", dir.path("Skalvion_2"));
    QFile script(dir.path("a.script"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("print STATE.SatFolder\n");
    script.close();
    QProcess p;
    p.setWorkingDirectory(dir.dir.path());
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    {
        // This test process stands for the first program.
        const ProgramLock first(dir.dir.path(), "Skalvion_2");
        ASSERT_FALSE(first.heldByAnother());
        p.start(dir.path("Skalvion_2"), {"--fast", "--script", dir.path("a.script")});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 3);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(err.contains(QStringLiteral("already runs in %1 (process %2 on host")
                                     .arg(dir.dir.path())
                                     .arg(QCoreApplication::applicationPid())))
            << err.toStdString();
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty()) << "the script did not run";
        EXPECT_FALSE(QFile::exists(dir.ini())) << "no settings written";
    }
    p.start(dir.path("Skalvion_2"), {"--fast", "--script", dir.path("a.script")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(dir.ini()));
}

// What start-up cannot use is said in the status line at its end, and nothing broken is kept or saved.
TEST(StartupSaysWhatItCouldNotUse, BadDiseqcItemsNoDeviceAndAnOversizedSettingsFile) {
    struct Case {
        const char* name;
        std::function<void(ProgramDir&)> arrange;
        QString status;  // the status line after start-up contains this
        std::function<void(ProgramRun&)> check;
    };
    const Case cases[] = {
        {"a DiSEqC item the list does not have",
         [](ProgramDir& dir) {
             IniFile ini;
             ini.writeInteger("DISEQC", "ItemIndex10", 9);
             ini.writeInteger("DISEQC", "ItemIndex11", -3);
             ini.save(dir.ini());
         },
         "ItemIndex10=9 in the settings is no item of the list: \"0 - No\" used; ItemIndex11=-3 in the settings",
         [](ProgramRun& run) {
             EXPECT_EQ(run.f().ComboBox2->currentIndex(), 0);
             EXPECT_EQ(run.f().ComboBox3->currentIndex(), 0);
             EXPECT_EQ(run.settings().currentSettings().ItemIndex10, 0) << "before: saved back as -1";
             EXPECT_EQ(run.settings().currentSettings().ItemIndex11, 0);
         }},
        {"a settings file far larger than settings can be",
         [](ProgramDir& dir) {
             QFile f(dir.ini());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("[SAT]\r\nSatCode=0130\r\n");
             const QByteArray junk = "; " + QByteArray(98, 'x') + "\r\n";
             for (int i = 0; i < 30000; ++i) f.write(junk);  // 3 MB
         },
         "the settings file is larger than settings can be (1024 KiB): only its start was read",
         [](ProgramRun& run) { EXPECT_EQ(run.f().Edit1->text(), "0130"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramDir dir;
        c.arrange(dir);
        ProgramRun run(dir);
        EXPECT_TRUE(run.s().Device.StatusLine.contains(c.status)) << run.s().Device.StatusLine.toStdString();
        c.check(run);
    }
}

// A tuner library without devices: the device list is empty and start-up ends saying so. The
// simulated sky is read once per process, so this runs the program on a sky of its own.
TEST(StartupSaysWhatItCouldNotUse, ASkyWithoutDevicesSaysThereIsNoTuner) {
    ProgramDir dir;
    QFile::copy(QString(SKALVION_PROGRAM_DIR) + "/Skalvion_2", dir.path("Skalvion_2"));
    QByteArray sky = readAll(QString(SKALVION_PROGRAM_DIR) + "/Sky.ini");
    ASSERT_TRUE(sky.contains("Devices=2"));
    sky.replace("Devices=2", "Devices=0");
    QFile::remove(dir.path("Sky.ini"));
    QFile skyFile(dir.path("Sky.ini"));
    ASSERT_TRUE(skyFile.open(QIODevice::WriteOnly));
    skyFile.write(sky);
    skyFile.close();
    QFile script(dir.path("a.script"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("print TForm1.Edit17\nprint TForm1.ComboBox5.items\n");
    script.close();
    QProcess p;
    p.setWorkingDirectory(dir.dir.path());
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("SKALVION_SKY");
    p.setProcessEnvironment(env);
    p.start(dir.path("Skalvion_2"), {"--fast", "--script", dir.path("a.script")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Before: ten empty device rows and a status line that named no missing tuner.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()),
              "TForm1.Edit17= No tuner: the tuner library libStreamReader.so lists no device \n");
}

// A position table that is missing leaves nothing of the satellite shown before.
TEST(StartupSaysWhatItCouldNotUse, AMissingPositionTableShowsNoNameAndNoRows) {
    ProgramDir dir;
    ProgramRun run(dir);
    run.f().Edit1->setText("0130");
    ASSERT_EQ(run.f().Edit2->text(), "Meridian 2A");
    // The position file's count has its own name: the found-carrier table starts empty beside it.
    EXPECT_EQ(run.s().Site.PositionFileCount, 24);
    EXPECT_EQ(run.s().Found.TransponderCount, 0);
    run.f().Edit1->setText("0777");  // no Positions/0777.INI
    EXPECT_EQ(run.f().Edit2->text(), "") << "before: Meridian 2A stayed";
    EXPECT_EQ(run.s().Site.PositionFileCount, 0);
    EXPECT_EQ(run.s().Device.StatusLine, " No position table Positions/0777.INI: no satellite name, no transponders ");
    EXPECT_EQ(run.f().ComboBox4->itemText(0), "0  transponders");
    for (int i = 1; i < run.f().ComboBox4->count(); ++i) EXPECT_TRUE(run.f().ComboBox4->itemText(i).isEmpty()) << i;
    // Picking the count row tunes nothing.
    const int32_t before = run.s().Tuning.TransponderFreqKhz;
    run.program->tables->ComboBox4Click(0);
    EXPECT_EQ(run.s().Tuning.TransponderFreqKhz, before);
    EXPECT_EQ(run.s().Device.StatusLine, " No transponder in this row of the list ");
}

}  // namespace
