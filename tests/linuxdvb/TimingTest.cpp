// The back-end's waits on the fake demodulator's virtual clock: lock wait by symbol rate,
// the DiSEqC sequence with the tone, level readings at the tuned carrier.
#include <linux/dvb/frontend.h>

#include "DvbBench.h"

using namespace skytest;
using namespace dvbtest;

namespace {

struct LockWait {
    const char* name;
    bool blind;
    int32_t freqKhz, pol, rateSps;
    bool locks;
    int64_t minMs, maxMs;  // virtual time of the call
};

const LockWait kWaits[] = {
    // 300-700 ms to lock, seen at the next status read (15-20 ms and a 20 ms pause).
    {"27.5 MS/s locks", false, 11034000, 0, 27500000, true, 300, 700 + 40 + 20},
    // No carrier after a third of the 1.5 s timeout: given up there.
    {"27.5 MS/s, nothing there", false, 11600000, 0, 27500000, false, 500, 500 + 40 + 20},
    // At 1 MS/s the acquisition takes 1.5-3.5 s.
    {"1 MS/s locks after seconds", true, 11198400, 1, 1000000, true, 1500, 3500 + 40 + 20},
};

TEST(LinuxDvbTiming, TheLockWaitFollowsTheDemodulatorsAcquisitionTime) {
    for (const LockWait& w : kWaits) {
        SCOPED_TRACE(w.name);
        Bench b(scenario());
        ASSERT_TRUE(b.start());
        ASSERT_TRUE(b.diseqc({0xE0, 0x10, 0x38, 0xF0}));
        const int64_t before = b.core.nowMs();
        SignalInfoRec r{};
        if (w.blind) {
            ASSERT_NE(b.tuner.blindScan(w.freqKhz, 1000, w.pol, kLo1, kLo2, kSwitch, w.rateSps, &r), 0);
        } else {
            ASSERT_NE(b.tuner.setChannel(w.freqKhz, w.rateSps, w.pol, kLo1, kLo2, kSwitch), 0);
            ASSERT_NE(b.tuner.signalInfo(&r), 0);
        }
        const int64_t took = b.core.nowMs() - before;
        EXPECT_EQ(r.Locked != 0, w.locks);
        EXPECT_GE(took, w.minMs);
        EXPECT_LE(took, w.maxMs);
    }
}

TEST(LinuxDvbTiming, DiseqcGoesOutWithTheToneOffAndQuietTimeOnEachSide) {
    Bench b(scenario());
    ASSERT_TRUE(b.start());
    ASSERT_NE(b.tuner.setChannel(12130000, 45000000, 1, kLo1, kLo2, kSwitch), 0);  // high band: tone on
    const size_t first = b.core.secEvents().size();
    const int64_t t0 = b.core.nowMs();
    ASSERT_TRUE(b.diseqc({0xE0, 0x10, 0x38, 0xF4}));
    const std::vector<FakeDvbCore::SecEvent> all = b.core.secEvents();
    const std::vector<FakeDvbCore::SecEvent> events(all.begin() + long(first), all.end());
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].what, "tone off");
    EXPECT_EQ(events[0].atMs, t0);
    EXPECT_EQ(events[1].what, "diseqc E0 10 38 F4");
    EXPECT_EQ(events[1].atMs, t0 + 15);
    EXPECT_EQ(events[2].what, "tone on");
    EXPECT_EQ(events[2].atMs, t0 + 15 + 54 + 15);  // 4 bytes of 13.5 ms on the bus
}

TEST(LinuxDvbTiming, TheFirstDiseqcMessagePowersTheLnbFirst) {
    Bench b(scenario());
    ASSERT_TRUE(b.start());
    ASSERT_TRUE(b.diseqc({0xE0, 0x10, 0x38, 0xF0}));
    const std::vector<FakeDvbCore::SecEvent> events = b.core.secEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].what, "voltage 13");
    EXPECT_EQ(events[1].what, "tone off");
    EXPECT_EQ(events[2].what, "diseqc E0 10 38 F0");  // the tone was off: it stays off
}

TEST(LinuxDvbTiming, ALevelReadingAtTheTunedCarrierKeepsItsLockAndOneElsewhereRetunes) {
    Bench b(scenario());
    ASSERT_TRUE(b.start());
    ASSERT_NE(b.tuner.setChannel(11034000, 27500000, 0, kLo1, kLo2, kSwitch), 0);
    const size_t tunes = b.core.tunes().size();
    double level = 0;
    float snr = 0, ber = 0;
    ASSERT_NE(b.tuner.rfScan(11034000, 0, kLo1, kLo2, kSwitch, &level), 0);
    EXPECT_EQ(b.core.tunes().size(), tunes);
    EXPECT_NE(b.tuner.getSignal(&snr, &ber), 0);

    ASSERT_NE(b.tuner.rfScan(11060000, 0, kLo1, kLo2, kSwitch, &level), 0);
    ASSERT_EQ(b.core.tunes().size(), tunes + 1);
    EXPECT_EQ(b.core.tunes().back(), std::make_pair(uint32_t(11060000 - kLo1), uint32_t(1000000)));
    EXPECT_EQ(b.tuner.getSignal(&snr, &ber), 0);
}

TEST(LinuxDvbTiming, AStreamSelectionRetunesTheTunedCarrierOnlyWhenItChanges) {
    Bench b(scenario());
    ASSERT_TRUE(b.start());
    ASSERT_NE(b.tuner.plsSelect(1, 8), 0);
    ASSERT_NE(b.tuner.setChannel(11427000, 30000000, 0, kLo1, kLo2, kSwitch), 0);
    const size_t tunes = b.core.tunes().size();
    ASSERT_NE(b.tuner.misSelect(0, 0, 0), 0);  // all streams: as tuned
    EXPECT_EQ(b.core.tunes().size(), tunes);
    ASSERT_NE(b.tuner.misSelect(-1, 5, 255), 0);
    EXPECT_EQ(b.core.tunes().size(), tunes + 1);
    SignalInfoRec r{};
    ASSERT_NE(b.tuner.signalInfo(&r), 0);
    ASSERT_NE(r.Locked, 0);
    ASSERT_EQ(r.StreamCount, 1);
    EXPECT_EQ(r.StreamIds[0], 5);
}

}  // namespace
