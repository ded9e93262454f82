/*
 * Checks the four tuning runs (Set Channel, Get Lock, LO search and the SNR board's readings)
 * against a FakeTunerDevice and a VirtualClock, so no hardware is needed. Each test builds a fresh
 * fake and clock and calls one run with a request from a helper below. It then checks three
 * things: the returned result struct, what the fake recorded (tune arguments, PLS codes, RF call
 * counts) and the virtual time spent. Get Lock runs also report to a HookLog host, which records
 * every callback and can ask the session to stop at a chosen PLS code.
 */
#include <gtest/gtest.h>

#include "QStringPrint.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Clock.h"
#include "tuner/Meters.h"
#include "tuner/TunerDevice.h"
#include "tuner/GetLockSession.h"
#include "tuner/TuningRuns.h"

#include "FakeTunerDevice.h"

namespace {

// Base Ku-band Set Channel request: transponder and tune frequency are equal (no mirrored plan),
// the three LOF values are in kHz, the stored noise floor is -60 dBm and RfScale is 1; tests
// change copies of it.
SetChannelRequest kuChannel() {
    SetChannelRequest rq;
    rq.tuning.TransponderFreqKhz = 11034000;
    rq.tuning.TuneFreqKhz = 11034000;
    rq.tuning.SymbolRateSps = 27500000;
    rq.tuning.Polarization = 0;
    rq.tuning.Lofs = {9750000, 10600000, 11700000};
    rq.signal.NoiseLevelDbm = -60;
    rq.signal.RfScale = 1;
    return rq;
}

TEST(SetChannelRun, MeasuresNoiseFloorScalesTheLevelAndWritesTheStatus) {
    FakeTunerDevice tuner;
    VirtualClock clock;
    SetChannelRequest rq = kuChannel();
    rq.signal.RfScale = 2;
    // The fake's SNR reading is what the noise floor is derived from; the odd 10.004 shows that
    // the floor is rounded to two decimals before the level is computed from it.
    tuner.signalSnr = 10.004f;
    const SetChannelResult r = runSetChannel(tuner, clock, rq);
    // The tuner receives frequency, symbol rate, polarization and then the three LOFs in that
    // order; transponder and tune frequency are both 11034000 here, so this does not tell them
    // apart.
    EXPECT_EQ(tuner.tuneArgs, (std::vector<int32_t>{11034000, 27500000, 0, 9750000, 10600000, 11700000}));
    EXPECT_TRUE(r.signal);
    // Noise -40 - 10.004 / 2 = -45.002, shown and then used as -45.00; the level becomes -45 + 5 x 2.
    ASSERT_TRUE(r.noiseEditText.has_value());
    EXPECT_EQ(*r.noiseEditText, QStringLiteral("-45.00"));
    EXPECT_FLOAT_EQ(r.NoiseLevelDbm, -45.0f);
    EXPECT_DOUBLE_EQ(r.RfLevelDbm, -35.0);
    EXPECT_FLOAT_EQ(r.MaxRfDbm, -35.0f);
    // TunedFreq is reported in MHz: 11034000 kHz / 1000 = 11034.
    EXPECT_EQ(r.TunedFreq, 11034);
    // The status shows "H" for polarization 0, the symbol rate as 27500000 / 1000 = 27500 kS/s,
    // and RF and SNR without decimals.
    EXPECT_EQ(r.statusLine, QStringLiteral("11034 MHz  H  27500 kS/s  RF=-35 dBm  SNR=10dB"));
    // The run waits on the clock it is given, so a Set Channel costs 50 ms of virtual time and no
    // real time.
    EXPECT_EQ(clock.nowMs(), 50);
}

TEST(SetChannelRun, ScaleOfZeroOrBelowKeepsTheNoiseFloorFinite) {
    // With a scale of zero or below, the stored floor of -60 is kept unchanged instead of being
    // recomputed, and the noise box gets no new text.
    for (const float scale : {0.0f, -1.0f}) {
        FakeTunerDevice tuner;
        VirtualClock clock;
        SetChannelRequest rq = kuChannel();
        rq.signal.RfScale = scale;
        tuner.signalSnr = 10.0f;
        const SetChannelResult r = runSetChannel(tuner, clock, rq);
        EXPECT_TRUE(r.signal) << scale;
        EXPECT_FALSE(r.noiseEditText.has_value()) << scale;  // Edit6 is not rewritten
        EXPECT_FLOAT_EQ(r.NoiseLevelDbm, -60.0f) << scale;
        EXPECT_TRUE(std::isfinite(r.RfLevelDbm)) << scale;
        ASSERT_TRUE(r.statusLine.has_value());
        // Checks the formatted text as well, because an infinite level would print as "inf" even
        // if the float checks passed.
        EXPECT_FALSE(r.statusLine->contains(QStringLiteral("inf"))) << r.statusLine->toStdString();
    }
}

TEST(SetChannelRun, NoSignalSaysNotAdjustedAndAFailedTuneChangesNothing) {
    FakeTunerDevice tuner;
    VirtualClock clock;
    SetChannelRequest rq = kuChannel();
    rq.tuning.Polarization = 1;
    // Without a signal reading, the level comes from the fake's RF reading (-55) and the status
    // uses the shorter "not adjusted" form, with no space before "MHz" and "V" for polarization 1.
    tuner.signalOk = false;
    tuner.rfLevels = {-55.0};
    SetChannelResult r = runSetChannel(tuner, clock, rq);
    EXPECT_EQ(r.statusLine, QStringLiteral("11034MHz  V  not adjusted "));
    EXPECT_FALSE(r.noiseEditText.has_value());
    EXPECT_DOUBLE_EQ(r.RfLevelDbm, -55.0);
    EXPECT_FLOAT_EQ(r.MaxRfDbm, -55.0f);

    // Same fake and request again, now with the tune call refused.
    tuner.tuneOk = false;
    r = runSetChannel(tuner, clock, rq);
    // A refused tune gives no status line to write.
    EXPECT_FALSE(r.tuned);
    EXPECT_FALSE(r.statusLine.has_value());
    // Neither value is the fake's -55 reading, which shows that no level is read after a refused
    // tune.
    EXPECT_DOUBLE_EQ(r.RfLevelDbm, -32.0);
    EXPECT_FLOAT_EQ(r.MaxRfDbm, -100.0f);
}

TEST(SetChannelRun, MirroredPlanReportsTheRfFrequency) {
    FakeTunerDevice tuner;
    VirtualClock clock;
    SetChannelRequest rq = kuChannel();
    rq.tuning.TransponderFreqKhz = 3800000;
    // On a mirrored plan the tuner is sent the virtual frequency, but the result reports the
    // transponder's own 3800 MHz.
    rq.tuning.TuneFreqKhz = 11100000;  // 14900 MHz - 3800 MHz
    rq.virtualShiftMhz = 14900;
    rq.mirrored = true;
    const SetChannelResult r = runSetChannel(tuner, clock, rq);
    EXPECT_EQ(r.TunedFreq, 3800);
    EXPECT_TRUE(r.statusLine->startsWith(QStringLiteral("3800 MHz  H  ")));
}

// Base Get Lock request: the frequency under test, the Ku LOFs, the scan settings, PLS selection
// available and mode item 3, which the tests treat as "None" (no scrambling).
GetLockRequest lockRequest(int32_t freqKhz) {
    GetLockRequest rq;
    rq.freqKhz = freqKhz;
    rq.lofs = {9750000, 10600000, 11700000};
    rq.scan = {9999, 27500000};
    rq.plsAvailable = true;
    rq.plsModeItem = 3;
    return rq;
}

// A fake host: what the session shows, and "Stop Search" clicked when a given code comes up.
struct HookLog : GetLockHost {
    // Every text the session shows, in order; the tests compare the whole list.
    QStringList messages;
    int lockFailures = 0;
    // wrongCodes gets each PLS code whose search failed; codes gets each new code the session
    // moves to, which excludes the starting one.
    std::vector<int32_t> wrongCodes, codes;
    std::vector<double> levels;
    // Read through stopRequested; plsCodeChanged sets it when stopAtCode comes up, so the stop is
    // seen while the session waits on that code.
    int32_t stop = 0;
    std::optional<int32_t> stopAtCode;  // "Stop Search" pressed during the wait after this code
    void levelRead(double levelDbm) override { levels.push_back(levelDbm); }
    void message(const QString& m) override { messages << m; }
    void lockFailed() override { ++lockFailures; }
    void plsStepFailed(int32_t c) override { wrongCodes.push_back(c); }
    void plsCodeChanged(int32_t c) override {
        codes.push_back(c);
        if (stopAtCode && c == *stopAtCode) stop = 1;
    }
    bool stopRequested() override { return stop != 0; }
};

TEST(GetLockRun, LocksAKnownCarrierWithTheUnscrambledSequence) {
    FakeTunerDevice tuner;
    VirtualClock clock;
    HookLog log;
    const GetLockResult r = runGetLock(tuner, clock, lockRequest(11034000), log);
    EXPECT_EQ(r.outcome, GetLockOutcome::Locked);
    // The record carries what the device locked on (2 MHz above the request and a symbol rate 400
    // S/s below 27500000), not the requested values.
    EXPECT_EQ(r.record.FreqKhz, 11036000);
    EXPECT_EQ(r.record.SymbolRate, 27499600);
    EXPECT_EQ(tuner.plsModes, (std::vector<int>{0}));  // "None" is root mode with code 1
    EXPECT_EQ(tuner.plsCodes, (std::vector<int32_t>{1}));
    EXPECT_EQ(r.searches, 1);
    // One search, costing 250 ms of virtual time.
    EXPECT_EQ(clock.nowMs(), 250);
    EXPECT_EQ(log.lockFailures, 0);
}

TEST(GetLockRun, MissingSnrIsAskedAgainAndANonLockEndsQuietly) {
    FakeTunerDevice tuner;
    VirtualClock clock;
    HookLog log;
    // A negative lock SNR counts as missing, so the session asks for a signal reading and stores
    // its 8.5 dB.
    tuner.snr = -10;
    tuner.signalSnr = 8.5f;
    GetLockResult r = runGetLock(tuner, clock, lockRequest(11034000), log);
    EXPECT_DOUBLE_EQ(r.record.Snr, 8.5);
    EXPECT_FLOAT_EQ(*r.signalSnr, 8.5f);
    // When that reading also fails, the record's SNR stays 0.
    tuner.signalOk = false;
    r = runGetLock(tuner, clock, lockRequest(11034000), log);
    EXPECT_DOUBLE_EQ(r.record.Snr, 0.0);

    // Nothing within the search band: red indicator, no PLS search in "None" mode even with "Search".
    GetLockRequest far = lockRequest(11134000);
    far.plsSearch = true;
    r = runGetLock(tuner, clock, far, log);
    EXPECT_EQ(r.outcome, GetLockOutcome::SearchFailed);
    EXPECT_EQ(log.lockFailures, 1);
    EXPECT_TRUE(log.wrongCodes.empty());
    EXPECT_EQ(r.record.Locked, 0);
}

TEST(GetLockRun, PlsSearchStepsToTheGoldCode) {
  // The fake's search either answers failure on a wrong code or answers success without a lock;
  // both must step through the codes in the same way.
  for (const bool successWithoutLock : {false, true}) {
    SCOPED_TRACE(successWithoutLock ? "search answers success without lock" : "search answers failure");
    FakeTunerDevice tuner;
    // Starting at code 2 with gold code 5: codes 2, 3 and 4 fail and the session locks on 5.
    tuner.goldCode = 5;
    tuner.searchSucceedsWithoutLock = successWithoutLock;
    VirtualClock clock;
    HookLog log;
    GetLockRequest rq = lockRequest(11034000);
    rq.plsModeItem = 1;  // Gold
    rq.plsCode = 2;
    rq.plsSearch = true;
    const GetLockResult r = runGetLock(tuner, clock, rq, log);
    EXPECT_EQ(r.outcome, GetLockOutcome::Locked);
    EXPECT_EQ(r.plsCode, 5);
    EXPECT_EQ(tuner.plsCodes, (std::vector<int32_t>{2, 3, 4, 5}));
    EXPECT_EQ(log.wrongCodes, (std::vector<int32_t>{2, 3, 4}));
    EXPECT_EQ(log.codes, (std::vector<int32_t>{3, 4, 5}));
    EXPECT_EQ(log.lockFailures, 3);
    // Each failed code is followed by a 2000 ms wait: 3 waits = 6000 ms. If the search answers
    // success, each of the 4 searches costs 250 ms (1000 ms); if it answers failure, only the
    // locking search costs 250 ms. Totals: 6250 ms or 7000 ms.
    EXPECT_EQ(clock.nowMs(), (successWithoutLock ? 4 * 250 : 250) + 3 * 2000);
  }
}

TEST(GetLockRun, PlsSearchStopsOnRequestAndGivesUpAfterTheLastCode) {
    FakeTunerDevice tuner;
    tuner.goldCode = 100;
    VirtualClock clock;
    HookLog log;
    log.stopAtCode = 4;  // "Stop Search" pressed during the wait
    GetLockRequest rq = lockRequest(11034000);
    rq.plsModeItem = 1;
    rq.plsCode = 2;
    rq.plsSearch = true;
    GetLockResult r = runGetLock(tuner, clock, rq, log);
    // The stop is seen after moving to code 4, so the run ends failed on code 4 after searches on
    // codes 2, 3 and 4.
    EXPECT_EQ(r.outcome, GetLockOutcome::SearchFailed);
    EXPECT_EQ(r.plsCode, 4);
    EXPECT_EQ(r.searches, 3);

    log.stop = 0;
    log.stopAtCode.reset();
    // Starting on the last searchable code with the PLS selection refused by the device.
    rq.plsCode = kPlsSearchLastCode;
    tuner.plsOk = false;
    r = runGetLock(tuner, clock, rq, log);
    // The result falls back to mode item 3 with code 0.
    EXPECT_EQ(r.plsModeItem, 3);
    EXPECT_EQ(r.plsCode, 0);
    // The refused selection is reported once, with the value the session tried to select.
    EXPECT_EQ(log.messages, QStringList{QStringLiteral("PLSSel  262144  failed !")});

    // Without PLSSEL the library is never asked.
    tuner.plsCodes.clear();
    // With PLS selection not available the run still completes, but no code is sent to the device.
    rq.plsAvailable = false;
    runGetLock(tuner, clock, rq, log);
    EXPECT_TRUE(tuner.plsCodes.empty());
}

// Before the search the session reads the carrier's level (the last one stays when the reading
// fails) and, with "MIS" ticked on a device that has it, selects every input stream.
TEST(GetLockRun, ReadsTheLevelAndSelectsTheInputStreamsBeforeTheSearch) {
    // One level reading per run; when it fails, the request's last level is shown instead. A
    // refused MIS selection adds a message but does not stop the lock.
    struct Case {
        const char* name;
        bool levelOk, misSelect, misOk;
        double shownDbm;
        QStringList messages;
    };
    const Case cases[] = {
        {"level read, no MIS", true, false, false, -38.5, {}},
        {"level failed: the last one shown", false, false, false, -61.0, {}},
        {"MIS selected", true, true, true, -38.5, {}},
        {"MIS refused", true, true, false, -38.5, {QStringLiteral("MISSel  failed !")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTunerDevice tuner;
        tuner.rfLevels = {-38.5};
        tuner.rfOk = c.levelOk;
        tuner.misOk = c.misOk;
        VirtualClock clock;
        HookLog log;
        GetLockRequest rq = lockRequest(11034000);
        rq.polarization = 1;
        // This is the value shown when the level reading fails.
        rq.lastLevelDbm = -61.0;
        rq.misSelect = c.misSelect;
        const GetLockResult r = runGetLock(tuner, clock, rq, log);
        // Exactly one levelRead callback per run, with either the fresh reading or the kept one.
        EXPECT_EQ(log.levels, std::vector<double>{c.shownDbm});
        // Exactly one RF call per run, whether it succeeds or fails.
        EXPECT_EQ(tuner.rfCalls, 1);
        EXPECT_EQ(log.messages, c.messages);
        // In every case, neither a failed level reading nor a refused MIS selection prevents the
        // lock.
        EXPECT_EQ(r.outcome, GetLockOutcome::Locked);
    }
}

// Ku LO search request: the frequency both as a number and as the text typed in the box, LO1 and
// LO2 in kHz, and the library's LOF arguments built from the two LOs and 11700.
LoSearchRequest kuLoRequest() {
    LoSearchRequest rq;
    rq.transponderFreqKhz = 11034000;
    rq.freqKhzText = QStringLiteral("11034000");
    rq.Lo1Khz = 9750000;
    rq.Lo2Khz = 10600000;
    rq.lofs = libraryLofArgs(9750000, 10600000, 11700);
    return rq;
}

TEST(LoSearchRun, RecoversTheOscillatorErrorOnKuAndMirroredCBand) {
    FakeTunerDevice tuner;
    tuner.carrierRfKhz = 11034000;
    tuner.trueLoKhz = 9748000;  // 2 MHz low: the carrier shows at 11 036 000
    LoSearchResult r = runLoSearch(tuner, kuLoRequest());
    ASSERT_EQ(r.outcome, LoSearchOutcome::Found);
    // The plan assumes 9750000, so the carrier shows at 11034000 + (9750000 - 9748000) = 11036000,
    // and the true LO is 9750000 - (11036000 - 11034000) = 9748000.
    EXPECT_EQ(r.correction.captured, 11036000);
    EXPECT_EQ(r.correction.trueLo, 9748000);
    // The edit text has a leading space, as the LO box shows it.
    EXPECT_EQ(r.correction.editText, QStringLiteral(" 9748000"));

    // C band, 5150 MHz oscillator above the band, mapped on the virtual plan (shift 14900 MHz).
    FakeTunerDevice c;
    c.mirrored = true;
    c.carrierRfKhz = 3840000;
    c.trueLoKhz = 5148000;
    LoSearchRequest rq;
    rq.transponderFreqKhz = 3840000;
    rq.freqKhzText = QStringLiteral("3840000");
    rq.Lo1Khz = rq.Lo2Khz = 5150000;
    // On the virtual plan the library gets the shift minus the oscillator: 14900000 - 5150000 =
    // 9750000 kHz for both LOFs and 14900 - 3400 = 11500.
    rq.lofs = libraryLofArgs(14900000 - 5150000, 14900000 - 5150000, 14900 - 3400);
    rq.VirtualShiftMhz = 14900;
    rq.mirrored = true;
    r = runLoSearch(c, rq);
    ASSERT_EQ(r.outcome, LoSearchOutcome::Found);
    EXPECT_EQ(c.lastLof1, 9750000);  // the library works in the virtual plan
    EXPECT_EQ(r.correction.captured, 3842000);
    EXPECT_EQ(r.correction.trueLo, 5148000);
    // On the mirrored plan the correction is marked for LO2, not LO1.
    EXPECT_TRUE(r.correction.correctsLo2);
}

TEST(LoSearchRun, NoCarrierMeansNoCorrection) {
    FakeTunerDevice tuner;
    // The carrier is 466 MHz from the requested 11034000 kHz, too far for the search to find it.
    tuner.carrierRfKhz = 11500000;
    const LoSearchResult r = runLoSearch(tuner, kuLoRequest());
    EXPECT_EQ(r.outcome, LoSearchOutcome::NotLocked);
    // The status names the requested frequency as typed.
    EXPECT_EQ(r.statusLine, QStringLiteral(" Correction LO on transponder frequency 11034000 kHz is imposible"));
}

TEST(BoardReadings, SixteenReadingsPerTickFailedOnesKeepTheirEntry) {
    FakeTunerDevice tuner;
    RfAverageWindow window;
    tuner.rfLevels = {-48.0};
    // One tick takes 16 RF readings and returns their average; all 16 are -48 here.
    EXPECT_DOUBLE_EQ(takeBoardReadings(tuner, window, 11034000, 0, {9750000, 10600000, 11700000}), -48.0);
    EXPECT_EQ(tuner.rfCalls, 16);
    // Covers both ticks' 32 calls; index 31 is the 16th reading of the second tick.
    tuner.rfFails = std::vector<bool>(32, false);
    tuner.rfFails[31] = true;  // the last reading of the second tick fails
    tuner.rfLevels = {-40.0};
    takeBoardReadings(tuner, window, 11034000, 0, {9750000, 10600000, 11700000});
    // The window's entries 48 to 63 hold the second tick's readings. Entry 62 has the new -40,
    // entry 63 (the failed reading) keeps its earlier -48, and entry 47 outside the tick keeps
    // -48.
    EXPECT_FLOAT_EQ(window.entries()[47], -48.0f);
    EXPECT_FLOAT_EQ(window.entries()[62], -40.0f);
    EXPECT_FLOAT_EQ(window.entries()[63], -48.0f);
}

}  // namespace
