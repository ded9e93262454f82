// mpv for real on an X11 display (Xvfb, started by CTest through xvfb-run, with openbox): "Start
// MPC-BE" starts mpv on the relay with the programme chosen after "Get  SID", its window is titled
// with that programme at a free place, "Screen Shot" finds it and saves the picture, "Stop Stream" ends it.
#include <gtest/gtest.h>

#include "QStringPrint.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "FastProgram.h"
#include "stream/StreamController.h"
#include "LoopbackReceiver.h"
#include "platform/Processes.h"
#include "platform/WindowSteering.h"
#include "stream/ProgrammeList.h"
#include "stream/StreamRelay.h"

TEST(MpvOnTheRelay, ChosenProgrammeTitlesTheWindowAndScreenShotFindsIt) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    ASSERT_TRUE(WindowSteering::instance().available());
    QProcess windowManager;
    windowManager.start("openbox", {});
    ASSERT_TRUE(windowManager.waitForStarted());
    {
        FastProgram fast;
        Program& program = *fast.program;
        TForm1& f = program.form1;
        StreamController& c = *program.stream;
        if (!QFile::exists(c.toolPath(ParserTool::MPCBE))) GTEST_SKIP() << "no mpv";
        f.ComboBox9->setCurrentIndex(3);
        f.Edit24->setText("10971000");
        f.ComboBox8->setCurrentIndex(0);
        f.Button62->click();
        f.Edit23->setText("10971000");
        f.ComboBox1->setCurrentIndex(0);
        c.setRelayPort(LoopbackReceiver().port);
        f.Button55->click();
        ASSERT_TRUE(c.relay().socketOpen());
        f.Button56->click();  // Get PSI
        f.Button59->click();  // Get SID
        ASSERT_EQ(f.ComboBox6->count(), 3);
        // The second programme, as the programme box's pick sets it.
        const QString item = f.ComboBox6->itemText(1);
        f.SpinEdit2->setValue(programmeNumberOfItem(item));
        const QString name = programmeTitleOfItem(item).trimmed();

        QString title;
        int64_t mpvPid = 0;
        QString shotStatus;
        QRect playerPlace;
        QElapsedTimer running;
        running.start();
        QTimer watcher;
        bool shot = false;
        QObject::connect(&watcher, &QTimer::timeout, &f, [&] {
            if (c.outside().MpcWindow && c.outside().MpcPid) {
                mpvPid = c.outside().MpcPid;
                title = WindowSteering::instance().title(c.outside().MpcWindow);
                playerPlace = WindowSteering::instance().geometry(c.outside().MpcWindow);
                if (!shot && running.elapsed() > 3000) {
                    shot = true;
                    watcher.stop();
                    c.Button42Click();  // Screen Shot
                    shotStatus = f.Edit17->text();
                    watcher.start(100);
                    return;
                }
            }
            if (shot || running.elapsed() > 60000) {
                watcher.stop();
                f.Button12->click();
            }
        });
        watcher.start(100);
        f.Button44->click();

        EXPECT_GT(mpvPid, 0) << f.Edit17->text().toStdString();
        EXPECT_TRUE(title.startsWith(name + " - ")) << title.toStdString() << " / " << name.toStdString();
        EXPECT_TRUE(shot);
        // On the 1920 x 1080 screen there is room beside the main window: the player covers neither it
        // nor the spectrum window (before, it opened over the spectrum's right half).
        EXPECT_FALSE(playerPlace.isEmpty());
        EXPECT_FALSE(playerPlace.intersects(f.frameGeometry())) << playerPlace.x() << "," << playerPlace.y() << " " << playerPlace.width() << "x" << playerPlace.height() << " main " << f.frameGeometry().x() << "," << f.frameGeometry().y() << " " << f.frameGeometry().width() << "x" << f.frameGeometry().height() << " spectrum " << program.form0.frameGeometry().x() << "," << program.form0.frameGeometry().y() << " " << program.form0.frameGeometry().width() << "x" << program.form0.frameGeometry().height();
        EXPECT_FALSE(playerPlace.intersects(program.form0.frameGeometry())) << playerPlace.x() << "," << playerPlace.y();
        EXPECT_FALSE(shotStatus.startsWith(" No player window")) << shotStatus.toStdString();
        const QDir folder(transponderFolder(program.state.Paths.ProgramDir, program.state.Site.SatFolder,
                                            c.currentFreqTag(f.Edit24, f.ComboBox8)));
        EXPECT_EQ(folder.entryList({"*.jpg"}).size(), 1) << folder.path().toStdString();
        for (int i = 0; i < 100 && processRunning(mpvPid); ++i) QTest::qWait(50);
        EXPECT_FALSE(processRunning(mpvPid));
        c.Timer5Timer();
    }
    windowManager.terminate();
    windowManager.waitForFinished(3000);
}
