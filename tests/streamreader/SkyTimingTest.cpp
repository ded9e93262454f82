// What each call costs on the library's clock, handed to the caller's virtual clock through the
// time-advance entry; and the tuner's input range.
#include <functional>
#include <vector>

#include "SkyTestSupport.h"

using namespace skytest;

namespace {

// gAdvancedMs counts only the time the library hands back through the advance entry, while
// advance() also moves gNowMs, the clock the library reads; comparing both against the expected
// cost shows whether a cost was both applied and reported.
int64_t gAdvancedMs = 0;
void advanceClock(int64_t ms) {
    gAdvancedMs += ms;
    advance(ms);
}

// The test sky with the default call costs and the caller's clock moved on by the library.
void loadTimedSky(const std::string& skyKeys = "") {
    SkyOptions o;
    // An empty string replaces SkyOptions' default "ReadMs=2\nSearchMs=400\n", so the library's
    // own default costs apply unless the caller passes keys.
    o.skyKeys = skyKeys;
    loadSky(o);
    // The entry is installed only after loadSky, so whatever the StartDVBEx inside loadSky costs
    // never reaches advanceClock.
    SimSetTimeAdvance(&advanceClock);
}

struct TimingTeardown : ::testing::Test {
    // The library has one instance shared by all tests, so the entry is removed after each test;
    // otherwise later tests would keep moving gNowMs through advanceClock.
    void TearDown() override { SimSetTimeAdvance(nullptr); }
};

using CallCost = TimingTeardown;

TEST_F(CallCost, EachCallMovesTheCallersClockByItsCost) {
    loadTimedSky();
    struct Row {
        const char* name;
        std::function<void()> call;
        int64_t costMs;
    };
    SignalInfoRec r{};
    double level = 0;
    float snr = 0, ber = 0;
    std::vector<uint8_t> iq(2 * 5500);
    // 8PSK long frames with pilots: 16 frames of 64800 / 3 + 90 symbols at 27.5 MS/s = 12.6 ms.
    const Row rows[] = {
        {"a level reading", [&] { RFScan(11032200, 0, kLo1, kLo2, kSwitch, &level); }, 15},
        {"a search over 15 MHz that finds nothing", [&] { BLScanEx(11300000, 15000, 0, kLo1, kLo2, kSwitch, 15000000, 0, &r); }, 165},
        {"a search over 100 kHz that finds nothing", [&] { BLScanEx(11300000, 100, 0, kLo1, kLo2, kSwitch, 100000, 0, &r); }, 150},
        {"a search that locks 27.5 MS/s over 10 MHz", [&] { BLScanEx(11032200, 10000, 0, kLo1, kLo2, kSwitch, 1000000, 0, &r); }, 150 + 10 + 250 + 13},
        {"a status reading", [&] { GetSignalEx(&snr, &ber); }, 5},
        {"a capture of 1000 points at 27.5 MS/s", [&] { IQScan(1, iq.data(), 1000); }, 20},
        {"a search that locks 1 MS/s: 16 frames of 32.5 ms, capped", [&] { BLScanEx(11198200, 1000, 1, kLo1, kLo2, kSwitch, 1000000, 0, &r); }, 600},
        {"a capture of 5500 points at 1 MS/s", [&] { IQScan(1, iq.data(), 5500); }, 20 + 6},
        {"tuning", [&] { SetChannelExEx(11032200, 27500000, 0, 0, kLo1, kLo2, kSwitch, 0, 0, 0, 0); }, 100},
        {"a 4-byte DiSEqC message: 4 x 13.5 ms on the bus and 15 ms quiet", [&] { sendDiseqc({0xE0, 0x10, 0x38, 0xF0}); }, 69},
    };
    // The rows run in order on one loaded sky, so each capture row uses the carrier locked by the
    // search row before it; gAdvancedMs and the clock reading are reset per row so costs do not
    // add up across rows.
    for (const Row& row : rows) {
        const int64_t before = nowMs();
        gAdvancedMs = 0;
        row.call();
        EXPECT_EQ(nowMs() - before, row.costMs) << row.name;
        EXPECT_EQ(gAdvancedMs, row.costMs) << row.name;
    }
}

TEST_F(CallCost, ScenarioKeysSetTheCosts) {
    // The search cost grows with the span: 5000 kHz is 5 MHz, so SearchMsPerMhz=2 adds 10 ms to
    // the 300 ms base.
    loadTimedSky("ReadMs=40\nSearchMs=300\nSearchMsPerMhz=2\nLockMs=100\nLockMaxMs=2000\nSignalMs=9\n");
    SignalInfoRec r{};
    double level = 0;
    float snr = 0, ber = 0;
    int64_t before = nowMs();
    RFScan(11032200, 0, kLo1, kLo2, kSwitch, &level);
    EXPECT_EQ(nowMs() - before, 40);
    before = nowMs();
    BLScanEx(11300000, 5000, 0, kLo1, kLo2, kSwitch, 100000, 0, &r);
    EXPECT_EQ(nowMs() - before, 300 + 10);
    before = nowMs();
    BLScanEx(11198200, 1000, 1, kLo1, kLo2, kSwitch, 1000000, 0, &r);
    ASSERT_NE(r.Locked, 0);
    // Lock time is 16 x 32490 symbols at 1 MS/s = 519.84 ms, rounded to 520; that is below
    // LockMaxMs=2000, so unlike the default sky it is not capped.
    EXPECT_EQ(nowMs() - before, 300 + 2 + 100 + 520);  // 16 x 32490 symbols at 1 MS/s, no cap
    before = nowMs();
    GetSignalEx(&snr, &ber);
    EXPECT_EQ(nowMs() - before, 9);
}

// Without the entry the caller's clock stands still; the library counts its busy time itself.
TEST_F(CallCost, WithoutTheAdvanceEntryTheCallersClockStandsStill) {
    loadTimedSky();
    // loadTimedSky installs the entry and this removes it again, so the readings below run with no
    // callback and only the library's own count advances.
    SimSetTimeAdvance(nullptr);
    const int64_t before = nowMs();
    double level = 0;
    for (int i = 0; i < 10; ++i) RFScan(11032200, 0, kLo1, kLo2, kSwitch, &level);
    EXPECT_EQ(nowMs(), before);
}

TEST(InputRange, CallsOutsideTheTunersInputRangeFail) {
    struct Row {
        const char* name;
        std::string skyKeys;
        int32_t ifMhz;
        bool works;
    };
    const Row rows[] = {
        {"924 MHz", "", 924, false},
        {"925 MHz", "", 925, true},
        {"948 MHz: the band edge with the oscillator 2 MHz high", "", 948, true},
        {"2175 MHz", "", 2175, true},
        {"2176 MHz", "", 2176, false},
        {"949 MHz with a range from 950", "IfMinMhz=950\n", 949, false},
        {"900 MHz with a range from 900", "IfMinMhz=900\n", 900, true},
        {"2400 MHz with a range up to 2450", "IfMaxMhz=2450\n", 2400, true},
    };
    // All three calls must accept or reject each IF alike; each row reloads the sky so IfMinMhz or
    // IfMaxMhz from one row does not carry over.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SkyOptions o;
        o.skyKeys = row.skyKeys;
        loadSky(o);
        // High band above 2100 MHz IF, low band below.
        const int32_t lo = row.ifMhz > 2000 ? kLo2 : kLo1;
        // Example: 948 MHz gives 9750000 + 948000 = 10698000 kHz on the low oscillator; 2175 MHz
        // gives 10600000 + 2175000 = 12775000 kHz, with the switch set to that same frequency.
        const int32_t freqKhz = lo + row.ifMhz * 1000;
        const int32_t lo1 = kLo1, lo2 = kLo2, sw = row.ifMhz > 2000 ? freqKhz : kSwitch;
        double level = 0;
        SignalInfoRec r{};
        EXPECT_EQ(RFScan(freqKhz, 0, lo1, lo2, sw, &level) != 0, row.works);
        EXPECT_EQ(BLScanEx(freqKhz, 5000, 0, lo1, lo2, sw, 1000000, 0, &r) != 0, row.works);
        EXPECT_EQ(SetChannelExEx(freqKhz, 27500000, 0, 0, lo1, lo2, sw, 0, 0, 0, 0) != 0, row.works);
    }
}

}  // namespace
