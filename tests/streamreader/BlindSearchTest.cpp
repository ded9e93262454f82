// Blind search, tuning and the signal calls: which carriers lock, with which record fields,
// PLS scrambling, and the calls' failures.
#include <cmath>
#include <vector>

#include "PlsCode.h"
#include "SkyTestSupport.h"

using namespace skytest;

namespace {

// One row of the search table; the fields after `locks` are what the record must read on a lock,
// and they are all zero in rows that must not lock, where only `Locked` and the preset `Snr` are
// checked.
struct SearchCase {
    const char* name;
    // Every row sends 0xF0 here except the C-band row, which sends 0xF4 and passes kCLoKhz as both
    // oscillators with an inverted expected `inversion`.
    uint8_t committedData;  // E0 10 38 data
    int32_t searchKhz, bandKhz, pol, lo1, lo2;
    bool locks;
    // Checked within 0.0005 of the symbol rate in kHz: for 27.5e6 the tolerance is 0.0005 × 27500
    // = 13.75 kHz; for the 1 MS/s row it is 0.5 kHz.
    int32_t expectedFreqKhz;  // caller's plan, with the LNB's error
    double symbolRate, rollOff, cnDb;
    int standard, modulation, fec, rollOffCode, pilot, frame, modeFlag, inversion;
};

// Six rows lock and five do not: one well short of its threshold, one below it, a scrambled
// carrier with no PLS code chosen, an empty band, and a carrier outside a 5 MHz band.
const SearchCase kSearches[] = {
    {"8PSK 3/4 pilots", 0xF0, 11035000, 10000, 0, kLo1, kLo2, true, 11032200, 27.5e6, 0.20, 11.5, 2, 2, 3, 3, 2, 0, 0, 1},
    {"DVB-S QPSK 5/6", 0xF0, 10967000, 10000, 1, kLo1, kLo2, true, 10969200, 29.7e6, 0.35, 9.0, 1, 1, 5, 1, 0, 0, 0, 1},
    {"ACM QPSK 9/10 high band", 0xF0, 12133000, 10000, 1, kLo1, kLo2, true, 12130900, 45e6, 0.35, 8.0, 2, 5, 9, 1, 2, 0, 1, 1},
    {"1 MS/s", 0xF0, 11198400, 1000, 1, kLo1, kLo2, true, 11198200, 1e6, 0.35, 6.0, 2, 5, 1, 1, 1, 0, 0, 1},
    {"C band through the inverted LNB", 0xF4, 3843000, 10000, 1, kCLoKhz, kCLoKhz, true, 3841200, 27.5e6, 0.35, 10.0, 1, 1, 3, 1, 0, 0, 0, 2},
    {"less than 0.5 dB short of its threshold", 0xF0, 11600000, 10000, 1, kLo1, kLo2, true, 11598200, 27.5e6, 0.20, 3.7, 2, 5, 3, 3, 2, 0, 0, 1},
    {"more than 0.5 dB short", 0xF0, 11648200, 10000, 1, kLo1, kLo2, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"below its threshold", 0xF0, 12301000, 10000, 0, kLo1, kLo2, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"scrambled, no PLS selected", 0xF0, 11425200, 10000, 0, kLo1, kLo2, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"nothing within the band", 0xF0, 11600000, 10000, 0, kLo1, kLo2, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"carrier beyond the band", 0xF0, 11050000, 5000, 0, kLo1, kLo2, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// The -10 dB Snr marks an untouched record: a search that locks nothing must leave it as it is.
SignalInfoRec presetRecord(int32_t freqKhz) {
    SignalInfoRec r{};
    r.FreqKhz = freqKhz;
    r.Snr = -10.0;
    return r;
}

// The DiSEqC message is resent for each row, so the C-band row's LNB choice does not carry into
// the rows after it.
TEST(BlindSearch, LocksEachLockableCarrierWithItsTrueFields) {
    loadSky();
    for (const SearchCase& c : kSearches) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sendDiseqc({0xE0, 0x10, 0x38, c.committedData}));
        SignalInfoRec r = presetRecord(c.searchKhz);
        // A nonzero return only means the call ran; whether anything locked is read from
        // `r.Locked`. 1000000 is the lowest symbol rate searched and 0 asks for any standard.
        ASSERT_NE(BLScanEx(c.searchKhz, c.bandKhz, c.pol, c.lo1, c.lo2, kSwitch, 1000000, 0, &r), 0);
        if (!c.locks) {
            EXPECT_EQ(r.Locked, 0);
            EXPECT_EQ(r.Snr, -10.0);  // the caller's preset stays
            continue;
        }
        ASSERT_NE(r.Locked, 0);
        EXPECT_NEAR(r.FreqKhz, c.expectedFreqKhz, 0.0005 * c.symbolRate / 1000.0);
        EXPECT_EQ(r.PolCode, c.pol);
        // For 27.5e6 the reading must fall between 27,498,700 and 27,499,600.
        EXPECT_GE(r.SymbolRate, c.symbolRate - 1300);  // a lock reads the rate 0.4 to 1.3 kS/s low
        EXPECT_LE(r.SymbolRate, c.symbolRate - 400);
        EXPECT_EQ(r.Standard, c.standard);
        EXPECT_EQ(r.Modulation, c.modulation);
        EXPECT_EQ(r.Fec, c.fec);
        EXPECT_EQ(r.RollOff, c.rollOffCode);
        EXPECT_EQ(r.Pilot, c.pilot);
        EXPECT_EQ(r.Frame, c.frame);
        EXPECT_EQ(r.ModeFlag, c.modeFlag);
        EXPECT_EQ(r.Inversion, c.inversion);
        EXPECT_EQ(r.StreamType, 0);
        EXPECT_EQ(r.StreamCount, 0);
        // The occupied width is Rs × (1 + roll-off): 27.5e6 × 1.20 / 1000 = 33,000 kHz, within 1
        // kHz.
        EXPECT_NEAR(r.CarrierWidthKhz, c.symbolRate * (1 + c.rollOff) / 1000.0, 1.0);
        EXPECT_NEAR(r.Snr, c.cnDb, 0.2);
        EXPECT_GE(r.Ber, 0.0);
        EXPECT_LT(r.Ber, 1e-6);
        // The bit error rate before correction must be above the corrected one, yet stay below
        // 0.2.
        EXPECT_GT(r.PreBer, r.Ber);
        EXPECT_LT(r.PreBer, 0.2);
        EXPECT_GT(r.BitRate, 0);
    }
}

// The DVB-S row works out to 29.7e6 × 2 × 5/6 × 188/204 ≈ 45.618 Mbit/s, and the DVB-S2 row to
// 27.5e6 × 48328 / 22194 ≈ 59.88 Mbit/s. Each must match within 1e-4 of itself, about 4.6 and 6
// kbit/s.
TEST(BlindSearch, UsefulBitRateOfTheModcod) {
    loadSky();
    struct Row {
        int32_t searchKhz, pol;
        double bitRate;
    };
    // DVB-S: Rs * 2 * 5/6 * 188/204. DVB-S2 8PSK 3/4 with pilots: Rs * (48408 - 80) / (90 * 241 + 36 * 14).
    const Row rows[] = {{10969200, 1, 29.7e6 * 2 * 5 / 6 * 188 / 204}, {11032200, 0, 27.5e6 * 48328 / 22194.0}};
    for (const Row& row : rows) {
        SignalInfoRec r = presetRecord(row.searchKhz);
        // A 5 MHz band is enough here, because the search starts on each carrier's own planned
        // frequency.
        ASSERT_NE(BLScan(row.searchKhz, 5000, row.pol, kLo1, kLo2, kSwitch, 1000000, &r), 0);
        ASSERT_NE(r.Locked, 0);
        EXPECT_NEAR(r.BitRate, row.bitRate, row.bitRate * 1e-4) << row.searchKhz;
    }
}

TEST(BlindSearch, ScrambledCarrierLocksOnlyWithItsPlsCode) {
    loadSky();
    struct Row {
        uint8_t mode;
        int32_t code;
        bool locks;
    };
    const Row rows[] = {
        {0, 1, false},                                // root 1 = gold 0, the unscrambled default
        {1, 7, false},                                // a neighbouring gold code
        {1, 8, true},                                 // its gold code
        {0, int32_t(plsGoldToRoot(8)), true},         // the same sequence as a root code
        {0, 0, false},                                // root 0 names no sequence
    };
    for (const Row& row : rows) {
        // PLSSel accepts every row's code, even root 0; accepting a code and locking with it are
        // separate outcomes.
        ASSERT_NE(PLSSel(row.mode, row.code), 0);
        SignalInfoRec r = presetRecord(11425200);
        // Each row selects its code right before searching, so no row depends on the previous
        // one's selection.
        ASSERT_NE(BLScanEx(11425200, 10000, 0, kLo1, kLo2, kSwitch, 1000000, 0, &r), 0);
        EXPECT_EQ(r.Locked != 0, row.locks) << int(row.mode) << ":" << row.code;
        if (row.locks) {
            EXPECT_EQ(r.Modulation, 3);
            EXPECT_EQ(r.RollOff, 5);
            // Once descrambled, the carrier reports three streams with ids 1, 2 and 5.
            ASSERT_EQ(r.StreamCount, 3);
            EXPECT_EQ(std::vector<int>(r.StreamIds, r.StreamIds + 3), (std::vector<int>{1, 2, 5}));
        }
    }
}

TEST(BlindSearch, DeviceWithoutPlsSelectionNeverLocksTheScrambledCarrier) {
    // With the second argument 1, PLSSel, MISSel and IQScan all return 0, yet BLScan still
    // succeeds as a call and just reports no lock.
    loadSky({}, 1);
    EXPECT_EQ(PLSSel(1, 8), 0);
    EXPECT_EQ(MISSel(-1, 2, 255), 0);
    uint8_t iq[8];
    EXPECT_EQ(IQScan(1, iq, 4), 0);
    SignalInfoRec r = presetRecord(11425200);
    ASSERT_NE(BLScan(11425200, 10000, 0, kLo1, kLo2, kSwitch, 1000000, &r), 0);
    EXPECT_EQ(r.Locked, 0);
}

// After a lock, the signal calls read the carrier that is still tuned, with no new search in
// between.
TEST(BlindSearch, LockedCarrierStaysTunedForTheSignalCalls) {
    loadSky();
    SignalInfoRec r = presetRecord(11032200);
    ASSERT_NE(BLScan(11032200, 5000, 0, kLo1, kLo2, kSwitch, 1000000, &r), 0);
    ASSERT_NE(r.Locked, 0);
    float snr = 0, ber = 1;
    ASSERT_NE(GetSignalEx(&snr, &ber), 0);
    EXPECT_NEAR(snr, 11.5, 0.2);
    SignalInfoRec info{};
    ASSERT_NE(SignalInfo(&info), 0);
    EXPECT_NE(info.Locked, 0);
    EXPECT_EQ(info.Modulation, 2);
    EXPECT_NEAR(info.FreqKhz, 11032200, 14);
    uint8_t locked = 0, quality = 0;
    int32_t level = 0;
    ASSERT_NE(GetSignalExEx(&locked, &quality, &level, &snr, &ber), 0);
    EXPECT_EQ(locked, 1);
    EXPECT_GT(quality, 0);
    // The level is the floor term plus the carrier over it: dbToLin(11.5) ≈ 14.13, so 10 ×
    // log10(15.13) ≈ 11.80, giving about -39.05 within 1.
    EXPECT_NEAR(level, -50.85 + 10 * std::log10(1 + dbToLin(11.5)), 1.0);

    // Switching to the other LNB takes the carrier away.
    ASSERT_TRUE(sendDiseqc({0xE0, 0x10, 0x38, 0xF4}));
    // With no carrier in reach, GetSignalEx itself fails; it does not report a zero SNR.
    EXPECT_EQ(GetSignalEx(&snr, &ber), 0);
}

TEST(BlindSearch, SetChannelLocksANearbyCarrierOfAboutTheSymbolRate) {
    loadSky();
    struct Row {
        const char* name;
        int32_t freqKhz, symbolRate;
        bool locks;
    };
    // 27225000 is 1 % below 27.5e6 and 30000000 about 9 % above it; 4 MHz off still locks, 6 MHz
    // does not.
    const Row rows[] = {
        {"4 MHz off, rate 1 % off", 11036200, 27225000, true},
        {"rate 9 % off", 11032200, 30000000, false},
        {"6 MHz off", 11038200, 27500000, false},
        {"exact", 11032200, 27500000, true},
    };
    for (const Row& row : rows) {
        // SetChannelExEx succeeds whether or not a carrier follows; the lock shows only in
        // GetSignalEx.
        ASSERT_NE(SetChannelExEx(row.freqKhz, row.symbolRate, 0, 0, kLo1, kLo2, kSwitch, 0, 0, 0, 0), 0) << row.name;
        float snr = 0, ber = 0;
        EXPECT_EQ(GetSignalEx(&snr, &ber) != 0, row.locks) << row.name;
        if (row.locks) {
            EXPECT_NEAR(snr, 11.5, 0.2) << row.name;
        }
    }
}

// After StopDVB every call returns 0, and StartDVBEx(2) fails as well. Restarting device 0 makes
// GetCaps nonzero again.
TEST(BlindSearch, CallsFailWithoutAStartedDevice) {
    loadSky();
    ASSERT_NE(StopDVB(), 0);
    double level = 0;
    SignalInfoRec r = presetRecord(11032200);
    uint8_t iq[8];
    float snr, ber;
    EXPECT_EQ(RFScan(11032200, 0, kLo1, kLo2, kSwitch, &level), 0);
    EXPECT_EQ(BLScan(11032200, 5000, 0, kLo1, kLo2, kSwitch, 1000000, &r), 0);
    EXPECT_EQ(BLScanEx(11032200, 5000, 0, kLo1, kLo2, kSwitch, 1000000, 0, &r), 0);
    EXPECT_EQ(SetChannelExEx(11032200, 27500000, 0, 0, kLo1, kLo2, kSwitch, 0, 0, 0, 0), 0);
    EXPECT_EQ(GetSignalEx(&snr, &ber), 0);
    EXPECT_EQ(IQScan(1, iq, 4), 0);
    EXPECT_EQ(GetCaps(), 0);
    EXPECT_FALSE(sendDiseqc({0xE0, 0x31, 0x60}));
    EXPECT_EQ(StartDVBEx(2), 0);  // only two devices
    ASSERT_NE(StartDVBEx(0), 0);
    EXPECT_EQ(GetCaps(), 0x76FE8);
}

}  // namespace
