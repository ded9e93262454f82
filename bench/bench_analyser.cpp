// Speed of the spectrum window's analyser drawing, as a ratio against a baseline in the same run: a
// full paint of the spectrum at 1920 pixels (frame, grid, labels, curve) with the analyser's overlay
// on top (four markers with their readout box, three hold traces over the whole span) against the same
// paint without the overlay, and the overlay's parts alone. Processor time. The goal: the whole paint
// under 10 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <string>

#include "BenchSetup.h"
#include "SpectrumPaintBench.h"
#include "spectrum/AnalyserOverlay.h"
#include "spectrum/HoldTraces.h"
#include "spectrum/SpectrumPainter.h"

namespace {

constexpr int kClientWidth = 1920, kClientHeight = 1000;

struct Fixture : SpectrumPaintFixture {
    AnalyserOverlay overlay;

    Fixture() : SpectrumPaintFixture(kClientWidth, kClientHeight) {
        // Three hold traces from eight sweeps with a fade, and four markers with their readout.
        HoldTraces hold(kPolHalfPoints + 1, 8);
        std::vector<float> sweep(2051);
        for (int s = 0; s < 8; ++s) {
            for (int i = 0; i <= 2050; ++i) sweep[size_t(i)] = float(benchSkyLevel(10700 + i) - 3.0 * std::sin(s + i * 0.01));
            hold.addSweep(0, 0, sweep);
        }
        Trace curve;
        curve.StartMhz = 10700;
        for (int i = 0; i <= 2050; ++i) curve.Dbm.push_back(arrays.SpecPol[size_t(kPolOffsetH + i)]);
        for (HoldKind k : {HoldKind::Max, HoldKind::Min, HoldKind::Avg}) {
            Trace t;
            t.StartMhz = 10700;
            for (int i = 0; i <= 2050; ++i) t.Dbm.push_back(*hold.level(k, 0, i));
            overlay.Traces.push_back({holdColor(int(k)), t});
        }
        MarkerSet m;
        for (int n = 1; n <= 4; ++n) m.place(n, 10727 + 38 * n, 0);
        const MarkerReadout r = m.read({curve, Trace{}});
        for (const MarkerReadout::Point& p : r.Points) overlay.Markers.push_back({p.Number, p.FreqMhz, p.LevelDbm, p.Number == 4});
        overlay.Readout = markerReadoutLines(r);
    }
    void paint(bool withOverlay) {
        SpectrumPaintFixture::paint();
        if (withOverlay) {
            QPainter p(&image);
            paintAnalyserOverlay(p, overlayGeometry(plot, arrays.PaintStartMhz), overlay);
        }
    }
};

// Processor time of this process (s): on a machine shared with builds the wall clock counts the waits
// for a core, which a paint does not cause.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

template <typename F>
double secondsPer(int reps, F&& f) {
    const double t0 = cpuSeconds();
    for (int i = 0; i < reps; ++i) f();
    return (cpuSeconds() - t0) / reps;
}

void BM_PaintWithAnalyser(benchmark::State& state) {
    Fixture f;
    f.paint(true);
    const double bareS = secondsPer(50, [&] { f.paint(false); });
    const double t0 = cpuSeconds();
    for (auto _ : state) f.paint(true);
    const double withS = (cpuSeconds() - t0) / double(state.iterations());
    const double overlayS = secondsPer(50, [&] {
        QPainter p(&f.image);
        paintAnalyserOverlay(p, overlayGeometry(f.plot, f.arrays.PaintStartMhz), f.overlay);
    });
    for (int part = 0; part < 3; ++part) {
        AnalyserOverlay o;
        if (part == 0) o.Traces = f.overlay.Traces;
        if (part == 1) o.Markers = f.overlay.Markers;
        if (part == 2) o.Readout = f.overlay.Readout;
        const double s = secondsPer(50, [&] {
            QPainter p(&f.image);
            paintAnalyserOverlay(p, overlayGeometry(f.plot, f.arrays.PaintStartMhz), o);
        });
        static const char* const kPart[] = {"traces_ms", "markers_ms", "readout_ms"};
        state.counters[kPart[part]] = s * 1e3;
    }
    state.counters["paint_ms"] = withS * 1e3;
    state.counters["bare_paint_ms"] = bareS * 1e3;
    state.counters["overlay_only_ms"] = overlayS * 1e3;
    state.counters["ratio_with_to_without"] = withS / bareS;
    state.counters["columns"] = f.plot.plotWidth();
}
BENCHMARK(BM_PaintWithAnalyser)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runQtBenchmarks(argc, argv); }
