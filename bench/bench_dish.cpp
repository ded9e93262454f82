// What the beam pattern itself costs besides its waits: the 2N + 2 level readings' arithmetic (81 calls
// each, the calls themselves free), the chart with its grids, the sweep's markers and lines, the fine
// curve, the polar pass over 401 columns, the -3 dB width and the table. In real time one beam pattern
// with N = 10 waits 2.1 s per east step, 2.2 s per west step, 6 s around the returns and 401 x 150 ms
// in the polar pass: 109.15 s. The counter "percent_of_waits" is the program's time over those waits.
// Baseline in the same run: a plain sleep of a thousandth of them (109 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "BenchSetup.h"
#include "dish/BeamChart.h"
#include "dish/BeamPattern.h"

namespace {

constexpr double kWaitsOfOneBeamPatternS = 10 * 2.1 + 10 * 2.2 + 6.0 + 401 * 0.15;

void BM_WaitsThousandth(benchmark::State& state) {
    for (auto _ : state) std::this_thread::sleep_for(std::chrono::microseconds(int64_t(kWaitsOfOneBeamPatternS * 1000)));
}
BENCHMARK(BM_WaitsThousandth)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_BeamPatternProgramWork(benchmark::State& state) {
    PlotState style;
    QImage image(kBeamImageWidth, kBeamImageHeight, QImage::Format_RGB32);
    int64_t runs = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        BeamPatternRun run;
        run.theory = dishTheory(11881000, 84, 72.5);
        const int N = run.theory.stepsPerSide;
        const BeamChartGeometry g = beamChartGeometry(kBeamImageHeight, N, run.theory.stepDeg, 33, 56);
        BeamFrameInput frame;
        frame.stepsPerSide = N;
        frame.stepDeg = run.theory.stepDeg;
        frame.antennaText = QStringLiteral(" 0.84m");
        frame.stepsText = QStringLiteral("72.5");
        drawBeamFrame(image, g, style, frame);
        run.store.assign(size_t(2 * N + 1), 0.0f);
        QPoint previous(g.xC(), g.y(-35));
        for (int i = 0; i <= 2 * N + 1; ++i) {  // 2N sweep points and two centre readings
            const double angle = (i % (2 * N + 1) - N) * run.theory.stepDeg;
            double level = levelReading([&](double& l) {
                l = -50 + 15 * std::exp(-angle * angle / 1.6);
                return true;
            });
            const int index = i % (2 * N + 1);
            run.store[size_t(index)] = float(level);
            const QPoint at(g.xL + storeColumn(index, N), g.y(level));
            drawBeamLine(image, previous, at, style.ColorGridMinor);
            drawBeamMarker(image, at, qRgb(5, 5, 25), style.ColorRfH, qRgb(0, 0, 0));
            previous = at;
        }
        run.snrODb = 15;
        evaluateBeamPattern(run, g.a);
        QPoint polar(g.xC(), g.yB);
        for (int j = 0; j < kFineColumns; ++j) drawPolarColumn(image, g, style, run.fine, 50, style.ColorRfH, j, polar);
        finishPolar(image, g, style.ColorRfH, polar);
        drawFineCurve(image, g, run.fine, style.ColorRfH, 2);
        drawBeamWidth(image, g, style, run.width);
        BeamTableInput table;
        table.thetaTDeg = run.theory.thetaTDeg;
        table.thetaMDeg = run.width.thetaMDeg;
        drawBeamTable(image, g, beamTableTexts(table));
        benchmark::DoNotOptimize(image.bits());
        ++runs;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["percent_of_waits"] = runs > 0 ? 100.0 * seconds / double(runs) / kWaitsOfOneBeamPatternS : 0.0;
}
BENCHMARK(BM_BeamPatternProgramWork)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runQtBenchmarks(argc, argv); }
