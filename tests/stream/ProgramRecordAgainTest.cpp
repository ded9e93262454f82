// Recording again: "Set Filters" after "Stop Stream", twice in a row, and inside a running one. The
// old capture's filter and relay end before the new one starts (one filter at a time, the
// library's deliveries over), so the new TS.ts is one whole stream: our analyser finds no
// continuity error in it. Also: a recording cut short by a write error says so, and ending players
// touches only processes the program started.
#include <gtest/gtest.h>

#include "QStringPrint.h"

#include <signal.h>
#include <cerrno>
#include <cstring>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "FakeTunerDevice.h"
#include "FastProgram.h"
#include "StreamProgram.h"
#include "platform/Processes.h"
#include "stream/StreamRelay.h"

namespace {

// Continuity errors of a transport stream file as our analyser reports them (the sum over its PID
// table); -1 when the report has no PID table.
int continuityErrors(const QString& tsFile) {
    QTemporaryDir dir;
    const QString report = dir.filePath("report.htm");
    QProcess analyser;
    analyser.start(QStringLiteral(SKALVION_PROGRAM_DIR) + "/tsreport", {"-s", "TSReader_File", "-H", report, tsFile});
    if (!analyser.waitForFinished(120000) || analyser.exitCode() != 0) return -1;
    QFile page(report);
    if (!page.open(QIODevice::ReadOnly)) return -1;
    // <TR><TD>PID</TD><TD>packets</TD><TD>bit rate</TD><TD>continuity errors</TD>...
    static const QRegularExpression row("<TR><TD>[^<]*</TD><TD>\\d+</TD><TD>[^<]*</TD><TD>(\\d+)</TD>");
    int rows = 0, errors = 0;
    for (auto it = row.globalMatch(QString::fromUtf8(page.readAll())); it.hasNext(); ++rows)
        errors += it.next().captured(1).toInt();
    return rows > 0 ? errors : -1;
}

// A recording of the limit, closed, while the relay goes on.
void expectWholeRecording(StreamProgram& p) {
    TForm1& f = p.form();
    StreamController& c = p.stream();
    EXPECT_TRUE(f.Edit17->text().startsWith(" Registred  TS file  ")) << f.Edit17->text().toStdString();
    EXPECT_FALSE(c.relay().recording());
    const qint64 size = QFileInfo(p.state().Paths.TsFileName).size();
    EXPECT_GT(size, qint64(c.recordingLimitKib()) * 1024);
    EXPECT_LE(size, qint64(c.recordingLimitKib() + 1) * 1024 + kRelayDatagramBytes);
    EXPECT_EQ(uint64_t(size), c.relay().recordedBytes());
    EXPECT_EQ(c.relay().overlappingChunks(), 0u) << "two stream threads delivered at once";
    EXPECT_EQ(continuityErrors(p.state().Paths.TsFileName), 0);
    EXPECT_TRUE(f.Timer5->isActive());
    EXPECT_TRUE(c.relay().socketOpen());
}

}  // namespace

TEST(RecordAgain, EverySequenceRecordsOneWholeStream) {
    struct Sequence {
        const char* name;
        std::function<void(StreamProgram&)> before;  // after a first recording, before the last "Set Filters"
    };
    const Sequence sequences[] = {
        {"Stop Stream, then Set Filters before the relay's next tick", [](StreamProgram& p) { p.form().Button12->click(); }},
        {"Stop Stream, the relay's tick, then Set Filters",
         [](StreamProgram& p) {
             p.form().Button12->click();
             p.stream().Timer5Timer();
         }},
        {"Set Filters again while the relay runs", [](StreamProgram&) {}},
    };
    for (const Sequence& s : sequences) {
        SCOPED_TRACE(s.name);
        StreamProgram p;
        TForm1& f = p.form();
        p.lock();
        f.Button55->click();
        ASSERT_TRUE(f.Edit17->text().startsWith(" Registred  TS file  ")) << f.Edit17->text().toStdString();
        s.before(p);
        f.Button55->click();
        expectWholeRecording(p);
    }
}

// "Set Filters" clicked while the first one waits for its recording: the second runs inside the
// first, ends its filter and file and records anew; the first then leaves the result alone.
TEST(RecordAgain, SetFiltersInsideARunningSetFilters) {
    StreamProgram p;
    TForm1& f = p.form();
    StreamController& c = p.stream();
    p.lock();
    QTimer again;
    QObject::connect(&again, &QTimer::timeout, &f, [&] {
        if (c.relay().recording() && c.relay().recordedBytes() > 1000000) {
            again.stop();
            f.Button55->click();
        }
    });
    again.start(0);
    f.Button55->click();
    if (again.isActive()) GTEST_SKIP() << "the recording ended before the second Set Filters could be clicked";
    expectWholeRecording(p);
}

// The one fake tuner streams from a thread per filter: never two filters at once, and each new
// filter only after the old one was deleted.
TEST(RecordAgain, OneFilterAtATimeWithTheFakeTuner) {
    FakeTunerDevice tuner;
    tuner.streamFilters = true;
    {
        StreamProgram p(&tuner);
        TForm1& f = p.form();
        StreamController& c = p.stream();
        f.Button55->click();
        f.Button55->click();
        f.Button12->click();
        f.Button55->click();
        EXPECT_EQ(tuner.mostLiveFilters, 1);
        EXPECT_EQ(tuner.filterEvents, (std::vector<int32_t>{1, -1, 2, -2, 3})) << "SetFilter +, DelFilter -";
        EXPECT_EQ(c.relay().overlappingChunks(), 0u);
        EXPECT_EQ(continuityErrors(p.state().Paths.TsFileName), 0);
        EXPECT_TRUE(f.Edit17->text().startsWith(" Registred  TS file  ")) << f.Edit17->text().toStdString();
    }
    EXPECT_TRUE(tuner.liveFilters.empty()) << "a filter outlived the program";
}

// A file system that refuses the recording part-way (the file size limit, like a full disk): the
// status line says the recording failed and why; the file holds what was written; the relay goes on.
TEST(RecordAgain, RecordingCutShortByAWriteErrorSaysItFailed) {
    StreamProgram p;
    TForm1& f = p.form();
    StreamController& c = p.stream();
    p.lock();
    constexpr rlim_t kLimitBytes = 1000000;
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit low = old;
    low.rlim_cur = kLimitBytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
    f.Button55->click();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldSignal);

    const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    EXPECT_TRUE(f.Edit17->text().startsWith(" TS file recording failed: " + tooLarge)) << f.Edit17->text().toStdString();
    const qint64 size = QFileInfo(p.state().Paths.TsFileName).size();
    EXPECT_LE(size, qint64(kLimitBytes));
    EXPECT_EQ(uint64_t(size), c.relay().recordedBytes());
    EXPECT_FALSE(c.relay().recording());
    EXPECT_TRUE(c.relay().socketOpen());
    EXPECT_TRUE(f.Timer5->isActive());
}

// Processes named like the players that the program did not start (the user's own, or one that
// now has the id of a player the program started long ago) survive everything that ends players.
TEST(EndingPlayers, ProcessesTheProgramDidNotStartSurvive) {
    QTemporaryDir dir;
    QList<qint64> strangers;
    for (const char* name : {"vlc", "mpv"}) {
        const QString path = dir.filePath(name);
        ASSERT_TRUE(QFile::copy("/bin/sleep", path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        qint64 pid = 0;
        ASSERT_TRUE(QProcess::startDetached(path, {"60"}, QString(), &pid));
        strangers << pid;
    }
    for (int i = 0; i < 100 && !(processRunning(strangers[0]) && processRunning(strangers[1])); ++i) QTest::qWait(10);
    {
        StreamProgram p;
        TForm1& f = p.form();
        StreamController& c = p.stream();
        p.lock();
        f.Button55->click();  // Set Filters ends a player left from before
        c.outside().PlayerPid = strangers[0];  // an id the program kept from a player of its own, now another's
        f.Button12->click();  // Stop Stream
        f.Button43->click();  // Stop  VLC
        f.Button44->click();  // Start  MPC-BE ends running players first
        c.outside().MpcPid = strangers[1];
        c.outside().MpcWindow = 1;
    }  // closing ends the outside tools
    for (qint64 pid : strangers) {
        EXPECT_TRUE(processRunning(pid)) << pid;
        ::kill(pid_t(pid), SIGKILL);
    }
}
