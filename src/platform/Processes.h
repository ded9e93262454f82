// Starting and ending outside programs. Programs start from an argument list, never through a
// shell; "end every process named X" ends only this user's own processes of that executable.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// Splits a parameter string the way a command line is split into arguments (blanks separate,
// double quotes group): " --program 5 udp://@127.0.0.1:2103" -> {"--program", "5", "udp://..."}.
QStringList splitParameters(const QString& parameters);

// Starts `program` with `arguments` in `workingDir` (empty: the current folder), detached, its
// output discarded. Returns the process id, 0 when it could not be started.
// dropRoot: programs that refuse to run as root (VLC) are started as the unprivileged user
// "nobody", with a home folder of their own, when this program runs as root.
int64_t launchProgram(const QString& program, const QStringList& arguments, const QString& workingDir = QString(),
                      bool dropRoot = false);

// True while the process exists and has not ended (a zombie counts as ended).
bool processRunning(int64_t pid);

// Asks the process to end (SIGTERM); when it is still there after graceMs, kills it (SIGKILL).
// Only a process of this user, or one this program started, is touched. True when it is gone.
bool terminateProcess(int64_t pid, int graceMs = 1000);

// Ends (SIGKILL) every process of this user (and every process this program started) whose
// executable's file name or first argument's file name equals `name`, compared without regard to
// case; this process itself is never one.
// Returns how many were ended.
int endProcessesNamed(const QString& name);

// The ids of this user's processes with that executable name (same matching rule).
QList<int64_t> processesNamed(const QString& name);
