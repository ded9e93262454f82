// What the blind scan itself costs per library search: decoding the answer into a table row, the
// texts and the carrier mark on a full-width spectrum image. Each search in real time costs the
// library's own search plus a fixed 120 ms wait; the counter "share_of_fixed_wait" is the program's
// time per search divided by that 120 ms alone, an upper bound of what the program adds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "BenchSetup.h"
#include "blindscan/BlindScanSweep.h"
#include "blindscan/CarrierMark.h"
#include "platform/Clock.h"
#include "tuner/TunerDevice.h"

namespace {
// A tuner device that answers every search at once with a new carrier.
class ZeroCostTuner : public TunerDevice {
public:
    int32_t next = 10750000;
    int32_t BLScanEx(int32_t, int32_t, int32_t pol, int32_t, int32_t, int32_t, int32_t, int32_t,
                     SignalInfoRec* r) override {
        *r = lockedBenchCarrier(next, pol);
        next += 40000;
        if (next > 12700000) next = 10750000;
        return 1;
    }
    int32_t GetSignalEx(float* snr, float* ber) override {
        *snr = 10.0f;
        *ber = 0;
        return 1;
    }
};

// Baseline: the plain fixed wait the scan makes after every search, shortened 100x (1.2 ms).
void BM_FixedWaitTenthPercent(benchmark::State& state) {
    for (auto _ : state) std::this_thread::sleep_for(std::chrono::microseconds(1200));
}
BENCHMARK(BM_FixedWaitTenthPercent)->UseRealTime();

void BM_ProgramWorkPerSearch(benchmark::State& state) {
    ZeroCostTuner tuner;
    VirtualClock clock;  // the fixed wait is measured by the baseline, not here
    FoundCarrierTable table;
    SignalInfoRec rec{};
    QImage image(1900, 450, QImage::Format_RGB32);
    image.fill(Qt::black);
    MarkPlot plot;
    plot.plotRight = 1855;
    plot.mhzPerPixel = 2050.0 / 1815;
    MarkColors colors{Qt::yellow, Qt::green, Qt::green};
    int64_t searches = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (table.isFull()) table.reset();
        ScanRunState run;
        PositionContext ctx;
        ctx.args = scanArguments(ctx.boxes);
        const PositionResult r = searchAtPosition(107500, ctx, tuner, clock, rec, run, table);
        MarkCarrier c;
        c.freq100Khz = r.carrier->record.FreqKhz / 100;
        c.snr = r.carrier->snr;
        c.required = r.carrier->required;
        c.margin = r.carrier->margin;
        c.symbolRateSps = r.carrier->record.SymbolRate;
        c.carrierWidthKhz = r.carrier->occupiedKhz;
        c.topLevelDbm = -40;
        c.label = r.carrier->label;
        paintCarrierMark(image, plot, c, colors);
        ++searches;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["percent_of_fixed_wait"] = searches > 0 ? 100.0 * seconds / double(searches) / 0.120 : 0.0;
}
BENCHMARK(BM_ProgramWorkPerSearch)->UseRealTime();
}  // namespace

int main(int argc, char** argv) { return runQtBenchmarks(argc, argv); }
