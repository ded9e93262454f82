// The spectrum window's measuring tools without the window: marker arithmetic (C/N, channel power),
// the peak finders, the hold traces, the view span, the live sweep session (on the fake tuner and on
// the simulated sky) and the trace export.
#include <gtest/gtest.h>

#include <QDateTime>
#include <cmath>
#include <cstdio>

#include "FakeTunerDevice.h"
#include "platform/Clock.h"
#include "spectrum/AnalyserOverlay.h"
#include "spectrum/HoldTraces.h"
#include "spectrum/HrSpectrum.h"
#include "spectrum/LiveSweep.h"
#include "spectrum/Markers.h"
#include "spectrum/TraceExport.h"
#include "spectrum/ViewSpan.h"

namespace {

Trace traceOf(std::vector<float> dbm, double startMhz = 11000, double stepMhz = 1) {
    Trace t;
    t.StartMhz = startMhz;
    t.StepMhz = stepMhz;
    t.Dbm = std::move(dbm);
    return t;
}

TEST(MarkerArithmetic, CarrierToNoiseTakesTheNoiseUnderTheTopOff) {
    struct Row {
        double deltaDb;
        std::optional<double> cnDb;
    };
    const Row rows[] = {
        {10.0 * std::log10(2.0), 0.0},             // top twice the floor: carrier equals noise
        {10.0 * std::log10(11.0), 10.0},           // 10 dB carrier: top 10.41 dB above the floor
        {10.0 * std::log10(1.0 + 100.0), 20.0},
        {30.0, 10.0 * std::log10(999.0)},          // large: nearly the difference itself
        {0.0, std::nullopt},                       // no carrier
        {-3.0, std::nullopt},                      // top below the floor
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.deltaDb);
        const std::optional<double> cn = carrierToNoiseDb(r.deltaDb);
        ASSERT_EQ(cn.has_value(), r.cnDb.has_value());
        if (cn) {
            EXPECT_NEAR(*cn, *r.cnDb, 1e-9);
        }
    }
}

TEST(MarkerArithmetic, ChannelPowerIntegratesThePowerDensityOverTheSpan) {
    struct Row {
        const char* what;
        Trace trace;
        double from, to, rbw;
        std::optional<double> dbm;
    };
    const Trace flat = traceOf(std::vector<float>(41, -60.0f));  // 11000..11040 MHz at -60 dBm per MHz
    // A 10 MHz block 20 dB over a -60 dBm floor: 10 windows of -40 dBm, the edges as trapezoids.
    std::vector<float> block(41, -60.0f);
    for (int i = 15; i <= 25; ++i) block[size_t(i)] = -40.0f;
    const Row rows[] = {
        {"flat 10 MHz: 10 windows", flat, 11010, 11020, 1.0, -60.0 + 10.0},
        {"order of the ends does not matter", flat, 11020, 11010, 1.0, -50.0},
        {"half a MHz", flat, 11010, 11010.5, 1.0, -60.0 + 10.0 * std::log10(0.5)},
        {"points every 0.5 MHz stand for 1 MHz each", traceOf(std::vector<float>(81, -60.0f), 11000, 0.5), 11000, 11040,
         1.0, -60.0 + 10.0 * std::log10(40.0)},
        {"a 4 MHz RBW: a quarter of the density", flat, 11000, 11040, 4.0, -60.0 + 10.0 * std::log10(10.0)},
        {"the block over its top", traceOf(block), 11015, 11025, 1.0, -40.0 + 10.0},
        {"clipped to the trace", flat, 10990, 11005, 1.0, -60.0 + 10.0 * std::log10(5.0)},
        {"outside the trace", flat, 11100, 11200, 1.0, std::nullopt},
        {"empty span", flat, 11010, 11010, 1.0, std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::optional<double> p = channelPowerDbm(r.trace, r.from, r.to, r.rbw);
        ASSERT_EQ(p.has_value(), r.dbm.has_value());
        if (p) {
            EXPECT_NEAR(*p, *r.dbm, 1e-4);
        }
    }
}

TEST(MarkerArithmetic, PeakFindersOnPlateausEqualPeaksAndSpanEdges) {
    struct Row {
        const char* what;
        std::vector<float> dbm;  // at 11000, 11001, ...
        double span0, span1;     // the visible span
        double from;             // where the marker stands (next peak)
        int direction;           // 0: the highest peak
        std::optional<int> index;
    };
    const std::vector<float> twoEqual = {-60, -55, -50, -55, -60, -55, -50, -55, -60};
    const std::vector<float> plateau = {-60, -60, -45, -45, -45, -45, -45, -60, -60};
    const std::vector<float> rising = {-60, -59, -58, -57, -56, -55, -54, -53, -52};
    const std::vector<float> smallBump = {-60, -60, -58.5f, -60, -60, -50, -60, -60, -60};  // 1.5 dB bump, then 10 dB
    const std::vector<float> shoulder = {-60, -44, -46, -45, -60, -60, -60, -60, -60};  // 1 dB dip on a carrier top
    const Row rows[] = {
        {"two equal peaks: the lower frequency", twoEqual, 11000, 11008, 0, 0, 2},
        {"a plateau: its middle", plateau, 11000, 11008, 0, 0, 4},
        {"rising to the span's end: the end point is highest", rising, 11000, 11008, 0, 0, 8},
        {"the highest within the visible span only", twoEqual, 11004, 11008, 0, 0, 6},
        {"next right of the first equal peak", twoEqual, 11000, 11008, 11002, +1, 6},
        {"next left of the second", twoEqual, 11000, 11008, 11006, -1, 2},
        {"nothing right of the last", twoEqual, 11000, 11008, 11006, +1, std::nullopt},
        {"next right from the plateau's left part skips the plateau", plateau, 11000, 11008, 11002, +1, std::nullopt},
        {"next right onto a plateau: its middle", plateau, 11000, 11008, 11000, +1, 4},
        {"a rising edge at the span's end is no peak", rising, 11000, 11008, 11000, +1, std::nullopt},
        {"a peak cut by the span's edge is no peak", twoEqual, 11000, 11006, 11003, +1, std::nullopt},
        {"a bump under 3 dB is passed over", smallBump, 11000, 11008, 11000, +1, 5},
        {"a 1 dB dip on a carrier's top makes no second peak", shoulder, 11000, 11008, 11001, +1, std::nullopt},
        {"the carrier's top itself is a peak", shoulder, 11000, 11008, 11000, +1, 1},
        {"empty span", twoEqual, 11020, 11030, 0, 0, std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const Trace t = traceOf(r.dbm);
        const std::optional<int> got = r.direction == 0 ? highestPeak(t, r.span0, r.span1)
                                                        : nextPeak(t, r.from, r.direction, r.span0, r.span1);
        EXPECT_EQ(got, r.index);
    }
}

TEST(MarkerSetReadout, DeltaCnAndChannelPowerFollowTheCurveTheyRead) {
    std::vector<float> dbm(41, -60.0f);
    for (int i = 15; i <= 25; ++i) dbm[size_t(i)] = float(-60.0 + 10.0 * std::log10(11.0));  // C/N 10 dB
    std::array<Trace, 2> curves{traceOf(dbm), traceOf(std::vector<float>(41, -70.0f))};
    MarkerSet m;
    EXPECT_EQ(m.nextFree(), 1);
    m.place(1, 11020, 0);
    m.place(m.nextFree(), 11035, 0);
    EXPECT_EQ(m.active(), 2);
    MarkerReadout r = m.read(curves);
    ASSERT_EQ(r.Points.size(), 2u);
    ASSERT_TRUE(r.DeltaMhz && r.DeltaDb && r.CnDb && r.ChannelPowerDbm);
    EXPECT_DOUBLE_EQ(*r.DeltaMhz, 15.0);
    EXPECT_NEAR(*r.DeltaDb, -10.0 * std::log10(11.0), 1e-5);
    EXPECT_NEAR(*r.CnDb, 10.0, 1e-4);
    // The curve is registered again 5 dB higher: the markers read the new levels.
    for (float& v : curves[0].Dbm) v += 5.0f;
    r = m.read(curves);
    EXPECT_NEAR(r.Points[0].LevelDbm, -60.0 + 10.0 * std::log10(11.0) + 5.0, 1e-4);
    EXPECT_NEAR(*r.CnDb, 10.0, 1e-4);
    // Marker 2 on the other polarization: C/N still compares the levels, no channel power across curves.
    m.place(2, 11035, 1);
    r = m.read(curves);
    EXPECT_FALSE(r.ChannelPowerDbm);
    m.clear();
    EXPECT_FALSE(m.any());
    EXPECT_TRUE(m.read(curves).Points.empty());
}

TEST(HoldTracesOverSweeps, MaxMinAndPowerAverageOfTheLastSweeps) {
    HoldTraces h(10, 2);
    const std::vector<float> s1 = {-50, -50, -50}, s2 = {-40, -60, -50}, s3 = {-45, -45, -47};
    h.addSweep(0, 3, s1);
    h.addSweep(0, 3, s2);
    EXPECT_EQ(h.level(HoldKind::Max, 0, 3), -40.0f);
    EXPECT_EQ(h.level(HoldKind::Min, 0, 4), -60.0f);
    // The average is of power: -40 and -50 dBm average to 10 log10((1e-4 + 1e-5) / 2).
    EXPECT_NEAR(*h.level(HoldKind::Avg, 0, 3), 10.0 * std::log10((1e-4 + 1e-5) / 2), 1e-4);
    h.addSweep(0, 3, s3);  // the first sweep leaves the average of the last two
    EXPECT_NEAR(*h.level(HoldKind::Avg, 0, 5), 10.0 * std::log10((1e-5 + std::pow(10.0, -4.7)) / 2), 1e-4);
    EXPECT_EQ(h.level(HoldKind::Max, 0, 3), -40.0f);  // max and min keep every sweep since the clear
    EXPECT_FALSE(h.level(HoldKind::Max, 0, 2));        // never swept
    EXPECT_FALSE(h.level(HoldKind::Max, 1, 3));        // the other polarization
    EXPECT_EQ(h.sweeps(0), 3);
    h.addSweep(1, 8, std::vector<float>{-30, -30, -30});  // partly beyond the points: the rest is dropped
    EXPECT_EQ(h.level(HoldKind::Min, 1, 9), -30.0f);
    h.clear();
    EXPECT_FALSE(h.level(HoldKind::Avg, 0, 3));
    EXPECT_EQ(h.sweeps(0), 0);
}

TEST(ViewSpanZoom, StaysInTheBandAndAtLeastTheNarrowestSpan) {
    const ViewSpan band{10700, 12750};
    struct Row {
        const char* what;
        ViewSpan got, want;
    };
    const Row rows[] = {
        {"wheel in at the middle halves around it", zoomedAround(band, 11725, 0.5, band), {11213, 12238}},
        {"wheel in at the left end keeps the left end", zoomedAround(band, 10700, 0.5, band), {10700, 11725}},
        {"wheel out beyond the band: the band", zoomedAround({11000, 11500}, 11250, 10, band), band},
        {"zoom in stops at the narrowest span", zoomedAround({11000, 11005}, 11002, 0.1, band), {11000, 11004}},
        {"a small span always narrows by one MHz", zoomedAround({11000, 11006}, 11003, 0.9, band), {11001, 11006}},
        {"rubber band in either direction", spanBetween(11520.7, 11480.2, band), {11480, 11521}},
        {"rubber band too narrow grows about its middle", spanBetween(11500.2, 11500.8, band), {11498, 11502}},
        {"rubber band over the band's end", spanBetween(12700, 12900, band), {12700, 12750}},
        {"pan keeps the width at the band's end", panned({12600, 12700}, 100, band), {12650, 12750}},
        {"a band narrower than the narrowest span", clampedSpan({0, 1}, {11000, 11002}), {11000, 11002}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.got.FromMhz, r.want.FromMhz);
        EXPECT_EQ(r.got.ToMhz, r.want.ToMhz);
    }
}

// A host that records every sweep into hold traces and keeps the last one.
struct RecordingHost : LiveSweepHost {
    HoldTraces hold{2501, 4};
    std::vector<float> last;
    int firstIndex = 0;
    int pumps = 0;
    int stopAfter = 0;  // stop once this many sweeps are done (0: never)
    int done = 0;
    void pumpMessages() override { ++pumps; }
    bool stopRequested() override { return stopAfter > 0 && done >= stopAfter; }
    void sweepDone(const LiveSweepDone& s) override {
        done = s.Sweep;
        hold.addSweep(s.Polarization, s.FirstIndex, s.Levels);
        last.assign(s.Levels.begin(), s.Levels.end());
        firstIndex = s.FirstIndex;
    }
};

LiveSweepRequest sweepRequest(int32_t from, int32_t to, int32_t sweeps) {
    LiveSweepRequest q;
    q.Registration.Mode = kMode1Mhz;
    q.Registration.Polarization = 0;
    q.Registration.NoiseLevelDbm = -50;
    q.FromMhz = from;
    q.ToMhz = to;
    q.Sweeps = sweeps;
    return q;
}

TEST(LiveSweepSession, HoldTracesBracketTheLastSweepThroughAFade) {
    // One carrier at 11500 MHz (10 MHz wide, 12 dB over a -50 dBm floor) that fades by up to 8 dB and
    // recovers while the sweeps run: the fade follows the clock, so it changes within a sweep too.
    VirtualClock clock;
    FakeTunerDevice tuner;
    tuner.rfScan = [&](int32_t f, int32_t, int32_t, int32_t, int32_t, double* level) {
        clock.advance(15);
        const double t = double(clock.nowMs()) / 1000.0;
        const double fadeDb = 8.0 * std::fabs(std::sin(t / 2.0));
        const bool onCarrier = std::abs(f - 11500000) <= 5000000;
        *level = -50.0 + (onCarrier ? 10.0 * std::log10(1.0 + std::pow(10.0, (12.0 - fadeDb) / 10.0)) : 0.0);
        return 1;
    };
    RecordingHost host;
    const LiveSweepResult r = runLiveSweep(tuner, clock, sweepRequest(11470, 11530, 6), host);
    EXPECT_EQ(r.Sweeps, 6);
    EXPECT_FALSE(r.Stopped);
    EXPECT_EQ(tuner.rfCalls, 6 * 61);
    EXPECT_EQ(r.ElapsedMs, 6 * 61 * 15);
    ASSERT_EQ(host.last.size(), 61u);
    EXPECT_EQ(host.firstIndex, 11470 - 10700);
    float spread = 0;
    for (size_t k = 0; k < host.last.size(); ++k) {
        const int i = host.firstIndex + int(k);
        SCOPED_TRACE(11470 + int(k));
        const float mx = *host.hold.level(HoldKind::Max, 0, i), mn = *host.hold.level(HoldKind::Min, 0, i);
        EXPECT_GE(mx, host.last[k]);
        EXPECT_LE(mn, host.last[k]);
        spread = std::max(spread, mx - mn);
    }
    EXPECT_GT(spread, 3.0f);  // the fade did show between the sweeps
}

TEST(LiveSweepSession, EndlessRunEndsWhenTheHostSaysStopAndKeepsTheBandOutside) {
    VirtualClock clock;
    FakeTunerDevice tuner;
    tuner.rfScan = [&](int32_t, int32_t, int32_t, int32_t, int32_t, double* level) {
        clock.advance(15);
        *level = -45.0;
        return 1;
    };
    RecordingHost host;
    host.stopAfter = 3;
    const LiveSweepResult r = runLiveSweep(tuner, clock, sweepRequest(11000, 11100, 0), host);
    EXPECT_EQ(r.Sweeps, 3);
    EXPECT_TRUE(r.Stopped);
    EXPECT_EQ(host.hold.sweeps(0), 3);
    EXPECT_FALSE(host.hold.level(HoldKind::Max, 0, 11101 - 10700));
    EXPECT_NEAR(r.sweepsPerSecond(), 1000.0 / (101 * 15), 1e-6);
    // A span the registration cannot make (under 2 MHz) runs nothing.
    EXPECT_EQ(runLiveSweep(tuner, clock, sweepRequest(11000, 11001, 1), host).Sweeps, 0);
}

TEST(LiveSweepSession, ThreeMegahertzStepReadsEveryThirdPoint) {
    VirtualClock clock;
    FakeTunerDevice tuner;
    tuner.rfLevels = {-47.0};
    RecordingHost host;
    LiveSweepRequest q = sweepRequest(11000, 11099, 1);
    q.Registration.Mode = kMode3Mhz;
    EXPECT_EQ(runLiveSweep(tuner, clock, q, host).Sweeps, 1);
    EXPECT_LT(tuner.rfCalls, 50);  // about a third of the 100 points, plus the edges
    EXPECT_NEAR(host.last[50], -47.0f, 0.01f);
}

// The simulated sky: a lone carrier read with markers on a 1 MHz sweep gives the C/N the tuner reports
// for it within 1 dB.
TEST(MarkerCnOnTheSimulatedSky, AgreesWithTheTunersSnrOnLoneCarriers) {
    VirtualClock clock;
    setAppClock(&clock);
    TunerDevice lib;
    ASSERT_TRUE(lib.load(QStringLiteral(SKALVION_PROGRAM_DIR "/libStreamReader.so"))) << lib.lastError().toStdString();
    lib.setTimeSource(&appClockNowMs);
    lib.setTimeAdvance(&appClockAdvanceMs);
    lib.CheckForDVB();
    ASSERT_NE(lib.StartDVBEx(0), 0);
    struct Row {
        int32_t mhz;
        int32_t symbolRateSps;
        int polarization;
    };
    // Carriers of the first satellite with no neighbour (nor the other polarization's) within their band.
    const Row rows[] = {{11509, 5000000, 0}, {11727, 27500000, 0}, {11881, 27500000, 0}, {12604, 27500000, 0}, {11567, 15000000, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mhz);
        RecordingHost host;
        LiveSweepRequest q = sweepRequest(row.mhz - 40, row.mhz + 40, 1);
        q.Registration.Polarization = row.polarization;
        ASSERT_EQ(runLiveSweep(lib, clock, q, host).Sweeps, 1);
        const Trace t = traceOf(host.last, row.mhz - 40);
        const double halfBandMhz = row.symbolRateSps * 1.35 / 2e6;
        MarkerSet m;
        const std::optional<int> top = highestPeak(t, row.mhz - halfBandMhz, row.mhz + halfBandMhz);
        ASSERT_TRUE(top);
        m.place(1, t.frequencyOf(*top), row.polarization);
        m.place(2, row.mhz + halfBandMhz + 4, row.polarization);
        std::array<Trace, 2> curves;
        curves[size_t(row.polarization)] = t;
        const MarkerReadout r = m.read(curves);
        ASSERT_TRUE(r.CnDb);
        ASSERT_NE(lib.SetChannelExEx(row.mhz * 1000, row.symbolRateSps, row.polarization, 9750000, 10600000, 11700000), 0);
        const std::optional<float> snr = lib.signalSnr();
        ASSERT_TRUE(snr);
        std::printf("%d MHz: markers C/N %.2f dB, tuner SNR %.2f dB\n", row.mhz, *r.CnDb, double(*snr));
        EXPECT_NEAR(*r.CnDb, double(*snr), 1.0);
    }
    lib.StopDVB();
    setAppClock(nullptr);
}

TEST(AnalyserOverlayPaint, NothingIsDrawnOutsideThePlot) {
    // Markers beyond both ends of the span and far above the scale, traces reaching past every edge,
    // a readout box and a dragged band wider than the plot.
    OverlayGeometry g;
    g.PlotLeft = 40, g.PlotTop = 30, g.PlotRight = 400, g.PlotBottom = 200;
    g.StartMhz = 11000, g.MhzPerPixel = 0.1, g.TopLevelDbm = -30, g.DbPerPixel = 0.1;
    AnalyserOverlay o;
    std::vector<float> wild;
    for (int i = 0; i < 200; ++i) wild.push_back(i % 2 ? 0.0f : -200.0f);
    o.Traces.push_back({Qt::red, traceOf(wild, 10900)});
    o.Markers = {{1, 10990, -40, true}, {2, 11100, 0, false}, {3, 11020, -200, false}, {4, 11010, -35, false}};
    o.Readout = {QStringLiteral("M1 10990.000 MHz  -40.0 dBm"), QStringLiteral("a line far longer than the plot is wide, "
                                                                             "a line far longer than the plot is wide")};
    o.Band = QRect(0, 0, 1000, 1000);
    QImage image(500, 260, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    paintAnalyserOverlay(p, g, o);
    p.end();
    int inside = 0, outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) ++(g.plotRect().contains(x, y) ? inside : outside);
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

TEST(HrTraceInAZoomedView, WalkedColumnsAreResampledAndTheGuideFillsTheRest) {
    // A walk of 100 columns of 0.5 MHz from 11000 MHz whose levels rise 0.1 dB a column, over a guide
    // at -55 dBm per MHz.
    auto arrays = std::make_unique<SpectrumArrays>();
    arrays->SpecBaseMhz = 10700;
    const int32_t off = kPolOffsetH;
    for (int32_t i = 0; i <= kPolHalfPoints; ++i) arrays->SpecPol[size_t(off + i)] = -55.0f;
    for (int32_t k = 1; k <= 101; ++k) arrays->SpecHr[size_t(off + k)] = -50.0f + 0.1f * float(k - 1);
    const HrSpan walked{11000, 0.5, 100};
    // The walked view itself: the columns as "Paint HR" always took them.
    EXPECT_TRUE(walked.sameView(11000, 0.5, 100));
    EXPECT_EQ(hrPixelsForView(*arrays, off, walked, 11000, 0.5, 100).P, hrPixelsOf(*arrays, off, 100).P);
    // Zoomed into 11010 .. 11020 MHz at 0.1 MHz a column: column k lies at 11010 + (k - 1) * 0.1 MHz.
    EXPECT_FALSE(walked.sameView(11010, 0.1, 100));
    const HrPixels z = hrPixelsForView(*arrays, off, walked, 11010, 0.1, 100);
    struct Row {
        int k;
        float dbm;
    };
    for (const Row& r : {Row{1, -48.0f}, Row{6, -47.9f}, Row{3, -47.96f}, Row{101, -46.0f}}) {
        SCOPED_TRACE(r.k);
        EXPECT_NEAR(z.P[size_t(r.k)], r.dbm, 1e-4);
    }
    // Panned beyond the walk's end (11050 MHz): the guide.
    const HrPixels beyond = hrPixelsForView(*arrays, off, walked, 11040, 0.2, 100);
    EXPECT_NEAR(beyond.P[1], -50.0f + 0.1f * 80, 1e-4);
    EXPECT_FLOAT_EQ(beyond.P[100], -55.0f);
    EXPECT_FLOAT_EQ(beyond.MinDbm, -55.0f);
}

TEST(TraceExportCsv, HeaderColumnsAndEmptyCellsWhereAHoldHasNoValue) {
    TraceCsvHeader h{QStringLiteral(" 4.9E Astra"), 1, QStringLiteral("LO 9750/10600 MHz"),
                     QDateTime(QDate(2026, 12, 13), QTime(17, 5, 9))};
    const Trace curve = traceOf({-50.25f, -48.5f}, 11500);
    Trace max = traceOf({-49.0f, std::nanf("")}, 11500);
    const QString text = traceCsvText(h, curve, {{QStringLiteral("max dBm"), max}});
    EXPECT_EQ(text, QStringLiteral("# Satellite 4.9E Astra; Polarization V/R; LNB LO 9750/10600 MHz; Time 2026-12-13 17:05:09\r\n"
                                   "MHz,dBm,max dBm\r\n"
                                   "11500.000,-50.25,-49.00\r\n"
                                   "11501.000,-48.50,\r\n"));
}

}  // namespace
