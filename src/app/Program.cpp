#include "app/Program.h"

#include <cstdio>

#include "app/Automation.h"
#include "app/Dumps.h"
#include "blindscan/BlindscanDumps.h"
#include "config/IniFile.h"
#include "platform/Clock.h"
#include "platform/Sound.h"
#include "tuner/TunerBackend.h"

Program::Program(const QString& programDir, const QString& exePath, bool virtualTime, const QString& tunerName)
    : virtualTime_(virtualTime) {
    state.ProgramDir = programDir;
    state.ExeFullName = exePath;
    form1.Form0 = &form0;
    form1.Form4 = &form4;
    form1.Form3 = &form3;
    form1.Form2 = &form2;
    form1.Form6 = &form6;
    // The tuner library: the command line's choice, else the settings' (read before FormCreate).
    IniFile ini;
    ini.load(form1.settingsPath());
    const TunerChoice tuner = chooseTunerBackend(tunerName, ini.readString("DEVICE", "Tuner", QString()));
    if (!tuner.warning.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(tuner.warning));
    state.TunerFile = tuner.backend.file;
    state.TunerLabel = tuner.backend.label;
    state.TunerIsHardware = tuner.backend.realHardware;
    // A missing tuner library is no crash: every call then fails and the status line says so.
    if (!form1.Tuner.load(programDir + "/" + state.TunerFile))
        std::fprintf(stderr, "tuner library not loaded: %s\n", qPrintable(form1.Tuner.lastError()));
    // Under virtual time the library reads our clock; otherwise it keeps its own wall clock.
    if (virtualTime_) form1.Tuner.setTimeSource(&appClockNowMs);
}

void Program::start() {
    // End-of-measurement click of the registration and the blind scan.
    form1.SpectrumData.PlaySound = [this](const QString& file) { playSoundAsync(state.ProgramDir, file); };
    form1.connectStartupHandlers();
    form1.connectTuningHandlers();
    form1.connectTableHandlers();
    form1.connectDishHandlers();
    form1.connectDeviceHandlers();
    form1.connectFrequencyPlanHandlers();
    form1.connectSpectrumHandlers();
    form0.connectBlindscanHandlers();
    form1.FormCreate();
    form1.show();
}

void Program::attach(Automation& automation) {
    automation.addForm("TForm1", &form1);
    automation.addForm("TForm0", &form0);
    automation.addForm("TForm4", &form4);
    automation.addForm("TForm3", &form3);
    automation.addForm("TForm2", &form2);
    automation.addForm("TForm6", &form6);
    addDumps(automation, form1);
    addBlindscanDumps(automation, state);
    automation.setCloseAction([this] { form1.close(); });
}
