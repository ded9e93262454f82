// Timers that follow the program's clock: under a virtual clock a script's wait fires their ticks in
// order at their times; a stopped timer does not tick; the tick's own cost moves the clock on.
#include <gtest/gtest.h>

#include <QTimer>

#include "platform/Clock.h"

namespace {

TEST(ClockTicks, AVirtualWaitFiresAFollowedTimerAtEachIntervalInOrder) {
    VirtualClock clock;
    QTimer meters, log;
    meters.setInterval(500);
    log.setInterval(2000);
    std::vector<std::pair<char, int64_t>> ticks;
    clock.follow(&meters, [&] {
        ticks.push_back({'m', clock.nowMs()});
        clock.advance(20);  // what a tick's tuner calls cost
    });
    clock.follow(&log, [&] { ticks.push_back({'l', clock.nowMs()}); });
    meters.start();
    log.start();
    clock.sleepWithTicks(4100);
    EXPECT_EQ(clock.nowMs(), 4100);
    std::vector<std::pair<char, int64_t>> expected;
    for (int64_t t = 500; t <= 4000; t += 500) {
        expected.push_back({'m', t});
        if (t % 2000 == 0) expected.push_back({'l', t + 20});  // after the meter tick of the same time
    }
    EXPECT_EQ(ticks, expected);
}

// One followed timer: a stopped one does not tick and a restart counts its interval from then; a
// tick that costs more than the interval skips the ticks it missed.
TEST(ClockTicks, AFollowedTimerTicksFromItsStartAndSkipsWhatALongTickMissed) {
    struct Case {
        const char* what;
        int intervalMs;
        int64_t tickCostMs;     // how far each tick moves the clock on
        size_t stopAfterTicks;  // the tick stops its own timer after this many (0: never)
        int idleMs;             // waited before the timer starts: no tick meanwhile
        int waitMs;             // waited after the start
        std::vector<int64_t> ticksAt;
        int64_t endMs;
    };
    const Case cases[] = {
        {"stopped, then restarted", 1000, 0, 2, 5000, 5000, {6000, 7000}, 10000},
        // 100 (to 350), 400 (to 650), 700 (to 950), 1000 (to 1250)
        {"a tick longer than its interval", 100, 250, 0, 0, 1000, {100, 400, 700, 1000}, 1250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualClock clock;
        QTimer t;
        t.setInterval(c.intervalMs);
        std::vector<int64_t> at;
        clock.follow(&t, [&] {
            at.push_back(clock.nowMs());
            clock.advance(c.tickCostMs);
            if (at.size() == c.stopAfterTicks) t.stop();
        });
        clock.sleepWithTicks(c.idleMs);
        EXPECT_TRUE(at.empty());
        t.start();
        clock.sleepWithTicks(c.waitMs);
        EXPECT_EQ(at, c.ticksAt);
        EXPECT_EQ(clock.nowMs(), c.endMs);
    }
}

}  // namespace
