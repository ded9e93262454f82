// mpv plays the programme chosen after "Get  SID": the command line the program builds for it,
// run by the real mpv on the recorded stream, selects that programme's video and audio tracks (mpv
// has no programme option of its own; the script beside the executable picks the tracks by PID).
#include <gtest/gtest.h>

#include "QStringPrint.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "FastProgram.h"
#include "StreamProgram.h"
#include "stream/PlayerLaunch.h"
#include "stream/ProgrammeList.h"

namespace {
// The PIDs of the tracks mpv has selected, asked through its control socket.
QList<int> selectedTrackPids(QLocalSocket& control) {
    // The command goes to mpv's JSON IPC and ends in a newline, which ends the request.
    control.write(R"({"command": ["get_property", "track-list"]})" "\n");
    control.waitForBytesWritten(1000);
    QList<int> pids;
    QElapsedTimer waited;
    waited.start();
    QByteArray buffer;
    // Reads for at most 2 s, in 100 ms waits, until at least one whole line has arrived.
    while (waited.elapsed() < 2000 && !buffer.contains('\n')) {
        control.waitForReadyRead(100);
        buffer += control.readAll();
    }
    // Event lines and a cut-off last line parse to objects without "data", so they add nothing;
    // only the track-list answer adds PIDs.
    for (const QByteArray& line : buffer.split('\n')) {
        const QJsonObject answer = QJsonDocument::fromJson(line).object();
        for (const QJsonValue& track : answer.value("data").toArray())
            if (track["selected"].toBool()) pids << track["src-id"].toInt();
    }
    // This is empty when no answer came within 2 s, and the caller polls again.
    return pids;
}
}  // namespace

TEST(MpvProgramme, TheChosenProgrammesTracksPlayAndTheTitleNamesIt) {
    const QString mpv = QStandardPaths::findExecutable("mpv");
    if (mpv.isEmpty()) GTEST_SKIP() << "no mpv";
    StreamProgram p;
    TForm1& f = p.form();
    StreamController& c = p.stream();
    // Records a TS file, which the Get PSI and Get SID clicks below read.
    p.record();
    f.Button56->click();  // Get PSI
    f.Button59->click();  // Get SID
    ASSERT_EQ(f.ComboBox6->count(), 3);
    QFile page(c.reportPath());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(page.readAll()).split('\n');

    // Every programme but the first (the one mpv would play by itself).
    for (int item = 1; item < 3; ++item) {
        // SCOPED_TRACE labels any failure with this programme number.
        const int number = programmeNumberOfItem(f.ComboBox6->itemText(item));
        SCOPED_TRACE(number);
        MpvProgramme programme;
        programme.name = programmeTitleOfItem(f.ComboBox6->itemText(item)).trimmed();
        // The PIDs of this programme are read from the report page that Get SID used.
        programme.pids = programmePids(lines, number);
        programme.scriptPath = QStringLiteral(SKALVION_PROGRAM_DIR) + "/" + kMpvProgrammeScript;
        // The programme needs at least a video and an audio PID.
        ASSERT_GE(programme.pids.size(), 2);
        // For the rect at x 1423, y 463, width 480 and height 248, the expected geometry is
        // 480x248+1423+463, which is width x height + x + y.
        QStringList args = mpvRelayArguments(c.relayPort(), programme, QRect(1423, 463, 480, 248));
        EXPECT_TRUE(args.contains("--geometry=480x248+1423+463")) << args.join(' ').toStdString();
        EXPECT_TRUE(args.contains("--title=" + programme.name + " - udp://@127.0.0.1:" + QString::number(c.relayPort()) +
                                  " - mpv"))
            << args.join(' ').toStdString();
        // The recorded stream in place of the relay, without picture and sound, with a control socket.
        ASSERT_EQ(args.last(), relayAddress(c.relayPort()));
        // The relay address must be the last argument; removing it lets the recorded file take its
        // place as the input.
        args.removeLast();
        QTemporaryDir dir;
        const QString socket = dir.filePath("mpv.sock");
        // loop-file=inf keeps mpv alive on a short file, so the socket can still be queried.
        args << "--no-config" << "--vo=null" << "--ao=null" << "--loop-file=inf" << "--input-ipc-server=" + socket
             << p.state().Paths.TsFileName;
        QProcess player;
        player.start(mpv, args);
        ASSERT_TRUE(player.waitForStarted());
        QLocalSocket control;
        // mpv creates the socket only after it starts, so connecting is retried up to 100 times.
        for (int i = 0; i < 100 && control.state() != QLocalSocket::ConnectedState; ++i) {
            control.connectToServer(socket);
            if (!control.waitForConnected(100)) QTest::qWait(50);
        }
        ASSERT_EQ(control.state(), QLocalSocket::ConnectedState);
        QList<int> selected;
        // Track selection can settle after the first query, so this polls up to 50 times, 100 ms
        // apart, until exactly two tracks of this programme are selected.
        for (int i = 0; i < 50; ++i) {
            selected = selectedTrackPids(control);
            if (selected.size() == 2 && programme.pids.contains(selected[0]) && programme.pids.contains(selected[1])) break;
            QTest::qWait(100);
        }
        EXPECT_EQ(selected.size(), 2);
        for (int pid : selected) EXPECT_TRUE(programme.pids.contains(pid)) << "track of PID " << pid << " is another programme's";
        // Each programme gets its own player; this one is ended before the next one starts.
        player.kill();
        player.waitForFinished(5000);
    }
}

TEST(MpvProgramme, ProgrammePidsOfAReportPage) {
    const QStringList page = {
        "<H3>Programs (PAT / PMT)</H3>",
        "<A NAME=\"pmt_101\"></A>Number: 101 <A HREF=\"#sdt_101\">News</A> PMT PID 0x0100 (256), PCR PID 0x0101 (257)<BR>",
        "<UL>",
        "<LI>PID 0x0101 (257): MPEG-2 video (stream type 2)</LI>",
        "<LI>PID 0x0102 (258): MPEG-1 audio (stream type 3), language eng</LI>",
        "</UL>",
        "<A NAME=\"pmt_102\"></A>Number: 102 <A HREF=\"#sdt_102\">Sport</A> PMT PID 0x0110 (272), PCR PID 0x0111 (273)<BR>",
        "<UL><LI>PID 0x0111 (273): H.264 video (stream type 27)</LI><LI>PID 0x0112 (274): AC-3 audio</LI></UL>",
        "<A NAME=\"pmt_103\"></A>Number: 103 <A HREF=\"#sdt_103\">Lost</A> PMT PID 0x0120 (288), PCR PID unknown<BR>",
        "<UL>",
        "<LI>no PMT found</LI>",
        "</UL>",
        "<H3>Network (NIT)</H3>",
    };
    struct Case {
        int number;
        QList<int> pids;
    };
    // Programme 103 lists no stream PIDs and 104 is not on the page, so both expect an empty list;
    // 102 has both its entries on one line.
    const Case cases[] = {{101, {257, 258}}, {102, {273, 274}}, {103, {}}, {104, {}}};
    for (const Case& c : cases) EXPECT_EQ(programmePids(page, c.number), c.pids) << c.number;
}
