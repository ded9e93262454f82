// IQ samples of the locked carrier (spread from its Es/N0, constellation geometry), noise when
// unlocked, and the MODCOD tokens of input point 24.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "SkyTestSupport.h"

using namespace skytest;

namespace {

// One IQ pair, widened from its two signed bytes so that powers and angles can be computed without
// overflow.
struct Sample {
    double i, q;
};

// Locks the only carrier of a one-transponder sky (11034 MHz H) and captures n samples.
std::vector<Sample> capture(const std::string& transponder, int n, int32_t inputPoint = 1) {
    // Each call replaces the whole sky with a single transponder line, so captures never see
    // carriers left over from an earlier call or row.
    SkyOptions o;
    o.transponders = "T1=" + transponder + "\n";
    loadSky(o);
    SignalInfoRec r{};
    r.FreqKhz = 11032200;
    // The scan starts at 11032200 kHz, where this sky shows the 11034000 kHz carrier. The lock is
    // checked with EXPECT rather than ASSERT, so a failed lock still returns samples and the
    // caller's check fails on them instead.
    EXPECT_NE(BLScan(11032200, 5000, 0, kLo1, kLo2, kSwitch, 1000000, &r), 0);
    EXPECT_NE(r.Locked, 0) << transponder;
    std::vector<uint8_t> bytes(size_t(2 * n));
    EXPECT_NE(IQScan(inputPoint, bytes.data(), n), 0);
    std::vector<Sample> out;
    // Each byte is reinterpreted as int8_t, so components range from -128 to 127 around zero.
    for (int k = 0; k < n; ++k) out.push_back({double(int8_t(bytes[2 * k])), double(int8_t(bytes[2 * k + 1]))});
    return out;
}

// Moment (M2M4) estimate of Es/N0 for a constant-envelope constellation in Gaussian noise.
double estimateEsNoDb(const std::vector<Sample>& s) {
    // With signal power S and complex Gaussian noise power N, M2 = S + N and M4 = S² + 4SN + 2N²,
    // so 2·M2² − M4 = S². For example, S = 100 and N = 10 give M2 = 110 and M4 = 14200; 24200 −
    // 14200 = 10000, whose square root is 100, and 100 / 10 gives 10 dB. The estimate holds only
    // for single-ring constellations, which is why only QPSK and 8PSK rows use it.
    double m2 = 0, m4 = 0;
    for (const Sample& x : s) {
        const double p = x.i * x.i + x.q * x.q;
        m2 += p;
        m4 += p * p;
    }
    // An empty vector divides 0 by 0 here, so the result is NaN.
    m2 /= double(s.size());
    m4 /= double(s.size());
    const double signal = std::sqrt(2 * m2 * m2 - m4);
    return 10.0 * std::log10(signal / (m2 - signal));
}

// The CN value written into the transponder line is compared directly with the measured Es/N0.
// 40000 samples keep the estimate within the 0.5 dB tolerance.
TEST(IqSamples, SpreadGivesBackTheCarrierEsNo) {
    struct Row {
        const char* modulation;
        const char* fec;
        double cnDb;
    };
    const Row rows[] = {{"QPSK", "1/2", 5.0},  {"QPSK", "3/4", 10.0}, {"QPSK", "3/4", 15.0}, {"QPSK", "3/4", 20.0},
                        {"8PSK", "2/3", 7.0},  {"8PSK", "3/4", 10.0}, {"8PSK", "3/4", 15.0}, {"8PSK", "3/4", 20.0}};
    for (const Row& row : rows) {
        // std::to_string(5.0) yields "5.000000", so the scenario line reads CN=5.000000.
        const std::string t = std::string("11034000,H,27500000,DVB-S2,") + row.modulation + "," + row.fec +
                              ",0.20,on,long,CN=" + std::to_string(row.cnDb);
        EXPECT_NEAR(estimateEsNoDb(capture(t, 40000)), row.cnDb, 0.5) << row.modulation << " " << row.cnDb;
    }
}

// At CN=40 the noise is small enough that the sample radii show the rings themselves, within 3
// sample units.
TEST(IqSamples, ConstellationGeometryAndScale) {
    struct Row {
        const char* modulation;
        const char* fec;
        double outerRadius;
        std::vector<double> outerAnglesDeg;  // where the outer ring's points lie
        double innerRadius;                  // 0: single ring
    };
    // Each inner radius is the outer radius divided by the ring ratio: 64 / 2.85 ≈ 22.5 for
    // 16APSK, and 73 / 5.27 ≈ 13.9 for the innermost 32APSK ring.
    const Row rows[] = {
        {"QPSK", "3/4", 55, {45, 135, 225, 315}, 0},
        {"8PSK", "3/4", 55, {0, 45, 90, 135, 180, 225, 270, 315}, 0},
        {"16APSK", "3/4", 64, {15, 45, 75, 105, 135, 165, 195, 225, 255, 285, 315, 345}, 64 / 2.85},
        {"32APSK", "3/4", 73, {0, 22.5, 45, 67.5, 90, 112.5, 135, 157.5, 180, 202.5, 225, 247.5, 270, 292.5, 315, 337.5},
         73 / 5.27},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.modulation);
        const std::string t = std::string("11034000,H,27500000,DVB-S2,") + row.modulation + "," + row.fec +
                              ",0.20,on,long,CN=40";
        const std::vector<Sample> s = capture(t, 20000);
        // smallest starts at 1e9 so that the first sample's radius always replaces it.
        double largest = 0, smallest = 1e9;
        for (const Sample& x : s) {
            const double r = std::hypot(x.i, x.q);
            largest = std::max(largest, r);
            smallest = std::min(smallest, r);
        }
        EXPECT_NEAR(largest, row.outerRadius, 3.0);
        if (row.innerRadius > 0) {
            EXPECT_NEAR(smallest, row.innerRadius, 3.0);
        }
        // Every outer sample sits near one of the ring's angles, and every angle is used.
        std::set<int> used;
        for (const Sample& x : s) {
            // Only samples within 4 units of the outer ring are classified. For QPSK that means
            // radius 51 or more; inner-ring points are skipped.
            if (std::hypot(x.i, x.q) < row.outerRadius - 4) continue;
            // atan2 returns −180..180 degrees; negative angles are shifted to 0..360 so they
            // compare with the table.
            double a = std::atan2(x.q, x.i) * 180 / M_PI;
            if (a < 0) a += 360;
            int best = -1;
            double bestDistance = 360;
            for (size_t k = 0; k < row.outerAnglesDeg.size(); ++k) {
                // std::remainder folds the difference into −180..180, giving a circular distance.
                // For a sample at 350° and the ring angle 15°, the difference 335 becomes −25, so
                // the distance is 25.
                const double d = std::abs(std::remainder(a - row.outerAnglesDeg[k], 360.0));
                // The comma operator performs both assignments. On a tie, the earlier angle is
                // kept.
                if (d < bestDistance) bestDistance = d, best = int(k);
            }
            EXPECT_LT(bestDistance, 4.0);
            used.insert(best);
        }
        // Each of the ring's angles must have caught at least one sample.
        EXPECT_EQ(used.size(), row.outerAnglesDeg.size());
    }
}

// Nothing transmits at 11600000 kHz, so the samples are pure noise. More than half of them must
// have a component beyond 76, which is wider than every ring radius above.
TEST(IqSamples, UnlockedDemodulatorDeliversWideNoise) {
    loadSky();
    ASSERT_NE(SetChannelExEx(11600000, 27500000, 0, 0, kLo1, kLo2, kSwitch, 0, 0, 0, 0), 0);  // nothing there
    std::vector<uint8_t> bytes(20000);
    ASSERT_NE(IQScan(1, bytes.data(), 10000), 0);
    int outside = 0;
    for (int k = 0; k < 10000; ++k)
        if (std::abs(int8_t(bytes[2 * k])) > 76 || std::abs(int8_t(bytes[2 * k + 1])) > 76) ++outside;
    EXPECT_GT(outside, 5000);
}

// At input point 24 each byte pair is a token. The first byte divided by 8 names a column, the
// second byte minus 32, divided by 8, names a row, and the low three bits of both bytes must take
// all eight values.
TEST(IqSamples, TokensFallInTheModcodCells) {
    struct Row {
        const char* name;
        std::string transponder;
        std::map<int, double> columnShares;  // token column -> expected share
        int row;
    };
    const Row rows[] = {
        {"DVB-S 3/4", "11034000,H,27500000,DVB-S,QPSK,3/4,0.35,off,long,CN=12", {{2, 1.0}}, 0},
        {"DVB-S 7/8", "11034000,H,27500000,DVB-S,QPSK,7/8,0.35,off,long,CN=12", {{5, 1.0}}, 0},
        {"8PSK 3/4 long, pilots", "11034000,H,27500000,DVB-S2,8PSK,3/4,0.20,on,long,CN=12", {{14, 1.0}}, 2},
        {"QPSK 1/2 long, no pilots", "11034000,H,27500000,DVB-S2,QPSK,1/2,0.20,off,long,CN=12", {{4, 1.0}}, 1},
        {"16APSK 2/3 short, no pilots", "11034000,H,27500000,DVB-S2,16APSK,2/3,0.20,off,short,CN=14", {{18, 1.0}}, 3},
        {"32APSK 3/4 short, pilots", "11034000,H,27500000,DVB-S2,32APSK,3/4,0.20,on,short,CN=16", {{24, 1.0}}, 4},
        {"ACM mix", "11034000,H,27500000,DVB-S2,QPSK,3/4,0.20,on,long,CN=12,Mode=ACM,Modcods=QPSK 3/4:5;8PSK 2/3:3;8PSK 3/4:2",
         {{7, 0.5}, {13, 0.3}, {14, 0.2}}, 2},
        {"VCM mix", "11034000,H,27500000,DVB-S2,QPSK,9/10,0.20,off,short,CN=14,Mode=VCM,Modcods=QPSK 9/10:1;16APSK 2/3:1",
         {{11, 0.5}, {18, 0.5}}, 3},
    };
    const int n = 20000;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SkyOptions o;
        o.transponders = "T1=" + row.transponder + "\n";
        loadSky(o);
        SignalInfoRec r{};
        ASSERT_NE(BLScan(11032200, 5000, 0, kLo1, kLo2, kSwitch, 1000000, &r), 0);
        ASSERT_NE(r.Locked, 0);
        std::vector<uint8_t> bytes(2 * n);
        ASSERT_NE(IQScan(24, bytes.data(), n), 0);
        std::map<int, int> columns;
        std::set<int> lowBitsFirst, lowBitsSecond;
        for (int k = 0; k < n; ++k) {
            // The bytes are read unsigned here (0..255), unlike the IQ points.
            const int a = bytes[2 * k], b = bytes[2 * k + 1];
            ++columns[a / 8];
            lowBitsFirst.insert(a % 8);
            lowBitsSecond.insert(b % 8);
            // Integer division truncates toward zero, so b = 25..31 would also give row 0. The
            // following b ≥ 32 check rules that out. For row 2, b must lie in 48..55.
            ASSERT_EQ((b - 32) / 8, row.row);
            ASSERT_GE(b, 32);
        }
        EXPECT_EQ(lowBitsFirst.size(), 8u);
        EXPECT_EQ(lowBitsSecond.size(), 8u);
        // The size check comes first, so columns[column] below only reads columns that were
        // actually seen. A tolerance of 0.02 of 20000 tokens is 400 tokens. The ACM weights 5:3:2
        // give shares of 0.5, 0.3 and 0.2.
        EXPECT_EQ(columns.size(), row.columnShares.size());
        for (const auto& [column, share] : row.columnShares) EXPECT_NEAR(columns[column] / double(n), share, 0.02) << column;
    }
}

}  // namespace
