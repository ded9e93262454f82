#include "app/Program.h"

#include <cstdio>

#include "app/Automation.h"
#include "app/Dumps.h"
#include "app/SettingsController.h"
#include "tables/TablesController.h"
#include "blindscan/BlindscanDumps.h"
#include "config/IniFile.h"
#include "config/Settings.h"
#include "platform/Clock.h"
#include "platform/Sound.h"
#include "spectrum/SpectrumAnalyserController.h"
#include "spectrum/SpectrumContext.h"

namespace {
// The command line's choice, else the settings' (read here: the library loads before FormCreate).
TunerChoice tunerChoiceFor(const QString& exePath, const QString& tunerName) {
    IniFile ini;
    ini.load(settingsFileFor(exePath));
    TunerChoice choice = chooseTunerLibrary(tunerName, ini.readString("DEVICE", "Tuner", QString()));
    if (!choice.warning.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(choice.warning));
    return choice;
}

std::unique_ptr<TunerDevice> libraryDevice(const QString& programDir, const QString& file, TunerDevice* given) {
    if (given) return nullptr;
    auto device = std::make_unique<TunerDevice>();
    // A missing tuner library is no crash: every call then fails and the status line says so.
    if (!device->load(programDir + "/" + file))
        std::fprintf(stderr, "tuner library not loaded: %s\n", qPrintable(device->lastError()));
    return device;
}
}  // namespace

Program::Program(const QString& programDir, const QString& exePath, bool virtualTime, TunerDevice* device,
                 const QString& tunerName)
    : tunerChoice_(tunerChoiceFor(exePath, tunerName)),
      ownTuner_(libraryDevice(programDir, tunerChoice_.library.file, device)),
      tuner(device ? *device : *ownTuner_),
      virtualTime_(virtualTime) {
    state.ProgramDir = programDir;
    state.ExeFullName = exePath;
    state.TunerFile = tunerChoice_.library.file;
    state.TunerLabel = tunerChoice_.library.label;
    state.TunerIsHardware = tunerChoice_.library.realHardware;
    form1.Form0 = &form0;
    form1.Form4 = &form4;
    form1.Form3 = &form3;
    form1.Form2 = &form2;
    form1.Form6 = &form6;
    // Under virtual time the library reads our clock, and its calls move our clock on by what they
    // cost, so durations are those of a real run; otherwise it keeps its own wall clock.
    if (virtualTime_) {
        tuner.setTimeSource(&appClockNowMs);
        tuner.setTimeAdvance(&appClockAdvanceMs);
    }
}

Program::~Program() = default;

void Program::start() {
    // End-of-measurement click of the registration and the blind scan.
    form1.SpectrumData.PlaySound = [this](const QString& file) { playSoundAsync(state.ProgramDir, file); };
    tables = std::make_unique<TablesController>(form1, state);
    settings = std::make_unique<SettingsController>(form1, state, *tables);
    form1.connectTuningHandlers();
    form1.connectDishHandlers();
    form1.connectDeviceHandlers();
    form1.connectFrequencyPlanHandlers();
    form1.connectSpectrumHandlers();
    form1.connectStreamHandlers();
    form1.connectWindowsMenu();
    form0.connectBlindscanHandlers();
    form1.connectFeedReportHandlers();
    form0.connectCommandHandlers();
    analyser = std::make_unique<SpectrumAnalyserController>(form0, form1, state, form1.SpectrumData, tuner, appClock());
    settings->FormCreate();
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
    addBlindscanDumps(automation, state, form0.BlindScan);
    if (analyser) analyser->attach(automation);
    automation.setCloseAction([this] { form1.close(); });
}
