#include "platform/Processes.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QMutex>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <memory>
#include <thread>

namespace {
constexpr uid_t kNobody = 65534;

QMutex launchedMutex;
QSet<int64_t>& launched() {
    static QSet<int64_t> pids;
    return pids;
}
bool startedHere(int64_t pid) {
    QMutexLocker lock(&launchedMutex);
    return launched().contains(pid);
}

bool ownProcess(int64_t pid) {
    struct stat st {};
    const QByteArray dir = QByteArray("/proc/") + QByteArray::number(qlonglong(pid));
    return ::stat(dir.constData(), &st) == 0 && (st.st_uid == ::getuid() || startedHere(pid));
}

// Home folder of the programs started as "nobody": created once, owned by that user.
QString nobodyHome() {
    static std::unique_ptr<QTemporaryDir> home;
    if (!home) {
        home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/skalvion-player-XXXXXX"));
        if (home->isValid()) {
            const QByteArray path = QFile::encodeName(home->path());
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
    QMutexLocker lock(&launchedMutex);
    launched().insert(pid);
    return pid;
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
    if (pid <= 0 || pid == ::getpid() || !ownProcess(pid)) return !processRunning(pid);
    ::kill(pid_t(pid), SIGTERM);
    for (int waited = 0; waited < graceMs && processRunning(pid); waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (processRunning(pid)) ::kill(pid_t(pid), SIGKILL);
    for (int waited = 0; waited < 1000 && processRunning(pid); waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !processRunning(pid);
}

QList<int64_t> processesNamed(const QString& name) {
    QList<int64_t> out;
    if (name.isEmpty()) return out;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        bool ok = false;
        const int64_t pid = e.toLongLong(&ok);
        if (!ok || pid == ::getpid() || !ownProcess(pid) || !processRunning(pid)) continue;
        if (nameMatches(pid, name)) out << pid;
    }
    return out;
}

int endProcessesNamed(const QString& name) {
    int ended = 0;
    for (int64_t pid : processesNamed(name))
        if (::kill(pid_t(pid), SIGKILL) == 0) ++ended;
    return ended;
}
