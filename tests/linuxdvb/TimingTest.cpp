// The back-end's waits on the fake demodulator's virtual clock: lock wait by symbol rate,
// the DiSEqC sequence with the tone, level readings at the tuned carrier.
#include <linux/dvb/frontend.h>

#include "DvbBench.h"

using namespace skytest;
using namespace dvbtest;

namespace {

struct LockWait {
    const char* name;
    const char* profile;
    bool lockElsewhereFirst;  // a lock before shows whether the driver reports the carrier early
    bool blind;
    int32_t freqKhz, pol, rateSps;
    bool locks;
    int64_t minMs, maxMs;  // virtual time of the call
};

const LockWait kWaits[] = {
    // 300-700 ms to lock, seen at the next status read (15-20 ms and a 20 ms pause).
    {"27.5 MS/s locks", "generous", false, false, 11034000, 0, 27500000, true, 300, 700 + 40 + 20},
    // The driver showed its carrier bit before its lock: no carrier after a third of the 1.5 s
    // budget means nothing to lock, for either system.
    {"27.5 MS/s, nothing there, carrier bit known", "generous", true, false, 11600000, 0, 27500000, false, 500,
     500 + 40 + 20},
    // Before any partial status was seen, and on a driver that sets every bit at lock only, the
    // whole budget goes to each delivery system in turn.
    {"27.5 MS/s, nothing there, fresh frontend", "generous", false, false, 11600000, 0, 27500000, false, 3000,
     3000 + 2 * 40 + 20},
    {"27.5 MS/s, nothing there, all-or-nothing status", "m88ds3103", true, false, 11600000, 0, 27500000, false, 3000,
     3000 + 2 * 40 + 20},
    // At 1 MS/s the acquisition takes 1.5-3.5 s.
    {"1 MS/s locks after seconds", "generous", false, true, 11198400, 1, 1000000, true, 1500, 3500 + 40 + 20},
};

TEST(LinuxDvbTiming, TheLockWaitFollowsTheDemodulatorsAcquisitionTime) {
    for (const LockWait& w : kWaits) {
        SCOPED_TRACE(w.name);
        Bench b(scenario(), profile(w.profile));
        ASSERT_TRUE(b.start());
        ASSERT_TRUE(b.diseqc({0xE0, 0x10, 0x38, 0xF0}));
        if (w.lockElsewhereFirst) {
            ASSERT_NE(b.tuner.setChannel(11034000, 27500000, 0, kLo1, kLo2, kSwitch), 0);
        }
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

TEST(LinuxDvbTiming, ADriverThatSetsEveryStatusBitAtLockOnlyIsGivenTheWholeBudget) {
    // The M88DS3103 reads one lock register: nothing before lock. Its 300-700 ms acquisitions
    // must not be cut at a third of the 1.5 s budget.
    Bench b(scenario(), profile("m88ds3103"));
    ASSERT_TRUE(b.start());
    ASSERT_TRUE(b.diseqc({0xE0, 0x10, 0x38, 0xF0}));
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(b.tuner.setChannel(11034000, 27500000, 0, kLo1, kLo2, kSwitch), 0);
        SignalInfoRec r{};
        ASSERT_NE(b.tuner.signalInfo(&r), 0);
        EXPECT_NE(r.Locked, 0);
    }
}

TEST(LinuxDvbTiming, ACarrierIsTunedWithEachDeliverySystemUntilOneLocksAndThatOneFirstNextTime) {
    struct Case {
        const char* profile;
        std::vector<uint32_t> firstTune, secondTune;
    };
    // A DVB-S carrier: the M88DS3103 finds it only as SYS_DVBS; a demodulator that searches both
    // systems locks it at the first try.
    const Case cases[] = {{"m88ds3103", {SYS_DVBS2, SYS_DVBS}, {SYS_DVBS}}, {"generous", {SYS_DVBS2}, {SYS_DVBS2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        Bench b(scenario(), profile(c.profile));
        ASSERT_TRUE(b.start());
        ASSERT_TRUE(b.diseqc({0xE0, 0x10, 0x38, 0xF0}));
        for (const std::vector<uint32_t>* expected : {&c.firstTune, &c.secondTune}) {
            const size_t from = b.core.tunedSystems().size();
            ASSERT_NE(b.tuner.setChannel(10971000, 29700000, 1, kLo1, kLo2, kSwitch), 0);
            const std::vector<uint32_t> all = b.core.tunedSystems();
            EXPECT_EQ(std::vector<uint32_t>(all.begin() + long(from), all.end()), *expected);
            SignalInfoRec r{};
            ASSERT_NE(b.tuner.signalInfo(&r), 0);
            ASSERT_NE(r.Locked, 0);
            EXPECT_EQ(r.Standard, 1);  // reported as DVB-S
        }
    }
}

TEST(LinuxDvbTiming, ABlindSearchForOneStandardTunesOnlyItsSystem) {
    struct Case {
        int32_t standard;
        uint32_t system;
        bool locks;  // the carrier is DVB-S
    };
    for (const Case& c : {Case{1, SYS_DVBS, true}, Case{2, SYS_DVBS2, false}}) {
        SCOPED_TRACE(c.standard);
        Bench b(scenario(), profile("m88ds3103"));
        ASSERT_TRUE(b.start());
        ASSERT_TRUE(b.diseqc({0xE0, 0x10, 0x38, 0xF0}));
        SignalInfoRec r{};
        ASSERT_NE(b.tuner.blindScan(10971000, 1000, 1, kLo1, kLo2, kSwitch, 29700000, c.standard, &r), 0);
        EXPECT_EQ(r.Locked != 0, c.locks);
        for (uint32_t system : b.core.tunedSystems()) EXPECT_EQ(system, c.system);
    }
}

TEST(LinuxDvbTiming, LevelReadingsAfterARetuneBelongToTheNewFrequencyOnATunerThatCachesThem) {
    // The TS2020 refreshes its strength every 2 s: until then a retuned reading is the previous
    // frequency's. The readings must be those of a tuner that measures at each read, whether
    // the retune was a level reading's or a Set Channel's (read by the meters).
    const int32_t freqs[] = {11034000, 11300000, 11600000, 11034000, 11600000};
    auto levels = [&](const char* name) {
        Bench b(scenario(), profile(name));
        EXPECT_TRUE(b.start());
        EXPECT_TRUE(b.diseqc({0xE0, 0x10, 0x38, 0xF0}));
        std::vector<double> out;
        for (int32_t f : freqs) {
            double level = 0;
            EXPECT_NE(b.tuner.rfScan(f, 0, kLo1, kLo2, kSwitch, &level), 0);
            out.push_back(level);
        }
        EXPECT_NE(b.tuner.setChannel(11034000, 27500000, 0, kLo1, kLo2, kSwitch), 0);
        int32_t meter = 0;
        EXPECT_NE(b.tuner.getSignalEx(nullptr, nullptr, &meter, nullptr, nullptr), 0);
        out.push_back(meter);
        return out;
    };
    const std::vector<double> fresh = levels("generous");
    const std::vector<double> cached = levels("m88ds3103");
    ASSERT_EQ(cached.size(), fresh.size());
    for (size_t i = 0; i < fresh.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(cached[i], fresh[i], 0.05);
    }
    EXPECT_GT(std::abs(fresh[0] - fresh[2]), 3.0);  // a carrier and the floor: readings that differ
}

TEST(LinuxDvbTiming, DiseqcGoesOutWithTheToneOffAndQuietTimeOnEachSide) {
    struct Case {
        const char* profile;
        int64_t messageMs;  // the ioctl's time for 4 bytes
    };
    // 4 bytes of 13.5 ms on the bus; the STV090x sees its FIFO drained at its next 10 ms poll.
    for (const Case& c : {Case{"generous", 54}, Case{"stv090x", 60}}) {
        SCOPED_TRACE(c.profile);
        Bench b(scenario(), profile(c.profile));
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
        EXPECT_EQ(events[2].atMs, t0 + 15 + c.messageMs + 15);
    }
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
