// The signal log beside the meters: while "Log" is ticked, every LogSeconds seconds of the program's
// clock a meter tick appends the carrier's level, SNR, BER and lock to
// Satellites/<folder>/Logs/<MHz>_<pol>_<yymmddhhmm>.csv and the strip-chart window shows them.
//
// Control index (control -> handler):
//   TForm1.LogBox       "Log"                 -> LogBoxClick
//   TForm1.LogSeconds   seconds between lines -> LogSecondsChange
//   the meters' tick (MeterController::metersRead, wired by the program) -> meterTick
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "report/SignalLog.h"

class TForm1;
class TunerDevice;
class Clock;
class QTextStream;
#include <QStringList>
class SignalLogWindow;
struct SharedState;
struct Settings;

class SignalLogController : public QObject {
    Q_OBJECT
public:
    // `startMeters`: the meters' owner starts their tick when it does not run (the log follows it).
    SignalLogController(TForm1& form, SharedState& state, Settings& settings, TunerDevice& tuner, Clock& clock,
                        std::function<void()> startMeters);
    ~SignalLogController() override;

    void LogBoxClick();       // "Log"
    void LogSecondsChange();  // seconds between lines (1..600)
    // A meter tick with its readings: a line when the log's time has come.
    void meterTick(double levelDbm, float snrDb, float ber);

    // `dump log`: LOG <path of the current or last log>, LAST <its last line>.
    QString dumpLog(const QStringList& args, QTextStream& out);
    const std::vector<LogSample>& samples() const { return samples_; }
    SignalLogWindow* window() const { return window_.get(); }

private:
    void applySettings();  // at the end of start-up: interval and "Log" from the settings
    void startLog();
    void stopLog();

    TForm1& form_;
    SharedState& state_;
    Settings& settings_;
    TunerDevice& tuner_;
    Clock& clock_;
    std::function<void()> startMeters_;
    SignalLogFile file_;
    QString lastPath_, lastLine_;
    std::vector<LogSample> samples_;   // the current log's samples (the chart's)
    int64_t nextMs_ = 0;               // the next line is due at this clock time
    std::unique_ptr<SignalLogWindow> window_;  // the strip chart, shown when a log starts
    bool placed_ = false;                      // the window has had its first place
    void showWindow();                         // shown, at a free place the first time
};
