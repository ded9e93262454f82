// Speed of the HR spectrum and the dynamic spectrum, as ratios against the tuner time they wait for:
// - the HR walk's own work per column (threshold test, search bookkeeping, each new carrier's IQ
//   capture statistics and table row, trace and its drawing on the 1920-pixel picture) against one library search of the sky (400 ms), with a
//   search of zero time; a plain wait of a hundredth of a search is the baseline of the same run;
// - one refresh cycle of the dynamic spectrum (anchor and six probes, ratios, reference, fine trace,
//   the intermediate and the final frame with the C/N figures) against its 7 readings of 2 ms each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "BenchSetup.h"
#include "blindscan/CandidateScan.h"
#include "tuner/TunerDevice.h"
#include "blindscan/FoundTable.h"
#include "spectrum/DynamicPainter.h"
#include "spectrum/DynamicSpectrum.h"
#include "platform/Clock.h"
#include "spectrum/HrSpectrum.h"

namespace {

constexpr double kSearchMs = 400.0;   // SearchMs of the default sky
constexpr double kReadingMs = 2.0;    // ReadMs of the default sky
constexpr int kReadingsPerCycle = 7;  // anchor and six probes

// Locks a 27.5 MS/s carrier every 40 MHz of the Ku band within half the search band; no time spent.
class ZeroTimeTuner : public TunerDevice {
public:
    int32_t BLScan(int32_t f, int32_t band, int32_t pol, int32_t, int32_t, int32_t, int32_t,
                   SignalInfoRec* r) override {
        const int32_t carrier = 10720000 + ((f - 10700000 + 20000) / 40000) * 40000;
        if (std::abs(carrier - f) > band / 2 + 13750) {
            *r = SignalInfoRec{};
            r->PolCode = pol;
            return 1;
        }
        *r = lockedBenchCarrier(carrier, pol);
        r->CarrierWidthKhz = 37125;
        return 1;
    }
    int32_t GetSignalEx(float* snr, float* ber) override {
        *snr = 10.0f;
        *ber = 1e-7f;
        return 1;
    }
    // A QPSK constellation for the new carriers' analysis.
    int32_t IQScan(int32_t, uint8_t* samples, int32_t count) override {
        for (int32_t k = 0; k < count; ++k) {
            samples[2 * k] = uint8_t(k & 1 ? 38 : 218);
            samples[2 * k + 1] = uint8_t(k & 2 ? 38 : 218);
        }
        return 1;
    }
};

class DrawingHost : public HrWalkHost {
public:
    QImage image{1920, 1080, QImage::Format_RGB32};
    std::vector<float> guide = std::vector<float>(1500, -45.0f);
    HrTrace* trace = nullptr;
    int32_t jump = 0;
    void pumpMessages() override {}
    bool stopRequested() override { return false; }
    double thresholdDbm() override { return -60.0; }
    SymbolRateLimits readLimits() override { return symbolRateLimits(false, false, 1429, "1000", "10000"); }
    std::span<const float> guideLevels() override { return guide; }
    int32_t& jumpRequestKhz() override { return jump; }
    void progress(int32_t k) override { benchmark::DoNotOptimize(k); }
    void repeated(int32_t kj) override { benchmark::DoNotOptimize(kj); }
    void traceChanged(int32_t from, int32_t to) override { drawHrTrace(image, *trace, from, to, qRgb(255, 0, 0)); }
    void newCarrier(const NewCarrier& c, const HrCarrierShape&, const HrCarrierAnalysis&) override {
        benchmark::DoNotOptimize(c.row);
    }
};

void BM_SearchWaitHundredth(benchmark::State& state) {
    for (auto _ : state) std::this_thread::sleep_for(std::chrono::microseconds(int(kSearchMs * 10)));
}
BENCHMARK(BM_SearchWaitHundredth)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_HrWalkWorkPerColumn(benchmark::State& state) {
    ZeroTimeTuner tuner;
    DrawingHost host;
    HrTrace trace;
    host.trace = &trace;
    HrWalkParams p;
    p.RegStartMhz = 10700;
    p.RegStopMhz = 12750;
    p.DfKhz = 1429;
    p.MhzPerPixel = 1.429f;
    p.Geometry.Columns = 1435;
    // Each new carrier's constellation capture of 60 points with its statistics.
    const IqGeometryTable geometry = buildIqGeometryTable();
    std::vector<uint8_t> samples(2 * 5502);
    p.Analysis.Geometry = &geometry;
    p.Analysis.Samples = &samples;
    VirtualClock clock;  // the walk's pauses cost no time here
    int64_t columns = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        FoundCarrierTable table;
        SignalInfoRec rec{};
        const HrWalkResult r = runHrWalk(p, host, tuner, clock, rec, table, trace);
        columns += r.Columns;
        benchmark::DoNotOptimize(r.Found);
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double perColumnMs = s * 1e3 / double(std::max<int64_t>(columns, 1));
    state.counters["columns"] = double(columns) / double(state.iterations());
    state.counters["per_column_us"] = perColumnMs * 1e3;
    state.counters["percent_of_search"] = 100.0 * perColumnMs / kSearchMs;
}
BENCHMARK(BM_HrWalkWorkPerColumn)->Unit(benchmark::kMillisecond);

void BM_ReadingsOfOneCycle(benchmark::State& state) {
    for (auto _ : state) std::this_thread::sleep_for(std::chrono::microseconds(int(kReadingMs * 1000 * kReadingsPerCycle)));
}
BENCHMARK(BM_ReadingsOfOneCycle)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_DynamicCycleWork(benchmark::State& state) {
    DynamicSpectrum dyn(5);
    dyn.place.StartMhz = 11000;
    const DynReadFn read = [](int32_t f, int32_t) -> std::optional<double> {
        const int offset = f / 1000 - 11000;
        return offset >= 12 && offset <= 38 ? -40.0 : -50.0;
    };
    const DynReadOptions opts;
    dyn.takeReference(dyn.main, read, opts);
    dyn.resetHistory();
    dyn.startLoop();
    const DynPlot plot = dynamicPlot(666, 35, 55);
    QImage axes(480, 700, QImage::Format_RGB32);
    drawDynamicAxes(axes, plot, DynAxesInput{});
    // The window's frames: the axes under what the last frame drew, then the traces and figures.
    DynFramePainter frames;
    frames.setAxes(axes);
    QImage image = axes;
    int64_t cycles = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        dyn.refreshPolarization(dyn.main, false, read, opts, [&] {
            frames.beginFrame(image);
            frames.trace(image, plot, DynamicSpectrum::intermediateTrace(dyn.main), qRgb(0, 0, 255), 3);
        });
        dyn.shift();
        frames.beginFrame(image);
        frames.trace(image, plot, dyn.main.Shown, qRgb(0, 0, 255), 3);
        DynFigures f;
        f.Cn = dyn.DynCn;
        f.CnMean = dyn.pushCn();
        f.MaxDbm = dyn.main.MaxDbm;
        f.MinDbm = dyn.main.MinDbm;
        frames.figures(image, plot, f);
        benchmark::DoNotOptimize(image.constBits());
        ++cycles;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double perCycleMs = s * 1e3 / double(std::max<int64_t>(cycles, 1));
    state.counters["per_cycle_us"] = perCycleMs * 1e3;
    state.counters["percent_of_7_readings"] = 100.0 * perCycleMs / (kReadingMs * kReadingsPerCycle);
}
BENCHMARK(BM_DynamicCycleWork)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runQtBenchmarks(argc, argv); }
