/*
 * Implements the real and virtual clocks and the process-wide clock switch. RealClock reads a
 * monotonic timer started on first use and really sleeps. VirtualClock only adds to its counter,
 * and in sleepWithTicks it runs followed timers' ticks at their virtual deadlines. appClock,
 * setAppClock and the C-callable helpers all go through one current-clock pointer, which falls
 * back to the real clock when given null.
 */
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

namespace {
// The timer starts on the first call, so nowMs counts from the first time it is queried.
QElapsedTimer& monotonic() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}
RealClock defaultClock;
Clock* currentClock = &defaultClock;
}  // namespace

int64_t RealClock::nowMs() const { return monotonic().elapsed(); }

void RealClock::sleep(int ms) {
    if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

// Messages are pumped at least once, even when ms <= 0, and the wait is cut into slices of at most
// 5 ms; for 12 ms the sequence is pump, 5, pump, 5, pump, 2, pump, then stop.
void RealClock::sleepWithMessages(int ms) {
    const int64_t end = nowMs() + ms;
    do {
        pumpMessages();
        const int64_t left = end - nowMs();
        if (left <= 0) break;
        QThread::msleep(static_cast<unsigned long>(left < 5 ? left : 5));
    } while (true);
}

VirtualClock::VirtualClock(QDateTime start) : start_(std::move(start)) {}

void VirtualClock::sleep(int ms) { advance(ms); }

void VirtualClock::sleepWithMessages(int ms) {
    pumpMessages();
    advance(ms);
}

// Null timers are ignored. The timeout lambda finds its follower by index, and when the timer
// fires by itself it sets the next virtual deadline one interval after the current virtual time.
void VirtualClock::follow(QTimer* timer, std::function<void()> tick) {
    if (!timer) return;
    followers_.push_back({timer, std::move(tick), std::nullopt});
    const size_t index = followers_.size() - 1;
    QObject::connect(timer, &QTimer::timeout, timer, [this, index] {
        Follower& f = followers_[index];
        if (f.timer) f.dueMs = nowMs() + f.timer->interval();
    });
}

void VirtualClock::sleepWithTicks(int ms) {
    pumpMessages();
    const int64_t end = nowMs() + (ms > 0 ? ms : 0);
    // While a tick runs, a nested sleepWithTicks skips this loop and only moves the clock to its
    // own end.
    while (!ticking_) {
        int next = -1;
        for (size_t i = 0; i < followers_.size(); ++i) {
            Follower& f = followers_[i];
            if (!f.timer || !f.timer->isActive()) {
                f.dueMs.reset();  // stopped: a new start counts its interval from then
                continue;
            }
            if (!f.dueMs) f.dueMs = nowMs() + f.timer->interval();
            // Picks the earliest deadline; on a tie the lower index wins.
            if (next < 0 || *f.dueMs < *followers_[size_t(next)].dueMs) next = int(i);
        }
        // A deadline exactly at end still fires; one past end waits for a later call.
        if (next < 0 || *followers_[size_t(next)].dueMs > end) break;
        const int64_t due = *followers_[size_t(next)].dueMs;
        if (due > nowMs()) advance(due - nowMs());
        ticking_ = true;
        followers_[size_t(next)].tick();
        ticking_ = false;
        // The next tick an interval on; those the tick's own work has overtaken are skipped.
        Follower& f = followers_[size_t(next)];
        // The interval is at least 1 so the catch-up loop ends. For example, with due 100 and
        // interval 30, if the tick moved the clock to 175, following goes 130, 160, 190 and stops
        // at 190.
        const int64_t interval = std::max(1, f.timer ? f.timer->interval() : 1);
        int64_t following = due + interval;
        while (following < nowMs()) following += interval;
        f.dueMs = following;
    }
    // If the ticks' own work already carried the clock past end, it is not moved back.
    if (nowMs() < end) advance(end - nowMs());
}

void pumpMessages() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

Clock& appClock() { return *currentClock; }
void setAppClock(Clock* clock) { currentClock = clock ? clock : &defaultClock; }
int64_t appClockNowMs() { return currentClock->nowMs(); }
void appClockAdvanceMs(int64_t ms) {
    // Only a virtual clock moves; under a real clock this does nothing.
    if (auto* virtualClock = dynamic_cast<VirtualClock*>(currentClock)) virtualClock->advance(ms);
}
