// VLC for real on an X11 display (Xvfb with openbox, started by CTest through xvfb-run): "Start  VLC"
// finds the player's window on the relay, the relay's supervision titles it, "Stop Stream" ends it.
#include <gtest/gtest.h>

#include "QStringPrint.h"

#include <QTest>

#include "PlayerOnTheRelay.h"
#include "platform/Processes.h"
#include "stream/PlayerLaunch.h"

using VlcOnTheRelay = PlayerOnTheRelay;

TEST_F(VlcOnTheRelay, StartVlcFindsTitlesAndStopStreamEndsIt) {
    TForm1& f = form();
    StreamController& c = stream();
    lockAndRelay();
    ASSERT_TRUE(c.relay().socketOpen());
    ASSERT_TRUE(f.Button41->isVisibleTo(&f));

    // While "Start  VLC" waits for a stop: look at the player, then press "Stop Stream".
    int64_t vlcPid = 0;
    QString title;
    playUntil(f.Button41, [&](qint64 elapsedMs) {
        if (c.outside().PlayerWindow && c.outside().PlayerPid) {
            vlcPid = c.outside().PlayerPid;
            title = WindowSteering::instance().title(c.outside().PlayerWindow);
        }
        return title.endsWith("   from  Skalvion") && elapsedMs > 3000;
    });

    EXPECT_GT(vlcPid, 0) << f.Edit17->text().toStdString();
    EXPECT_TRUE(title.endsWith("   from  Skalvion")) << title.toStdString();
    EXPECT_EQ(c.outside().PlayerWindow, 0u);
    for (int i = 0; i < 100 && processRunning(vlcPid); ++i) QTest::qWait(50);
    EXPECT_FALSE(processRunning(vlcPid));
    EXPECT_EQ(WindowSteering::instance().findWindow(vlcRelayTitle(c.relayPort())), 0u);
}
