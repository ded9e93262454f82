// Starting outside programs from argument lists and ending them by id or by executable name.
#include <gtest/gtest.h>

#include "QStringPrint.h"

#include <signal.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "platform/Processes.h"

TEST(Processes, ParameterStringsSplitIntoArguments) {
    struct Case {
        QString parameters;
        QStringList arguments;
    };
    const Case cases[] = {
        {" udp://@127.0.0.1:2103 --video-on-top", {"udp://@127.0.0.1:2103", "--video-on-top"}},
        {" -s TSReader_File -H \"/tmp/a b/r.htm\" TS.ts", {"-s", "TSReader_File", "-H", "/tmp/a b/r.htm", "TS.ts"}},
        // A shell's characters are plain characters of an argument.
        {"a;b $(x) | c", {"a;b", "$(x)", "|", "c"}},
        {"   ", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitParameters(c.parameters), c.arguments) << c.parameters.toStdString();
}

// A copy of `sleep` under a name no other process has, so that ending by name touches only it.
TEST(Processes, EndByNameEndsOnlyThatExecutableAndByIdTheOneProcess) {
    QTemporaryDir dir;
    const QString name = "skalvion-sleeper-" + QString::number(QCoreApplication::applicationPid());
    const QString sleeper = dir.filePath(name);
    ASSERT_TRUE(QFile::copy("/bin/sleep", sleeper));
    QFile::setPermissions(sleeper, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser);

    const int64_t a = launchProgram(sleeper, {"30"});
    const int64_t b = launchProgram(sleeper, {"30"});
    const int64_t other = launchProgram("/bin/sleep", {"30"});
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    ASSERT_GT(other, 0);
    for (int i = 0; i < 100 && startedProcessesNamed(name).size() < 2; ++i) QThread::msleep(20);
    EXPECT_TRUE(processRunning(a));
    EXPECT_EQ(startedProcessesNamed(name.toUpper()).size(), 2);  // without regard to case

    EXPECT_TRUE(terminateProcess(a));
    EXPECT_FALSE(processRunning(a));
    EXPECT_TRUE(processRunning(b));

    EXPECT_EQ(endStartedProcessesNamed(name), 1);
    for (int i = 0; i < 100 && processRunning(b); ++i) QThread::msleep(20);
    EXPECT_FALSE(processRunning(b));
    EXPECT_TRUE(processRunning(other));
    EXPECT_TRUE(terminateProcess(other));

    EXPECT_EQ(launchProgram(dir.filePath("no-such-program"), {}), 0);
    EXPECT_FALSE(processRunning(0));
}

// A process of the same executable that this program did not start (the user's own) is neither
// ended by name nor by its id; one this program started is.
TEST(Processes, OnlyProcessesThisProgramStartedAreEnded) {
    QTemporaryDir dir;
    const QString name = "skalvion-player-" + QString::number(QCoreApplication::applicationPid());
    const QString player = dir.filePath(name);
    ASSERT_TRUE(QFile::copy("/bin/sleep", player));
    QFile::setPermissions(player, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser);

    qint64 stranger = 0;
    ASSERT_TRUE(QProcess::startDetached(player, {"30"}, QString(), &stranger));
    const int64_t ours = launchProgram(player, {"30"});
    ASSERT_GT(ours, 0);
    for (int i = 0; i < 100 && !(processRunning(stranger) && processRunning(ours)); ++i) QThread::msleep(20);
    EXPECT_TRUE(startedHere(ours));
    EXPECT_FALSE(startedHere(stranger));
    EXPECT_EQ(startedProcessesNamed(name), QList<int64_t>{ours});

    EXPECT_TRUE(terminateProcess(stranger, 0));  // "no process of ours under that id"
    EXPECT_EQ(endStartedProcessesNamed(name), 1);
    for (int i = 0; i < 100 && processRunning(ours); ++i) QThread::msleep(20);
    EXPECT_FALSE(processRunning(ours));
    EXPECT_TRUE(processRunning(stranger)) << "a process this program did not start was ended";
    ::kill(pid_t(stranger), SIGKILL);
}
