// The whole program run in-process for tests: a program directory of its own and the program's
// life from FormCreate through the deferred start-up to closing the main window.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/SettingsController.h"
#include "tables/TablesController.h"
#include "app/Program.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

// A program directory of its own: links to the built library and data, a settings file of its own.
struct ProgramDir {
    QTemporaryDir dir;
    QString oldCwd = QDir::currentPath();

    explicit ProgramDir(const QString& library = QString(SKALVION_PROGRAM_DIR) + "/libStreamReader.so") {
        const QString built = SKALVION_PROGRAM_DIR;
        QFile::link(library, path("libStreamReader.so"));
        QFile::link(built + "/Sky.ini", path("Sky.ini"));
        QFile::link(built + "/Positions", path("Positions"));
        QDir::setCurrent(dir.path());   // StreamReader.log is written in the current folder
    }
    ~ProgramDir() { QDir::setCurrent(oldCwd); }
    QString path(const QString& name) const { return dir.path() + "/" + name; }
    QString ini() const { return path("Skalvion_2.INI"); }
};

// Runs the program's life in-process: FormCreate, the deferred start-up, then closing the main window.
struct ProgramRun {
    VirtualClock clock;
    ScriptedDialogs dialogs;
    std::unique_ptr<Program> program;

    // `device`: the tuner the program uses instead of loading the library (nullptr: the library).
    explicit ProgramRun(const ProgramDir& dir, TunerDevice* device = nullptr) {
        setAppClock(&clock);
        setAppDialogs(&dialogs);
        program = std::make_unique<Program>(dir.dir.path(), dir.path("Skalvion_2"), true, device);
        program->start();
        finishStartup();
    }
    void finishStartup() {
        for (int i = 0; i < 100 && program->form1.Timer4->isActive(); ++i) QTest::qWait(20);
    }
    ~ProgramRun() {
        if (program->form1.isVisible()) program->form1.close();
        program.reset();
        setAppClock(nullptr);
        setAppDialogs(nullptr);
    }
    TForm1& f() { return program->form1; }
    SettingsController& settings() { return *program->settings; }
    SharedState& s() { return program->state; }
};

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
