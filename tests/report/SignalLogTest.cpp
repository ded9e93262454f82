// The signal log's file: header and line format ("." decimals whatever the locale), a restart in the
// same minute never overwrites, and a process killed with SIGKILL while logging leaves every line it
// wrote whole and readable.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "report/SignalLog.h"

namespace {

LogSample sample(int i) {
    LogSample s;
    s.time = QDateTime(QDate(2026, 12, 13), QTime(16, 40, 0)).addSecs(10 * i);
    s.clockMs = 10000 * i;
    s.freqMhz = 11034;
    s.vertical = true;
    s.levelDbm = -45.25 - i;
    s.snrDb = 11.5;
    s.ber = 1.5e-7;
    s.locked = i % 3 != 2;
    if (i == 1) s.merDb = 12.25;
    return s;
}

TEST(SignalLogFormat, LinesUsePointDecimalsAndReadBack) {
    const QLocale old;
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(signalLogHeader(), QStringLiteral("time,MHz,pol,level_dBm,snr_dB,ber,locked,mer_dB"));
    EXPECT_EQ(signalLogLine(sample(1)), QStringLiteral("2026-12-13T16:40:10,11034.0,V,-46.3,11.50,1.50e-07,1,12.25"));
    EXPECT_EQ(signalLogLine(sample(2)), QStringLiteral("2026-12-13T16:40:20,11034.0,V,-47.3,11.50,1.50e-07,0,"));
    QLocale::setDefault(old);
    const struct {
        QString line;
        bool valid;
    } cases[] = {
        {signalLogLine(sample(1)), true},
        {signalLogLine(sample(2)), true},
        {signalLogHeader(), false},
        {QStringLiteral("2026-12-13T16:40:20,11034.0,V,-47.3,11.5"), false},  // cut short
        {QStringLiteral("2026-12-13T16:40:20,11034.0,X,-47.3,11.50,1e-7,0,"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(parseSignalLogLine(c.line).has_value(), c.valid) << c.line.toStdString();
    const auto back = parseSignalLogLine(signalLogLine(sample(1)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->time, sample(1).time);
    EXPECT_DOUBLE_EQ(*back->merDb, 12.25);
    EXPECT_TRUE(back->locked);
    EXPECT_EQ(signalLogFileName(11034.4, true, sample(0).time), QStringLiteral("11034_V_2612131640.csv"));
}

TEST(SignalLogFile, ARestartInTheSameMinuteStartsANewFile) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/Satellites/13°0E/Logs";
    SignalLogFile first, second;
    QString error;
    ASSERT_TRUE(first.open(folder, QStringLiteral("11034_V_2612131640.csv"), &error)) << error.toStdString();
    ASSERT_TRUE(first.append(sample(0), &error));
    ASSERT_TRUE(second.open(folder, QStringLiteral("11034_V_2612131640.csv"), &error)) << error.toStdString();
    EXPECT_NE(first.path(), second.path());
    EXPECT_TRUE(second.path().endsWith(QStringLiteral("11034_V_2612131640-2.csv")));
    QFile f(first.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), (signalLogHeader() + "\n" + signalLogLine(sample(0)) + "\n").toUtf8());
}

TEST(SignalLogFile, AProcessKilledWhileLoggingLeavesEveryWrittenLineWhole) {
    QTemporaryDir dir;
    int pipeFd[2];
    ASSERT_EQ(pipe(pipeFd), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child logs as fast as it can and says how many lines it has handed over.
        close(pipeFd[0]);
        SignalLogFile log;
        if (!log.open(dir.path(), QStringLiteral("log.csv"), nullptr)) _exit(2);
        for (int i = 0;; ++i) {
            if (!log.append(sample(i), nullptr)) _exit(3);
            const int32_t done = i + 1;
            if (write(pipeFd[1], &done, sizeof done) != sizeof done) _exit(4);
        }
    }
    close(pipeFd[1]);
    int32_t reported = 0;
    while (reported < 2000)
        if (read(pipeFd[0], &reported, sizeof reported) != sizeof reported) break;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeFd[0]);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(reported, 2000);

    QFile f(dir.path() + "/log.csv");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], signalLogHeader().toUtf8());
    // Every line the child had written before the kill is there and whole; only the very last one
    // may be missing its end (it was being written).
    int whole = 0;
    for (int i = 1; i + 1 < lines.size(); ++i) {
        const auto s = parseSignalLogLine(QString::fromUtf8(lines[i]));
        ASSERT_TRUE(s) << "line " << i << ": " << lines[i].toStdString();
        EXPECT_EQ(signalLogLine(*s), signalLogLine(sample(i - 1)));
        ++whole;
    }
    EXPECT_GE(whole, reported);
}

}  // namespace
