// The dish on its positioner: beam pattern from a motor sweep, USALS go-to-angle, motor travel
// in simulated time, stored positions and message lengths.
#include <algorithm>
#include <cmath>
#include <vector>

#include "SkyTestSupport.h"

using namespace skytest;

namespace {

// Used with kApertureM to get λ/D in radians; a beam width in degrees divided by it near 70
// matches the well-known half-power rule.
constexpr double kSpeedOfLight = 299792458.0;
// A 4-byte message occupies the bus for 4 x 13.5 ms + 15 ms; the motor starts after it.
constexpr double kBusMs = 69;

// The floor falls 3 dB per GHz of IF above 1 GHz; an IF of 1,200,000 kHz gives -50 - 0.6 = -50.6.
double floorAt(double ifKhz) { return -50.0 - 3.0 * (ifKhz / 1e6 - 1.0); }

// Carrier power over the floor (linear, the floor's power = 1) at a frequency of the Ku plan.
double carrierPower(int32_t freqKhz, int32_t pol) {
    // The oscillator is chosen at kSwitch, the same way as in the search calls, so the floor is
    // taken at the IF the carrier actually lands on.
    const int32_t lo = freqKhz >= kSwitch ? kLo2 : kLo1;
    return dbToLin(rfLevel(freqKhz, pol) - floorAt(double(freqKhz - lo)));
}

// Moves go in chunks of at most 128 steps, and each message carries 256 - now: 25 steps sends 231
// (0xE7), 128 sends 128.
void driveSteps(int steps) {  // east positive
    const uint8_t command = steps > 0 ? 0x68 : 0x69;
    for (int left = std::abs(steps); left > 0;) {
        const int now = std::min(left, 128);
        ASSERT_TRUE(sendDiseqc({0xE0, 0x31, command, uint8_t(256 - now)}));
        left -= now;
        // The 100 ms covers the 69 ms of bus time before the motor starts; the rest is the chunk's
        // travel time at kSpeedDegPerS.
        advance(100 + int64_t(now / kStepsPerDegree / kSpeedDegPerS * 1000.0));
    }
}

TEST(Dish, BeamPatternFromAMotorSweep) {
    SkyOptions o;
    o.transponders = "T1=11034000,H,27500000,DVB-S2,8PSK,3/4,0.20,on,long,CN=30\n";
    loadSky(o);
    // The dish starts 6 degrees east, then sweeps back to -6 in 4-step moves, taking one sample
    // per move with the floor's 1 removed.
    const int stepsPerMove = 4, span = int(6.0 * kStepsPerDegree);
    driveSteps(span);
    std::vector<double> angle, power;
    for (int offset = span; offset >= -span; offset -= stepsPerMove) {
        angle.push_back(offset / kStepsPerDegree);
        power.push_back(carrierPower(11032200, 0) - 1.0);
        driveSteps(-stepsPerMove);
    }
    const size_t peak = size_t(std::max_element(power.begin(), power.end()) - power.begin());
    // The peak must be within one move of the satellite's direction.
    EXPECT_NEAR(angle[peak], 0.0, stepsPerMove / kStepsPerDegree);
    const double half = power[peak] / 2;
    // Walks out from the peak while the next sample is still at least half power, then
    // interpolates linearly to the half-power angle. The sweep must fall below half within its
    // span.
    auto crossing = [&](int direction) {
        size_t k = peak;
        while (power[k + size_t(direction)] >= half) k += size_t(direction);
        const size_t next = k + size_t(direction);
        return angle[k] + (angle[next] - angle[k]) * (power[k] - half) / (power[k] - power[next]);
    };
    const double widthDeg = std::abs(crossing(1) - crossing(-1));
    // 11.034e9 Hz is T1's 11034000 kHz; the sampled 11032200 is that carrier's caller frequency.
    const double lambdaOverD = kSpeedOfLight / 11.034e9 / kApertureM;
    EXPECT_GE(widthDeg / lambdaOverD, 60.0);
    EXPECT_LE(widthDeg / lambdaOverD, 72.0);

    // First sidelobe, on either side: the highest point beyond the first null.
    for (int direction : {-1, 1}) {
        size_t k = peak;
        while (k + size_t(direction) < power.size() && power[k + size_t(direction)] < power[k]) k += size_t(direction);
        double sidelobe = 0;
        // Going west, stepping down from index 0 wraps k past power.size(), which ends the loop.
        for (; k < power.size(); k += size_t(direction)) sidelobe = std::max(sidelobe, power[k]);
        // The highest point past the null must sit between 17 and 40 dB below the peak.
        EXPECT_LE(10 * std::log10(sidelobe / power[peak]), -17.0) << direction;
        EXPECT_GT(10 * std::log10(sidelobe / power[peak]), -40.0) << direction;
    }
}

TEST(Dish, GotoAngleOfASatelliteMaximisesItsLevel) {
    SkyOptions o;
    o.motorAngleDeg = 0;
    o.extraSections =
        "[Sat0192]\nName=Test 19E\nT1=11362000,H,27500000,DVB-S,QPSK,3/4,0.35,off,long,CN=12\n"
        "[Sat3592]\nName=Test 0.8W\nT1=11785000,V,27500000,DVB-S2,8PSK,3/4,0.20,on,long,CN=12\n";
    loadSky(o);
    struct Row {
        int code;
        int32_t seenKhz, pol;
        double cnDb;
    };
    // Each row names a satellite code for usalsDeg, the caller frequency at which its carrier
    // appears, and its C/N.
    const Row rows[] = {{130, 11032200, 0, 11.5}, {192, 11360200, 0, 12.0}, {3592, 11785900, 1, 12.0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const double target = usalsDeg(row.code);
        ASSERT_TRUE(gotoAngle(target));
        // Still on the way: far from the satellite the carrier is buried in the sidelobes.
        EXPECT_LT(10 * std::log10(carrierPower(row.seenKhz, row.pol) - 1.0), row.cnDb - 10.0);
        advance(60000);
        const double on = 10 * std::log10(carrierPower(row.seenKhz, row.pol) - 1.0);
        // After 60 s the move is over and the carrier reads its full C/N within 0.1 dB.
        EXPECT_NEAR(on, row.cnDb, 0.1);
        // Missing by 0.75 degrees either way must cost more than 1 dB.
        for (double miss : {-0.75, 0.75}) {
            ASSERT_TRUE(gotoAngle(target + miss));
            advance(5000);
            EXPECT_LT(10 * std::log10(carrierPower(row.seenKhz, row.pol) - 1.0), on - 1.0) << miss;
        }
    }
}

TEST(Dish, MotorTravelsAtItsSpeedWithinItsLimits) {
    SkyOptions o;
    o.motorAngleDeg = 10.0;
    loadSky(o);
    Simulator& sim = Simulator::instance();
    const double perStep = 1.0 / kStepsPerDegree;
    struct Step {
        const char* name;
        std::vector<uint8_t> message;
        int64_t waitMs;
        double expectedDeg;
    };
    // 0xE7 → 256 - 231 = 25 steps, and 0xFF → 1 step. Continuous west moves for 2000 - 69 ms,
    // because it starts after its own bus time. The halt's own 69 ms adds back the time that was
    // lost, so it stops at 2 s of travel.
    const std::vector<Step> steps = {
        {"25 steps west", {0xE0, 0x31, 0x69, 0xE7}, 5000, 10.0 - 25 * perStep},
        {"1 step east", {0xE0, 0x31, 0x68, 0xFF}, 5000, 10.0 - 24 * perStep},
        {"store in slot 5", {0xE0, 0x31, 0x6A, 0x05}, 0, 10.0 - 24 * perStep},
        {"2 seconds east", {0xE0, 0x31, 0x68, 0x02}, 5000, 10.0 - 24 * perStep + 2 * kSpeedDegPerS},
        {"go to slot 5", {0xE0, 0x31, 0x6B, 0x05}, 5000, 10.0 - 24 * perStep},
        {"go to slot 0 (reference)", {0xE0, 0x31, 0x6B, 0x00}, 10000, 0.0},
        {"unknown slot changes nothing", {0xE0, 0x31, 0x6B, 0x09}, 1000, 0.0},
        {"continuous west, 2 s later", {0xE0, 0x31, 0x69, 0x00}, 2000, -(2000 - kBusMs) / 1000.0 * kSpeedDegPerS},
        {"halted after its own bus time", {0xE0, 0x31, 0x60, 0x00}, 3000, -2 * kSpeedDegPerS},
        {"continuous east ends at the limit", {0xE0, 0x31, 0x68, 0x00}, 100000, 75.0},
        {"USALS 28.5 W", {0xE0, 0x31, 0x6E, 0xD1, 0xC8}, 100000, -28.5},
        {"other command changes nothing", {0xE0, 0x31, 0x6C, 0x00}, 1000, -28.5},
    };
    for (const Step& s : steps) {
        // Every message must be accepted, even an unknown slot or another command, which then
        // leave the angle unchanged.
        ASSERT_NE(SendDiseqCmd(s.message.data(), int32_t(s.message.size())), 0) << s.name;
        advance(s.waitMs);
        EXPECT_NEAR(sim.motorAngleNow(), s.expectedDeg, 0.001) << s.name;
    }
    // Halfway through a move the dish is halfway.
    ASSERT_TRUE(gotoAngle(-20.5));
    advance(2500);
    // The move is 8 degrees, so it is still under way at 2.5 s. The 0.15 tolerance is looser than
    // the table's 0.001 because the expected value leaves out the time before the motor starts.
    EXPECT_NEAR(sim.motorAngleNow(), -28.5 + 2.5 * kSpeedDegPerS, 0.15);
}

TEST(Dish, MessageLengthOutsideThreeToSixFails) {
    loadSky();
    // The padding bytes after the first four are zeros, so lengths 5 and 6 send zero bytes.
    const uint8_t m[8] = {0xE0, 0x10, 0x38, 0xF0, 0, 0, 0, 0};
    const struct {
        int32_t length;
        bool ok;
    } rows[] = {{0, false}, {2, false}, {3, true}, {4, true}, {5, true}, {6, true}, {7, false}};
    for (const auto& row : rows) EXPECT_EQ(SendDiseqCmd(m, row.length) != 0, row.ok) << row.length;
    // A null message fails even with a valid length.
    EXPECT_EQ(SendDiseqCmd(nullptr, 4), 0);
}

}  // namespace
