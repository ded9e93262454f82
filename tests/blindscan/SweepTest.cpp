/*
 * Tests for the polarization sweep and the whole blind scan. They pair a FakeTunerDevice in its
 * CarrierList sky with a TestHost whose painted spectrum marks where carriers sit.
 * runPolarizationSweep steps through the positions of a SweepRange, calls the host's hooks at each
 * one, searches the tuner and writes locked carriers into a FoundCarrierTable. runBlindScan runs
 * the H sweep and then the V sweep into one table. The tests check which carriers are found, how
 * the sweep ends, and how stop, jump and box changes made during a sweep take effect.
 */
#include <gtest/gtest.h>

#include <functional>

#include "QtPrinters.h"
#include "FakeTunerDevice.h"
#include "blindscan/BlindScanSweep.h"
#include "platform/Clock.h"

namespace {
// A painted curve of 1 MHz per column from 10700 MHz with a raised block over each carrier.
class TestHost : public BlindScanHost {
public:
    // 2051 columns cover 10700 to 12750 MHz at 1 MHz each (mhzPerPixel is 1.0), so column i is
    // 10700 + i MHz.
    std::vector<float> curve;
    double threshold = 45.0;
    int32_t jumpKhz = 0;
    int32_t stopFlag = 0;
    ScanModeBoxes boxes;
    std::vector<int32_t> positions;
    std::vector<NewCarrier> found;
    // Called from onPosition, so a test can act at a chosen position just as a user acting while
    // messages are processed would.
    std::function<void(int32_t)> atPosition;  // what the "user" does while messages are processed
    std::vector<int> sweeps;                   // polarizations whose sweep started

    // Each carrier raises centre ± half its symbol rate in MHz, clamped to the curve. For example,
    // 10773000 kHz at 22 Msps gives centre 73 and half 11, so columns 62..84 become -40.
    explicit TestHost(const std::vector<SkyCarrier>& sky) : curve(2051, -60.0) {
        for (const SkyCarrier& c : sky) {
            const int centre = c.freqKhz / 1000 - 10700;
            const int half = c.symbolRateSps / 2000000;
            for (int i = std::max(0, centre - half); i <= std::min(2050, centre + half); ++i) curve[size_t(i)] = -40.0;
        }
    }
    void pumpMessages() override {}
    PositionContext readContext(int) override {
        PositionContext ctx;
        ctx.boxes = boxes;
        ctx.stopMhzText = QStringLiteral("12750");
        return ctx;
    }
    double thresholdDb() override { return threshold; }
    bool stopRequested() override { return stopFlag == 1; }
    // Returned by reference, so the sweep can read a pending jump and clear it (the stop-and-jump
    // test expects 0 afterwards).
    int32_t& jumpRequestKhz() override { return jumpKhz; }
    std::span<const float> specLast() override { return curve; }
    double mhzPerPixel() override { return 1.0; }
    void sleepMs(int) override {}
    void onPosition(int32_t pos, const PositionContext&) override {
        positions.push_back(pos);
        if (atPosition) atPosition(pos);
    }
    void onNewCarrier(const NewCarrier& c, int32_t) override { found.push_back(c); }
    void onSweepStart(int pol) override { sweeps.push_back(pol); }
};

// Four carriers are on pol 1 and counted in FoundCountV, and two are on pol 0 and counted in
// FoundCountH. At 11050 MHz, 2.2 Msps gives half 1, so its block (columns 349..351) stays apart
// from the 11000 MHz block (285..315).
const std::vector<SkyCarrier> kSky = {
    {10773000, 1, 22000000}, {10847000, 0, 27500000}, {11000000, 1, 30000000},
    {11050000, 1, 2200000},  {11750000, 0, 27500000}, {12700000, 1, 5000000},
};
}  // namespace

TEST(PolarizationSweep, FindsExactlyTheCarriersOfEachPolarization) {
    for (int pol : {0, 1}) {
        FakeTunerDevice tuner{FakeTunerDevice::Sky::CarrierList};
        VirtualClock clock;
        tuner.sky = kSky;
        TestHost host(kSky);
        FoundCarrierTable table;
        ScanRunState run;
        SignalInfoRec rec{};
        const SweepRange range = sweepRange(10700, 12750, 15, 1.0f);
        EXPECT_EQ(runPolarizationSweep(pol, range, host, tuner, clock, rec, run, table), SweepEnd::Finished);
        std::vector<int32_t> expected, got;
        for (const SkyCarrier& c : kSky)
            if (c.pol == pol) expected.push_back(c.freqKhz / 100);
        for (int n = 1; n <= table.TransponderCount; ++n) got.push_back(table.FoundFreq[n]);
        EXPECT_EQ(got, expected) << "pol " << pol;
        EXPECT_EQ(pol == 1 ? table.FoundCountV : table.FoundCountH, int(expected.size()));
        for (int32_t p : host.positions) EXPECT_LE(p, range.endPos);
        // The fake clears presetOk if any BLScanEx record arrived without the preset (unlocked,
        // SNR -10, its polarization, SR 0).
        EXPECT_TRUE(tuner.presetOk);
    }
}

TEST(PolarizationSweep, StopAndJumpRequestsDuringTheSweep) {
    FakeTunerDevice tuner{FakeTunerDevice::Sky::CarrierList};
    VirtualClock clock;
    tuner.sky = kSky;
    TestHost host(kSky);
    FoundCarrierTable table;
    ScanRunState run;
    SignalInfoRec rec{};
    // Jump from the start to 11700 MHz: the V carriers below are skipped.
    host.atPosition = [&](int32_t pos) {
        // Positions are in 100 kHz units: 107000 is the first position, 10700 MHz, and the next
        // position is expected at the jump target, 117000.
        if (pos == 107000) host.jumpKhz = 11700000;
        // 12500 MHz lies before the only V carrier above 11700 MHz, so the table stays empty.
        if (pos >= 125000) host.stopFlag = 1;
    };
    EXPECT_EQ(runPolarizationSweep(1, sweepRange(10700, 12750, 15, 1.0f), host, tuner, clock, rec, run, table), SweepEnd::Stopped);
    EXPECT_EQ(host.positions.at(1), 117000);
    EXPECT_EQ(host.jumpKhz, 0);
    EXPECT_EQ(table.TransponderCount, 0);  // stopped before 12700 MHz
    // A jump target of 250000 kHz or less is ignored and stays pending.
    TestHost idle(kSky);
    // A pending jump of 250000 kHz or less is expected to be left in place and not taken.
    idle.jumpKhz = 250000;
    ScanRunState run2;
    EXPECT_EQ(runPolarizationSweep(0, sweepRange(10700, 10800, 15, 1.0f), idle, tuner, clock, rec, run2, table), SweepEnd::Finished);
    EXPECT_EQ(idle.jumpKhz, 250000);
}

TEST(PolarizationSweep, LibraryFailureEndsTheSweepAndFullTableStopsIt) {
    FakeTunerDevice failing{FakeTunerDevice::Sky::CarrierList};
    VirtualClock failingClock;
    // The first search answers 0, which ends the sweep after exactly one BLScanEx call.
    failing.script.push_back({0, SignalInfoRec{}});
    TestHost host(kSky);
    FoundCarrierTable table;
    ScanRunState run;
    SignalInfoRec rec{};
    EXPECT_EQ(runPolarizationSweep(1, sweepRange(10700, 12750, 15, 1.0f), host, failing, failingClock, rec, run, table),
              SweepEnd::LibraryFailed);
    EXPECT_EQ(failing.searchedKhz.size(), 1u);

    FakeTunerDevice tuner{FakeTunerDevice::Sky::CarrierList};

    VirtualClock clock;
    tuner.sky = kSky;
    // One row short of full: the first carrier found fills the table and the sweep reports
    // TableFull.
    table.TransponderCount = FoundCarrierTable::kRows - 1;
    ScanRunState run2;
    TestHost host2(kSky);
    EXPECT_EQ(runPolarizationSweep(1, sweepRange(10700, 12750, 15, 1.0f), host2, tuner, clock, rec, run2, table),
              SweepEnd::TableFull);
    EXPECT_EQ(table.TransponderCount, FoundCarrierTable::kRows);
}

TEST(PolarizationSweep, BoxesChangedDuringTheSweepApplyAtTheNextPosition) {
    FakeTunerDevice tuner{FakeTunerDevice::Sky::CarrierList};
    VirtualClock clock;
    TestHost host(kSky);
    // The tuner's sky is empty here, so every search fails to lock and the sweep advances by its
    // plain step.
    host.curve.assign(2051, -40.0);  // every column passes; nothing locks
    host.atPosition = [&](int32_t pos) {
        // Set while 10730 MHz is served: that search still uses a 15000 kHz band, and 10745 MHz
        // uses 1500 kHz.
        if (pos >= 107300) host.boxes.scanFactor = 0.1f;
    };
    FoundCarrierTable table;
    ScanRunState run;
    SignalInfoRec rec{};
    runPolarizationSweep(0, sweepRange(10700, 10760, 15, 1.0f), host, tuner, clock, rec, run, table);
    // The box is ticked while position 10730 MHz is served: it takes effect at the next position.
    ASSERT_GE(tuner.bandArgs.size(), 5u);
    EXPECT_EQ(tuner.searchedKhz[0], 10700000);
    EXPECT_EQ(tuner.searchedKhz[1], 10715000);
    EXPECT_EQ(tuner.searchedKhz[2], 10730000);
    EXPECT_EQ(tuner.bandArgs[2], 15000);
    EXPECT_EQ(tuner.searchedKhz[3], 10745000);
    EXPECT_EQ(tuner.bandArgs[3], 1500);
    EXPECT_EQ(tuner.searchedKhz[4], 10746500);  // and a 1.5 MHz step
}


TEST(BlindScan, BothPolarizationsAccumulateAndStopSkipsTheSecondSweep) {
    FakeTunerDevice tuner{FakeTunerDevice::Sky::CarrierList};
    VirtualClock clock;
    tuner.sky = kSky;
    FoundCarrierTable table;
    SignalInfoRec rec{};
    TestHost host(kSky);
    // The sweeps list shows H (0) runs before V (1). The two sweeps together find all six
    // carriers.
    const BlindScanSummary all = runBlindScan({true, true, sweepRange(10700, 12750, 15, 1.0f)}, host, tuner, clock, rec, table);
    EXPECT_EQ(all.end, SweepEnd::Finished);
    EXPECT_EQ(all.found, 6);
    EXPECT_EQ(host.sweeps, (std::vector<int>{0, 1}));
    EXPECT_EQ(table.FoundCountH, 2);
    EXPECT_EQ(table.FoundCountV, 4);

    TestHost stopping(kSky);
    stopping.atPosition = [&](int32_t pos) {
        // The stop arrives during the H sweep after 10847 MHz has been found, so the V sweep never
        // starts.
        if (pos > 110000) stopping.stopFlag = 1;
    };
    FoundCarrierTable second;
    const BlindScanSummary stopped = runBlindScan({true, true, sweepRange(10700, 12750, 15, 1.0f)}, stopping, tuner, clock, rec, second);
    EXPECT_EQ(stopped.end, SweepEnd::Stopped);
    EXPECT_EQ(stopping.sweeps, std::vector<int>{0});
    EXPECT_EQ(second.TransponderCount, 1);  // 10847 H only

    // A failed library call ends the H sweep only; V follows.
    FakeTunerDevice failing{FakeTunerDevice::Sky::CarrierList};
    VirtualClock failingClock;
    failing.sky = kSky;
    // Only the first search fails, which ends the H sweep. The V sweep then searches the full sky
    // and finds all four of its carriers.
    failing.script.push_back({0, SignalInfoRec{}});
    TestHost host3(kSky);
    FoundCarrierTable third;
    runBlindScan({true, true, sweepRange(10700, 12750, 15, 1.0f)}, host3, failing, failingClock, rec, third);
    EXPECT_EQ(host3.sweeps, (std::vector<int>{0, 1}));
    EXPECT_EQ(third.FoundCountH, 0);
    EXPECT_EQ(third.FoundCountV, 4);
}

TEST(BlindScan, RefusalsAndLabels) {
    // A non-empty text means the scan is refused. Of the three cases shown, only (2.0, false) is
    // allowed.
    EXPECT_FALSE(blindScanRefusal(0.0, false).isEmpty());
    EXPECT_FALSE(blindScanRefusal(2.0, true).isEmpty());
    EXPECT_TRUE(blindScanRefusal(2.0, false).isEmpty());
    // 12999 reads as "12s", so the value is cut to whole seconds. The " K=" part appears only when
    // the second argument is non-zero.
    EXPECT_EQ(scanPositionLabel(12999, 0), QStringLiteral("12s "));
    EXPECT_EQ(scanPositionLabel(12999, 5), QStringLiteral("12s  K=5"));
    // The progress label always shows K, even when it is 0.
    EXPECT_EQ(scanProgressLabel(61000, 0), QStringLiteral("61s  K=0"));
}
