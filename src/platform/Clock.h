// One clock for every wait of the program. Real: sleeps for real. Virtual (--fast, tests):
// waits return at once and advance a virtual time that the simulated tuner reads too.
#pragma once

#include <QDateTime>
#include <atomic>
#include <cstdint>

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

private:
    QDateTime start_;
    std::atomic<int64_t> nowMs_{0};   // also read by the tuner library's stream thread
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
