// The blind scan against the simulated sky shipped with the program (Sky.ini beside the library):
// the Ku band of the satellite the dish looks at, both polarizations, on a spectrum read with
// RFScan at 1 MHz per column. The scenario file is the ground truth.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

#include "QtPrinters.h"
#include "SkyTruth.h"
#include "blindscan/BlindScanSweep.h"
#include "config/IniFile.h"
#include "platform/Clock.h"
#include "tuner/SymbolRate.h"
#include "tuner/TunerDevice.h"

namespace {
using namespace skytruth;

class SkyHost : public BlindScanHost {
public:
    std::vector<float> curve[2];
    int pol = 0;
    int32_t jump = 0;
    ScanModeBoxes boxes;
    void pumpMessages() override {}
    PositionContext readContext(int) override {
        PositionContext c;
        c.boxes = boxes;
        c.lofs = {kLo1, kLo2, kSwitch};
        return c;
    }
    double thresholdDb() override { return 45.0; }  // the form's default " -45.0"
    bool stopRequested() override { return false; }
    int32_t& jumpRequestKhz() override { return jump; }
    std::span<const float> specLast() override { return curve[pol]; }
    double mhzPerPixel() override { return 1.0; }
    void sleepMs(int) override {}
    void onSweepStart(int p) override { pol = p; }
};

class DefaultSkyScan : public ::testing::Test {
protected:
    void SetUp() override {
        setAppClock(&clock_);
        sky_ = readSky(QStringLiteral(SKALVION_PROGRAM_DIR "/Sky.ini"));
        ASSERT_FALSE(sky_.carriers.empty());
        ASSERT_TRUE(library_.load(QStringLiteral(SKALVION_PROGRAM_DIR "/libStreamReader.so"))) << library_.lastError().toStdString();
        library_.setTimeSource(&appClockNowMs);
        ASSERT_NE(library_.StartDVBEx(0), 0);
        for (int p : {0, 1})
            for (int32_t mhz = kStartMhz; mhz <= kStopMhz; ++mhz) {
                double level = -99;
                library_.RFScan(mhz * 1000, p, kLo1, kLo2, kSwitch, &level);
                host_.curve[p].push_back(float(level));
            }
    }
    void TearDown() override {
        library_.StopDVB();
        setAppClock(nullptr);
    }

    int32_t loError(int32_t freqKhz) const { return freqKhz < kSwitch ? sky_.lo1ErrorKhz : sky_.lo2ErrorKhz; }

    // Whether the library locks the carrier when searched at its own frequency.
    bool lockable(const TruthCarrier& c) {
        if (c.scrambled || c.freqKhz < kStartMhz * 1000 || c.freqKhz > kStopMhz * 1000) return false;
        SignalInfoRec r{};
        return library_.BLScanEx(c.freqKhz - loError(c.freqKhz), 100, c.pol, kLo1, kLo2, kSwitch, 100000, 0, &r) != 0 &&
               r.Locked != 0;
    }

    // A carrier the scan can find: not scrambled, at least 2 MS/s, its top reaches the threshold
    // and the library locks it when searched at its own frequency.
    bool findable(const TruthCarrier& c) {
        if (c.scrambled || c.symbolRateSps < 2000000 || c.freqKhz < kStartMhz * 1000 || c.freqKhz > kStopMhz * 1000) return false;
        const int centre = c.freqKhz / 1000 - kStartMhz, half = c.symbolRateSps / 2000000;
        const auto& curve = host_.curve[c.pol];
        const float top = *std::max_element(curve.begin() + std::max(0, centre - half), curve.begin() + std::min(int(curve.size()), centre + half + 1));
        if (top < -45.0f) return false;
        SignalInfoRec r{};
        return library_.BLScanEx(c.freqKhz - loError(c.freqKhz), 5000, c.pol, kLo1, kLo2, kSwitch, 1000000, 0, &r) != 0 && r.Locked != 0;
    }

    // Scans and checks every row against the scenario; returns the scenario carriers found.
    std::vector<const TruthCarrier*> scan(float factor, bool extra = false) {
        host_.boxes.scanFactor = factor;
        host_.boxes.extra = extra;
        FoundCarrierTable table;
        SignalInfoRec rec{};
        runBlindScan({true, true, sweepRange(kStartMhz, kStopMhz, 15, factor)}, host_, library_, clock_, rec, table);
        std::vector<const TruthCarrier*> found;
        for (int n = 1; n <= table.TransponderCount; ++n) {
            const SignalInfoRec& r = table.FoundInfo[n];
            const int32_t trueKhz = r.FreqKhz + loError(r.FreqKhz);
            const TruthCarrier* match = nullptr;
            for (const TruthCarrier& c : sky_.carriers)
                if (c.pol == r.PolCode && std::abs(c.freqKhz - trueKhz) < 500) match = &c;
            EXPECT_TRUE(match) << "row " << n << " at " << r.FreqKhz << " kHz is no carrier of the sky";
            if (!match) continue;
            EXPECT_EQ(r.SymbolRate, match->symbolRateSps) << "row " << n;  // the rounded rate is the nominal one
            EXPECT_EQ(std::count(found.begin(), found.end(), match), 0) << "carrier at " << match->freqKhz << " listed twice";
            found.push_back(match);
        }
        return found;
    }

    VirtualClock clock_;
    TunerDevice library_;
    Sky sky_;
    SkyHost host_;
};
}  // namespace

// The scan passes its step as the lowest symbol rate searched: 15 MS/s by default, 1.5 MS/s with
// "  MHz x0.1", 100 kS/s with "Extra".
TEST_F(DefaultSkyScan, EachModeFindsEveryFindableCarrierDownToItsLowestRate) {
    const std::vector<const TruthCarrier*> tenth = scan(0.1f);
    const std::vector<const TruthCarrier*> standard = scan(1.0f);
    const std::vector<const TruthCarrier*> extra = scan(1.0f, true);
    int findableCount = 0;
    for (const TruthCarrier& c : sky_.carriers) {
        if (!findable(c)) continue;
        ++findableCount;
        if (c.symbolRateSps >= 1500000) {
            EXPECT_EQ(std::count(tenth.begin(), tenth.end(), &c), 1) << "x0.1 missed " << c.freqKhz;
        }
        // "Extra" still steps 15 MHz past empty positions: it may walk over a narrow carrier, never
        // over one whose occupied band is wider than the step.
        if (c.symbolRateSps >= 15000000) {
            EXPECT_EQ(std::count(standard.begin(), standard.end(), &c), 1) << "default missed " << c.freqKhz;
            EXPECT_EQ(std::count(extra.begin(), extra.end(), &c), 1) << "Extra missed " << c.freqKhz;
        }
    }
    for (const TruthCarrier* c : standard) EXPECT_GE(c->symbolRateSps, 15000000) << c->freqKhz;
    for (const TruthCarrier* c : standard)
        EXPECT_EQ(std::count(extra.begin(), extra.end(), c), 1) << "found by default, not with Extra: " << c->freqKhz;
    EXPECT_GE(findableCount, 30);
    EXPECT_GT(extra.size(), standard.size());  // and some narrower ones
    std::printf("findable %d; found: default %zu, x0.1 %zu, Extra %zu\n", findableCount, standard.size(), tenth.size(),
                extra.size());
}

// Over 50 locks of each carrier the program's rounding (+1.4 kS/s, truncated) gives the nominal
// rate, also for rates such as 2222 or 13333 kS/s.
TEST_F(DefaultSkyScan, RoundedSymbolRateIsNominalForEveryLockOfEveryCarrier) {
    int carriers = 0;
    for (const TruthCarrier& c : sky_.carriers) {
        if (!lockable(c)) continue;
        ++carriers;
        for (int i = 0; i < 50; ++i) {
            SignalInfoRec r{};
            ASSERT_NE(library_.BLScanEx(c.freqKhz - loError(c.freqKhz), 100, c.pol, kLo1, kLo2, kSwitch, 100000, 0, &r), 0);
            ASSERT_NE(r.Locked, 0) << c.freqKhz;
            ASSERT_EQ(roundedSymbolRateKs(r.SymbolRate, false) * 1000, c.symbolRateSps)
                << c.freqKhz << " read " << r.SymbolRate;
        }
    }
    EXPECT_GE(carriers, 35);
}
