// Speed of the simulated tuner through its C interface: RF readings per second (a band sweep,
// as the spectrum registration makes them), IQ samples per second and transport stream bit
// rate. Each is read against a baseline measured in the same run: one bare log10 per reading
// (the least an RF reading can cost) and a plain byte copy for the stream.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "Simulator.h"
#include "StreamReaderApi.h"

namespace {

int64_t gNowMs = 0;
int64_t virtualNow() { return gNowMs; }

constexpr int32_t kLo1 = 9750000, kLo2 = 10600000, kSwitch = 11700000;

// The default sky on the virtual clock (the library never sleeps), device 0 started.
bool openSky() {
    static bool ok = [] {
        SimSetTimeSource(&virtualNow);
        return Simulator::instance().loadFile(SKALVION_PROGRAM_DIR "/Sky.ini");
    }();
    if (!ok) return false;
    StopDVB();
    return StartDVBEx(0) != 0;
}

bool lockDefaultCarrier() {
    SignalInfoRec r{};
    // 10834 MHz H on the satellite at 4.9 E (29.9 MS/s QPSK 9/10), seen 1.8 MHz low through the LNB.
    return BLScan(10832200, 5000, 0, kLo1, kLo2, kSwitch, 1000000, &r) != 0 && r.Locked != 0;
}

void BM_RfReadingBaseline(benchmark::State& state) {
    double x = 0.5, sum = 0;
    for (auto _ : state) {
        sum += 10.0 * std::log10(1.0 + x);
        x += 1e-7;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RfReadingBaseline);

void BM_RFScanBandSweep(benchmark::State& state) {
    if (!openSky()) return state.SkipWithError("default sky not found");
    int32_t freq = 10700000;
    int pol = 0;
    double level = 0;
    for (auto _ : state) {
        RFScan(freq, pol, kLo1, kLo2, kSwitch, &level);
        benchmark::DoNotOptimize(level);
        freq += 1000;
        if (freq > 12750000) freq = 10700000, pol ^= 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RFScanBandSweep);

void BM_IQScan(benchmark::State& state) {
    if (!openSky() || !lockDefaultCarrier()) return state.SkipWithError("no lock on the default sky");
    const int32_t count = int32_t(state.range(0));
    std::vector<uint8_t> samples(size_t(2 * count));
    for (auto _ : state) {
        IQScan(1, samples.data(), count);
        benchmark::DoNotOptimize(samples.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_IQScan)->Arg(5500);

void BM_StreamBaselineCopy(benchmark::State& state) {
    std::vector<uint8_t> from(188 * 7, 0x47), to(188 * 7);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(from.size()));
}
BENCHMARK(BM_StreamBaselineCopy);

std::atomic<int64_t> gStreamBytes{0};
void onStream(const uint8_t*, int32_t size) { gStreamBytes += size; }

// Transport stream delivered to a receiver that takes it as fast as it comes (virtual time).
void BM_TransportStream(benchmark::State& state) {
    if (!openSky() || !lockDefaultCarrier()) return state.SkipWithError("no lock on the default sky");
    const int64_t wanted = 188 * 50000;
    int64_t total = 0;
    for (auto _ : state) {
        gStreamBytes = 0;
        int32_t handle = 0;
        if (!SetFilter(8192, &onStream, 2, 1, &handle)) return state.SkipWithError("SetFilter failed");
        while (gStreamBytes < wanted) std::this_thread::yield();
        DelFilter(handle);
        total += gStreamBytes;
    }
    state.SetBytesProcessed(total);
    state.counters["Mbit/s"] = benchmark::Counter(double(total) * 8 / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TransportStream)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
