// Speed of the spectrum subsystem, as ratios against baselines measured in the same run:
// - one full paint of the spectrum window (frame, grid, labels, curve of 1422 columns) against a bare
//   QPainter::drawPolyline of the same points on the same image;
// - the registration's own work per point (planning, arithmetic, progress, message pumping) against
//   the 2 ms a tuner reading takes, with a reading of zero time: a synthetic sky (the program's own
//   work alone) and the simulated library on a virtual clock (its own RF model included).
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QPainter>
#include <QPolygon>
#include <chrono>
#include <cmath>

#include "BenchSetup.h"
#include "SpectrumPaintBench.h"
#include "Simulator.h"
#include "StreamReaderApi.h"
#include "platform/Clock.h"
#include "spectrum/Registration.h"
#include "spectrum/SpectrumPainter.h"

namespace {

constexpr int kClientWidth = 1502;   // PlotRight - PlotLeft = 1422 columns
constexpr int kClientHeight = 599;
constexpr double kReadingMs = 2.0;

struct PaintFixture : SpectrumPaintFixture {
    PaintFixture() : SpectrumPaintFixture(kClientWidth, kClientHeight) {}
    QPolygon points() const {
        QPolygon poly;
        for (int x = 0; x < plot.plotWidth(); ++x)
            poly << QPoint(plot.PlotLeft + x, levelToY(plot, 25, arrays.SpecLast[size_t(x)]));
        return poly;
    }
};

template <typename F>
double secondsPer(int reps, F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / reps;
}

void BM_FullPaint(benchmark::State& state) {
    PaintFixture f;
    f.paint();
    const QPolygon poly = f.points();
    const double polylineS = secondsPer(200, [&] {
        QPainter p(&f.image);
        p.setPen(QColor(f.plot.ColorRfH));
        p.drawPolyline(poly);
    });
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) f.paint();
    const double paintS =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / double(state.iterations());
    state.counters["paint_ms"] = paintS * 1e3;
    state.counters["polyline_ms"] = polylineS * 1e3;
    state.counters["ratio_paint_to_polyline"] = paintS / polylineS;
    state.counters["columns"] = f.plot.plotWidth();
}
BENCHMARK(BM_FullPaint)->Unit(benchmark::kMillisecond);

void BM_BarePolyline(benchmark::State& state) {
    PaintFixture f;
    f.paint();
    const QPolygon poly = f.points();
    for (auto _ : state) {
        QPainter p(&f.image);
        p.setPen(QColor(f.plot.ColorRfH));
        p.drawPolyline(poly);
    }
}
BENCHMARK(BM_BarePolyline)->Unit(benchmark::kMillisecond);

// The default sky of the simulated library on the virtual clock (a reading takes no wall time).
bool openSimulatedSky(VirtualClock& clock) {
    setAppClock(&clock);
    static const bool loaded = [] {
        SimSetTimeSource(&appClockNowMs);
        return Simulator::instance().loadFile(SKALVION_PROGRAM_DIR "/Sky.ini");
    }();
    StopDVB();
    return loaded && StartDVBEx(0) != 0;
}

// A full Ku band (2051 points in 1 MHz mode) with the handler's loop: message pumping before every
// point and a reading of zero time. `useLibrary`: the reading goes through the tuner library's RFScan
// (linked in), else through a synthetic sky.
void registrationRun(benchmark::State& state, int32_t mode, bool useLibrary) {
    VirtualClock clock;
    if (useLibrary && !openSimulatedSky(clock)) {
        state.SkipWithError("no simulated sky");
        return;
    }
    SpectrumArrays arrays;
    RegistrationParams p;
    p.Mode = mode;
    int64_t points = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Registration reg(arrays, clock);
        reg.start(p);
        const RegistrationResult r = runRegistration(
            reg,
            [&](const ReadingRequest& q, double& level) {
                if (useLibrary)
                    return RFScan(q.FreqKhz, q.Polarization, q.Lof1Khz, q.Lof2Khz, q.LofSwitchKhz, &level) != 0;
                level = benchSkyLevel(q.FreqKhz / 1000.0);
                return true;
            },
            [&](const ReadingRequest&, const RegistrationProgress& progress) {
                benchmark::DoNotOptimize(progress.ShapeWidth);
                pumpMessages();
                ++points;
                return true;
            });
        benchmark::DoNotOptimize(r.LastIndex);
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double perPointMs = s * 1e3 / double(std::max<int64_t>(points, 1));
    state.counters["points"] = double(points) / double(state.iterations());
    state.counters["per_point_us"] = perPointMs * 1e3;
    state.counters["percent_of_2ms_reading"] = 100.0 * perPointMs / kReadingMs;
    setAppClock(nullptr);
}

void BM_Registration1MhzKuSynthetic(benchmark::State& state) { registrationRun(state, kMode1Mhz, false); }
void BM_Registration1MhzKuLibrary(benchmark::State& state) { registrationRun(state, kMode1Mhz, true); }
void BM_Registration6MhzKuSynthetic(benchmark::State& state) { registrationRun(state, kMode6Mhz, false); }
BENCHMARK(BM_Registration1MhzKuSynthetic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Registration1MhzKuLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Registration6MhzKuSynthetic)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runQtBenchmarks(argc, argv); }
