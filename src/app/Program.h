// The whole program in one object: the tuner device, shared state, the six windows in their
// creation order and the areas' controllers, built after the windows. The program entry and the GUI
// tests build it the same way.
#pragma once

#include <QString>
#include <memory>

#include "app/SharedState.h"
#include "dish/DishController.h"
#include "spectrum/RegistrationController.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/TForm3.h"
#include "ui/TForm4.h"
#include "ui/TForm6.h"
#include "tuner/TunerLibrary.h"
#include "tuner/TunerDevice.h"

class Automation;
class FrequencyPlanController;
class DynamicController;
class FeedReportController;
class BlindScanController;
class ReportController;
class SettingsController;
class SignalLogController;
class StreamController;
class SpectrumAnalyserController;
class SpectrumWindowController;
class SpectrumWindowOperations;
class TablesController;
class MeterController;
class TuningController;

// The registration area's links to the spectrum window and the frequency plan, as the program wires
// them (a window test wires its forms the same way; the program adds the feed report's IQ tables).
RegistrationController::Links registrationLinks(TForm1& form1, SpectrumWindowOperations& spectrumWindow);

class Program {
public:
    // programDir: where the tuner library and the data files lie; exePath: the executable's full name
    // (the settings file is its name with ".INI"). The program loads the tuner library
    // chosen by `tunerName` (--tuner; "" = the settings' DEVICE/Tuner, else the simulated sky
    // libStreamReader.so) from programDir into its own device, or uses `device` when one is given (a
    // test's fake); the device must outlive the program.
    Program(const QString& programDir, const QString& exePath, bool virtualTime, TunerDevice* device = nullptr,
            const QString& tunerName = QString());
    ~Program();

    // Connects the handlers, runs FormCreate and shows the main window. Timer4 then finishes start-up.
    void start();
    // Registers the six windows and the dump commands with a script interpreter.
    void attach(Automation& automation);

private:
    TunerChoice tunerChoice_;                // which library, made before the device loads it
    std::unique_ptr<TunerDevice> ownTuner_;  // the loaded library, unless a device was handed in

public:
    TunerDevice& tuner;  // the one way to the tuner, handed to every subsystem
    SharedState state;
    TForm1 form1{state, tuner};
    TForm0 form0{state};
    TForm4 form4{state};
    TForm3 form3{state};
    TForm2 form2{state};
    TForm6 form6{state};
    // The areas' controllers, built by start() once the forms exist: each holds its windows and
    // connects its controls when built.
    std::unique_ptr<FrequencyPlanController> frequencyPlan;
    std::unique_ptr<TablesController> tables;
    std::unique_ptr<MeterController> meters;           // the main window's meters and the SNR board
    std::unique_ptr<TuningController> tuning;          // tuning, Get Lock, LO correction, the device row
    std::unique_ptr<StreamController> stream;
    std::unique_ptr<SettingsController> settings;
    std::unique_ptr<DishController> dish;
    std::unique_ptr<FeedReportController> feedReport;
    std::unique_ptr<ReportController> report;          // installation report
    std::unique_ptr<SignalLogController> signalLog;    // signal log and its strip chart
    std::unique_ptr<SpectrumAnalyserController> analyser;  // the spectrum window's analyser tools
    std::unique_ptr<RegistrationController> registration;  // registration, spectrum file, style, HR spectrum
    std::unique_ptr<DynamicController> dynamic;            // "Dynamical" and the transponders window
    std::unique_ptr<SpectrumWindowController> spectrumWindow;  // the spectrum window's painting and save
    std::unique_ptr<BlindScanController> blindScan;        // the blind scan and the spectrum window's commands

private:
    void buildStreamController();
    void buildSpectrumControllers();
    void buildFeedReport();
    void buildTuningControllers();
    void buildReportAndLog();
    void buildSpectrumWindow();
    void buildBlindScan();

    bool virtualTime_;
};
