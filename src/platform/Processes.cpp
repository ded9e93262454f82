/*
 * Starts detached programs, optionally as the unprivileged user through setpriv, and records each
 * started id with its start time from /proc in a mutex-guarded table. startedHere compares that
 * recorded time with the current one, so terminateProcess, startedProcessesNamed and
 * endStartedProcessesNamed act only on ids whose process is still the one launched here. Liveness
 * and names come from /proc/<pid>/stat, exe and cmdline.
 */
#include "platform/Processes.h"

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QMutex>
#include <QProcessEnvironment>
#include <QHash>
#include <QTemporaryDir>
#include <memory>
#include <thread>

namespace {
// This id serves as both user and group of "nobody", matching the setpriv arguments below.
constexpr uid_t kNobody = 65534;

// /proc/<pid>/stat's start time (clock ticks after boot): with the id it names one process for good.
uint64_t startTime(int64_t pid) {
    QFile stat(QStringLiteral("/proc/") + QString::number(pid) + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray line = stat.readAll();
    // "123 (name) S ppid ...": the start time is the 20th field after the command name.
    const int close = line.lastIndexOf(')');
    if (close < 0) return 0;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // The text after ") " starts at stat field 3 (the state), so field 22, the start time, is
    // index 19; 0 means unknown.
    return fields.size() > 19 ? fields[19].toULongLong() : 0;
}

QMutex launchedMutex;
// Started processes: id -> start time.
QHash<int64_t, uint64_t>& launched() {
    static QHash<int64_t, uint64_t> pids;
    return pids;
}
// Home folder of the programs started as "nobody": created once, owned by that user.
QString nobodyHome() {
    // Kept for the whole run, so the folder is not removed while started programs use it.
    static std::unique_ptr<QTemporaryDir> home;
    if (!home) {
        home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/skalvion-player-XXXXXX"));
        if (home->isValid()) {
            const QByteArray path = QFile::encodeName(home->path());
            // The folder is made by this process as root and must belong to nobody, so that the
            // program running as that user can write in it.
            if (::chown(path.constData(), kNobody, kNobody) != 0) return QString();
        }
    }
    return home->isValid() ? home->path() : QString();
}

bool nameMatches(int64_t pid, const QString& name) {
    const QString dir = QStringLiteral("/proc/") + QString::number(pid);
    const QString exe = QFileInfo(QFile::symLinkTarget(dir + QStringLiteral("/exe"))).fileName();
    if (!exe.isEmpty() && exe.compare(name, Qt::CaseInsensitive) == 0) return true;
    QFile cmdline(dir + QStringLiteral("/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly)) return false;
    const QByteArray args = cmdline.read(4096);
    // cmdline holds NUL-separated arguments; the first one is compared by file name, e.g.
    // /usr/bin/vlc gives vlc.
    const QString first = QFile::decodeName(args.left(args.indexOf('\0')));
    return !first.isEmpty() && QFileInfo(first).fileName().compare(name, Qt::CaseInsensitive) == 0;
}
}  // namespace

QStringList splitParameters(const QString& parameters) { return QProcess::splitCommand(parameters); }

int64_t launchProgram(const QString& program, const QStringList& arguments, const QString& workingDir,
                      bool dropRoot) {
    QProcess p;
    if (dropRoot && ::geteuid() == 0) {
        // setpriv replaces itself with the program: the process id stays the program's.
        p.setProgram(QStringLiteral("setpriv"));
        p.setArguments(QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                   QStringLiteral("--clear-groups"), QStringLiteral("--"), program} +
                       arguments);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), nobodyHome());
        p.setProcessEnvironment(env);
    } else {
        p.setProgram(program);
        p.setArguments(arguments);
    }
    p.setWorkingDirectory(workingDir.isEmpty() ? QDir::currentPath() : workingDir);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!p.startDetached(&pid)) return 0;
    // The start time is read at once: the process exists from its fork on, before its program runs.
    const uint64_t started = startTime(pid);
    QMutexLocker lock(&launchedMutex);
    // An id whose start time could not be read is not recorded, so startedHere and every ending
    // function ignore it later.
    if (started) launched().insert(pid, started);
    return pid;
}

bool startedHere(int64_t pid) {
    if (pid <= 0) return false;
    uint64_t started = 0;
    {
        QMutexLocker lock(&launchedMutex);
        const auto it = launched().constFind(pid);
        // The value is copied under the lock and /proc is read after it, which keeps the lock
        // short.
        if (it == launched().constEnd()) return false;
        started = it.value();
    }
    // A process that is gone reads 0, and one whose id was reused reads another start time; either
    // fails this match.
    return startTime(pid) == started;
}

bool processRunning(int64_t pid) {
    if (pid <= 0) return false;
    QFile stat(QStringLiteral("/proc/") + QString::number(pid) + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    // The state letter follows the command name in parentheses: "123 (vlc) S ...".
    const int close = line.lastIndexOf(')');
    return close > 0 && close + 2 < line.size() && line[close + 2] != 'Z' && line[close + 2] != 'X';
}

bool terminateProcess(int64_t pid, int graceMs) {
    // Ids never launched here, this process's own id and non-positive ids count as already ended.
    if (pid <= 0 || pid == ::getpid() || !startedHere(pid)) return true;
    ::kill(pid_t(pid), SIGTERM);
    // Polls every 20 ms: graceMs 1000 allows up to 50 checks before SIGKILL.
    for (int waited = 0; waited < graceMs && processRunning(pid); waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (processRunning(pid)) ::kill(pid_t(pid), SIGKILL);
    // After SIGKILL it waits at most about one second, in 10 ms steps, for the process to
    // disappear.
    for (int waited = 0; waited < 1000 && processRunning(pid); waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !processRunning(pid);
}

QList<int64_t> startedProcessesNamed(const QString& name) {
    QList<int64_t> out;
    if (name.isEmpty()) return out;
    QList<int64_t> started;
    {
        QMutexLocker lock(&launchedMutex);
        // The keys are copied first because startedHere locks the same non-recursive mutex.
        started = launched().keys();
    }
    for (int64_t pid : started)
        if (pid != ::getpid() && startedHere(pid) && processRunning(pid) && nameMatches(pid, name)) out << pid;
    return out;
}

int endStartedProcessesNamed(const QString& name) {
    int ended = 0;
    for (int64_t pid : startedProcessesNamed(name))
        if (::kill(pid_t(pid), SIGKILL) == 0) ++ended;
    return ended;
}
