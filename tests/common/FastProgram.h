// The real program as under --fast: a temporary program directory with the built tuner library,
// Sky.ini, the position tables, the test card clips, the report tool and the players' script, a virtual
// clock and scripted dialogs; start-up has finished.
// A test may hand in its own tuner device (loaded by the test) instead of the program's.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/Program.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

struct FastProgram {
    QTemporaryDir dir;
    QString oldCwd = QDir::currentPath();
    VirtualClock clock;
    ScriptedDialogs dialogs;
    std::unique_ptr<Program> program;

    explicit FastProgram(TunerDevice* device = nullptr) {
        const QString built = SKALVION_PROGRAM_DIR;
        for (const char* name : {"libStreamReader.so", "Sky.ini", "Positions", "TestCard", "tsreport", "mpv"})
            QFile::link(built + "/" + name, dir.path() + "/" + name);
        QDir::setCurrent(dir.path());
        setAppClock(&clock);
        setAppDialogs(&dialogs);
        program = std::make_unique<Program>(dir.path(), dir.path() + "/Skalvion_2", true, device);
        program->start();
        for (int i = 0; i < 100 && program->form1.Timer4->isActive(); ++i) QTest::qWait(20);
    }
    ~FastProgram() {
        if (program->form1.isVisible()) program->form1.close();
        program.reset();
        setAppClock(nullptr);
        setAppDialogs(nullptr);
        QDir::setCurrent(oldCwd);
    }
};
