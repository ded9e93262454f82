// Shared helpers of the simulated-sky tests: a small scenario, a virtual clock handed to the
// library, and loading a scenario into the library's one instance.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

#include "Antenna.h"
#include "Scenario.h"
#include "Simulator.h"
#include "StreamReaderApi.h"

namespace skytest {

inline int64_t gNowMs = 0;
inline int64_t nowMs() { return gNowMs; }
inline void advance(int64_t ms) { gNowMs += ms; }

// The universal Ku LNB's nominal plan, kHz.
constexpr int32_t kLo1 = 9750000, kLo2 = 10600000, kSwitch = 11700000;
constexpr int32_t kLo1ErrorKhz = 1800, kLo2ErrorKhz = -900;
constexpr int32_t kCLoKhz = 5150000, kCLoErrorKhz = -1200;
constexpr double kLatitude = 50.5, kLongitude = 30.5;
constexpr double kApertureM = 0.84, kStepsPerDegree = 72.5, kSpeedDegPerS = 1.6;

inline double usalsDeg(int code) {
    const double lon = (code > 1800 ? code - 3600 : code) / 10.0;
    return antenna::usalsAngleDeg(kLatitude, kLongitude, lon, nullptr);
}

// The transponders of the test satellite at 13.0 E.
inline const char* kDefaultTransponders =
    "T1=11034000,H,27500000,DVB-S2,8PSK,3/4,0.20,on,long,CN=11.5\n"
    "T2=10971000,V,29700000,DVB-S,QPSK,5/6,0.35,off,long,CN=9.0,Services=News 24;Sport 1;Music,Provider=Test Uplink\n"
    "T3=11427000,H,30000000,DVB-S2,16APSK,3/4,0.10,on,long,CN=14.0,ISI=1;2;5,PLS=gold:8\n"
    "T4=12130000,V,45000000,DVB-S2,QPSK,9/10,0.35,on,long,CN=8.0,Mode=ACM,Modcods=QPSK 3/4:5;8PSK 2/3:3;8PSK 3/4:2\n"
    "T5=12300000,H,22000000,DVB-S2,8PSK,2/3,0.25,off,short,CN=6.0\n"
    "T6=11200000,V,1000000,DVB-S2,QPSK,1/2,0.35,off,long,CN=6.0\n"
    "T7=11600000,V,27500000,DVB-S2,QPSK,3/4,0.20,on,long,CN=3.7\n"     // 0.33 dB short of 4.03: still locks
    "T8=11650000,V,27500000,DVB-S2,QPSK,3/4,0.20,on,long,CN=3.4\n";    // 0.63 dB short: no lock

struct SkyOptions {
    std::string transponders = kDefaultTransponders;  // of the satellite at 0130
    std::string extraSections;                         // further [SatNNNN] or [Events] sections
    std::string skyKeys = "ReadMs=2\nSearchMs=400\n";   // further lines of [Sky]
    std::string lnb1Keys;                              // further lines of [LNB1]
    double motorAngleDeg = usalsDeg(130);              // on the satellite at 0130
    double elevationErrorDeg = 0.0;
    double jitterDb = 0.0;
    int seed = 11;
};

inline std::string skyText(const SkyOptions& o) {
    std::ostringstream s;
    s.precision(12);
    s << "[Sky]\nSeed=" << o.seed
      << "\nDevices=2\nDevice0=Full tuner\nCaps0=0x76FE8\nDevice1=Lite tuner\nCaps1=0x2368\n"
         "NoiseFloorDbm=-50.0\nTiltDbPerGhz=-3.0\nLevelJitterDb="
      << o.jitterDb
      << "\n" << o.skyKeys
      << "[Site]\nLatitude=50.5\nLongitude=30.5\n"
         "[Dish]\nApertureCm=84\nEfficiency=0.7\nMotorAngleDeg="
      << o.motorAngleDeg << "\nStepsPerDegree=72.5\nSpeedDegPerS=1.6\nElevationErrorDeg=" << o.elevationErrorDeg
      << "\nLimitDeg=75\n"
         "[LNB1]\nCommitted=1\nUncommitted=0\nDish=motor\nLo1Khz=9750000\nLo2Khz=10600000\nSwitchKhz=11700000\n"
         "Lo1ErrorKhz=1800\nLo2ErrorKhz=-900\nInverted=0\n"
      << o.lnb1Keys
      << "[LNB2]\nCommitted=2\nDish=0400\nLo1Khz=5150000\nLo2Khz=5150000\nLo1ErrorKhz=-1200\nLo2ErrorKhz=-1200\n"
         "Inverted=1\n"
         "[Sat0130]\nName=Test 13E\n"
      << o.transponders
      << "[Sat0400]\nName=Test C 40E\nT1=3840000,R,27500000,DVB-S,QPSK,3/4,0.35,off,long,CN=10.0\n"
      << o.extraSections;
    return s.str();
}

// Loads the scenario with the virtual clock and starts a device.
inline void loadSky(const SkyOptions& o = {}, int device = 0) {
    std::istringstream in(skyText(o));
    std::ostringstream err;
    const Scenario sc = parseScenario(in, "test sky", err);
    ASSERT_EQ(err.str(), "");
    SimSetTimeSource(&nowMs);
    Simulator::instance().load(sc);
    ASSERT_NE(StartDVBEx(device), 0);
}

inline bool sendDiseqc(std::initializer_list<uint8_t> bytes) {
    const std::vector<uint8_t> m(bytes);
    return SendDiseqCmd(m.data(), int32_t(m.size())) != 0;
}

// USALS go-to-angle bytes: E (east) or D (west), whole degrees, sixteenths.
inline bool gotoAngle(double angleDeg) {
    const double a = std::abs(angleDeg);
    int sixteenths = int(std::lround(a * 16.0));
    const int whole = sixteenths / 16;
    sixteenths %= 16;
    const uint8_t b4 = uint8_t((angleDeg >= 0 ? 0xE0 : 0xD0) | (whole / 16));
    const uint8_t b5 = uint8_t(((whole % 16) << 4) | sixteenths);
    return sendDiseqc({0xE0, 0x31, 0x6E, b4, b5});
}

inline double rfLevel(int32_t freqKhz, int32_t pol, int32_t lo1 = kLo1, int32_t lo2 = kLo2, int32_t sw = kSwitch) {
    double level = 0;
    EXPECT_NE(RFScan(freqKhz, pol, lo1, lo2, sw, &level), 0);
    return level;
}

inline double dbToLin(double db) { return std::pow(10.0, db / 10.0); }

}  // namespace skytest
