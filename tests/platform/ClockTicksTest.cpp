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

TEST(ClockTicks, AStoppedTimerDoesNotTickAndARestartCountsFromThen) {
    VirtualClock clock;
    QTimer t;
    t.setInterval(1000);
    std::vector<int64_t> at;
    clock.follow(&t, [&] {
        at.push_back(clock.nowMs());
        if (at.size() == 2) t.stop();
    });
    clock.sleepWithTicks(5000);
    EXPECT_TRUE(at.empty());
    t.start();
    clock.sleepWithTicks(5000);
    EXPECT_EQ(at, (std::vector<int64_t>{6000, 7000}));
    EXPECT_EQ(clock.nowMs(), 10000);
}

TEST(ClockTicks, ATickLongerThanItsIntervalSkipsTheMissedTicks) {
    VirtualClock clock;
    QTimer t;
    t.setInterval(100);
    std::vector<int64_t> at;
    clock.follow(&t, [&] {
        at.push_back(clock.nowMs());
        clock.advance(250);
    });
    t.start();
    clock.sleepWithTicks(1000);
    // 100 (to 350), 400 (to 650), 700 (to 950), 1000 (to 1250)
    EXPECT_EQ(at, (std::vector<int64_t>{100, 400, 700, 1000}));
    EXPECT_EQ(clock.nowMs(), 1250);
}

}  // namespace
