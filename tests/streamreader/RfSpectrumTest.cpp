// RF readings: noise floor with its tilt, raised-cosine carriers at the LNB-shifted place,
// polarization and DiSEqC switch selection, reading jitter.
#include <chrono>
#include <cmath>
#include <vector>

#include "SkyTestSupport.h"

using namespace skytest;

namespace {

double floorAt(double ifKhz) { return -50.0 - 3.0 * (ifKhz / 1e6 - 1.0); }

struct CarrierCase {
    const char* name;
    int32_t rfKhz, pol;
    double symbolRateSps, cnDb;
    int32_t loErrorKhz, nominalLoKhz;
};

const CarrierCase kCarriers[] = {
    {"8PSK 27.5 MS/s low band", 11034000, 0, 27.5e6, 11.5, kLo1ErrorKhz, kLo1},
    {"DVB-S 29.7 MS/s vertical", 10971000, 1, 29.7e6, 9.0, kLo1ErrorKhz, kLo1},
    {"45 MS/s high band", 12130000, 1, 45e6, 8.0, kLo2ErrorKhz, kLo2},
    {"16APSK roll-off 0.10", 11427000, 0, 30e6, 14.0, kLo1ErrorKhz, kLo1},
};

TEST(RfSpectrum, CarrierFlatTopAndHalfPowerWidthAtTheLnbShiftedPlace) {
    loadSky();
    for (const CarrierCase& c : kCarriers) {
        SCOPED_TRACE(c.name);
        // The LNB's oscillator error moves the carrier in the caller's plan: RF - error.
        const int32_t seenKhz = c.rfKhz - c.loErrorKhz;
        const double ifKhz = double(seenKhz - c.nominalLoKhz);
        const double floor = floorAt(ifKhz);
        const double top = rfLevel(seenKhz, c.pol);
        EXPECT_NEAR(top, floor + 10.0 * std::log10(1.0 + dbToLin(c.cnDb)), 0.02);

        // Carrier over the floor (the tilt taken out) against frequency: its half-power points.
        const double topPower = dbToLin(top - floor) - 1.0;
        auto carrierPower = [&](int32_t f) {
            return dbToLin(rfLevel(f, c.pol) - floorAt(double(f - c.nominalLoKhz))) - 1.0;
        };
        auto halfPoint = [&](int direction) {
            int32_t f = seenKhz;
            double previous = topPower;
            for (;;) {
                const int32_t next = f + direction * 25;
                const double p = carrierPower(next);
                if (p < topPower / 2) {  // interpolate between the two readings
                    return f + direction * 25.0 * (previous - topPower / 2) / (previous - p);
                }
                f = next;
                previous = p;
            }
        };
        const double lower = halfPoint(-1), upper = halfPoint(+1);
        EXPECT_NEAR(upper - lower, c.symbolRateSps / 1000.0, c.symbolRateSps / 1000.0 * 0.01);
        EXPECT_NEAR((upper + lower) / 2.0, seenKhz, 50.0);
    }
}

TEST(RfSpectrum, EmptyBandFollowsTheFloorAndItsTiltAndOtherPolarizationLeaksThroughWeakened) {
    loadSky();
    struct Row {
        int32_t freqKhz, pol;
        double expectedDbm;
    };
    const Row rows[] = {
        {10750000, 0, -50.0},            // IF 1000 MHz
        {12600000, 0, -53.0},            // IF 2000 MHz through LO2
        {11400000, 1, floorAt(1650000)},  // IF 1650 MHz
        // Where the H carrier (11.5 dB) is, on V: 25 dB weaker through the LNB's discrimination.
        {11032200, 1, floorAt(1282200) + 10 * std::log10(1 + dbToLin(11.5 - 25.0))},
    };
    for (const Row& r : rows) EXPECT_NEAR(rfLevel(r.freqKhz, r.pol), r.expectedDbm, 1e-9) << r.freqKhz;
}

TEST(RfSpectrum, CommittedSwitchSelectsTheLnbAndItsDish) {
    loadSky();
    const double kuOn = floorAt(1282200) + 10.0 * std::log10(1.0 + dbToLin(11.5));
    // The C-band LNB's oscillator lies above the band: IF = LO - RF; asked with that LO, the
    // carrier at 3840 MHz shows at 3840 MHz minus the oscillator error.
    const int32_t cSeenKhz = 3840000 - kCLoErrorKhz;
    const double cOn = floorAt(double(kCLoKhz - cSeenKhz)) + 10.0 * std::log10(1.0 + dbToLin(10.0));
    struct Step {
        uint8_t data;  // E0 10 38 data
        double kuDbm, cDbm;
    };
    const Step steps[] = {
        {0xF4, floorAt(1282200), cOn},  // port 2: fixed C-band dish
        {0xF0, kuOn, floorAt(double(kCLoKhz - cSeenKhz))},  // port 1: Ku on the motor
        {0xF8, floorAt(1282200), floorAt(double(kCLoKhz - cSeenKhz))},  // port 3: nothing connected
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(sendDiseqc({0xE0, 0x10, 0x38, s.data}));
        EXPECT_NEAR(rfLevel(11032200, 0), s.kuDbm, 0.02) << int(s.data);
        EXPECT_NEAR(rfLevel(cSeenKhz, 1, kCLoKhz, kCLoKhz, kSwitch), s.cDbm, 0.02) << int(s.data);
    }
}

TEST(RfSpectrum, ReadingJitterHasTheScenarioSpread) {
    SkyOptions o;
    o.jitterDb = 0.15;
    loadSky(o);
    const int n = 4000;
    double sum = 0, sum2 = 0;
    for (int i = 0; i < n; ++i) {
        const double v = rfLevel(10750000, 0) + 50.0;
        sum += v;
        sum2 += v * v;
    }
    const double mean = sum / n;
    EXPECT_NEAR(mean, 0.0, 0.02);
    EXPECT_NEAR(std::sqrt(sum2 / n - mean * mean), 0.15, 0.015);
}

TEST(RfSpectrum, ReadingsCostSimulatedTimeWithoutSleeping) {
    loadSky();
    // 100 readings of 2 ms each: the library's clock moves on although the caller's stands still;
    // a motor move started before them is 200 ms further on afterwards.
    ASSERT_TRUE(sendDiseqc({0xE0, 0x31, 0x68, 0x00}));  // drive east until halted
    const double afterCommand = Simulator::instance().motorAngleNow();
    for (int i = 0; i < 100; ++i) rfLevel(10750000, 0);
    EXPECT_NEAR(Simulator::instance().motorAngleNow() - afterCommand, 0.2 * kSpeedDegPerS, 1e-6);
}

TEST(RfSpectrum, WallClockReadingsReallyTakeTheirTime) {
    loadSky();
    SimSetTimeSource(nullptr);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i) rfLevel(10750000, 0);  // ReadMs = 2
    const auto elapsed = std::chrono::steady_clock::now() - start;
    SimSetTimeSource(&nowMs);
    EXPECT_GE(elapsed, std::chrono::milliseconds(20));
}

}  // namespace
