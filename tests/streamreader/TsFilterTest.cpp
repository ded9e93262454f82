// The delivery thread: whole packets, a seamless stream across chunks, pacing to the bit rate in
// wall-clock mode (on a virtual pacing clock), full speed on virtual time, and no callback once the
// filter is gone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "TsCaptureCheck.h"
#include "TsFilter.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

TsCarrierInfo testCarrier(uint32_t bitRate) {
    TsCarrierInfo info;
    info.onid = 1;
    info.tsid = 77;
    info.provider = "Skalvion Sat";
    info.services = {{"News 24", 101, 0x100, 0x101, 0x102}, {"Sport 1", 102, 0x110, 0x111, 0x112}};
    info.orbitalPositionTenths = 192;
    info.freqKhz = 11494000;
    info.symbolRateSps = 22000000;
    info.modulationSystem = 1;
    info.modulationType = 2;
    info.fecInner = 2;
    info.bitRate = bitRate;
    return info;
}

// The callback is a plain C function pointer, so what it sees lives here.
struct Sink {
    std::mutex mutex;
    std::unique_ptr<tscheck::CaptureCheck> check;
    std::vector<std::pair<SteadyClock::time_point, uint64_t>> arrivals;  // (time, packets so far)
    std::vector<int32_t> sizes;
    std::atomic<uint64_t> packets{0};
    std::atomic<int64_t> calls{0};
    std::atomic<int> active{0};
    std::atomic<int> sleepMicros{0};
    std::atomic<TsFilter*> stopFromCallback{nullptr};
    std::atomic<int64_t> stoppedAtCall{0};          // number of the call that stopped the filter
    std::unique_ptr<TsFilter> destroyFromCallback;  // guarded by mutex

    void reset(bool withCheck) {
        std::lock_guard<std::mutex> lock(mutex);
        check = withCheck ? std::make_unique<tscheck::CaptureCheck>(std::set<uint16_t>{0x00, 0x10, 0x11, 0x14},
                                                                    std::set<uint16_t>{})
                          : nullptr;
        arrivals.clear();
        sizes.clear();
        packets = 0;
        calls = 0;
        active = 0;
        sleepMicros = 0;
        stopFromCallback = nullptr;
        stoppedAtCall = 0;
    }
};
Sink sink;

void collect(const uint8_t* data, int32_t size) {
    ++sink.active;
    {
        std::lock_guard<std::mutex> lock(sink.mutex);
        sink.sizes.push_back(size);
        if (sink.check) sink.check->feed(data, size_t(size));
        sink.packets += uint64_t(size) / 188;
        sink.arrivals.emplace_back(SteadyClock::now(), sink.packets.load());
    }
    if (const int us = sink.sleepMicros.load()) std::this_thread::sleep_for(std::chrono::microseconds(us));
    const int64_t call = sink.calls.load() + 1;
    if (TsFilter* f = sink.stopFromCallback.exchange(nullptr)) {
        f->stop();
        sink.stoppedAtCall = call;
    }
    std::unique_ptr<TsFilter> doomed;
    {
        std::lock_guard<std::mutex> lock(sink.mutex);
        doomed = std::move(sink.destroyFromCallback);
    }
    if (doomed) {
        doomed.reset();
        sink.stoppedAtCall = call;
    }
    ++sink.calls;
    --sink.active;
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = SteadyClock::now() + limit;
    while (!done()) {
        if (SteadyClock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

int64_t frozenVirtualMs() { return 90061000; }  // 1 day 1 h 1 min 1 s after the epoch

double pcrBitRate(const tscheck::CaptureCheck& check, uint16_t pid) {
    const auto& samples = check.pcr.at(pid);
    return (samples.back().first - samples.front().first) * 188.0 * 8 /
           (double(samples.back().second - samples.front().second) / 27e6);
}

TEST(TsFilter, VirtualTimeDeliversWholePacketsOfOneSeamlessStreamWithoutWaitingForTheClock) {
    sink.reset(true);
    const TsCarrierInfo info = testCarrier(38000000);
    {
        TsFilter filter(info, 3, collect, frozenVirtualMs);
        // The virtual clock never moves, yet several seconds of stream arrive.
        ASSERT_TRUE(waitFor([] { return sink.packets.load() >= 150000; }, std::chrono::seconds(30)));
    }
    std::lock_guard<std::mutex> lock(sink.mutex);
    for (int32_t size : sink.sizes) ASSERT_EQ(size % 188, 0);
    const tscheck::CaptureCheck& check = *sink.check;
    EXPECT_EQ(check.syncErrors, 0u);
    EXPECT_EQ(check.continuityErrors, 0u);
    EXPECT_EQ(check.crcErrors, 0u);
    EXPECT_NEAR(pcrBitRate(check, 0x101), info.bitRate, info.bitRate * 0.01);
    // TDT: the epoch + the virtual time read when the filter started.
    ASSERT_FALSE(check.tdtSections.empty());
    const std::vector<uint8_t>& tdt = check.tdtSections.front();
    EXPECT_EQ(tdt[3] << 8 | tdt[4], 61041 + 1);
    EXPECT_EQ(tdt[5], 0x01);
    EXPECT_EQ(tdt[6], 0x01);
    EXPECT_EQ(tdt[7], 0x01);
}

// The wall-clock mode's pacing, checked on a virtual pacing clock: its waits move the clock, so the
// schedule is exact and the test does not depend on how busy the machine is (the pacing on the real
// steady clock is measured in bench/bench_ts.cpp). A receiver that stalls for two seconds gets the
// stream from the present on, not a burst of what it missed.
std::atomic<int64_t> pacedNowNs{0};
int64_t pacedNow() { return pacedNowNs.load(); }
void pacedWaitUntil(int64_t ns) {
    // The schedule never asks to wait for a time that has passed.
    int64_t now = pacedNowNs.load();
    while (ns > now && !pacedNowNs.compare_exchange_weak(now, ns)) {
    }
}
constexpr int64_t kStallAtNs = 1000000000, kStallNs = 2000000000, kPacedEndNs = 4500000000;
std::mutex pacedMutex;
std::vector<std::pair<int64_t, uint64_t>> pacedArrivals;  // (virtual ns at the callback, packets so far)
std::unique_ptr<tscheck::CaptureCheck> pacedCheck;
bool stalled = false;
int64_t stallEndNs = 0;
void collectPaced(const uint8_t* data, int32_t size) {
    std::lock_guard<std::mutex> lock(pacedMutex);
    const int64_t now = pacedNowNs.load();
    if (now >= kPacedEndNs) return;
    pacedCheck->feed(data, size_t(size));
    pacedArrivals.emplace_back(now, (pacedArrivals.empty() ? 0 : pacedArrivals.back().second) + uint64_t(size) / 188);
    // The receiver is busy for two seconds once.
    if (!stalled && now >= kStallAtNs) {
        stalled = true;
        stallEndNs = now + kStallNs;
        pacedNowNs.store(stallEndNs);
    }
}

TEST(TsFilter, WallClockModePacesPacketsToTheBitRateOnItsClock) {
    const TsCarrierInfo info = testCarrier(6000000);
    const double packetsPerNs = info.bitRate / 1504.0 / 1e9;
    pacedNowNs = 0;
    pacedArrivals.clear();
    pacedCheck = std::make_unique<tscheck::CaptureCheck>(std::set<uint16_t>{0x00, 0x10, 0x11, 0x14}, std::set<uint16_t>{});
    stalled = false;
    stallEndNs = 0;
    const auto started = std::chrono::system_clock::now();
    {
        TsFilter filter(info, 5, collectPaced, nullptr, PacingClock{pacedNow, pacedWaitUntil});
        ASSERT_TRUE(waitFor([] { return pacedNowNs.load() >= kPacedEndNs; }, std::chrono::seconds(60)));
    }
    std::lock_guard<std::mutex> lock(pacedMutex);
    ASSERT_GT(pacedArrivals.size(), 1000u);
    ASSERT_GT(stallEndNs, 0);
    // Before the stall: packet n arrives at n / rate, never early, at most a chunk late (a hundredth of
    // a packet for the rounding of due times up to whole ns).
    const int chunk = TsFilter::kChunkPackets;
    size_t resumed = 0;
    while (resumed < pacedArrivals.size() && pacedArrivals[resumed].first < stallEndNs) {
        const auto [t, packets] = pacedArrivals[resumed++];
        ASSERT_LE(double(packets), t * packetsPerNs + chunk) << "early at " << t << " ns";
        ASSERT_GE(double(packets) + 0.01, t * packetsPerNs) << "late at " << t << " ns";
    }
    ASSERT_GT(resumed, 0u);
    ASSERT_LT(resumed, pacedArrivals.size());
    // After it: one chunk at once, then the bit rate again from the moment it resumed.
    const auto [resumeNs, atResume] = pacedArrivals[resumed];
    EXPECT_EQ(resumeNs, stallEndNs);
    EXPECT_EQ(atResume, pacedArrivals[resumed - 1].second + chunk);
    for (size_t i = resumed; i < pacedArrivals.size(); ++i) {
        const auto [t, packets] = pacedArrivals[i];
        const double expected = double(atResume) + (t - resumeNs) * packetsPerNs;
        ASSERT_LE(double(packets), expected + chunk) << "burst at " << t << " ns";
        ASSERT_GE(double(packets) + 0.01, expected) << "late at " << t << " ns";
    }
    const tscheck::CaptureCheck& check = *pacedCheck;
    EXPECT_EQ(check.continuityErrors, 0u);
    EXPECT_NEAR(pcrBitRate(check, 0x111), info.bitRate, info.bitRate * 0.01);
    // On the wall clock the TDT is the real UTC.
    ASSERT_FALSE(check.tdtSections.empty());
    const std::vector<uint8_t>& tdt = check.tdtSections.front();
    const int64_t bcdSecond = (tdt[5] >> 4) * 36000 + (tdt[5] & 15) * 3600 + (tdt[6] >> 4) * 600 + (tdt[6] & 15) * 60 +
                              (tdt[7] >> 4) * 10 + (tdt[7] & 15);
    const int64_t shown = (int64_t(tdt[3] << 8 | tdt[4]) - 40587) * 86400 + bcdSecond;
    const int64_t real = std::chrono::duration_cast<std::chrono::seconds>(started.time_since_epoch()).count();
    EXPECT_NEAR(double(shown), double(real), 2.0);
}

TEST(TsFilter, NoCallbackAfterTheFilterIsDestroyed) {
    sink.reset(false);
    sink.sleepMicros = 300;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const bool wall = round % 2 == 1;
        const int64_t before = sink.calls.load();
        {
            TsFilter filter(testCarrier(wall ? 20000000 : 5000000), uint64_t(round), collect,
                            wall ? nullptr : frozenVirtualMs);
            // Half the rounds are destroyed at once, racing the start of the thread.
            if (round % 4 < 2) {
                ASSERT_TRUE(waitFor([&] { return sink.calls.load() > before; }, std::chrono::seconds(5)));
            }
        }
        EXPECT_EQ(sink.active.load(), 0) << "a callback still running after the destructor returned";
    }
    const int64_t atEnd = sink.calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(sink.calls.load(), atEnd);
    EXPECT_EQ(sink.active.load(), 0);
}

TEST(TsFilter, StopOrDestroyFromInsideTheCallbackEndsDelivery) {
    for (const bool wall : {false, true}) {
        SCOPED_TRACE(wall ? "wall clock" : "virtual time");
        const TsFilter::NowFn now = wall ? nullptr : frozenVirtualMs;
        sink.reset(false);
        {
            TsFilter filter(testCarrier(10000000), 1, collect, now);
            sink.stopFromCallback = &filter;
            ASSERT_TRUE(waitFor([] { return sink.stoppedAtCall.load() > 0; }, std::chrono::seconds(5)));
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            EXPECT_EQ(sink.calls.load(), sink.stoppedAtCall.load());
        }
        EXPECT_EQ(sink.calls.load(), sink.stoppedAtCall.load());

        // The receiver removes the filter from its own callback (DelFilter inside the callback).
        sink.reset(false);
        {
            auto filter = std::make_unique<TsFilter>(testCarrier(10000000), 2, collect, now);
            std::lock_guard<std::mutex> lock(sink.mutex);
            sink.destroyFromCallback = std::move(filter);
        }
        ASSERT_TRUE(waitFor([] { return sink.stoppedAtCall.load() > 0; }, std::chrono::seconds(5)));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(sink.calls.load(), sink.stoppedAtCall.load());
        EXPECT_EQ(sink.active.load(), 0);
    }
}

}  // namespace
