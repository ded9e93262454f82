// One clock for every wait of the program. Real: sleeps for real. Virtual (--fast, tests):
// waits return at once and advance a virtual time that the simulated tuner reads too.
#pragma once

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t nowMs() const = 0;
    // Plain wait: no messages are processed.
    virtual void sleep(int ms) = 0;
    // Wait while the window system keeps processing messages.
    virtual void sleepWithMessages(int ms) = 0;
    // Local time of day (virtual clocks start at the real time and advance virtually).
    virtual QDateTime now() const = 0;
    virtual bool isVirtual() const = 0;
    // A script's wait: like sleepWithMessages, and the periodic timers that follow the clock (see
    // VirtualClock::follow) tick within it in order, as they would in real time.
    virtual void sleepWithTicks(int ms) { sleepWithMessages(ms); }
    // Lets `timer`'s ticks (`tick`, what its timeout runs) fall at their times on this clock. A real
    // clock needs nothing: the timer fires by itself.
    virtual void follow(QTimer* timer, std::function<void()> tick) {
        (void)timer;
        (void)tick;
    }
};

class RealClock final : public Clock {
public:
    int64_t nowMs() const override;
    void sleep(int ms) override;
    void sleepWithMessages(int ms) override;
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    bool isVirtual() const override { return false; }
};

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(QDateTime start = QDateTime::currentDateTime());
    int64_t nowMs() const override { return nowMs_.load(std::memory_order_relaxed); }
    void sleep(int ms) override;
    void sleepWithMessages(int ms) override;
    QDateTime now() const override { return start_.addMSecs(nowMs()); }
    bool isVirtual() const override { return true; }
    void advance(int64_t ms) { nowMs_.fetch_add(ms > 0 ? ms : 0, std::memory_order_relaxed); }
    // Moves the clock on by `ms` through the deadlines of the followed timers that run: each tick
    // fires at its time (the clock set to it), in time order, then the clock reaches the end. A
    // tick that fell due while another tick's work (tuner calls) moved the clock on fires right
    // after it; a timer's own ticks that its work has overtaken are skipped, as a timer skips them.
    void sleepWithTicks(int ms) override;
    // Under a virtual clock a timer fires only when real time passes; followed, it also ticks within
    // sleepWithTicks. A tick the timer fires by itself puts its next virtual deadline an interval on.
    void follow(QTimer* timer, std::function<void()> tick) override;

private:
    struct Follower {
        QPointer<QTimer> timer;
        std::function<void()> tick;
        std::optional<int64_t> dueMs;  // next tick on this clock, once the timer was seen running
    };
    QDateTime start_;
    std::atomic<int64_t> nowMs_{0};   // also read by the tuner library's stream thread
    std::vector<Follower> followers_;
    bool ticking_ = false;            // a tick runs: a wait inside it only moves the clock on
};

// Lets the window system process pending events (STOP buttons, sliders, popup menu stay live).
void pumpMessages();

// The clock the process uses; set once at start-up by main (or a test).
Clock& appClock();
void setAppClock(Clock* clock);
// C-callable time source handed to the tuner library (SimSetTimeSource).
int64_t appClockNowMs();
// C-callable: the tuner library's calls move a virtual clock on by what they cost
// (SimSetTimeAdvance); a real clock needs no help.
void appClockAdvanceMs(int64_t ms);
