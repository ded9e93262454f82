// The candidate finder on synthetic registrations: raised-cosine carriers read through a 1 MHz
// window over a tilted floor that steps at the band switch, with reading scatter.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "blindscan/CarrierCandidates.h"

namespace {
constexpr double kSwitchMhz = 11700;

struct SynthCarrier {
    double mhz = 0, msps = 0, rollOff = 0.35, cnDb = 10;
};

struct SynthSky {
    std::vector<SynthCarrier> carriers;
    double tiltDbPerGhz = -3.0;   // along the registered band
    double switchStepDb = 2.5;    // the floor above the band switch is this much higher
    double scatterDb = 0.15;
    double startMhz = 10700, stopMhz = 12750;
};

// Integral from 0 to x (MHz) of a carrier's raised-cosine power density, 1 on its flat top.
double spectrumIntegral(const SynthCarrier& c, double x) {
    const double ax = std::abs(x), flat = (1 - c.rollOff) * c.msps / 2, skirt = c.rollOff * c.msps;
    double v = flat + skirt / 2;
    if (ax <= flat) v = ax;
    else if (ax < flat + skirt) v = flat + 0.5 * (ax - flat) + 0.5 * skirt / M_PI * std::sin(M_PI * (ax - flat) / skirt);
    return x < 0 ? -v : v;
}

double floorDbm(const SynthSky& sky, double mhz) {
    return -50.0 + sky.tiltDbPerGhz * (mhz - sky.startMhz) / 1000.0 + (mhz >= kSwitchMhz ? sky.switchStepDb : 0.0);
}

// A reading: the power in the 1 MHz window around `mhz`, over the floor there.
double readingDbm(const SynthSky& sky, double mhz, std::mt19937& rng) {
    double power = 0;
    for (const SynthCarrier& c : sky.carriers)
        power += std::pow(10.0, c.cnDb / 10) * (spectrumIntegral(c, mhz + 0.5 - c.mhz) - spectrumIntegral(c, mhz - 0.5 - c.mhz));
    std::normal_distribution<double> scatter(0.0, sky.scatterDb);
    return floorDbm(sky, mhz) + 10 * std::log10(1 + power) + scatter(rng);
}

LevelCurve registerAt1Mhz(const SynthSky& sky, std::mt19937& rng) {
    LevelCurve curve;
    curve.startMhz = sky.startMhz;
    for (double mhz = sky.startMhz; mhz <= sky.stopMhz; mhz += 1) curve.levelsDbm.push_back(float(readingDbm(sky, mhz, rng)));
    return curve;
}

// What the scan does: candidates of the 1 MHz curve, the coarse ones read again at 0.25 MHz.
std::vector<CarrierCandidate> candidatesOf(const SynthSky& sky, int* readings = nullptr, const SynthSky* crossSky = nullptr) {
    std::mt19937 rng(7);
    const LevelCurve curve = registerAt1Mhz(sky, rng);
    const NoiseFloor floor = estimateNoiseFloor(curve, kSwitchMhz);
    CandidateSearchOptions options;
    LevelCurve crossCurve;
    NoiseFloor crossFloor;
    if (crossSky) {
        crossCurve = registerAt1Mhz(*crossSky, rng);
        crossFloor = estimateNoiseFloor(crossCurve, kSwitchMhz);
        options.crossCurve = &crossCurve;
        options.crossFloor = &crossFloor;
    }
    std::vector<CarrierCandidate> out;
    for (const CarrierCandidate& c : findCarrierCandidates(curve, floor, options)) {
        if (!c.coarse) {
            out.push_back(c);
            continue;
        }
        auto read = [&](double mhz, double& level) {
            level = readingDbm(sky, mhz, rng);
            return true;
        };
        for (const CarrierCandidate& f : refineCandidate(c, curve, floor, 0.25, read, readings)) out.push_back(f);
    }
    return out;
}

struct CandidateCase {
    std::string name;
    SynthSky sky;
    std::vector<SynthCarrier> crossPolar;  // the other polarization, when registered too
};

SynthSky skyOf(std::vector<SynthCarrier> carriers) {
    SynthSky s;
    s.carriers = std::move(carriers);
    return s;
}
}  // namespace

// Every carrier becomes one candidate at its centre (within 0.5 MHz or 3 % of its rate) with a
// -3 dB width that gives its symbol rate within 1 MHz or 15 %; nothing else becomes a candidate.
TEST(CarrierCandidates, EveryCarrierIsOneCandidateWithItsCentreAndWidth) {
    const std::vector<CandidateCase> cases = {
        {"single 1 MS/s", skyOf({{11000.3, 1.0, 0.35, 8}}), {}},
        {"single 2.2 MS/s, weak", skyOf({{10794.0, 2.222, 0.35, 4.5}}), {}},
        {"single 7.2 MS/s", skyOf({{10815.0, 7.2, 0.25, 9}}), {}},
        {"single 13.3 MS/s", skyOf({{10949.0, 13.333, 0.35, 11}}), {}},
        {"single 27.5 MS/s", skyOf({{11727.0, 27.5, 0.2, 14}}), {}},
        {"single 45 MS/s", skyOf({{11013.0, 45.0, 0.35, 13}}), {}},
        {"pair of 27.5 MS/s at 1.2 x their rate", skyOf({{11300.0, 27.5, 0.2, 12}, {11333.0, 27.5, 0.2, 9}}), {}},
        {"pair of 5 MS/s at 1.2 x their rate", skyOf({{11500.0, 5.0, 0.25, 10}, {11506.0, 5.0, 0.25, 7}}), {}},
        {"pair of 2 MS/s 3 MHz apart", skyOf({{10794.2, 2.0, 0.35, 11}, {10797.2, 2.0, 0.35, 5.6}}), {}},
        {"narrow carrier beside a 30 MS/s one", skyOf({{12100.0, 30.0, 0.2, 12}, {12120.5, 2.5, 0.25, 8}}), {}},
        {"dense cluster of 1.5 MS/s at 1.35 x", skyOf({{12400.0, 1.5, 0.35, 9}, {12402.0, 1.5, 0.35, 7}, {12404.0, 1.5, 0.35, 10}}), {}},
        {"carrier across the band switch", skyOf({{11702.0, 30.0, 0.2, 12}}), {}},
        {"carriers at both ends of a tilted band with a switch step",
         skyOf({{10730.0, 27.5, 0.35, 10}, {11680.0, 27.5, 0.35, 10}, {11720.0, 27.5, 0.35, 10}, {12720.0, 27.5, 0.35, 10}}), {}},
        {"carrier seen 25 dB down through the other probe", skyOf({{11400.0, 27.5, 0.2, 12}}),
         {{11400.0, 27.5, 0.2, 12}, {11440.0, 27.5, 0.2, 22}}},
    };
    for (const CandidateCase& tc : cases) {
        SynthSky sky = tc.sky;
        SynthSky cross;
        cross.carriers = tc.crossPolar;
        // This probe also sees the other polarization's carriers, 25 dB down.
        for (SynthCarrier c : tc.crossPolar) {
            c.cnDb -= 25;
            sky.carriers.push_back(c);
        }
        std::vector<SynthCarrier> real;
        for (const SynthCarrier& c : tc.sky.carriers) real.push_back(c);
        const std::vector<CarrierCandidate> found = candidatesOf(sky, nullptr, tc.crossPolar.empty() ? nullptr : &cross);
        EXPECT_EQ(found.size(), real.size()) << tc.name;
        for (const SynthCarrier& c : real) {
            const CarrierCandidate* match = nullptr;
            for (const CarrierCandidate& k : found)
                if (std::abs(k.centreMhz - c.mhz) <= std::max(0.5, 0.03 * c.msps)) match = &k;
            ASSERT_TRUE(match) << tc.name << ": nothing at " << c.mhz;
            EXPECT_NEAR(match->widthMhz, c.msps, std::max(1.0, 0.15 * c.msps)) << tc.name << " at " << c.mhz;
        }
    }
}

// A carrier straddling the end of the registered range is still a candidate, its centre within the range.
TEST(CarrierCandidates, CarrierStraddlingTheRangeEndIsOneCandidateInsideIt) {
    SynthSky sky = skyOf({{12745.0, 27.5, 0.35, 11}});
    const std::vector<CarrierCandidate> found = candidatesOf(sky);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_LE(found[0].centreMhz, sky.stopMhz);
    EXPECT_GE(found[0].centreMhz, 12745.0 - 13.75);
}

// The floor follows the tilt and the step at the band switch; an empty band gives no candidate and
// no finer readings.
TEST(CarrierCandidates, FloorFollowsTiltAndSwitchStepAndEmptyBandHasNoCandidate) {
    for (double tilt : {-3.0, 0.0, 2.0}) {
        SynthSky sky;
        sky.tiltDbPerGhz = tilt;
        std::mt19937 rng(3);
        const LevelCurve curve = registerAt1Mhz(sky, rng);
        const NoiseFloor floor = estimateNoiseFloor(curve, kSwitchMhz);
        for (double mhz : {10700.0, 11200.0, 11697.0, 11701.0, 12200.0, 12750.0})
            EXPECT_NEAR(floor.atMhz(curve, mhz), floorDbm(sky, mhz), 0.15) << "tilt " << tilt << " at " << mhz;
        EXPECT_NEAR(floor.scatterDb, sky.scatterDb, 0.05);
        int readings = 0;
        EXPECT_TRUE(candidatesOf(sky, &readings).empty()) << "tilt " << tilt;
        EXPECT_EQ(readings, 0);
    }
}

// A band full of 30 MS/s carriers, 1.2 MHz apart at their edges: the floor is found in the gaps.
TEST(CarrierCandidates, FloorOfABandFullOfWideCarriers) {
    SynthSky sky;
    for (double mhz = 10720; mhz < 12740; mhz += 38.36) sky.carriers.push_back({mhz, 27.5, 0.35, 11});
    std::mt19937 rng(5);
    const LevelCurve curve = registerAt1Mhz(sky, rng);
    const NoiseFloor floor = estimateNoiseFloor(curve, kSwitchMhz);
    for (double mhz : {10750.0, 11300.0, 11690.0, 11710.0, 12500.0})
        EXPECT_NEAR(floor.atMhz(curve, mhz), floorDbm(sky, mhz), 0.5) << mhz;
    EXPECT_EQ(candidatesOf(sky).size(), sky.carriers.size());
}

// A curve rebuilt from 6 MHz steps undershoots the floor by a few dB beside every strong carrier:
// the floor stays on the readings of the floor, and the carriers stay the only candidates.
TEST(CarrierCandidates, FloorOfARebuiltCurveWithUndershootsBesideStrongCarriers) {
    SynthSky sky;
    for (double mhz = 10750; mhz < 12700; mhz += 80) sky.carriers.push_back({mhz, 27.5, 0.2, 16});
    std::mt19937 rng(9);
    LevelCurve curve = registerAt1Mhz(sky, rng);
    for (const SynthCarrier& c : sky.carriers)
        for (double edge : {c.mhz - 18, c.mhz - 19, c.mhz + 18, c.mhz + 19}) {
            const size_t i = size_t(std::lround(edge - sky.startMhz));
            if (i < curve.levelsDbm.size()) curve.levelsDbm[i] = float(floorDbm(sky, edge) - 3.5);
        }
    const NoiseFloor floor = estimateNoiseFloor(curve, kSwitchMhz);
    for (double mhz : {10790.0, 11350.0, 11690.0, 11710.0, 12270.0, 12670.0})
        EXPECT_NEAR(floor.atMhz(curve, mhz), floorDbm(sky, mhz), 0.5) << mhz;
    EXPECT_EQ(findCarrierCandidates(curve, floor).size(), sky.carriers.size());
}
