// The spectrum's measurement sessions (registration, HR walk, dynamic loop) through fake hosts and
// the fake tuner: what they read, what they show the host and when, and how STOP ends them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "FakeTunerDevice.h"
#include "blindscan/FoundTable.h"
#include "platform/Clock.h"
#include "spectrum/DynamicSession.h"
#include "spectrum/HrWalkSession.h"
#include "spectrum/RegistrationSession.h"

namespace {

// ---- Registration ----

// The host's calls in order, with the number of readings made before each.
struct RecordingRegistrationHost : RegistrationHost {
    // Holds the fake tuner by reference so every event can record how many RFScan readings had
    // been made at that moment; the tuner must outlive the host.
    explicit RecordingRegistrationHost(const FakeTunerDevice& t) : tuner(t) {}
    const FakeTunerDevice& tuner;
    int stopAtPoint = -1;  // STOP is clicked when this many points have been shown (-1: never)
    std::vector<QString> events;
    // Parallel to events: entry i is the tuner's reading count when events[i] was noted, so the
    // order of host calls can be compared with the order of readings.
    std::vector<int> readingsAtEvent;
    std::vector<int32_t> scanPoints;
    int points = 0;
    // Stays -1 until stopRequested first answers true, then keeps that first count; later true
    // answers do not overwrite it.
    int readingsAtStop = -1;

    void note(const QString& e) {
        events.push_back(e);
        readingsAtEvent.push_back(tuner.rfCalls);
    }
    void started(const QString& status) override { note(QStringLiteral("started ") + status); }
    void pgcMeasured(const QString& status) override { note(QStringLiteral("pgc ") + status); }
    // Scan points are collected apart from events, so they never shift the pairing of events with
    // readingsAtEvent.
    void scanPointAt(int32_t freqKhz) override { scanPoints.push_back(freqKhz); }
    void showProgress(const RegistrationProgress&) override {
        ++points;
        note(QStringLiteral("point"));
    }
    bool stopRequested() override {
        // With stopAtPoint 5, this answers false through four shown points and true from the fifth
        // onwards.
        const bool stop = stopAtPoint >= 0 && points >= stopAtPoint;
        if (stop && readingsAtStop < 0) readingsAtStop = tuner.rfCalls;
        return stop;
    }
};

// A registration range of 10800 to 10900 MHz inside a band starting at 10700 MHz, with a fixed -60
// dBm noise level.
RegistrationParams registrationParams(int32_t mode) {
    RegistrationParams p;
    p.Mode = mode;
    p.NoiseLevelDbm = -60.0f;
    p.Plan.BandMinMhz = 10700;
    p.Plan.RegStartMhz = 10800;
    p.Plan.RegStopMhz = 10900;
    p.Plan.RegStartOffsetMhz = 100;
    p.Plan.RegStopOffsetMhz = 200;
    return p;
}

struct RegistrationRun {
    VirtualClock clock;
    FakeTunerDevice tuner;
    SpectrumArrays arrays;
    std::vector<std::vector<int32_t>> calls;  // RFScan arguments: frequency, polarization, LOF1, LOF2, switch

    RegistrationRun() {
        // Records each call's arguments and answers -40 dBm strictly between 10850000 and 10860000
        // kHz, -55 dBm elsewhere, always reporting success.
        tuner.rfScan = [this](int32_t f, int32_t pol, int32_t l1, int32_t l2, int32_t sw, double* level) {
            calls.push_back({f, pol, l1, l2, sw});
            *level = f > 10850000 && f < 10860000 ? -40.0 : -55.0;  // one carrier near 10855 MHz
            return 1;
        };
    }
    // Each call builds a fresh session over the same arrays, so results of a run stay readable in
    // arrays afterwards.
    RegistrationResult run(const RegistrationParams& p, RegistrationHost& host) {
        return RegistrationSession(arrays).run(tuner, clock, p, host);
    }
};

// The scan points the registration plans for `p` (the readings that start a point).
int plannedPoints(const RegistrationParams& p) {
    // Private arrays and clock, so counting the plan leaves the run under test untouched.
    SpectrumArrays arrays;
    VirtualClock clock;
    Registration reg(arrays, clock);
    reg.start(p);
    int points = 0;
    // Drives the planner directly: requests readings until it returns none, counting those flagged
    // PointStart, and accepts each as a successful -55 dBm reading so the plan advances.
    while (const std::optional<ReadingRequest> r = reg.nextReading()) {
        points += r->PointStart ? 1 : 0;
        reg.accept(true, -55.0);
    }
    return points;
}

TEST(RegistrationSession, StartsBeforeAnyReadingAndShowsEveryPointBeforeItsReadings) {
    for (int32_t mode : {kMode1Mhz, kMode3Mhz, kMode6Mhz}) {
        SCOPED_TRACE(mode);
        RegistrationRun run;
        RecordingRegistrationHost host(run.tuner);
        const RegistrationResult r = run.run(registrationParams(mode), host);
        EXPECT_FALSE(r.Stopped);
        ASSERT_FALSE(host.events.empty());
        EXPECT_TRUE(host.events.front().startsWith(QStringLiteral("started ")));
        // Zero readings at the first event means "started" reached the host before any RFScan
        // call.
        EXPECT_EQ(host.readingsAtEvent.front(), 0);
        // A point shown after the last reading would be a point never read.
        EXPECT_LT(host.readingsAtEvent.back(), run.tuner.rfCalls);
        // The host must see exactly as many points as the planner alone produces for the same
        // parameters.
        EXPECT_EQ(host.points, plannedPoints(registrationParams(mode)));
        // Every reading in the real plan of the request, on its polarization.
        for (const std::vector<int32_t>& c : run.calls) {
            // Polarization 0 and LOF 9750000 and 10600000 kHz are checked for each call.
            EXPECT_EQ(c[1], 0);
            EXPECT_EQ(c[2], 9750000);
            EXPECT_EQ(c[3], 10600000);
        }
        // The carrier stands out of the registered curve.
        const int32_t carrier = kPolOffsetH + 10855 - 10700, floor = kPolOffsetH + 10820 - 10700;
        // Indices are kPolOffsetH plus MHz above 10700: 10855 gives offset+155 and 10820 gives
        // offset+120; the fake's gap is 15 dB, the test demands over 5.
        EXPECT_GT(run.arrays.SpecPol[size_t(carrier)], run.arrays.SpecPol[size_t(floor)] + 5) << mode;
    }
}

TEST(RegistrationSession, StopEndsTheRegistrationBeforeTheNextPointIsRead) {
    // Stops after the first point, a few points and a dozen points.
    for (int stopAt : {1, 5, 12}) {
        SCOPED_TRACE(stopAt);
        RegistrationRun run;
        RecordingRegistrationHost host(run.tuner);
        host.stopAtPoint = stopAt;
        const RegistrationResult r = run.run(registrationParams(kMode3Mhz), host);
        EXPECT_TRUE(r.Stopped);
        EXPECT_EQ(host.points, stopAt);
        ASSERT_GE(host.readingsAtStop, 0);
        // Equal counts mean no RFScan call happened after stopRequested first answered true.
        EXPECT_EQ(run.tuner.rfCalls, host.readingsAtStop);
    }
}

TEST(RegistrationSession, OneMhzModeMovesTheTunedTransponderToEachPointItReads) {
    RegistrationRun run;
    RecordingRegistrationHost host(run.tuner);
    run.run(registrationParams(kMode1Mhz), host);
    // At least 100 reported points, in ascending order, each of them a frequency that was actually
    // read.
    ASSERT_GE(host.scanPoints.size(), 100u);
    EXPECT_TRUE(std::is_sorted(host.scanPoints.begin(), host.scanPoints.end()));
    std::vector<int32_t> read;
    for (const std::vector<int32_t>& c : run.calls) read.push_back(c[0]);
    for (int32_t f : host.scanPoints) EXPECT_NE(std::find(read.begin(), read.end(), f), read.end()) << f;

    RegistrationRun other;
    RecordingRegistrationHost steady(other.tuner);
    other.run(registrationParams(kMode6Mhz), steady);
    // In 6 MHz mode the host is never told of a scan point.
    EXPECT_TRUE(steady.scanPoints.empty());
}

TEST(RegistrationSession, PgcResultIsShownOnceBeforeTheFirstPoint) {
    for (bool pgc : {false, true}) {
        SCOPED_TRACE(pgc);
        RegistrationRun run;
        RecordingRegistrationHost host(run.tuner);
        RegistrationParams p = registrationParams(kMode6Mhz);
        p.Pgc = pgc;
        run.run(p, host);
        // Counts events beginning "pgc "; with Pgc on the order must be started, pgc, then the
        // first point.
        const auto shown = std::count_if(host.events.begin(), host.events.end(),
                                         [](const QString& e) { return e.startsWith(QStringLiteral("pgc ")); });
        EXPECT_EQ(shown, pgc ? 1 : 0);
        if (!pgc) continue;
        ASSERT_GE(host.events.size(), 3u);
        EXPECT_TRUE(host.events[1].startsWith(QStringLiteral("pgc RF1=")));
        EXPECT_EQ(host.events[2], QStringLiteral("point"));
    }
}

// ---- HR walk ----

struct SessionHrHost : HrWalkHost {
    explicit SessionHrHost(const FakeTunerDevice& t) : tuner(t) {}
    const FakeTunerDevice& tuner;
    // 200 guide levels, all at -45 dBm.
    std::vector<float> guide = std::vector<float>(200, -45.0f);
    int32_t jump = 0;
    int plsAtFirstColumn = -1;
    int pumps = 0;

    void pumpMessages() override {
        // The post-increment makes only the first pump record the number of PLS modes set so far.
        if (pumps++ == 0) plsAtFirstColumn = int(tuner.plsModes.size());
    }
    bool stopRequested() override { return false; }
    double thresholdDbm() override { return -60.0; }
    SymbolRateLimits readLimits() override { return symbolRateLimits(false, false, 1000, "1000", "10000"); }
    std::span<const float> guideLevels() override { return guide; }
    // Returned by reference, so the session can both read and change the requested jump.
    int32_t& jumpRequestKhz() override { return jump; }
    void progress(int32_t) override {}
    void repeated(int32_t) override {}
    void traceChanged(int32_t, int32_t) override {}
    void newCarrier(const NewCarrier&, const HrCarrierShape&, const HrCarrierAnalysis&) override {}
};

// 10700 to 10800 MHz in 1000 kHz steps over 100 columns, one column per MHz.
HrWalkRequest hrRequest(int32_t polarization) {
    HrWalkRequest r;
    r.walk.RegStartMhz = 10700;
    r.walk.RegStopMhz = 10800;
    r.walk.DfKhz = 1000;
    r.walk.Polarization = polarization;
    r.walk.Geometry.Columns = 100;
    return r;
}

TEST(HrWalkSession, SearchesRunOnTheDefaultScramblingOnlyWhenTheDeviceSelectsIt) {
    for (bool select : {false, true}) {
        SCOPED_TRACE(select);
        VirtualClock clock;
        FakeTunerDevice tuner(FakeTunerDevice::Sky::CarrierList);
        tuner.plsMode = 1;  // a gold code left from a tuning
        tuner.plsCode = 262141;
        SessionHrHost host(tuner);
        SignalInfoRec record{};
        FoundCarrierTable table;
        HrTrace trace;
        SpectrumArrays arrays;
        HrWalkRequest request = hrRequest(0);
        request.defaultScrambling = select;
        HrWalkSession(record, table, trace, arrays).run(tuner, clock, request, host);
        EXPECT_EQ(host.plsAtFirstColumn, select ? 1 : 0);  // selected before the first column
        // With the selection, exactly one PLS mode 0 and one code 1 are set; without it, none at
        // all.
        EXPECT_EQ(tuner.plsModes, select ? std::vector<int>{0} : std::vector<int>{});
        EXPECT_EQ(tuner.plsCodes, select ? std::vector<int32_t>{1} : std::vector<int32_t>{});
    }
}

TEST(HrWalkSession, TheTraceBecomesLevelsInTheWalkedPolarizationsHalfOnly) {
    for (int32_t pol : {0, 1}) {
        SCOPED_TRACE(pol);
        VirtualClock clock;
        FakeTunerDevice tuner(FakeTunerDevice::Sky::CarrierList);
        // A single carrier at 10740000 kHz on the walked polarization.
        tuner.sky = {{10740000, pol, 27500000, 2, 3, 2, 1, 12.0, 37125}};
        SessionHrHost host(tuner);
        SignalInfoRec record{};
        FoundCarrierTable table;
        HrTrace trace;
        SpectrumArrays arrays;
        arrays.SpecHr.fill(7.0f);  // untouched elements keep this
        const HrWalkRequest request = hrRequest(pol);
        const HrWalkResult r = HrWalkSession(record, table, trace, arrays).run(tuner, clock, request, host);
        ASSERT_EQ(r.Found, 1);
        // Offsets of the walked polarization's half of SpecHr and of the other half.
        const int32_t walked = polOffsetOf(pol), other = polOffsetOf(1 - pol);
        const float noise = request.walk.Geometry.NoiseLevelDbm;
        // Column 40 (10740 MHz) holds the carrier's top, 12 dB over the noise; the far columns the floor.
        EXPECT_GT(arrays.SpecHr[size_t(walked + 41)], noise + 8);
        // Column 90 is 50 MHz from the carrier, so it must sit near the noise level.
        EXPECT_LT(arrays.SpecHr[size_t(walked + 90)], noise + 2);
        EXPECT_GT(arrays.SpecLast[40], noise + 8);
        // Elements 0 to 101 of the other half must keep the 7.0 fill, proving the walk wrote
        // nothing there.
        for (int32_t k = 0; k <= 101; ++k) ASSERT_EQ(arrays.SpecHr[size_t(other + k)], 7.0f) << k;
    }
}

// ---- Dynamic loop ----

struct RecordingDynamicHost : DynamicHost {
    explicit RecordingDynamicHost(const FakeTunerDevice& t) : tuner(t) {}
    const FakeTunerDevice& tuner;
    int stopAfterCycles = -1;
    int closeAfterCycles = -1;
    int cycles = 0, intermediates = 0;
    int readingsAtStop = -1;
    LofArgs current{9750000, 10600000, 11700000};
    int changeLofsAtCycle = -1;

    // While cycles equals changeLofsAtCycle, each pump switches to the new values, which lofs()
    // then returns.
    void pumpMessages() override {
        if (cycles == changeLofsAtCycle) current = LofArgs{9751000, 10601000, 11700000};
    }
    bool stopRequested() override {
        const bool stop = stopAfterCycles >= 0 && cycles >= stopAfterCycles;
        if (stop && readingsAtStop < 0) readingsAtStop = tuner.rfCalls;
        return stop;
    }
    // Closing counts cycles exactly as STOP does, but records no reading count.
    bool windowClosed() override { return closeAfterCycles >= 0 && cycles >= closeAfterCycles; }
    LofArgs lofs() override { return current; }
    DynReadOptions readOptions() override { return DynReadOptions{}; }
    void intermediateFrame() override { ++intermediates; }
    void cycleDone() override { ++cycles; }
};

struct DynamicRun {
    VirtualClock clock;
    FakeTunerDevice tuner;
    DynamicSpectrum dyn;
    std::vector<std::vector<int32_t>> calls;  // frequency, polarization, LOF1

    DynamicRun() {
        // Level rises 1 dB per MHz within each 7 MHz span: 11003000 kHz leaves 6000, giving -44
        // dBm.
        tuner.rfScan = [this](int32_t f, int32_t pol, int32_t l1, int32_t, int32_t, double* level) {
            calls.push_back({f, pol, l1});
            *level = -50.0 + (f % 7000) / 1000.0;
            return 1;
        };
        // The window starts at 11000 MHz; main is polarization 0, other is 1.
        dyn.place.StartMhz = 11000;
        dyn.main.Polarization = 0;
        dyn.other.Polarization = 1;
    }
    DynamicLoopResult run(bool start100, bool both, DynamicHost& host) {
        return DynamicLoopSession(dyn).run(tuner, clock, DynamicLoopRequest{start100, both}, host);
    }
};

TEST(DynamicLoopSession, RunsItsCyclesUnlessStoppedOrTheWindowCloses) {
    struct Case {
        bool start100;
        int stopAfter, closeAfter;
        int cycles;
    };
    // Unstopped runs last 330 cycles, or 1000 with start100; STOP after 7 gives 7, closing after 4
    // gives 4, STOP at 0 gives none.
    const Case cases[] = {{false, -1, -1, 330}, {true, -1, -1, 1000}, {false, 7, -1, 7}, {true, -1, 4, 4}, {false, 0, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start100 << " " << c.stopAfter << " " << c.closeAfter);
        DynamicRun run;
        RecordingDynamicHost host(run.tuner);
        host.stopAfterCycles = c.stopAfter;
        host.closeAfterCycles = c.closeAfter;
        const DynamicLoopResult r = run.run(c.start100, false, host);
        EXPECT_EQ(r.cycles, c.cycles);
        EXPECT_EQ(host.cycles, c.cycles);
        // The result, the host and the spectrum must agree on the cycle count.
        EXPECT_EQ(run.dyn.cycles, c.cycles);
        EXPECT_EQ(host.intermediates, c.cycles);  // one intermediate frame a cycle of the main polarization
        if (c.stopAfter >= 0) {
            EXPECT_EQ(run.tuner.rfCalls, host.readingsAtStop);  // nothing read after STOP
        }
    }
}

TEST(DynamicLoopSession, TheOtherPolarizationIsReferencedBeforeItsFirstCycle) {
    DynamicRun run;
    RecordingDynamicHost host(run.tuner);
    host.stopAfterCycles = 1;
    run.dyn.main.Referenced = true;  // "Dynamical" read the main polarization's reference
    // The other polarization must start unreferenced, so the reference reads below come from this
    // run.
    ASSERT_FALSE(run.dyn.other.Referenced);
    run.run(false, true, host);
    EXPECT_TRUE(run.dyn.other.Referenced);
    // At least the kDynRefPoints reference readings must precede the loop's own.
    ASSERT_GE(run.calls.size(), size_t(kDynRefPoints));
    // The reference: every MHz of the window on the other polarization, before any reading of the loop.
    for (int i = 0; i < kDynRefPoints; ++i) {
        EXPECT_EQ(run.calls[size_t(i)][1], 1) << i;
        // Reading i is at (11000 + i) MHz, expressed in kHz.
        EXPECT_EQ(run.calls[size_t(i)][0], (11000 + i) * 1000) << i;
    }
    EXPECT_EQ(host.intermediates, 2);  // both polarizations' intermediate frames in the one cycle
}

TEST(DynamicLoopSession, ReadingsTakeTheOscillatorArgumentsAsTheyStandAtEachCycle) {
    DynamicRun run;
    RecordingDynamicHost host(run.tuner);
    run.dyn.main.Referenced = true;
    host.stopAfterCycles = 4;
    host.changeLofsAtCycle = 2;  // a new tuning while the loop's messages run
    run.run(false, false, host);
    ASSERT_FALSE(run.calls.empty());
    // The first reading uses the original LOF1, the last the one set at cycle 2.
    EXPECT_EQ(run.calls.front()[2], 9750000);
    EXPECT_EQ(run.calls.back()[2], 9751000);
}

}  // namespace
