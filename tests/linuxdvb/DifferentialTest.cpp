// The same scenarios through the simulated library and through the Linux DVB back-end on the
// fake DVB core, on each of its driver profiles: the answers agree within what each call can do
// on a mainline driver (the back-end cannot know the frame length, the coding mode or the list
// of input streams) and within what the profile's driver offers.
#include <algorithm>
#include <cmath>

#include "DvbBench.h"
#include "PlsCode.h"

using namespace skytest;
using namespace dvbtest;

namespace {

// A scene either tunes straight to a channel, or blind-searches around a frequency.
enum class Call { SetChannel, BlindScan };

// searchKhz is used only by BlindScan; for it rateSps is a hint. locks is the lock state both
// sides must report.
struct Scene {
    const char* name;
    Call call;
    uint8_t committedData;  // E0 10 38 data: F0 the Ku LNB, F4 the inverted C-band LNB
    int32_t freqKhz, pol, lo1, lo2, rateSps, searchKhz;
    int plsMode;  // -1: no PLSSel
    int32_t plsCode;
    int stream;  // -1: no MISSel
    bool locks;
};

// The root-code scene converts gold code 8 with plsGoldToRoot, so it must lock like the gold
// scene, while gold code 9 must not. 11600000 is the one frequency where the blind search finds
// nothing.
const Scene kScenes[] = {
    {"low band 8PSK", Call::SetChannel, 0xF0, 11034000, 0, kLo1, kLo2, 27500000, 0, -1, 0, -1, true},
    {"high band QPSK 45 MS/s", Call::SetChannel, 0xF0, 12130000, 1, kLo1, kLo2, 45000000, 0, -1, 0, -1, true},
    {"DVB-S low band", Call::SetChannel, 0xF0, 10971000, 1, kLo1, kLo2, 29700000, 0, -1, 0, -1, true},
    {"C band, inverted LNB", Call::SetChannel, 0xF4, 3840000, 1, kCLoKhz, kCLoKhz, 27500000, 0, -1, 0, -1, true},
    {"PLS gold code", Call::SetChannel, 0xF0, 11427000, 0, kLo1, kLo2, 30000000, 0, 1, 8, -1, true},
    {"PLS root code", Call::SetChannel, 0xF0, 11427000, 0, kLo1, kLo2, 30000000, 0, 0, int32_t(plsGoldToRoot(8)), -1,
     true},
    {"PLS wrong code", Call::SetChannel, 0xF0, 11427000, 0, kLo1, kLo2, 30000000, 0, 1, 9, -1, false},
    {"multistream, stream 2", Call::SetChannel, 0xF0, 11427000, 0, kLo1, kLo2, 30000000, 0, 1, 8, 2, true},
    {"below its threshold", Call::SetChannel, 0xF0, 12300000, 0, kLo1, kLo2, 22000000, 0, -1, 0, -1, false},
    {"blind search, hinted 1 MS/s", Call::BlindScan, 0xF0, 11198400, 1, kLo1, kLo2, 1000000, 1000, -1, 0, -1, true},
    {"blind search, common rate", Call::BlindScan, 0xF0, 11035000, 0, kLo1, kLo2, 1000000, 10000, -1, 0, -1, true},
    {"blind search, C band", Call::BlindScan, 0xF4, 3843000, 1, kCLoKhz, kCLoKhz, 27500000, 10000, -1, 0, -1, true},
    {"blind search, nothing in the band", Call::BlindScan, 0xF0, 11600000, 0, kLo1, kLo2, 27500000, 10000, -1, 0, -1,
     false},
};

// The record starts zeroed, so fields a call leaves alone compare equal on both sides.
struct Answer {
    int32_t tuned = 0, signal = 0;
    float snr = 0, ber = 0;
    double levelDbm = 0;
    SignalInfoRec record{};
};

// The steps of a scene on either side: the same calls in the same order.
template <typename Api>
Answer run(const Scene& s, Api& api) {
    // The order is fixed: DiSEqC, then PLS and MIS if the scene asks for them, then the RF level,
    // then the tune. Selections therefore precede tuning on both sides.
    Answer a;
    EXPECT_TRUE(api.diseqc(s.committedData));
    if (s.plsMode >= 0) {
        EXPECT_NE(api.pls(uint8_t(s.plsMode), s.plsCode), 0);
    }
    if (s.stream >= 0) {
        // MIS must succeed exactly where the side has a stream filter: always on the simulator,
        // and on the back-end only if the profile is multistream.
        EXPECT_EQ(api.mis(-1, uint8_t(s.stream), 255) != 0, api.hasStreamFilter);
    }
    EXPECT_NE(api.rfScan(s.freqKhz, s.pol, s.lo1, s.lo2, &a.levelDbm), 0);
    // Seeds the record's frequency before the call fills it in, as lock() does in the feed report
    // test.
    a.record.FreqKhz = s.freqKhz;
    if (s.call == Call::SetChannel) {
        a.tuned = api.setChannel(s.freqKhz, s.rateSps, s.pol, s.lo1, s.lo2);
        a.signal = api.signal(&a.snr, &a.ber);
        EXPECT_NE(api.info(&a.record), 0);
    } else {
        a.tuned = api.blindScan(s.freqKhz, s.searchKhz, s.pol, s.lo1, s.lo2, s.rateSps, &a.record);
    }
    return a;
}

// Forwards to the simulated library's functions, filling the extra arguments with kSwitch and
// zeros.
struct SimulatorSide {
    bool hasStreamFilter = true;
    bool diseqc(uint8_t data) { return sendDiseqc({0xE0, 0x10, 0x38, data}); }
    int32_t pls(uint8_t mode, int32_t code) { return PLSSel(mode, code); }
    int32_t mis(int32_t enable, uint8_t id, uint8_t mask) { return MISSel(enable, id, mask); }
    int32_t rfScan(int32_t f, int32_t pol, int32_t lo1, int32_t lo2, double* level) {
        return RFScan(f, pol, lo1, lo2, kSwitch, level);
    }
    int32_t setChannel(int32_t f, int32_t rate, int32_t pol, int32_t lo1, int32_t lo2) {
        return SetChannelExEx(f, rate, pol, 0, lo1, lo2, kSwitch, 0, 0, 0, 0);
    }
    int32_t signal(float* snr, float* ber) { return GetSignalEx(snr, ber); }
    int32_t info(SignalInfoRec* r) { return SignalInfo(r); }
    int32_t blindScan(int32_t f, int32_t band, int32_t pol, int32_t lo1, int32_t lo2, int32_t rate, SignalInfoRec* r) {
        return BLScanEx(f, band, pol, lo1, lo2, kSwitch, rate, 0, r);
    }
};

// Holds a reference to the Bench, which must outlive it; hasStreamFilter comes from the profile.
struct BackendSide {
    Bench& b;
    bool hasStreamFilter;
    bool diseqc(uint8_t data) { return b.diseqc({0xE0, 0x10, 0x38, data}); }
    int32_t pls(uint8_t mode, int32_t code) { return b.tuner.plsSelect(mode, code); }
    int32_t mis(int32_t enable, uint8_t id, uint8_t mask) { return b.tuner.misSelect(enable, id, mask); }
    int32_t rfScan(int32_t f, int32_t pol, int32_t lo1, int32_t lo2, double* level) {
        return b.tuner.rfScan(f, pol, lo1, lo2, kSwitch, level);
    }
    int32_t setChannel(int32_t f, int32_t rate, int32_t pol, int32_t lo1, int32_t lo2) {
        return b.tuner.setChannel(f, rate, pol, lo1, lo2, kSwitch);
    }
    int32_t signal(float* snr, float* ber) { return b.tuner.getSignal(snr, ber); }
    int32_t info(SignalInfoRec* r) { return b.tuner.signalInfo(r); }
    int32_t blindScan(int32_t f, int32_t band, int32_t pol, int32_t lo1, int32_t lo2, int32_t rate, SignalInfoRec* r) {
        return b.tuner.blindScan(f, band, pol, lo1, lo2, kSwitch, rate, r);
    }
};

// What a profile's driver cannot give, from its traits: a stream filter (MISSEL), readings in
// known units (v3 only: relative, on the fake's scale that the back-end assumes, so the numbers
// still agree), error counters before the FEC, a BER at all.
struct ProfileExpectation {
    bool streamFilter, relative, preBer, ber;
};

ProfileExpectation expectationOf(const FakeDvbCore::FrontendTraits& t) {
    // Relative meters are expected exactly when the driver has no statistics. PreBer needs both
    // statistics and pre-error counters; a BER needs statistics.
    return {t.multistream, !t.statistics, t.statistics && t.preErrorCounters, t.statistics};
}

// Every profile is run against every scene. Each scene's back-end run gets a new Bench with that
// profile's traits.
TEST(SimulatorAndLinuxDvbBackEnd, AgreeOnEverySceneOnEveryDriverProfile) {
    const Scenario sc = scenario();
    for (const std::string& name : FakeDvbCore::FrontendTraits::profileNames()) {
        const FakeDvbCore::FrontendTraits traits = profile(name);
        const ProfileExpectation x = expectationOf(traits);
        for (const Scene& s : kScenes) {
            SCOPED_TRACE(name + ": " + s.name);
            loadSky();
            SimulatorSide sim;
            const Answer expected = run(s, sim);

            Bench bench(sc, traits);
            ASSERT_TRUE(bench.start());
            BackendSide dvb{bench, x.streamFilter};
            const Answer got = run(s, dvb);

            EXPECT_NEAR(got.levelDbm, expected.levelDbm, 0.05);  // the same 1 MHz reading, no jitter
            EXPECT_EQ(got.tuned, expected.tuned);
            EXPECT_EQ(got.signal != 0, expected.signal != 0);
            EXPECT_EQ((bench.tuner.caps() & kCapRelativeMeters) != 0, x.relative);
            const SignalInfoRec &g = got.record, &e = expected.record;
            // Lock state is asserted on both sides. Scenes that must not lock stop after the
            // level, tune and signal checks.
            ASSERT_EQ(g.Locked != 0, s.locks);
            ASSERT_EQ(e.Locked != 0, s.locks);
            if (!s.locks) continue;
            if (s.call == Call::SetChannel) {
                // SNR from GetSignal exists only for SetChannel; blind search never calls signal.
                EXPECT_NEAR(got.snr, expected.snr, 0.35);
            }
            // Both demodulators' estimates: carrier within 0.03 % of Rs, rate within -900..+300 S/s.
            EXPECT_NEAR(g.FreqKhz, e.FreqKhz, 0.0006 * e.SymbolRate / 1000.0 + 1);
            // 1200 S/s is the width of the -900..+300 window.
            EXPECT_NEAR(g.SymbolRate, e.SymbolRate, 1200);
            EXPECT_EQ(g.PolCode, e.PolCode);
            EXPECT_EQ(g.Standard, e.Standard);
            EXPECT_EQ(g.Modulation, e.Modulation);
            EXPECT_EQ(g.Fec, e.Fec);
            EXPECT_EQ(g.Inversion, e.Inversion);
            EXPECT_EQ(g.Pilot, e.Pilot);
            // Roll-offs below 0.20 have no number in these kernel headers: reported as unknown.
            if (e.RollOff <= 3) {
                EXPECT_EQ(g.RollOff, e.RollOff);
                EXPECT_NEAR(g.CarrierWidthKhz, e.CarrierWidthKhz, 3);
            } else {
                EXPECT_EQ(g.RollOff, 0);
            }
            // 0.5 % of the simulator's bit rate; for example ±50000 bit/s at 10 Mbit/s.
            EXPECT_NEAR(g.BitRate, e.BitRate, 0.005 * e.BitRate);
            EXPECT_NEAR(g.LevelDbm, e.LevelDbm, 1);
            EXPECT_NEAR(g.Snr, e.Snr, 0.35);
            // The 1e-6 floor still allows a tiny BER where the simulator reports none.
            EXPECT_LE(g.Ber, 1e-6 + 1.5 * e.Ber);
            if (!x.ber) {
                EXPECT_EQ(g.Ber, 0);
            }
            if (x.preBer) {
                // Within 20 % of the simulator's pre-FEC BER plus a floor. Drivers without
                // pre-error counters must leave it 0.
                EXPECT_NEAR(g.PreBer, e.PreBer, 0.2 * e.PreBer + 1e-6);
            } else {
                EXPECT_EQ(g.PreBer, 0);
            }
            // Only the selected input stream is known to the back-end; it is one of the carrier's.
            if (s.stream >= 0 && x.streamFilter) {
                ASSERT_EQ(g.StreamCount, 1);
                EXPECT_EQ(g.StreamIds[0], s.stream);
                EXPECT_NE(std::find(e.StreamIds, e.StreamIds + e.StreamCount, g.StreamIds[0]),
                          e.StreamIds + e.StreamCount);
            } else {
                EXPECT_EQ(g.StreamCount, 0);
            }
        }
    }
}

// Globals, since the callbacks are plain function pointers with no context argument.
Capture gSimCapture, gDvbCapture;
void onSimStream(const uint8_t* data, int32_t size) { gSimCapture.add(data, size); }
void onDvbStream(const uint8_t* data, int32_t size) { gDvbCapture.add(data, size); }

TEST(SimulatorAndLinuxDvbBackEnd, BothDeliverTheLockedCarriersWholeStreamUntilTheFilterIsDeleted) {
    const Scenario sc = scenario();
    loadSky();
    Bench bench(sc);
    ASSERT_TRUE(bench.start());
    ASSERT_TRUE(sendDiseqc({0xE0, 0x10, 0x38, 0xF0}));
    ASSERT_TRUE(bench.diseqc({0xE0, 0x10, 0x38, 0xF0}));
    // Both sides tune the low band 8PSK carrier of the first scene.
    ASSERT_NE(SetChannelExEx(11034000, 27500000, 0, 0, kLo1, kLo2, kSwitch, 0, 0, 0, 0), 0);
    ASSERT_NE(bench.tuner.setChannel(11034000, 27500000, 0, kLo1, kLo2, kSwitch), 0);

    gSimCapture.clear();
    gDvbCapture.clear();
    int32_t simHandle = 0, dvbHandle = 0;
    // 8192 is one past the largest 13-bit PID. The test's name, and the single-PID refusal below,
    // show it asks for the whole stream.
    ASSERT_NE(SetFilter(8192, &onSimStream, 2, 1, &simHandle), 0);
    ASSERT_NE(bench.tuner.setFilter(8192, &onDvbStream, &dvbHandle), 0);
    EXPECT_EQ(bench.core.openDescriptors(), 2);  // the frontend and the demux
    ASSERT_TRUE(gSimCapture.waitFor(200));
    ASSERT_TRUE(gDvbCapture.waitFor(200));
    EXPECT_NE(DelFilter(simHandle), 0);
    EXPECT_NE(bench.tuner.deleteFilter(dvbHandle), 0);

    // DelFilter returns after the last callback: nothing comes later.
    const int64_t after = gDvbCapture.callbacks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(gDvbCapture.callbacks.load(), after);
    EXPECT_EQ(bench.core.openDescriptors(), 1);
    EXPECT_EQ(bench.tuner.deleteFilter(dvbHandle), 0);

    for (Capture* c : {&gSimCapture, &gDvbCapture}) {
        std::lock_guard lock(c->mutex);
        // Whole packets, at most seven a callback (one UDP datagram of the relay).
        for (int32_t size : c->chunkSizes) {
            EXPECT_EQ(size % 188, 0);
            EXPECT_LE(size, 7 * 188);
        }
        // PAT and SDT must both appear, so each capture is a real transport stream and not one
        // PID.
        const std::vector<int> pids = packetPids(c->bytes);
        ASSERT_FALSE(pids.empty());
        EXPECT_NE(std::find(pids.begin(), pids.end(), 0x0000), pids.end());  // PAT
        EXPECT_NE(std::find(pids.begin(), pids.end(), 0x0011), pids.end());  // SDT
    }
}

// The first tune lands on the empty frequency, so no filter may be set. After locking on 11034000
// the back-end still refuses a single-PID filter (0x100).
TEST(SimulatorAndLinuxDvbBackEnd, RefuseAStreamFilterWithoutLockOrForASinglePid) {
    loadSky();
    Bench bench(scenario());
    ASSERT_TRUE(bench.start());
    int32_t handle = 0;
    ASSERT_NE(SetChannelExEx(11600000, 27500000, 0, 0, kLo1, kLo2, kSwitch, 0, 0, 0, 0), 0);
    ASSERT_NE(bench.tuner.setChannel(11600000, 27500000, 0, kLo1, kLo2, kSwitch), 0);
    EXPECT_EQ(SetFilter(8192, &onSimStream, 2, 1, &handle), 0);
    EXPECT_EQ(bench.tuner.setFilter(8192, &onDvbStream, &handle), 0);
    ASSERT_NE(bench.tuner.setChannel(11034000, 27500000, 0, kLo1, kLo2, kSwitch), 0);
    EXPECT_EQ(bench.tuner.setFilter(0x100, &onDvbStream, &handle), 0);
    // Only the frontend stays open: neither refusal leaves a demux descriptor behind.
    EXPECT_EQ(bench.core.openDescriptors(), 1);
}

}  // namespace
