// What one capture step of the feed report costs the program at the maximum settings: accumulating
// 5500 samples into both densities, the statistics of the step (outside count, wedge moments), both
// density plots and the radial plots of the passes. A real step waits 2 x 250 ms for the
// demodulator; the counter "percent_of_step_waits" is the program's time per step divided by those
// 500 ms, in the thread's CPU time (the shared build machine stretches wall time); the wall-time
// figure is printed beside it. The baseline is a plain sleep of 1/100 of the waits in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <random>
#include <thread>
#include <vector>

#include "BenchSetup.h"
#include "feedreport/FeedPainter.h"
#include "feedreport/IqStatistics.h"

namespace {

// QPSK at about 12 dB Es/N0 in sample units, as the demodulator delivers it.
std::vector<uint8_t> noisyQpsk(int points) {
    std::mt19937 rng(5);
    std::normal_distribution<double> noise(0.0, 8.7);
    std::uniform_int_distribution<int> symbol(0, 3);
    std::vector<uint8_t> bytes(size_t(2 * points));
    for (int k = 0; k < points; ++k) {
        const int s = symbol(rng);
        const double i = (s & 1 ? 38.9 : -38.9) + noise(rng), q = (s & 2 ? 38.9 : -38.9) + noise(rng);
        bytes[size_t(2 * k)] = uint8_t(int8_t(std::clamp(std::lround(i), -128L, 127L)));
        bytes[size_t(2 * k + 1)] = uint8_t(int8_t(std::clamp(std::lround(q), -128L, 127L)));
    }
    return bytes;
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_StepWaitsHundredth(benchmark::State& state) {
    for (auto _ : state) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}
BENCHMARK(BM_StepWaitsHundredth)->UseRealTime();

void BM_CaptureStepAtMaximumSettings(benchmark::State& state) {
    const IqGeometryTable table = buildIqGeometryTable();
    const std::vector<uint8_t> samples = noisyQpsk(5500);
    const FeedColors colors;
    const DensityPalette palette = buildDensityPalette(colors.background, colors.polarization);
    QImage report(kReportWidth, kReportHeight, QImage::Format_RGB32), feed(kFeedWidth, kFeedHeight, QImage::Format_RGB32);
    report.fill(Qt::white);
    feed.fill(Qt::white);
    IqDensities d;
    int steps = 0;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuSeconds();
    for (auto _ : state) {
        if (++steps > 100) d.clear(), steps = 1;  // a run has at most 100 steps
        accumulateCapture(d, samples.data(), 5500, IqMapping{}, table);
        const StepFigures f = stepFigures(d.iq, 1, 5500, steps);
        const double v = 45.0 / double(f.densityMax);
        drawOutsideMarks(feed, d.iq, modulationPreset(1));
        drawIqDensity(report, feed, d.iq, palette, v, colors);
        drawPolarDensity(report, d.polar, palette, v, colors);
        drawPolarOverlay(report);
        const RadialPass a = radialPassA(d.iq, 10.0);
        drawRadialPlots(feed, a, RadialTarget::PassA, colors);
        const RadialPass b = radialPassB(d.iq, d.polar, samples.data(), 5500, IqMapping{}, table, 10.0);
        drawRadialPlots(report, b, RadialTarget::PassB, colors);
        benchmark::DoNotOptimize(f);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = threadCpuSeconds() - cpuStart;
    const double n = state.iterations() > 0 ? double(state.iterations()) : 1.0;
    state.counters["percent_of_step_waits"] = 100.0 * cpu / n / 0.5;
    state.counters["percent_wall"] = 100.0 * seconds / n / 0.5;
}
BENCHMARK(BM_CaptureStepAtMaximumSettings)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runQtBenchmarks(argc, argv); }
