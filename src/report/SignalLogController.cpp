/*
 * Runs the timed signal log. Ticking "Log" opens a new CSV file, clears the samples and shows the
 * chart window. After that, each meter tick whose due time has come appends one sample to the file
 * and to samples_, which the chart window reads through a pointer. The interval comes from the
 * LogSeconds spin box and is mirrored into the settings. The settings are applied back to the
 * controls when start-up finishes, so a log left ticked starts again. nextMs_ carries the schedule
 * from tick to tick, and a failed write closes the file so that later ticks return at once.
 */
#include "report/SignalLogController.h"

#include <QAction>

#include <QTextStream>

#include "app/SharedState.h"
#include "config/Settings.h"
#include "platform/Clock.h"
#include "ui/FormBase.h"
#include "ui/SignalLogWindow.h"
#include "ui/TForm1.h"

namespace {
constexpr int64_t kChartSpanMs = 3600 * 1000;  // the chart shows the last hour
}

SignalLogController::SignalLogController(TForm1& form, SharedState& state, Settings& settings, TunerDevice& tuner,
                                         Clock& clock, std::function<void()> startMeters)
    : form_(form), state_(state), settings_(settings), tuner_(tuner), clock_(clock),
      startMeters_(std::move(startMeters)), window_(std::make_unique<SignalLogWindow>()) {
    // The window keeps a pointer to samples_. window_ is declared after samples_, so it is
    // destroyed first and never reads a destroyed vector.
    window_->setSamples(&samples_, kChartSpanMs);
    connect(form_.LogBox, &QCheckBox::toggled, this, [this] { LogBoxClick(); });
    connect(form_.LogSeconds, &QSpinBox::valueChanged, this, [this] { LogSecondsChange(); });
    connect(&form_, &TForm1::startupFinished, this, [this] { applySettings(); });
    // "Windows" > "Signal log": the chart (of the running or the last log) brought forward.
    connect(form_.ShowSignalLogWindow, &QAction::triggered, this, [this] {
        showWindow();
        window_->raise();
        window_->activateWindow();
    });
}

SignalLogController::~SignalLogController() = default;

void SignalLogController::showWindow() {
    if (!placed_) {
        // The first time beside the open windows (not over the main window's controls); after that
        // where the user left it.
        const QRect r = ui::freePlaceAmongShownWindows(window_->size().grownBy(ui::frameMarginsOrTypical(&form_)), &form_,
                                                           form_.stopsOfLongMeasurements());
        ui::placeFrame(window_.get(), r.x(), r.y(), r.width(), r.height(), &form_);
        placed_ = true;
    }
    window_->show();
}

void SignalLogController::applySettings() {
    // The clamp keeps the step in meterTick at 1000 ms or more, so its catch-up loop always ends:
    // a stored 0 becomes 1 and 5000 becomes 600.
    form_.LogSeconds->setValue(std::clamp(settings_.LogSeconds, 1, 600));
    // A program that ended with "Log" ticked logs again, into a new file.
    form_.LogBox->setChecked(settings_.Log != 0);
}

void SignalLogController::LogSecondsChange() { settings_.LogSeconds = form_.LogSeconds->value(); }

void SignalLogController::LogBoxClick() {
    settings_.Log = form_.LogBox->isChecked() ? 1 : 0;
    if (form_.LogBox->isChecked()) startLog();
    else stopLog();
}

void SignalLogController::startLog() {
    const SharedState& s = state_;
    const QString folder = s.Paths.ProgramDir + QStringLiteral("/Satellites/") + s.Site.SatFolder + QStringLiteral("/Logs");
    QString error;
    // The file name is built from the frequency in MHz, a vertical flag and the current time. On
    // failure only the status changes, and lastPath_ still names the previous log.
    if (!file_.open(folder, signalLogFileName(s.Tuning.TransponderFreqKhz / 1000.0, s.Tuning.Polarization == 1, clock_.now()), &error)) {
        form_.setStatus(QStringLiteral(" Log not started: ") + error + QLatin1Char(' '));
        return;
    }
    lastPath_ = file_.path();
    lastLine_.clear();
    samples_.clear();
    // Setting nextMs_ to the current clock time makes the first tick at or after it write a line.
    nextMs_ = clock_.nowMs();  // the first line at the next tick
    window_->samplesChanged();
    showWindow();
    form_.setStatus(QStringLiteral(" Log: ") + lastPath_ + QLatin1Char(' '));
    if (startMeters_) startMeters_();
}

void SignalLogController::stopLog() { file_.close(); }

void SignalLogController::meterTick(double levelDbm, float snrDb, float ber) {
    if (!file_.isOpen()) return;
    const int64_t now = clock_.nowMs();
    // Ticks between due times are dropped. The due time moves past now in whole steps: with a 5000
    // ms step, nextMs_ 10000 and now 22300, it goes to 15000, 20000 and 25000, and the missed
    // slots are never written.
    if (now < nextMs_) return;
    const int64_t step = int64_t(form_.LogSeconds->value()) * 1000;
    while (nextMs_ <= now) nextMs_ += step;
    const SharedState& s = state_;
    LogSample sample;
    sample.locked = carrierLocked(tuner_);
    sample.time = clock_.now();
    sample.clockMs = clock_.nowMs();
    sample.freqMhz = s.Tuning.TransponderFreqKhz / 1000.0;
    sample.vertical = s.Tuning.Polarization == 1;
    sample.levelDbm = levelDbm;
    sample.snrDb = snrDb;
    sample.ber = ber;
    QString error;
    // After a failed write the file is closed, so later ticks stop at the isOpen check. The box
    // stays ticked and settings_.Log stays 1.
    if (!file_.append(sample, &error)) {
        file_.close();
        form_.setStatus(QStringLiteral(" Log stopped: ") + error + QLatin1Char(' '));
        return;
    }
    lastLine_ = file_.lastLine();
    samples_.push_back(sample);
    window_->samplesChanged();
}

QString SignalLogController::dumpLog(const QStringList&, QTextStream& out) {
    // Reports the log written during this run, even if it has been stopped. Before any log starts
    // it returns this text; otherwise it writes the two lines and returns an empty string.
    if (lastPath_.isEmpty()) return QStringLiteral("no log written");
    out << "LOG " << lastPath_ << '\n' << "LAST " << lastLine_ << '\n';
    return {};
}
