// What a blind search pulls in: the occupied band or the search band, whichever is wider; the
// strongest decodable carrier of those; the lowest symbol rate and the standard asked for; and
// the symbol rate a lock reads.
#include <algorithm>

#include "SkyTestSupport.h"

using namespace skytest;

namespace {

// Caller's frequency of a low-band carrier: the LNB's oscillator sits 1.8 MHz high.
constexpr int32_t low(int32_t rfKhz) { return rfKhz - kLo1ErrorKhz; }

// A wide weak DVB-S2 carrier with a narrow strong DVB-S carrier on its flank, a lone 2.222 MS/s
// carrier, and a carrier too weak to decode right beside a decodable one.
const char* kCaptureSky =
    "T1=11200000,V,27500000,DVB-S2,QPSK,1/2,0.20,off,long,CN=4.0\n"
    "T2=11209000,V,2000000,DVB-S,QPSK,3/4,0.35,off,long,CN=12.0\n"
    "T3=11300000,H,2222000,DVB-S2,QPSK,2/3,0.35,off,long,CN=9.0\n"
    "T4=11400000,H,5000000,DVB-S2,8PSK,3/4,0.20,on,long,CN=4.0\n"
    "T5=11405000,H,5000000,DVB-S2,QPSK,1/2,0.20,on,long,CN=6.0\n";

struct CaptureCase {
    const char* name;
    int32_t searchKhz, bandKhz, pol, minRateSps, standard;
    int32_t expectedRfKhz;  // 0: nothing locks
};

const CaptureCase kCaptures[] = {
    {"inside the wide carrier's band, 100 kHz search", low(11190000), 100, 1, 100000, 0, 11200000},
    {"its outer skirt, 16 MHz from the centre", low(11183600), 100, 1, 100000, 0, 11200000},
    {"past its occupied band", low(11183000), 100, 1, 100000, 0, 0},
    {"past its band but within a 20 MHz search band", low(11183000), 20000, 1, 100000, 0, 11200000},
    {"both cover the point: the stronger narrow one", low(11209000), 100, 1, 100000, 0, 11209000},
    {"narrow one below the lowest rate searched", low(11209000), 100, 1, 3000000, 0, 11200000},
    {"DVB-S asked for", low(11200000), 10000, 1, 100000, 1, 11209000},
    {"DVB-S2 asked for", low(11209000), 100, 1, 100000, 2, 11200000},
    {"a standard the demodulator does not receive", low(11209000), 100, 1, 100000, 6, 0},
    {"lone narrow carrier, exact point", low(11300000), 100, 0, 100000, 0, 11300000},
    {"lone narrow carrier, 1.4 MHz off", low(11301400), 100, 0, 100000, 0, 11300000},
    {"lone narrow carrier, 1.6 MHz off", low(11301600), 100, 0, 100000, 0, 0},
    {"lone narrow carrier above the lowest rate", low(11300000), 100, 0, 2300000, 0, 0},
    {"weak undecodable carrier: its decodable neighbour", low(11402500), 100, 0, 100000, 0, 11405000},
    {"undecodable carrier alone in reach", low(11398000), 100, 0, 100000, 0, 0},
};

TEST(CaptureRange, SearchLocksTheStrongestDecodableCarrierWithinReach) {
    SkyOptions o;
    o.transponders = kCaptureSky;
    loadSky(o);
    for (const CaptureCase& c : kCaptures) {
        SCOPED_TRACE(c.name);
        SignalInfoRec r{};
        r.Snr = -10.0;
        ASSERT_NE(BLScanEx(c.searchKhz, c.bandKhz, c.pol, kLo1, kLo2, kSwitch, c.minRateSps, c.standard, &r), 0);
        if (c.expectedRfKhz == 0) {
            EXPECT_EQ(r.Locked, 0);
            continue;
        }
        ASSERT_NE(r.Locked, 0);
        EXPECT_NEAR(r.FreqKhz, low(c.expectedRfKhz), 20);
    }
}

TEST(CaptureRange, BlScanSearchesEveryStandard) {
    SkyOptions o;
    o.transponders = kCaptureSky;
    loadSky(o);
    SignalInfoRec r{};
    ASSERT_NE(BLScan(low(11209000), 100, 1, kLo1, kLo2, kSwitch, 100000, &r), 0);
    ASSERT_NE(r.Locked, 0);
    EXPECT_EQ(r.Standard, 1);
}

// Every lock reads the rate 0.4 to 1.3 kS/s low, a fresh draw each time.
TEST(CaptureRange, SymbolRateReadsLowByAFewHundredSymbolsPerSecond) {
    SkyOptions o;
    o.transponders = kCaptureSky;
    loadSky(o);
    struct Row {
        int32_t searchKhz, pol, rateSps;
    };
    for (const Row& row : {Row{low(11200000), 1, 27500000}, Row{low(11300000), 0, 2222000}}) {
        int32_t lowest = INT32_MAX, highest = INT32_MIN;
        for (int i = 0; i < 200; ++i) {
            SignalInfoRec r{};
            ASSERT_NE(BLScanEx(row.searchKhz, 100, row.pol, kLo1, kLo2, kSwitch, 100000, 2, &r), 0);
            ASSERT_NE(r.Locked, 0);
            lowest = std::min(lowest, r.SymbolRate);
            highest = std::max(highest, r.SymbolRate);
        }
        EXPECT_GE(lowest, row.rateSps - 1300) << row.rateSps;
        EXPECT_LE(highest, row.rateSps - 400) << row.rateSps;
        EXPECT_LT(lowest, row.rateSps - 1200) << row.rateSps;   // the spread is used, not one fixed error
        EXPECT_GT(highest, row.rateSps - 500) << row.rateSps;
    }
}

}  // namespace
