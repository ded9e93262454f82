// Cross-polar leakage through the LNB, the stream-mode fields of the signal record, and the
// scenario's timed events.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "SkyTestSupport.h"

using namespace skytest;

namespace {

constexpr int32_t low(int32_t rfKhz) { return rfKhz - kLo1ErrorKhz; }

// Carrier power over the noise (linear, in noise units) of a reading against the floor there.
double carrierOverNoise(double levelDbm, double floorDbm) { return dbToLin(levelDbm - floorDbm) - 1.0; }

// Strong H carriers, one that decodes at 5 dB and one that needs 8 dB, and a weak V carrier under
// a third one.
const char* kCrossPolarSky =
    "T1=11300000,H,27500000,DVB-S2,QPSK,1/2,0.20,off,long,CN=30.0\n"
    "T2=11500000,H,27500000,DVB-S2,8PSK,3/4,0.20,on,long,CN=30.0\n"
    "T3=11600000,H,27500000,DVB-S2,QPSK,1/2,0.20,off,long,CN=30.0\n"
    "T4=11600000,V,27500000,DVB-S2,QPSK,3/4,0.20,off,long,CN=10.0\n";

TEST(CrossPolar, OtherPolarizationAppearsLowerByTheDiscrimination) {
    for (double xpdDb : {25.0, 15.0, 32.0}) {
        SCOPED_TRACE(xpdDb);
        SkyOptions o;
        o.transponders = "T1=11300000,H,27500000,DVB-S2,QPSK,1/2,0.20,off,long,CN=30.0\n";
        o.lnb1Keys = xpdDb == 25.0 ? "" : "XpdDb=" + std::to_string(xpdDb) + "\n";  // 25 dB is the default
        loadSky(o);
        // The floor under the carrier: halfway (in dB) between two empty points either side (tilt).
        const double floor = (rfLevel(low(11100000), 0) + rfLevel(low(11500000), 0)) / 2;
        const double direct = carrierOverNoise(rfLevel(low(11300000), 0), floor);
        const double image = carrierOverNoise(rfLevel(low(11300000), 1), floor);
        EXPECT_NEAR(10 * std::log10(direct / image), xpdDb, 0.5);
    }
}

TEST(CrossPolar, LeakedCarrierLocksOnlyWhenItStillDecodes) {
    SkyOptions o;
    o.transponders = kCrossPolarSky;
    loadSky(o);
    struct Row {
        const char* name;
        int32_t searchKhz, pol;
        bool locks;
        double snrDb;
    };
    const Row rows[] = {
        // 30 - 25 = 5 dB leaked; QPSK 1/2 needs 1.0 dB.
        {"QPSK 1/2 seen on the other probe", low(11300000), 1, true, 5.0},
        // 8PSK 3/4 needs 7.9 dB: 5 dB is not enough.
        {"8PSK 3/4 seen on the other probe", low(11500000), 1, false, 0},
        // The V carrier under the leaked H one: 10 dB over noise plus 5 dB of interference.
        {"weak carrier under a leaked one", low(11600000), 1, true, 10.0 - 10 * std::log10(1 + dbToLin(5.0))},
        {"the strong carrier itself", low(11600000), 0, true, 30.0 - 10 * std::log10(1 + dbToLin(10.0 - 25.0))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SignalInfoRec r{};
        ASSERT_NE(BLScanEx(row.searchKhz, 100, row.pol, kLo1, kLo2, kSwitch, 1000000, 0, &r), 0);
        ASSERT_EQ(r.Locked != 0, row.locks);
        if (!row.locks) continue;
        EXPECT_EQ(r.PolCode, row.pol);  // the probe it came in on
        EXPECT_NEAR(r.Snr, row.snrDb, 0.2);
    }
}

// Mode fields: ModeFlag (after the frame code) 0 CCM, 1 ACM, 2 VCM; NPD as the uplink sets it
// (on by default for ACM); the transport stream type; the number of input streams.
TEST(StreamModes, RecordFieldsOfEachKindOfCarrier) {
    struct Row {
        const char* name;
        const char* fields;
        int modeFlag, npd, streamCount;
    };
    const Row rows[] = {
        {"CCM single stream", "", 0, 0, 0},
        {"CCM multistream", ",ISI=1;2", 0, 0, 2},
        {"ACM single stream", ",Mode=ACM,Modcods=QPSK 3/4:1;8PSK 3/4:1", 1, 1, 0},
        {"ACM multistream", ",Mode=ACM,ISI=4;7;9,Modcods=QPSK 3/4:1;8PSK 3/4:1", 1, 1, 3},
        {"ACM without null-packet deletion", ",Mode=ACM,NPD=off,Modcods=QPSK 3/4:1", 1, 0, 0},
        {"VCM single stream", ",Mode=VCM,Modcods=QPSK 3/4:1;8PSK 3/4:1", 2, 0, 0},
        {"VCM multistream", ",Mode=VCM,ISI=1;2;3,Modcods=QPSK 3/4:1;8PSK 3/4:1", 2, 0, 3},
        {"VCM with null-packet deletion", ",Mode=VCM,NPD=on,ISI=1;2,Modcods=QPSK 3/4:1", 2, 1, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SkyOptions o;
        o.transponders = std::string("T1=11300000,H,27500000,DVB-S2,QPSK,3/4,0.20,on,long,CN=12.0") + row.fields + "\n";
        loadSky(o);
        SignalInfoRec r{};
        ASSERT_NE(BLScanEx(low(11300000), 100, 0, kLo1, kLo2, kSwitch, 1000000, 0, &r), 0);
        ASSERT_NE(r.Locked, 0);
        EXPECT_EQ(r.ModeFlag, row.modeFlag);
        EXPECT_EQ(r.Npd, row.npd);
        EXPECT_EQ(r.StreamType, 0);
        EXPECT_EQ(r.StreamCount, row.streamCount);
    }
}

// Off at 10 s, on again at 20 s; a 6 dB fade of the satellite from 30 to 40 s; the dish nudged
// 1 degree east at 50 s. The calls cost nothing here, so each sees the sky at the time asked.
SkyOptions eventSky() {
    SkyOptions o;
    o.transponders = "T1=11300000,H,27500000,DVB-S2,QPSK,3/4,0.20,on,long,CN=12.0\n"
                     "T2=11500000,H,27500000,DVB-S2,QPSK,3/4,0.20,on,long,CN=12.0\n";
    o.extraSections = "[Events]\nE1=10,Off,0130,1\nE2=20,On,0130,1\nE3=30,Fade,0130,6.0,40\nE4=50,Nudge,1.0\n";
    o.skyKeys = "ReadMs=0\nSearchMs=0\nLockMs=0\nLockMaxMs=0\nSignalMs=0\n";
    return o;
}

TEST(SkyEvents, LevelsChangeAtTheEventTimes) {
    loadSky(eventSky());
    const int64_t start = nowMs();
    // The floor (dB) is linear in the IF: read it at two empty points.
    const double floorLow = rfLevel(low(11100000), 0), floorHigh = rfLevel(low(11650000), 0);
    auto floorAt = [&](int32_t rfKhz) { return floorLow + (floorHigh - floorLow) * (rfKhz - 11100000) / 550000.0; };
    // A 1 MHz reading on a carrier's flat top: its Es/N0 times the dish gain, over the noise.
    auto nudged = [](double rfHz) {
        return 10 * std::log10(antenna::beamGain(1.0, kApertureM, antenna::kSpeedOfLightMps / rfHz));
    };
    struct Row {
        int64_t atMs;
        double t1Db, t2Db;  // carrier over noise in a reading; -99: gone
    };
    const Row rows[] = {
        {9999, 12.0, 12.0},  {10000, -99, 12.0}, {19999, -99, 12.0}, {20000, 12.0, 12.0},
        {29999, 12.0, 12.0}, {30000, 6.0, 6.0},  {39999, 6.0, 6.0},  {40000, 12.0, 12.0},
        {49999, 12.0, 12.0}, {50000, 12.0 + nudged(11.3e9), 12.0 + nudged(11.5e9)},
    };
    ASSERT_LT(nudged(11.3e9), -1.0);  // the nudge is large enough to see
    for (const Row& row : rows) {
        SCOPED_TRACE(row.atMs);
        gNowMs = start + row.atMs;
        const double t1 =
            10 * std::log10(std::max(carrierOverNoise(rfLevel(low(11300000), 0), floorAt(11300000)), 1e-9));
        const double t2 = 10 * std::log10(carrierOverNoise(rfLevel(low(11500000), 0), floorAt(11500000)));
        if (row.t1Db < -90) {
            EXPECT_LT(t1, -20.0);
        } else {
            EXPECT_NEAR(t1, row.t1Db, 0.05);
        }
        EXPECT_NEAR(t2, row.t2Db, 0.05);
    }
}

TEST(SkyEvents, TunedCarrierLosesAndRegainsItsLock) {
    loadSky(eventSky());
    const int64_t start = nowMs();
    gNowMs = start + 5000;
    SignalInfoRec r{};
    ASSERT_NE(BLScanEx(low(11300000), 100, 0, kLo1, kLo2, kSwitch, 1000000, 0, &r), 0);
    ASSERT_NE(r.Locked, 0);
    float snr = 0, ber = 0;
    gNowMs = start + 10000;
    EXPECT_EQ(GetSignalEx(&snr, &ber), 0);  // switched off
    gNowMs = start + 35000;
    ASSERT_NE(GetSignalEx(&snr, &ber), 0);  // back on, faded
    EXPECT_NEAR(snr, 6.0, 0.2);
    gNowMs = start + 45000;
    ASSERT_NE(GetSignalEx(&snr, &ber), 0);
    EXPECT_NEAR(snr, 12.0, 0.2);
}

TEST(SkyEvents, BadEventLinesAreReportedAndSkipped) {
    const char* bad[] = {
        "E1=-5,Off,0130,1",            // negative time
        "E2=10,Explode,0130,1",        // unknown kind
        "E3=10,Off,0130",              // no transponder
        "E4=30,Fade,0130,6.0,20",      // ends before it starts
        "E5=30,Fade,0130,80,40",       // beyond 60 dB
        "E6=10,Nudge,45",              // beyond 10 degrees
        "E7=10,Off,0192,1",            // no such satellite
        "E8=10,Off,0130,99",           // no such transponder
    };
    std::string text = "[Sat0130]\nName=Test\nT1=11300000,H,27500000,DVB-S2,QPSK,3/4,0.20,on,long,CN=12.0\n[Events]\n";
    for (const char* line : bad) text += std::string(line) + "\n";
    text += "E9=12.5,Nudge,-0.2\n";
    std::istringstream in(text);
    std::ostringstream err;
    const Scenario sc = parseScenario(in, "sky", err);
    const std::string report = err.str();
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), std::ptrdiff_t(std::size(bad))) << report;
    ASSERT_EQ(sc.events.size(), 1u);
    EXPECT_EQ(sc.events[0].kind, SkyEvent::Kind::Nudge);
    EXPECT_EQ(sc.events[0].atMs, 12500);
    EXPECT_DOUBLE_EQ(sc.events[0].value, -0.2);
}

}  // namespace
