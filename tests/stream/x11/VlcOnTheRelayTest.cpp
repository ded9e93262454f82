// VLC for real on an X11 display (Xvfb with openbox, started by CTest through xvfb-run): "Start  VLC"
// finds the player's window on the relay, the relay's supervision titles it, "Stop Stream" ends it.
#include <gtest/gtest.h>

#include "QStringPrint.h"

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
#include "stream/PlayerLaunch.h"
#include "stream/StreamRelay.h"

TEST(VlcOnTheRelay, StartVlcFindsTitlesAndStopStreamEndsIt) {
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
        f.ComboBox9->setCurrentIndex(3);
        f.Edit24->setText("10971000");
        f.ComboBox8->setCurrentIndex(0);
        f.Button62->click();
        f.Edit23->setText("10971000");
        f.ComboBox1->setCurrentIndex(0);
        // A port of the test's own: 2103 is every program's on this machine.
        c.setRelayPort(LoopbackReceiver().port);
        f.Button55->click();
        ASSERT_TRUE(c.relay().socketOpen());
        ASSERT_TRUE(f.Button41->isVisibleTo(&f));

        // While "Start  VLC" waits for a stop: look at the player, then press "Stop Stream".
        int64_t vlcPid = 0;
        QString title;
        QElapsedTimer running;
        running.start();
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, &f, [&] {
            if (c.outside().PlayerWindow && c.outside().PlayerPid) {
                vlcPid = c.outside().PlayerPid;
                title = WindowSteering::instance().title(c.outside().PlayerWindow);
            }
            if ((title.endsWith("   from  Skalvion") && running.elapsed() > 3000) || running.elapsed() > 60000) {
                watcher.stop();
                f.Button12->click();
            }
        });
        watcher.start(100);
        f.Button41->click();

        EXPECT_GT(vlcPid, 0) << f.Edit17->text().toStdString();
        EXPECT_TRUE(title.endsWith("   from  Skalvion")) << title.toStdString();
        EXPECT_EQ(c.outside().PlayerWindow, 0u);
        for (int i = 0; i < 100 && processRunning(vlcPid); ++i) QTest::qWait(50);
        EXPECT_FALSE(processRunning(vlcPid));
        EXPECT_EQ(WindowSteering::instance().findWindow(vlcRelayTitle(c.relayPort())), 0u);
        c.Timer5Timer();
    }
    windowManager.terminate();
    windowManager.waitForFinished(3000);
}
