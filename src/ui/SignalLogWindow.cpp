/*
 * Strip-chart window over a sample log it does not own: the controller's vector is reached through
 * a pointer. The scroll bar's value is the end of the view, in seconds. samplesChanged() fits the
 * bar's range to the log, and every repaint draws the chart anew into an image through
 * paintStripChart.
 */
#include "ui/SignalLogWindow.h"

#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

SignalLogWindow::SignalLogWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("SignalLogWindow"));
    setWindowTitle(QStringLiteral("Signal log"));
    resize(900, 320);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the space above the scroll bar, keeping the bar at the bottom; the chart
    // is painted over that space.
    layout->addStretch(1);
    Scroll = new QScrollBar(Qt::Horizontal, this);
    Scroll->setObjectName(QStringLiteral("Scroll"));
    Scroll->setRange(0, 0);
    layout->addWidget(Scroll);
    connect(Scroll, &QScrollBar::valueChanged, this, [this] { update(); });
}

void SignalLogWindow::setSamples(const std::vector<LogSample>* samples, int64_t spanMs) {
    samples_ = samples;
    spanMs_ = spanMs;
    samplesChanged();
}

void SignalLogWindow::samplesChanged() {
    // This is read before the range changes, so that a view at the old end follows the new end.
    const bool atEnd = Scroll->value() >= Scroll->maximum();
    int first = 0, last = 0;
    if (samples_ && !samples_->empty()) {
        first = int(samples_->front().clockMs / 1000);
        last = int(samples_->back().clockMs / 1000);
    }
    // The view's end runs from one span after the first sample to the last sample (a log shorter than
    // the span starts at the left edge).
    const int firstEnd = first + int(spanMs_ / 1000);
    // For example, with samples from 100 s to 5000 s and a one-hour span, the range is 3700..5000.
    // With the last sample at 2000 s, it is 3700..3700.
    Scroll->setRange(firstEnd, std::max(last, firstEnd));
    Scroll->setPageStep(int(spanMs_ / 1000));
    if (atEnd) Scroll->setValue(Scroll->maximum());
    update();
}

void SignalLogWindow::paintEvent(QPaintEvent*) {
    const int h = height() - Scroll->height();
    if (width() <= 0 || h <= 0) return;
    QImage chart(width(), h, QImage::Format_RGB32);
    // This is the empty log drawn while no samples are set.
    static const std::vector<LogSample> none;
    // The view ends at the last millisecond of the bar's second: a value of 5000 gives 5000999 ms.
    const int64_t endMs = int64_t(Scroll->value()) * 1000 + 999;
    paintStripChart(chart, samples_ ? *samples_ : none, endMs, spanMs_);
    QPainter(this).drawImage(0, 0, chart);
}
