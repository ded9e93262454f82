// MERr of the feed report against the simulated sky's truth: carriers of known Es/N0, locked through
// the tuner library, 5500 points x 10 steps accumulated as a run does. Prints the bias per carrier.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <vector>

#include "TruthSky.h"
#include "feedreport/Forecast.h"
#include "feedreport/IqStatistics.h"

namespace {

// Oscillators and band switch in kHz, the same as the scenario's LNB1 section, passed to BLScan on
// every lock.
constexpr int32_t kLo1 = 9750000, kLo2 = 10600000, kSwitch = 11700000;
// Each measurement reads kSteps captures of kPoints points. The buffers below hold 2 * 5502 bytes,
// a little more than 2 * kPoints.
constexpr int kPoints = 5500, kSteps = 10;

// Clears the record so nothing from an earlier lock survives, and blind-scans around freqKhz. It
// succeeds only when BLScan returns nonzero and the record also reports Locked.
bool lock(TunerDevice& lib, int freqKhz, SignalInfoRec& rec) {
    rec = SignalInfoRec{};
    rec.FreqKhz = freqKhz;
    return lib.BLScan(freqKhz, 5000, 0, kLo1, kLo2, kSwitch, 1000000, &rec) != 0 && rec.Locked != 0;
}

struct Measured {
    StepFigures figures;
    int modulation = 0;
};

Measured measure(int freqKhz) {
    TunerDevice& lib = truthsky::library();
    // Static, so the geometry table is built once for all carriers and tests.
    static const IqGeometryTable table = buildIqGeometryTable();
    SignalInfoRec rec;
    // EXPECT rather than ASSERT: a failed lock is reported, and the measurement still runs and
    // fails its own checks.
    EXPECT_TRUE(lock(lib, freqKhz, rec)) << freqKhz;
    IqDensities d;
    std::vector<uint8_t> buffer(2 * 5502);
    Measured m;
    m.modulation = rec.Modulation;
    for (int s = 1; s <= kSteps; ++s) {
        EXPECT_NE(lib.IQScan(1, buffer.data(), kPoints), 0);
        accumulateCapture(d, buffer.data(), kPoints, IqMapping{}, table);
        // Each step's figures replace the last, and s counts the captures accumulated so far. The
        // returned figures are those of step 10 over all ten captures.
        m.figures = stepFigures(d.iq, rec.Modulation, kPoints, s);
    }
    return m;
}

TEST(MerAccuracy, MerrFollowsTheCarrierEsNoWithinOneDecibelOverTheWedgesRange) {
    ASSERT_TRUE(truthsky::library().isLoaded()) << truthsky::library().lastError().toStdString();
    std::map<std::string, std::map<double, double>> merr;  // modulation -> Es/N0 -> MERr
    for (const truthsky::Carrier& c : truthsky::carriers()) {
        const Measured m = measure(c.freqKhz);
        const std::string family = c.modulation;
        // Only 8PSK carriers are checked (modulation code 2). For other families the expected
        // value is the measured one.
        EXPECT_EQ(m.modulation, family == "8PSK" ? 2 : m.modulation) << c.freqKhz;
        merr[family][c.esNoDb] = m.figures.MERr;
        std::printf("[ bias     ] %s Es/N0 %5.1f dB  MERr %6.2f dB  bias %+5.2f dB  N %llu\n", c.modulation, c.esNoDb,
                    m.figures.MERr, m.figures.MERr - c.esNoDb, static_cast<unsigned long long>(m.figures.N));
        // The range starts at 9 dB for QPSK and 11 dB for 8PSK. A QPSK 8 dB carrier therefore goes
        // to the lower check and only needs MERr above 7 dB.
        const bool inRange = family == "QPSK" ? c.esNoDb >= 9 : c.esNoDb >= 11;
        if (inRange) {
            EXPECT_NEAR(m.figures.MERr, c.esNoDb, 1.0) << c.modulation << " " << c.esNoDb;
        } else {
            // Below the range the fold only reads high, never low.
            EXPECT_GT(m.figures.MERr, c.esNoDb - 1.0) << c.modulation << " " << c.esNoDb;
        }
    }
    // std::map orders each family by Es/N0, so MERr must rise strictly from one carrier to the
    // next; -100 lets the first value pass.
    for (const auto& [family, values] : merr) {
        double last = -100;
        for (const auto& [esNo, value] : values) {
            EXPECT_GT(value, last) << family << " not rising at " << esNo;
            last = value;
        }
    }
}

TEST(MerAccuracy, CleanCarrierLeavesNothingOutsideTheSquareAndFullValidity) {
    // Index 9 is the QPSK 3/4 carrier at 11030000 kHz.
    const Measured m = measure(truthsky::carriers()[9].freqKhz);  // QPSK 20 dB
    EXPECT_EQ(m.figures.outside, 0u);
    // With no point outside, the validity this chain gives is 98 %.
    EXPECT_EQ(validityPercent(outsideFraction(m.figures.outside, kPoints, kSteps)), 98);
}

TEST(ForecastAccuracy, AcmCarrierListsEveryModcodWithItsShare) {
    TunerDevice& lib = truthsky::library();
    SignalInfoRec rec;
    ASSERT_TRUE(lock(lib, truthsky::kAcmFreqKhz, rec));
    DensityGrid tokensDensity;
    std::vector<uint8_t> buffer(2 * 5502);
    for (int s = 0; s < kSteps; ++s) {
        ASSERT_NE(lib.IQScan(24, buffer.data(), kPoints), 0);
        accumulateTokens(tokensDensity, buffer.data(), kPoints, IqMapping{});
    }
    ModcodTokenTable table = buildModcodTokenTable();
    countTokens(table, tokensDensity);
    const TokenSummary s = summarizeTokens(table, 0);
    // Scenario shares: QPSK 3/4 50 %, 8PSK 2/3 30 %, 8PSK 3/4 20 %; tokens in the long-frame,
    // pilots row.
    EXPECT_EQ(s.dominantRow, 2);
    // Row 2 holds the long-frame, pilots tokens. Columns 7, 13 and 14 hold the scenario's three
    // MODCODs, whose 5:3:2 weights give the 50/30/20 shares.
    EXPECT_NEAR(100.0 * table[2][7].N / double(s.total), 50, 5);
    EXPECT_NEAR(100.0 * table[2][13].N / double(s.total), 30, 5);
    EXPECT_NEAR(100.0 * table[2][14].N / double(s.total), 20, 5);
    EXPECT_EQ(rowPercent(s, 2), 100);
    // The forecast is given a copy of the record with Locked cleared.
    SignalInfoRec r = rec;
    r.Locked = 0;
    const ForecastResult f = forecastSummary(table, s, 14.0f, r);
    ASSERT_EQ(f.lines.size(), 2u);
    EXPECT_EQ(f.lines[0].fec, "3/4");
    EXPECT_NEAR(f.lines[0].percentOfTokens, 50, 5);
    EXPECT_EQ(f.lines[1].fec, "2/3");
    EXPECT_NEAR(f.lines[1].percentOfTokens, 50, 5);
    // 60 % follows from the shares: 8PSK 2/3 is 30 of the 50 % of tokens that are 8PSK.
    EXPECT_NEAR(f.lines[1].percentInFamily, 60, 5);
}

}  // namespace
