// Program entry: builds the program (six windows, tuner library), starts up the main window and runs
// the message loop, or a script of user actions with --script (--fast: virtual time).
#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

#include "app/Automation.h"
#include "app/Program.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/ProgramLock.h"
#include "platform/SignalClose.h"
#include "tuner/TunerLibrary.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);

    bool fast = false;
    QString scriptPath, tunerName;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--fast") {
            fast = true;
        } else if (args[i] == "--script" && i + 1 < args.size()) {
            scriptPath = args[++i];
        } else if (args[i] == "--tuner" && i + 1 < args.size() && tunerLibrary(args[i + 1])) {
            tunerName = args[++i];
        } else {
            std::fprintf(stderr, "usage: Skalvion_2 [--fast] [--script FILE] [--tuner %s]\n",
                         qPrintable(tunerLibraryNames().join('|')));
            return 2;
        }
    }

    // One program per folder: a second one would delete the first one's recording and overwrite its
    // settings and lists. It says who runs and ends before touching any file.
    const ProgramLock lock(QCoreApplication::applicationDirPath(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (!lock.message().isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(lock.message()));
    if (lock.heldByAnother()) {
        if (scriptPath.isEmpty())
            appDialogs().message(nullptr, QStringLiteral("Skalvion 2"), lock.message(), Dialogs::Buttons::Ok);
        return 3;
    }
    // Only now: the lock records the application name, and a later start checks that the process
    // holding it still runs under that name (the executable's file name).
    QApplication::setApplicationName("Skalvion 2");

    VirtualClock virtualClock;
    if (fast) setAppClock(&virtualClock);
    ScriptedDialogs scriptedDialogs;
    if (!scriptPath.isEmpty()) setAppDialogs(&scriptedDialogs);

    int exitCode = 0;
    {
        Program program(QCoreApplication::applicationDirPath(), QCoreApplication::applicationFilePath(), fast,
                        nullptr, tunerName);
        program.start();
        closeOnTerminationSignals(&program.form1, [&program] { program.form1.close(); });

        if (!scriptPath.isEmpty()) {
            // The script runs once the deferred start-up is over, inside the event loop.
            QObject::connect(&program.form1, &TForm1::startupFinished, &program.form1, [&] {
                QTimer::singleShot(0, &program.form1, [&] {
                    QTextStream out(stdout);
                    Automation automation(program.state, scriptedDialogs, out);
                    program.attach(automation);
                    if (!automation.runFile(scriptPath)) {
                        out.flush();
                        std::fprintf(stderr, "%s:%d: %s\n", qPrintable(scriptPath), automation.errorLine(),
                                     qPrintable(automation.error()));
                        exitCode = 1;
                    }
                    for (const QString& d : scriptedDialogs.unanswered)
                        std::fprintf(stderr, "dialog without a scripted answer: %s\n", qPrintable(d));
                    out.flush();
                    if (!automation.closed()) program.form1.close();
                });
            });
        }
        const int loopCode = QApplication::exec();
        if (exitCode == 0) exitCode = loopCode;
    }
    setAppClock(nullptr);
    setAppDialogs(nullptr);
    return exitCode;
}
