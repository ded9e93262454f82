// The real program on the simulated sky of the program directory, in virtual time, for the tests
// of capture, relay, PSI/SI report and the commands that chain them.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <set>

#include "app/Program.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

namespace {

// The services of 10971 H on 4.9° E in the default sky (data/Sky.ini).
const std::set<QString> kScenarioServices = {"News 24", "Sport 1", "Music"};

struct StreamProgram {
    QTemporaryDir dir;
    QString oldCwd = QDir::currentPath();
    VirtualClock clock;
    ScriptedDialogs dialogs;
    std::unique_ptr<Program> program;

    StreamProgram() {
        const QString built = SKALVION_PROGRAM_DIR;
        for (const char* name : {"libStreamReader.so", "Sky.ini", "Positions", "tsreport"})
            QFile::link(built + "/" + name, dir.path() + "/" + name);
        QDir::setCurrent(dir.path());
        setAppClock(&clock);
        setAppDialogs(&dialogs);
        program = std::make_unique<Program>(dir.path(), dir.path() + "/Skalvion_2", true);
        program->start();
        for (int i = 0; i < 100 && program->form1.Timer4->isActive(); ++i) QTest::qWait(20);
    }
    ~StreamProgram() {
        TForm1& f = program->form1;
        f.Button12Click();
        f.Timer5Timer();
        if (f.isVisible()) f.close();
        program.reset();
        setAppClock(nullptr);
        setAppDialogs(nullptr);
        QDir::setCurrent(oldCwd);
    }
    TForm1& form() { return program->form1; }
    SharedState& state() { return program->state; }

    // Get Lock on 10971 H (DVB-S QPSK 5/6, 29.7 MS/s) on the dish's start position 4.9° E.
    void lock() {
        TForm1& f = form();
        f.ComboBox9->setCurrentIndex(3);
        f.Edit24->setText("10971000");
        f.ComboBox8->setCurrentIndex(0);
        f.Button62->click();
        f.Edit23->setText("10971000");
        f.ComboBox1->setCurrentIndex(0);
    }
};

}  // namespace
