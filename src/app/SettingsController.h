// Settings and start-up: the program's start (FormCreate and the deferred rest in Timer4Timer), the
// settings file read at start-up and applied to the controls, written back at close (FormClose) and
// a short while after a change has settled (SettingsTimer), so that a program that dies keeps them.
//
// Controls and handlers:
//   main window created     -> FormCreate       (Program::start)
//   Timer4 (once, shown)    -> Timer4Timer      the rest of start-up once the windows are shown
//   main window closing     -> FormClose        stops what runs, writes the settings file
//   SettingsTimer (1 s)     -> SettingsTimerTimer
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "config/Settings.h"
#include "config/SettingsAutosave.h"

class FrequencyPlanController;
class QTimer;
class RegistrationController;
class SpectrumWindowOperations;
class StreamController;
class TForm1;
class TablesController;
class TuningOperations;
struct SharedState;

class SettingsController : public QObject {
    Q_OBJECT
public:
    // Connects the main window's closing, Timer4 and its own SettingsTimer (once, here). `tables`: the
    // satellite tables, whose position file start-up loads; `stream`: the transport-stream area, whose
    // outside tools start-up checks and closing stops; `registration`: the spectrum's registration area,
    // whose reference spectrum the settings file keeps and whose frequency step start-up picks; `plan`:
    // the frequency plan, which start-up sets from the settings values; `tuning`: the tuning area, which
    // starts the stored device; `spectrumWindow`: the spectrum window, whose blind scan boxes start-up sets.
    SettingsController(TForm1& form, SharedState& state, TablesController& tables, StreamController& stream,
                       RegistrationController& registration, FrequencyPlanController& plan, TuningOperations& tuning,
                       SpectrumWindowOperations& spectrumWindow);

    void FormCreate();
    void Timer4Timer();
    void FormClose();

    QString settingsPath() const;                   // the executable's name with ".INI"
    QString noTunerText() const;                    // why there is no tuner, for the end of start-up
    Settings currentSettings() const;               // what the settings file would get now

    // The settings file is also written a short while after a change settles (SettingsTimer ticks once
    // a second from the end of start-up until closing).
    QTimer* SettingsTimer = nullptr;
    void SettingsTimerTimer();

private:
    void applySettings(const Settings& st);
    bool saveSettings(QString* error);              // false with the reason when the file was not written
    void startSettingsAutosave();

    TForm1& f_;
    SharedState& s_;
    TablesController& tables_;  // the satellite's position file at start-up
    StreamController& stream_;
    RegistrationController& registration_;
    FrequencyPlanController& plan_;  // the plan from the settings values at start-up
    TuningOperations& tuning_;
    SpectrumWindowOperations& spectrumWindow_;
    ParserToolPresence toolsPresent_{};  // the outside tools found at start-up: their PARSER keys are written
    SettingsAutosave settingsAutosave_;
    QStringList startupNotes_;  // what start-up fitted or found missing: the status line at its end
};
