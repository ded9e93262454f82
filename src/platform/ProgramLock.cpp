/*
 * Tries once, without waiting, to take a lock file in the program folder, and sorts a failure into
 * a lock held by another process or a lock file that cannot be made.
 */
#include "platform/ProgramLock.h"

#include <QDir>

ProgramLock::ProgramLock(const QString& programDir, const QString& exeName)
    : file_(programDir + QLatin1Char('/') + exeName + QStringLiteral(".lock")) {
    // A lock held by a running process never goes stale by age; one whose process is gone does.
    file_.setStaleLockTime(0);
    if (file_.tryLock(0)) return;
    const QString folder = QDir::toNativeSeparators(programDir);
    qint64 pid = 0;
    QString host, app;
    if (file_.error() == QLockFile::LockFailedError && file_.getLockInfo(&pid, &host, &app)) {
        heldByAnother_ = true;
        message_ = QStringLiteral("Skalvion 2 already runs in %1 (process %2 on host %3). This second start ends "
                                  "without changing any file: close the other one first.")
                       .arg(folder, QString::number(pid), host);
    } else if (file_.error() == QLockFile::LockFailedError) {
        heldByAnother_ = true;
        message_ = QStringLiteral("Skalvion 2 already runs in %1 (its lock file cannot be read). This second start "
                                  "ends without changing any file.")
                       .arg(folder);
    } else {
        message_ = QStringLiteral("Skalvion 2 cannot make its lock file in %1: a second start there would not be "
                                  "stopped.")
                       .arg(folder);
    }
}
