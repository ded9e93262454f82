// Signal log window: the strip chart of the running log (level and SNR against time, the last hour
// visible, a lost lock as red bands) with a scroll bar over the whole log. Widgets and painting only;
// the log controller (report/SignalLogController) hands it the samples.
#pragma once

#include <QWidget>
#include <vector>

#include "report/SignalLog.h"

class QScrollBar;

class SignalLogWindow : public QWidget {
    Q_OBJECT
public:
    explicit SignalLogWindow(QWidget* parent = nullptr);
    // The log's samples (held by the controller) and the span shown, ms of the program's clock.
    void setSamples(const std::vector<LogSample>* samples, int64_t spanMs);
    // New samples: the scroll bar covers them; a view at the end follows the end.
    void samplesChanged();
    QScrollBar* Scroll;  // end of the view, s of the program's clock

protected:
    void paintEvent(class QPaintEvent* e) override;

private:
    const std::vector<LogSample>* samples_ = nullptr;
    int64_t spanMs_ = 3600000;
};
