// The scan guided by the registered spectrum against the described sweep, on the default sky in one
// run: both polarizations registered at 1 MHz, then the sweep at step 2 MHz with the threshold the
// program starts with (-65 dBm) and the guided scan. The figures are the library's simulated time
// (its call costs and the program's waits), the library searches and the carriers found; the
// counter "time_ratio" is the guided scan's time over the sweep's.
#include <benchmark/benchmark.h>

#include "BenchSetup.h"
#include "blindscan/GuidedScan.h"
#include "platform/Clock.h"
#include "tuner/TunerDevice.h"

namespace {
constexpr int32_t kLo1 = 9750000, kLo2 = 10600000, kSwitchKhz = 11700000;
constexpr int32_t kStartMhz = 10700, kStopMhz = 12750;

class SkyHost : public GuidedScanHost {
public:
    std::vector<float> curve[2];
    int pol = 0;
    int32_t jump = 0;
    int searches = 0;
    ScanModeBoxes boxes;
    LevelCurve registeredCurve(int p) override { return {double(kStartMhz), 1.0, curve[p]}; }
    void pumpMessages() override {}
    PositionContext readContext(int) override {
        PositionContext c;
        c.boxes = boxes;
        c.lofs = {kLo1, kLo2, kSwitchKhz};
        return c;
    }
    double thresholdDb() override { return 65.0; }
    bool stopRequested() override { return false; }
    int32_t& jumpRequestKhz() override { return jump; }
    std::span<const float> specLast() override { return curve[pol]; }
    double mhzPerPixel() override { return 1.0; }
    void sleepMs(int) override {}
    void onSweepStart(int p) override { pol = p; }
    void onSearch(int32_t) override { ++searches; }
};

void BM_GuidedScanAgainstSweepStep2DefaultSky(benchmark::State& state) {
    VirtualClock clock;
    setAppClock(&clock);
    TunerDevice library;
    if (!library.load(QStringLiteral(SKALVION_PROGRAM_DIR "/libStreamReader.so"))) {
        state.SkipWithError("no simulated library");
        return;
    }
    library.setTimeSource(&appClockNowMs);
    library.setTimeAdvance(&appClockAdvanceMs);
    library.StartDVBEx(0);
    SkyHost host;
    host.boxes.bandBoxMhz = 10;  // the settings' defaults, the step at 2 MHz
    host.boxes.stepBoxMhz = 2;
    for (int p : {0, 1})
        for (int32_t mhz = kStartMhz; mhz <= kStopMhz; ++mhz) {
            double level = -99;
            library.RFScan(mhz * 1000, p, kLo1, kLo2, kSwitchKhz, &level);
            host.curve[p].push_back(float(level));
        }
    for (auto _ : state) {
        FoundCarrierTable sweepTable, guidedTable;
        SignalInfoRec rec{};
        host.searches = 0;
        int64_t start = clock.nowMs();
        runBlindScan({true, true, sweepRange(kStartMhz, kStopMhz, 2, 1.0f)}, host, library, clock, rec, sweepTable);
        const double sweepSeconds = (clock.nowMs() - start) / 1000.0;
        const int sweepSearches = host.searches;

        GuidedScanPlan plan;
        plan.scanH = plan.scanV = true;
        plan.bandSwitchMhz = kSwitchKhz / 1000.0;
        start = clock.nowMs();
        const GuidedScanSummary g = runGuidedScan(plan, host, library, clock, rec, guidedTable);
        const double guidedSeconds = (clock.nowMs() - start) / 1000.0;
        const int guidedSearches = g.stats[0].searches + g.stats[1].searches;

        state.counters["sweep_found"] = sweepTable.TransponderCount;
        state.counters["sweep_searches"] = sweepSearches;
        state.counters["sweep_library_s"] = sweepSeconds;
        state.counters["guided_found"] = guidedTable.TransponderCount;
        state.counters["guided_searches"] = guidedSearches;
        state.counters["guided_readings"] = g.stats[0].readings + g.stats[1].readings;
        state.counters["guided_library_s"] = guidedSeconds;
        state.counters["searches_per_found"] = double(guidedSearches) / std::max(1, guidedTable.TransponderCount);
        state.counters["time_ratio"] = guidedSeconds / sweepSeconds;
    }
    library.StopDVB();
    setAppClock(nullptr);
}
BENCHMARK(BM_GuidedScanAgainstSweepStep2DefaultSky)->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) { return runQtBenchmarks(argc, argv); }
