#include "platform/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {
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

void pumpMessages() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

Clock& appClock() { return *currentClock; }
void setAppClock(Clock* clock) { currentClock = clock ? clock : &defaultClock; }
int64_t appClockNowMs() { return currentClock->nowMs(); }
void appClockAdvanceMs(int64_t ms) {
    if (auto* virtualClock = dynamic_cast<VirtualClock*>(currentClock)) virtualClock->advance(ms);
}
