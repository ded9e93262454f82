// mpv for real on an X11 display (Xvfb, started by CTest through xvfb-run, with openbox): "Start
// MPC-BE" starts mpv on the relay with the programme chosen after "Get  SID", its window is titled
// with that programme at a free place, "Screen Shot" finds it and saves the picture, "Stop Stream" ends it.
#include <gtest/gtest.h>

#include "QStringPrint.h"

#include <QDir>
#include <QTest>

#include "PlayerOnTheRelay.h"
#include "platform/Processes.h"
#include "stream/ProgrammeList.h"

using MpvOnTheRelay = PlayerOnTheRelay;

TEST_F(MpvOnTheRelay, ChosenProgrammeTitlesTheWindowAndScreenShotFindsIt) {
    TForm1& f = form();
    StreamController& c = stream();
    if (!QFile::exists(c.toolPath(ParserTool::MPCBE))) GTEST_SKIP() << "no mpv";
    lockAndRelay();
    ASSERT_TRUE(c.relay().socketOpen());
    f.Button56->click();  // Get PSI
    f.Button59->click();  // Get SID
    ASSERT_EQ(f.ComboBox6->count(), 3);
    // The second programme, as the programme box's pick sets it.
    const QString item = f.ComboBox6->itemText(1);
    f.SpinEdit2->setValue(programmeNumberOfItem(item));
    const QString name = programmeTitleOfItem(item).trimmed();

    // While "Start MPC-BE" waits for a stop: look at the player, take a screen shot of it after 3 s,
    // then press "Stop Stream".
    QString title;
    int64_t mpvPid = 0;
    QString shotStatus;
    QRect playerPlace;
    bool shot = false;
    playUntil(f.Button44, [&](qint64 elapsedMs) {
        if (c.outside().MpcWindow && c.outside().MpcPid) {
            mpvPid = c.outside().MpcPid;
            title = WindowSteering::instance().title(c.outside().MpcWindow);
            playerPlace = WindowSteering::instance().geometry(c.outside().MpcWindow);
            if (!shot && elapsedMs > 3000) {
                shot = true;
                c.Button42Click();  // Screen Shot
                shotStatus = f.Edit17->text();
                return false;
            }
        }
        return shot;
    });

    EXPECT_GT(mpvPid, 0) << f.Edit17->text().toStdString();
    EXPECT_TRUE(title.startsWith(name + " - ")) << title.toStdString() << " / " << name.toStdString();
    EXPECT_TRUE(shot);
    // On the 1920 x 1080 screen there is room beside the main window: the player covers neither it
    // nor the spectrum window (before, it opened over the spectrum's right half).
    EXPECT_FALSE(playerPlace.isEmpty());
    EXPECT_FALSE(playerPlace.intersects(f.frameGeometry())) << playerPlace.x() << "," << playerPlace.y() << " " << playerPlace.width() << "x" << playerPlace.height() << " main " << f.frameGeometry().x() << "," << f.frameGeometry().y() << " " << f.frameGeometry().width() << "x" << f.frameGeometry().height() << " spectrum " << program().form0.frameGeometry().x() << "," << program().form0.frameGeometry().y() << " " << program().form0.frameGeometry().width() << "x" << program().form0.frameGeometry().height();
    EXPECT_FALSE(playerPlace.intersects(program().form0.frameGeometry())) << playerPlace.x() << "," << playerPlace.y();
    EXPECT_FALSE(shotStatus.startsWith(" No player window")) << shotStatus.toStdString();
    const QDir folder(transponderFolder(program().state.Paths.ProgramDir, program().state.Site.SatFolder,
                                        c.currentFreqTag(f.Edit24, f.ComboBox8)));
    EXPECT_EQ(folder.entryList({"*.jpg"}).size(), 1) << folder.path().toStdString();
    for (int i = 0; i < 100 && processRunning(mpvPid); ++i) QTest::qWait(50);
    EXPECT_FALSE(processRunning(mpvPid));
}
