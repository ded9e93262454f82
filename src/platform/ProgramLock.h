// One running program per program directory. Two programs in one folder would delete each other's
// recording (TS.ts) and overwrite each other's settings and lists, so the second one does not run.
#pragma once

#include <QLockFile>
#include <QString>

class ProgramLock {
public:
    // Takes the lock "<exe name>.lock" in `programDir` (the program's folder). A lock left by a program
    // that no longer runs (killed, crashed) is taken over.
    ProgramLock(const QString& programDir, const QString& exeName);
    // Another running program holds the lock: this one must not run. message() names that process.
    bool heldByAnother() const { return heldByAnother_; }
    // Why the lock is not held (empty when it is): the other process, e.g. "Skalvion 2 already runs
    // in /opt/sk (process 4242 on host dish). ...", or a folder where no lock file can be made (a
    // read-only folder: the program runs, and cannot save there anyway).
    const QString& message() const { return message_; }

private:
    QLockFile file_;
    bool heldByAnother_ = false;
    QString message_;
};
