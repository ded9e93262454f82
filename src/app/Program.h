// The whole program in one object: shared state, the six windows in their creation order and the
// tuner library. The program entry and the GUI tests build it the same way.
#pragma once

#include <QString>

#include "app/SharedState.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/TForm3.h"
#include "ui/TForm4.h"
#include "ui/TForm6.h"

class Automation;

class Program {
public:
    // programDir: where the tuner library and the data files lie; exePath: the executable's full name
    // (the settings file is its name with ".INI").
    // tunerName: the --tuner choice ("" = the settings' DEVICE/Tuner, else the simulated sky).
    Program(const QString& programDir, const QString& exePath, bool virtualTime, const QString& tunerName = QString());

    // Connects the handlers, runs FormCreate and shows the main window. Timer4 then finishes start-up.
    void start();
    // Registers the six windows and the dump commands with a script interpreter.
    void attach(Automation& automation);

    SharedState state;
    TForm1 form1{state};
    TForm0 form0{state};
    TForm4 form4{state};
    TForm3 form3{state};
    TForm2 form2{state};
    TForm6 form6{state};

private:
    bool virtualTime_;
};
