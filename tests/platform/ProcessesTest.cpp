// Starting outside programs from argument lists and ending them by id or by executable name.
#include <gtest/gtest.h>

#include "QStringPrint.h"

#include <QCoreApplication>
#include <QFile>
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
    for (int i = 0; i < 100 && processesNamed(name).size() < 2; ++i) QThread::msleep(20);
    EXPECT_TRUE(processRunning(a));
    EXPECT_EQ(processesNamed(name.toUpper()).size(), 2);  // without regard to case

    EXPECT_TRUE(terminateProcess(a));
    EXPECT_FALSE(processRunning(a));
    EXPECT_TRUE(processRunning(b));

    EXPECT_EQ(endProcessesNamed(name), 1);
    for (int i = 0; i < 100 && processRunning(b); ++i) QThread::msleep(20);
    EXPECT_FALSE(processRunning(b));
    EXPECT_TRUE(processRunning(other));
    EXPECT_TRUE(terminateProcess(other));

    EXPECT_EQ(launchProgram(dir.filePath("no-such-program"), {}), 0);
    EXPECT_FALSE(processRunning(0));
}
