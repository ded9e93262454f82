// The HR spectrum's arithmetic and its column walk against a scripted tuner: symbol-rate limits,
// column and repeat rules, the modelled carrier, the trace's levels, the smoothing of "Paint HR".
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "FakeTunerDevice.h"
#include "blindscan/CandidateScan.h"
#include "blindscan/FoundTable.h"
#include "platform/Clock.h"
#include "spectrum/HrSpectrum.h"

TEST(HrSpectrum, SymbolRateLimitsFollowTheBoxTheCardAndTheBounds) {
    struct Case {
        bool ticked, tbs;
        int32_t df;
        const char *edit28, *edit29;
        int32_t min, max;
    };
    const Case cases[] = {
        {true, false, 1429, "5", "5", 1429, 14290},     // ticked: dF and 10 dF, edits ignored
        {true, false, 50, "", "", 50, 500},
        {true, true, 50, "", "", 100, 1000},            // "TBS-6983": at least 100 and 1000
        {true, false, 7000, "", "", 7000, 60000},       // 70000 capped
        {false, false, 1429, "2000", "30000", 2000, 30000},
        {false, false, 1429, "abc", "x1", 100, 10000},  // non-numbers
        {false, true, 1429, "20", "500", 100, 1000},
        {false, false, 1429, "1000", "90000", 1000, 60000},
        {false, true, 1429, "1000", "90000", 1000, 60000},
    };
    for (const Case& c : cases) {
        const SymbolRateLimits l = symbolRateLimits(c.ticked, c.tbs, c.df, c.edit28, c.edit29);
        EXPECT_EQ(l.MinKs, c.min) << c.ticked << c.tbs << c.df << c.edit28;
        EXPECT_EQ(l.MaxKs, c.max) << c.ticked << c.tbs << c.df << c.edit29;
        EXPECT_EQ(l.EditsEnabled, !c.ticked);
        EXPECT_EQ(l.MinKsText, QString::number(c.min));
        EXPECT_EQ(l.MaxKsText, QString::number(c.max));
    }
    EXPECT_EQ(hrSearchBandKhz(symbolRateLimits(true, false, 50, "", ""), false), 250);
    EXPECT_EQ(hrSearchBandKhz(symbolRateLimits(false, true, 50, "100", "100"), true), 500);
}

TEST(HrSpectrum, ColumnOfAFrequencyAtDf) {
    struct Case {
        int64_t freqKhz;
        int32_t startMhz, dfKhz, plotLeft, column;
    };
    const Case cases[] = {
        {10700000, 10700, 1429, 40, 40},   {10701428, 10700, 1429, 40, 40}, {10701429, 10700, 1429, 40, 41},
        {12750000, 10700, 1429, 40, 1474}, {11000000, 10700, 300, 40, 1040}, {3400250, 3400, 250, 40, 41},
    };
    for (const Case& c : cases) EXPECT_EQ(hrColumn(c.freqKhz, c.startMhz, c.dfKhz, c.plotLeft), c.column) << c.freqKhz;
}

TEST(HrSpectrum, SameCarrierWithinThreeColumnsWorthOfFrequency) {
    struct Case {
        int64_t locked, found;
        float mhzPerPixel;
        int32_t halfBandKhz;
        bool same;
    };
    const Case cases[] = {
        {11000000, 11000000, 1.429f, 0, true},      {11004287, 11000000, 1.429f, 0, true},
        {11004288, 11000000, 1.429f, 0, false},     {10995713, 11000000, 1.429f, 0, true},
        {11000301, 11000000, 0.1f, 0, false},       {11000300, 11000000, 0.1f, 0, true},
        {11004287, 11000000, 1.429f, 18563, true},  // inside a wide carrier's band
        {11003000, 11000000, 1.429f, 1500, false},  // a 2.2 MS/s neighbour 3 MHz away: another carrier
        {11001400, 11000000, 1.429f, 1500, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hrSameCarrier(c.locked, c.found, c.mhzPerPixel, c.halfBandKhz), c.same) << c.locked << " " << c.halfBandKhz;
}

TEST(HrSpectrum, ColumnSnrFallbacks) {
    const auto ok = [] { return std::optional<float>(7.5f); };
    const auto fails = [] { return std::optional<float>(); };
    EXPECT_EQ(hrColumnSnr(0.0, ok, 1.0), -1.0);
    EXPECT_EQ(hrColumnSnr(-10.0, ok, 1.0), 7.5);
    EXPECT_EQ(hrColumnSnr(-10.0, fails, 1.0), 1.0);
    EXPECT_EQ(hrColumnSnr(8.25, fails, 1.0), 8.25);
    EXPECT_EQ(hrColumnSnr(-9.0, fails, 1.0), -9.0);
}

TEST(HrSpectrum, PaintHrSmoothingKernels) {
    // An impulse of 1 at column 20 on 0 shows each kernel's weights.
    const int32_t w = 40;
    std::vector<float> p(size_t(w) + 2, 0.0f);
    p[20] = 1.0f;
    p[41] = 5.0f;  // the last column: only the copy reaches it
    struct Case {
        int32_t item;
        std::vector<float> weights;  // columns 16 .. 24
    };
    const Case cases[] = {
        {0, {0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {1, {0, 0, 0, 1 / 4.f, 2 / 4.f, 1 / 4.f, 0, 0, 0}},
        {2, {0, 0, 1 / 9.f, 2 / 9.f, 3 / 9.f, 2 / 9.f, 1 / 9.f, 0, 0}},
        {3, {1 / 25.f, 2 / 25.f, 3 / 25.f, 4 / 25.f, 5 / 25.f, 4 / 25.f, 3 / 25.f, 2 / 25.f, 1 / 25.f}},
    };
    for (const Case& c : cases) {
        SpecArray out{};
        out.fill(-99.0f);
        smoothHrInto(p, w, c.item, out);
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(out[size_t(16 + i)], c.weights[size_t(i)], 1e-6) << c.item << " " << i;
        EXPECT_EQ(out[41], 5.0f) << c.item;
        EXPECT_EQ(out[42], -99.0f) << c.item;  // nothing past W + 1
    }
}

TEST(HrSpectrum, ModelledCarrierTopKneeAndFloorWidth) {
    struct Case {
        int32_t sps, widthKhz, dfKhz;
        int32_t halfTop, halfFloor;
    };
    const Case cases[] = {
        {27500000, 37125, 1000, 13, 18},
        {4000000, 4000, 1000, 2, 3},     // floor and top equal: one column more
        {1000000, 1350, 1429, 0, 1},     // narrower than a column: at least one
        {30000000, 0, 1000, 15, 16},     // no width reported
    };
    for (const Case& c : cases) {
        const HrCarrierShape s = hrCarrierShape(500, c.sps, c.widthKhz, 12.0, -50.0f, c.dfKhz);
        EXPECT_EQ(s.HalfTop, c.halfTop) << c.sps;
        EXPECT_EQ(s.HalfFloor, c.halfFloor) << c.sps;
        EXPECT_FLOAT_EQ(hrShapeLevel(s, 500), -38.0f);
        EXPECT_NEAR(hrShapeLevel(s, 500 + s.HalfTop), c.halfTop == 0 ? -38.0 : -38.0 - 0.293 * 12, 1e-4);
        EXPECT_FLOAT_EQ(hrShapeLevel(s, 500 - s.HalfFloor), -50.0f);
        EXPECT_FLOAT_EQ(hrShapeLevel(s, 500 + s.HalfFloor + 7), -50.0f);
        // Falls monotonically from the top to the floor.
        for (int d = 0; d < s.HalfFloor; ++d) EXPECT_GE(hrShapeLevel(s, 500 + d), hrShapeLevel(s, 501 + d));
    }
}

TEST(HrSpectrum, TraceBecomesLevelsWithTheMinimumLevel) {
    HrGeometry g;
    g.PlotLeft = 40;
    g.PlotTop = 30;
    g.Columns = 100;
    g.DbPerPixel = 0.1f;
    g.TopLevelDbm = -25.0f;
    g.NoiseLevelDbm = -50.0f;
    HrTrace t;
    t.Y.fill(g.rowOf(-60.0f));   // far below the noise
    t.Y[size_t(g.PlotLeft + 10)] = g.rowOf(-40.0f);
    SpectrumArrays a;
    a.SpecPol.fill(-47.0f);  // the per-MHz guide registration
    hrTraceToLevels(t, g, true, a, kPolOffsetH);
    EXPECT_NEAR(a.SpecLast[10], -40.0f, 1e-4);
    EXPECT_NEAR(a.SpecLast[11], -51.0f, 1e-4);   // raised to noise - 1
    EXPECT_NEAR(t.Level[9], -40.0f, 1e-4);       // HrLevel is one column behind
    EXPECT_NEAR(a.SpecHr[size_t(kPolOffsetH + 10)], -40.0f, 1e-4);
    // The per-MHz spectrum ("Paint", the blind scan, the .rfs file) keeps its levels.
    for (int32_t k = 0; k <= g.Columns + 1; ++k) ASSERT_EQ(a.SpecPol[size_t(kPolOffsetH + k)], -47.0f) << k;
    const HrPixels px = hrPixelsOf(a, kPolOffsetH, g.Columns);
    EXPECT_NEAR(px.P[10], -40.0f, 1e-4);
    EXPECT_NEAR(px.MaxDbm, -40.0f, 1e-4);
    EXPECT_NEAR(px.MinDbm, -51.0f, 1e-4);
    hrTraceToLevels(t, g, false, a, kPolOffsetV);
    EXPECT_NEAR(a.SpecLast[11], -60.0f, 1e-4);
}

namespace {
// The walk's pauses pass on a virtual clock.
Clock& walkClock() {
    static VirtualClock clock;
    return clock;
}

struct FakeHrHost : HrWalkHost {
    std::vector<float> guide = std::vector<float>(200, -45.0f);
    double threshold = -60.0;
    int32_t jump = 0;
    int stopAfterColumns = -1;
    int columns = 0;
    SymbolRateLimits limits = symbolRateLimits(false, false, 1000, "1000", "10000");
    std::vector<int32_t> kjs;
    std::vector<NewCarrier> carriers;
    std::vector<HrCarrierShape> shapes;
    int progressCalls = 0;

    void pumpMessages() override { ++columns; }
    bool stopRequested() override { return stopAfterColumns >= 0 && columns > stopAfterColumns; }
    double thresholdDbm() override { return threshold; }
    SymbolRateLimits readLimits() override { return limits; }
    std::span<const float> guideLevels() override { return guide; }
    int32_t& jumpRequestKhz() override { return jump; }
    void progress(int32_t) override { ++progressCalls; }
    void repeated(int32_t kj) override { kjs.push_back(kj); }
    void traceChanged(int32_t, int32_t) override {}
    std::vector<HrCarrierAnalysis> analyses;
    void newCarrier(const NewCarrier& c, const HrCarrierShape& s, const HrCarrierAnalysis& a) override {
        carriers.push_back(c);
        shapes.push_back(s);
        analyses.push_back(a);
    }
};

HrWalkParams walkParams() {
    HrWalkParams p;
    p.RegStartMhz = 10700;
    p.RegStopMhz = 10800;
    p.DfKhz = 1000;
    p.MhzPerPixel = 1.0f;
    p.Polarization = 0;
    p.Geometry.Columns = 100;
    return p;
}
}  // namespace

TEST(HrSpectrum, WalkFindsEachCarrierOnceAndDrawsItsShape) {
    FakeTunerDevice tuner(FakeTunerDevice::Sky::CarrierList);
    tuner.sky = {{10720000, 0, 27500000, 2, 3, 2, 1, 11.0, 37125},
                 {10760000, 0, 2000000, 2, 3, 2, 1, 8.0, 2700},
                 {10770000, 0, 1000000, 2, 3, 2, 1, 6.0, 1350},
                 {10740000, 1, 27500000, 2, 3, 2, 1, 9.0, 37125}};  // other polarization
    FakeHrHost host;
    SignalInfoRec rec{};
    FoundCarrierTable table;
    HrTrace trace;
    const HrWalkParams p = walkParams();
    const HrWalkResult r = runHrWalk(p, host, tuner, walkClock(), rec, table, trace);

    EXPECT_EQ(r.End, HrWalkEnd::Finished);
    ASSERT_EQ(r.Found, 3);
    ASSERT_EQ(table.TransponderCount, 3);
    EXPECT_EQ(table.FoundCountH, 3);
    std::set<int32_t> freqs;
    for (int row = 1; row <= 3; ++row) freqs.insert(table.FoundFreq[size_t(row)]);
    EXPECT_EQ(freqs, (std::set<int32_t>{107200, 107600, 107700}));
    // Search arguments: half the maximum symbol rate, the minimum in S/s.
    EXPECT_TRUE(std::all_of(tuner.blScanBandArgs.begin(), tuner.blScanBandArgs.end(), [](int32_t b) { return b == 5000; }));
    EXPECT_TRUE(std::all_of(tuner.blScanRateArgs.begin(), tuner.blScanRateArgs.end(), [](int32_t r) { return r == 1000000; }));
    // The walk jumps past each carrier instead of searching every column of it.
    EXPECT_EQ(r.Searched, r.Columns);
    EXPECT_LT(r.Columns, 100);

    const HrGeometry& g = p.Geometry;
    const HrCarrierShape& wide = host.shapes[0];
    EXPECT_EQ(wide.Centre, g.PlotLeft + 20);
    EXPECT_EQ(wide.HalfFloor, 18);
    const float top = g.levelOf(trace.Y[size_t(wide.Centre)]);
    EXPECT_NEAR(top, -50.0f + 11.0f, g.JitterRows * g.DbPerPixel);
    const float outside = g.levelOf(trace.Y[size_t(wide.Centre + wide.HalfFloor + 1)]);
    EXPECT_NEAR(outside, -50.0f, g.JitterRows * g.DbPerPixel);
    EXPECT_EQ(host.carriers[0].label, table.FoundLabel[size_t(host.carriers[0].row)]);
}

TEST(HrSpectrum, ColumnsBelowTheThresholdAreNotSearched) {
    FakeTunerDevice tuner(FakeTunerDevice::Sky::CarrierList);
    tuner.sky = {{10720000, 0, 27500000, 2, 3, 2, 1, 11.0, 37125}};
    FakeHrHost host;
    host.threshold = -40.0;  // above the whole guide
    SignalInfoRec rec{};
    FoundCarrierTable table;
    HrTrace trace;
    const HrWalkResult r = runHrWalk(walkParams(), host, tuner, walkClock(), rec, table, trace);
    EXPECT_EQ(r.Searched, 0);
    EXPECT_EQ(r.Found, 0);
    EXPECT_GT(r.Columns, 99);
    EXPECT_TRUE(tuner.blScanKhz.empty());
}

TEST(HrSpectrum, WalkEndsAfterTwoHundredFiftyRepeats) {
    FakeTunerDevice tuner(FakeTunerDevice::Sky::CarrierList);
    SignalInfoRec same = lockedRecord(10701000, 0, 1000000, 9.0);
    for (int i = 0; i < 400; ++i) tuner.script.push_back({1, same});
    FakeHrHost host;
    host.guide.assign(2000, -45.0f);
    HrWalkParams p = walkParams();
    p.RegStopMhz = 12000;
    p.Geometry.Columns = 1300;
    SignalInfoRec rec{};
    FoundCarrierTable table;
    HrTrace trace;
    const HrWalkResult r = runHrWalk(p, host, tuner, walkClock(), rec, table, trace);
    EXPECT_EQ(r.End, HrWalkEnd::Repeats);
    EXPECT_EQ(r.Found, 1);
    EXPECT_EQ(table.TransponderCount, 1);
    ASSERT_FALSE(host.kjs.empty());
    EXPECT_EQ(host.kjs.back(), 251);
}

TEST(HrSpectrum, StopAndJumpSteerTheWalk) {
    FakeTunerDevice tuner(FakeTunerDevice::Sky::CarrierList);
    FakeHrHost host;
    host.jump = 10790000;
    SignalInfoRec rec{};
    FoundCarrierTable table;
    HrTrace trace;
    HrWalkResult r = runHrWalk(walkParams(), host, tuner, walkClock(), rec, table, trace);
    EXPECT_EQ(r.End, HrWalkEnd::Finished);
    ASSERT_FALSE(tuner.blScanKhz.empty());
    EXPECT_EQ(tuner.blScanKhz.front(), 10790000);
    EXPECT_EQ(host.jump, 0);

    FakeHrHost stopping;
    stopping.stopAfterColumns = 5;
    r = runHrWalk(walkParams(), stopping, tuner, walkClock(), rec, table, trace);
    EXPECT_EQ(r.End, HrWalkEnd::Stopped);
    EXPECT_EQ(r.Columns, 5);
}

namespace {
// A host on which the spectrum window's commands act once the walk has pumped `at` times.
struct SteeredHrHost : FakeHrHost {
    int at = 0;
    std::function<void(HrWalkPosition&)> command;
    void pumpMessages() override {
        FakeHrHost::pumpMessages();
        if (columns == at) command(position());
    }
};
}  // namespace

TEST(HrSpectrum, GoToFinishAndAFeedReportFromTheSpectrumMoveTheWalksPosition) {
    FakeTunerDevice tuner(FakeTunerDevice::Sky::CarrierList);
    SignalInfoRec rec{};
    FoundCarrierTable table;
    HrTrace trace;

    // "Go to Finish": the current frequency becomes the stop frequency and the walk ends there.
    SteeredHrHost finish;
    finish.at = 4;
    finish.command = [](HrWalkPosition& p) { p.CurrentKhz = 10800000; };
    HrWalkResult r = runHrWalk(walkParams(), finish, tuner, walkClock(), rec, table, trace);
    EXPECT_EQ(r.End, HrWalkEnd::Finished);
    EXPECT_EQ(r.Columns, 3);
    EXPECT_GT(finish.position().CurrentKhz, 10800000);

    // One carrier met at every column: the walk keeps jumping past it, counting repeats; a feed
    // report from the spectrum forgets it, so the next lock is taken as a carrier again.
    const SignalInfoRec same = lockedRecord(10701000, 0, 1000000, 9.0);
    for (int i = 0; i < 400; ++i) tuner.script.push_back({1, same});
    SteeredHrHost steady;
    steady.at = -1;
    r = runHrWalk(walkParams(), steady, tuner, walkClock(), rec, table, trace);
    EXPECT_EQ(r.Found, 1);
    EXPECT_EQ(steady.position().LastFoundKhz, 10701000);

    FoundCarrierTable table2;
    SteeredHrHost feed;
    feed.at = 10;
    feed.command = [](HrWalkPosition& p) { p.LastFoundKhz = 0; };
    r = runHrWalk(walkParams(), feed, tuner, walkClock(), rec, table2, trace);
    EXPECT_EQ(r.Found, 2);
    EXPECT_EQ(std::count(feed.kjs.begin(), feed.kjs.end(), 1), 2);  // the repeat count started again
}

namespace {
// A clean QPSK constellation: the four points (+-38, +-38), well inside the analysis square.
std::vector<uint8_t> qpskBytes() {
    const uint8_t p = 38, n = uint8_t(256 - 38);
    return {p, p, n, p, n, n, p, n};
}
// Samples spread over the whole byte range: most of them outside the analysis square.
std::vector<uint8_t> noiseBytes() {
    std::vector<uint8_t> b;
    for (int i = 0; i < 256; ++i) b.push_back(uint8_t(i * 97 + 13)), b.push_back(uint8_t(i * 61 + 101));
    return b;
}
// MODCOD tokens all in one 8PSK cell (column 13, row 1 of the token table: first byte 104.., second 40..).
std::vector<uint8_t> eightPskTokenBytes() { return {106, 42}; }

struct AnalysisSetup {
    IqGeometryTable geometry = buildIqGeometryTable();
    std::vector<uint8_t> samples = std::vector<uint8_t>(2 * 5502, 0);
    HrAnalysisParams params() {
        HrAnalysisParams a;
        a.Geometry = &geometry;
        a.Samples = &samples;
        a.Points = 400;
        a.InputPoint = 7;
        return a;
    }
};
}  // namespace

TEST(HrSpectrum, NewCarrierAnalysisCapturesTheConstellationAndEstimatesAMissingModulation) {
    AnalysisSetup setup;
    struct Case {
        const char* name;
        int32_t searchModulation;
        std::vector<uint8_t> constellation;
        bool withTable;                           // the IQ geometry table is built
        std::vector<int32_t> inputPoints;         // IQScan calls
        bool usable;                              // presence of 1 or more
        int32_t modulationAfter;
    };
    const Case cases[] = {
        {"QPSK reported: one capture, kept", 1, qpskBytes(), true, {7}, true, 1},
        {"no modulation, clean constellation: tokens give 8PSK", 0, qpskBytes(), true, {7, 24}, true, 2},
        {"no modulation, no constellation: no estimate", 0, noiseBytes(), true, {7}, false, 0},
        {"no geometry table yet: no capture", 0, qpskBytes(), false, {}, false, 0},
    };
    for (const Case& c : cases) {
        FakeTunerDevice tuner(FakeTunerDevice::Sky::CarrierList);
        tuner.iqSamples = c.constellation;
        tuner.tokenSamples = eightPskTokenBytes();
        tuner.signalOk = true;
        tuner.signalSnr = 9.5f;
        SignalInfoRec rec = lockedRecord(10720000, 0, 27500000, 11.0);
        rec.Modulation = c.searchModulation;
        rec.Fec = 0;
        HrAnalysisParams a = setup.params();
        if (!c.withTable) a.Geometry = nullptr;
        const HrCarrierAnalysis r = analyseHrCarrier(tuner, a, rec);
        EXPECT_EQ(tuner.iqInputPoints, c.inputPoints) << c.name;
        EXPECT_EQ(r.Captured, c.withTable) << c.name;
        EXPECT_EQ(r.Presence >= 1, c.usable) << c.name;
        EXPECT_EQ(rec.Modulation, c.modulationAfter) << c.name;
        if (c.usable) {
            // Every sample sits on its ideal point: the error sums stay at their floor.
            EXPECT_GT(r.Figures.MERr, 30.0) << c.name;
            EXPECT_EQ(r.Figures.N, 400u) << c.name;
        }
        if (c.inputPoints.size() == 2) {
            EXPECT_EQ(r.EstimatedModulation, 2) << c.name;
            EXPECT_NE(rec.Fec, 0) << c.name << ": the estimate's code rate fills the missing one";
        }
        ASSERT_TRUE(r.SignalSnr.has_value()) << c.name;
        EXPECT_FLOAT_EQ(*r.SignalSnr, 9.5f) << c.name;
        EXPECT_EQ(rec.Snr, 11.0) << c.name << ": the search's SNR stays";
    }
    // A failing GetSignalExEx leaves no SNR.
    FakeTunerDevice silent(FakeTunerDevice::Sky::CarrierList);  // its signal calls fail
    SignalInfoRec rec = lockedRecord(10720000, 0, 27500000, 11.0);
    EXPECT_FALSE(analyseHrCarrier(silent, setup.params(), rec).SignalSnr.has_value());
}

TEST(HrSpectrum, WalkAnalysesEveryNewCarrierBeforeItsRowIsWritten) {
    AnalysisSetup setup;
    FakeTunerDevice tuner(FakeTunerDevice::Sky::CarrierList);
    // The narrow carrier's search reports no modulation: its row and label take the estimate.
    tuner.sky = {{10720000, 0, 27500000, 2, 3, 2, 1, 11.0, 37125}, {10760000, 0, 2000000, 0, 0, 2, 1, 8.0, 2700}};
    tuner.iqSamples = qpskBytes();
    tuner.tokenSamples = eightPskTokenBytes();
    FakeHrHost host;
    SignalInfoRec rec{};
    FoundCarrierTable table;
    HrTrace trace;
    HrWalkParams p = walkParams();
    p.Analysis = setup.params();
    const HrWalkResult r = runHrWalk(p, host, tuner, walkClock(), rec, table, trace);
    ASSERT_EQ(r.Found, 2);
    ASSERT_EQ(host.analyses.size(), 2u);
    EXPECT_TRUE(host.analyses[0].Captured);
    EXPECT_EQ(host.analyses[0].EstimatedModulation, 0);
    EXPECT_EQ(host.analyses[1].EstimatedModulation, 2);
    // One constellation capture per new carrier and one token capture for the carrier without a
    // modulation; repeats of a carrier are not captured again.
    EXPECT_EQ(std::count(tuner.iqInputPoints.begin(), tuner.iqInputPoints.end(), 7), 2);
    EXPECT_EQ(std::count(tuner.iqInputPoints.begin(), tuner.iqInputPoints.end(), 24), 1);
    const int narrow = host.carriers[1].row;
    EXPECT_EQ(table.FoundInfo[size_t(narrow)].Modulation, 2);
    EXPECT_TRUE(table.FoundLabel[size_t(narrow)].contains(QStringLiteral("8PSK"))) << table.FoundLabel[size_t(narrow)].toStdString();
}
