#include "app/Program.h"

#include <cstdio>

#include "app/Automation.h"
#include "app/Dumps.h"
#include "app/SettingsController.h"
#include "tables/TablesController.h"
#include "blindscan/BlindScanController.h"
#include "blindscan/BlindscanDumps.h"
#include "config/FrequencyPlanController.h"
#include "config/IniFile.h"
#include "config/Settings.h"
#include "dish/BeamPattern.h"
#include "feedreport/FeedReportController.h"
#include "platform/Clock.h"
#include "platform/Sound.h"
#include "report/ReportController.h"
#include "report/SignalLogController.h"
#include "ui/SignalLogWindow.h"
#include "spectrum/DynamicController.h"
#include "spectrum/RegistrationController.h"
#include "spectrum/SpectrumAnalyserController.h"
#include "spectrum/SpectrumContext.h"
#include "spectrum/SpectrumWindowController.h"
#include "stream/StreamController.h"
#include "tuner/MeterController.h"
#include "tuner/TuningController.h"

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
    state.Paths.ProgramDir = programDir;
    state.Paths.ExeFullName = exePath;
    state.Device.TunerFile = tunerChoice_.library.file;
    state.Device.TunerLabel = tunerChoice_.library.label;
    state.Device.TunerIsHardware = tunerChoice_.library.realHardware;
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

void Program::buildStreamController() {
    StreamController::Links links;
    links.stopMeters = [this] { meters->stopMeters(); };
    links.browse = [this] { spectrumWindow->Button47Click(); };  // the spectrum window's "GO"
    stream = std::make_unique<StreamController>(form1, form0, state, tuner, appClock(), std::move(links));
}

void Program::buildSpectrumWindow() {
    // The registration's "Paint HR" and the blind scan's list steps and table (both built later).
    SpectrumWindowController::Links paint;
    paint.paintHr = [this] { registration->Button67Click(); };  // "Paint HR"
    paint.saveListSteps = [this] { return blindScan->saveTransponderListSteps(); };
    paint.saveListPicture = [this] { blindScan->saveTransponderListPicture(); };
    paint.restoreScanBoxes = [this](int32_t band, int32_t step) { blindScan->restoreScanBoxes(band, step); };
    paint.clearFoundTable = [this] { blindScan->clearFoundTable(); };  // "CleanTransp"
    spectrumWindow = std::make_unique<SpectrumWindowController>(form0, form1, state, form1.SpectrumData, appClock(),
                                                                std::move(paint));
}

void Program::buildBlindScan() {
    // The spectrum commands chain the feed report, the dynamic spectrum and the tuning.
    BlindScanController::Links links;
    links.feedReport = [this] { feedReport->runReport(); };
    links.dynamicSpectrum = [this] { dynamic->Button34Click(); };
    links.stopSearch = [this] { tuning->stopSearch(); };
    links.getLock = [this] { tuning->getLock(); };
    links.locked = [this] { return form1.Shape16->brushColor() == QColor(0, 255, 0); };
    blindScan = std::make_unique<BlindScanController>(form0, form1, state, form1.SpectrumData, *spectrumWindow, *stream,
                                                      tuner, appClock(), std::move(links));
}

RegistrationController::Links registrationLinks(TForm1& form1, SpectrumWindowOperations& spectrumWindow) {
    RegistrationController::Links links;
    // The spectrum window's painting.
    links.cleanSpectrum = [&spectrumWindow] { spectrumWindow.cleanFrame(); };
    links.paintSpectrum = [&spectrumWindow] { spectrumWindow.paintShown(); };
    links.restoreScanBoxes = [&spectrumWindow] { spectrumWindow.restoreScanBoxes(); };
    links.applyBand = [&form1] { form1.Button45->click(); };
    return links;
}

void Program::buildSpectrumControllers() {
    RegistrationController::Links links = registrationLinks(form1, *spectrumWindow);
    // The HR walk captures on the feed report's IQ tables (built after this controller).
    links.iqWorkspace = [this] { return feedReport ? feedReport->iqWorkspace() : IqWorkspace{}; };
    registration = std::make_unique<RegistrationController>(form1, &form0, state, form1.SpectrumData, tuner,
                                                             appClock(), *meters, std::move(links));
    DynamicController::Links dynamicLinks;
    dynamicLinks.stopMeters = [this] { meters->stopMeters(); };
    dynamic = std::make_unique<DynamicController>(form1, form4, &form0, state, form1.SpectrumData, tuner, appClock(),
                                                  std::move(dynamicLinks));
}

void Program::buildFeedReport() {
    // The tuning area's lock and the meters' pause.
    FeedReportController::Tuning lock;
    lock.stopSearch = [this] { tuning->stopSearch(); };
    lock.getLock = [this] { tuning->getLock(); };
    lock.pauseMeters = [this] { return std::make_shared<MetersPause>(*meters); };
    feedReport = std::make_unique<FeedReportController>(form1, form2, &form0, state, tuner, appClock(), *stream,
                                                        form1.SpectrumData.plot, std::move(lock));
}

void Program::buildReportAndLog() {
    // What the report takes from the areas that own it: the spectrum pictures of H and V as they
    // stand, the beam pattern's picture and figures when one was measured, the last feed report.
    ReportController::Sources sources;
    sources.pictures = [this] {
        std::vector<ReportPicture> pictures;
        const SpectrumContext& sp = form1.SpectrumData;
        for (int32_t pol : {0, 1}) {
            QImage image = polarizationPicture(sp.plot, sp.arrays, pol, spectrumWindow->spectrumPaintInput(pol));
            if (!image.isNull())
                pictures.push_back({pol == 1 ? QStringLiteral("Spectrum V/R") : QStringLiteral("Spectrum H/L"), std::move(image)});
        }
        if (dish->lastBeam().done) pictures.push_back({QStringLiteral("Beam pattern"), form6.Image1->canvas()});
        if (feedReport->lastRun().present) pictures.push_back({QStringLiteral("Feed report"), form2.Image1->canvas()});
        return pictures;
    };
    sources.beamFigures = [this] { return beamFigureLines(dish->lastBeam()); };
    sources.feedMer = [this]() -> std::optional<FeedMer> {
        const FeedFigures& f = feedReport->lastRun();
        if (!f.present || f.freqKhz <= 0) return std::nullopt;
        return FeedMer{f.freqKhz, f.polarization == 1, f.step.MERr};
    };
    sources.level = [this](double freqMhz, bool vertical) {
        return registeredLevelDbm(form1.SpectrumData.arrays, freqMhz, vertical ? 1 : 0);
    };
    report = std::make_unique<ReportController>(form1, state, form1.settings, appClock(), std::move(sources));
    // The log follows the meters' tick: it starts them when they do not run.
    signalLog = std::make_unique<SignalLogController>(form1, state, form1.settings, tuner, appClock(),
                                                      [this] { meters->runMeters(); });
    QObject::connect(meters.get(), &MeterController::metersRead, signalLog.get(), &SignalLogController::meterTick);
}

void Program::buildTuningControllers() {
    meters = std::make_unique<MeterController>(form1, &form3, state, tuner, appClock());
    TuningController::Links links;
    // The frequency plan's steps.
    links.applyPolarization = [this] { frequencyPlan->applyPolarization(); };
    links.rebuildFreqTag = [this] { frequencyPlan->rebuildFreqTag(); };
    links.stream = stream.get();
    tuning = std::make_unique<TuningController>(form1, *meters, state, tuner, appClock(), std::move(links));
}

void Program::start() {
    // End-of-measurement click of the registration and the blind scan.
    form1.SpectrumData.PlaySound = [this](const QString& file) { playSoundAsync(state.Paths.ProgramDir, file); };
    // The spectrum window's painting first: an applied plan shows its registration range there.
    buildSpectrumWindow();
    // "Apply" has the registered range of the new band painted (the registration area's operation).
    frequencyPlan = std::make_unique<FrequencyPlanController>(form1, state, spectrumWindow.get(), [this] {
        if (form1.SpectrumData.RepaintRegistered) form1.SpectrumData.RepaintRegistered();
    });
    tables = std::make_unique<TablesController>(form1, state, *frequencyPlan);
    buildStreamController();
    buildTuningControllers();
    buildBlindScan();
    buildSpectrumControllers();
    settings = std::make_unique<SettingsController>(form1, state, *tables, *stream, *registration, *frequencyPlan,
                                                    *tuning, *spectrumWindow);
    dish = std::make_unique<DishController>(form1, &form6, state, tuner, appClock(), *meters);
    // The DiSEqC switches follow the polarization list.
    QObject::connect(frequencyPlan.get(), &FrequencyPlanController::polarizationApplied, dish.get(),
                     &DishController::sendSwitches);
    form1.connectWindowsMenu();
    buildFeedReport();
    buildReportAndLog();
    // Under virtual time the meters tick at their times within a script's wait (the log with them).
    appClock().follow(form1.Timer3, [this] { meters->Timer3Timer(); });
    analyser = std::make_unique<SpectrumAnalyserController>(form0, form1, state, form1.SpectrumData, *spectrumWindow,
                                                            tuner, appClock());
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
    automation.addForm("SignalLog", signalLog->window());
    addDumps(automation, form1, *dish, *stream, *registration, *dynamic);
    addBlindscanDumps(automation, state, blindScan->scan());
    automation.addDump("feed", [this](const QStringList& a, QTextStream& out) { return feedReport->dumpFeed(a, out); });
    automation.addDump("report", [this](const QStringList& a, QTextStream& out) { return report->dumpReport(a, out); });
    automation.addDump("log", [this](const QStringList& a, QTextStream& out) { return signalLog->dumpLog(a, out); });
    if (analyser) analyser->attach(automation);
    automation.setCloseAction([this] { form1.close(); });
}
