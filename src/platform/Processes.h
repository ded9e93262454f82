// Starting and ending outside programs. Programs start from an argument list, never through a
// shell; "end every process named X" ends only the processes of that executable that this program
// started.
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

// Only processes this program started are ever ended: launchProgram keeps each one's id together
// with its start time, so that an id the system has since given to another process is left alone.
// A process of the same name that the user started elsewhere is never touched.

// True when pid is a process that launchProgram started and that still runs.
bool startedHere(int64_t pid);

// Asks a process this program started to end (SIGTERM); when it is still there after graceMs,
// kills it (SIGKILL). Any other process is left alone. True when no process this program started
// runs under that id any more.
bool terminateProcess(int64_t pid, int graceMs = 1000);

// Ends (SIGKILL) every process this program started whose executable's file name or first
// argument's file name equals `name`, compared without regard to case. Returns how many were ended.
int endStartedProcessesNamed(const QString& name);

// The ids of the running processes this program started with that executable name (same rule).
QList<int64_t> startedProcessesNamed(const QString& name);
