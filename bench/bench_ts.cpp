// Transport stream throughput: the generator alone and the delivery thread on virtual time, in
// Mbit/s of stream, next to a plain copy of the same bytes as the baseline of this machine.
// Counters: "Mbit" per second of run time; "xRealTime" is how many times faster than the carrier's own bit rate the stream is produced.
// The wall-clock mode's pacing on this machine: "paceRatio" is the delivered bit rate over the
// carrier's (1 = on time; below 1 the machine is late), "lateMs" the worst lag behind the schedule.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "TsFilter.h"
#include "TsGenerator.h"

namespace {

constexpr int kChunkPackets = 7;
constexpr int kChunkBytes = kChunkPackets * 188;

TsCarrierInfo benchCarrier() {
    TsCarrierInfo info;
    info.onid = 1;
    info.tsid = 1030;
    info.provider = "Skalvion Sat";
    info.services = {{"News 24", 101, 0x100, 0x101, 0x102},
                     {"Sport 1", 102, 0x110, 0x111, 0x112},
                     {"Music", 103, 0x120, 0x121, 0x122},
                     {"Kids", 104, 0x130, 0x131, 0x132}};
    info.orbitalPositionTenths = 130;
    info.freqKhz = 11034000;
    info.symbolRateSps = 27500000;
    info.modulationSystem = 1;
    info.modulationType = 2;
    info.rollOffCode = 2;
    info.fecInner = 3;
    info.bitRate = 61000000;
    return info;
}

void setRates(benchmark::State& state, double bits) {
    state.SetBytesProcessed(int64_t(bits / 8));
    state.counters["Mbit"] = benchmark::Counter(bits / 1e6, benchmark::Counter::kIsRate);
    state.counters["xRealTime"] = benchmark::Counter(bits / benchCarrier().bitRate, benchmark::Counter::kIsRate);
}

void BM_CopyBaseline(benchmark::State& state) {
    std::vector<uint8_t> source(1 << 20), out(kChunkBytes);
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 131);
    size_t pos = 0;
    for (auto _ : state) {
        std::memcpy(out.data(), source.data() + pos, kChunkBytes);
        pos = (pos + kChunkBytes) % (source.size() - kChunkBytes);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    setRates(state, double(state.iterations()) * kChunkBytes * 8);
}
BENCHMARK(BM_CopyBaseline);

void BM_TsGenerate(benchmark::State& state) {
    TsGenerator generator(benchCarrier(), 1);
    std::vector<uint8_t> out(kChunkBytes);
    for (auto _ : state) {
        generator.generate(out.data(), kChunkPackets, 0);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    setRates(state, double(state.iterations()) * kChunkBytes * 8);
}
BENCHMARK(BM_TsGenerate);

std::atomic<uint64_t> delivered{0};
void countBytes(const uint8_t* data, int32_t size) {
    benchmark::DoNotOptimize(data[0]);
    delivered.fetch_add(uint64_t(size), std::memory_order_relaxed);
}
int64_t virtualNow() { return 0; }

// One iteration: 10 s of stream through the delivery thread to a receiver that only counts.
void BM_TsFilterVirtualTime(benchmark::State& state) {
    const uint64_t target = uint64_t(benchCarrier().bitRate) / 8 * 10;
    double bits = 0;
    for (auto _ : state) {
        delivered = 0;
        {
            TsFilter filter(benchCarrier(), 1, countBytes, virtualNow);
            while (delivered.load(std::memory_order_relaxed) < target) std::this_thread::yield();
        }
        bits += double(delivered.load()) * 8;
    }
    setRates(state, bits);
}
BENCHMARK(BM_TsFilterVirtualTime)->Unit(benchmark::kMillisecond)->UseRealTime();

std::atomic<int64_t> firstArrivalNs{0}, lastArrivalNs{0}, worstLagNs{0};
std::atomic<uint64_t> pacedPackets{0};
int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
void timeArrival(const uint8_t*, int32_t size) {
    const int64_t now = steadyNs();
    int64_t none = 0;
    firstArrivalNs.compare_exchange_strong(none, now);
    // Packets sent before this chunk were due by now: the lag is how far behind their schedule it came.
    const double nsPerPacket = 1e9 * 1504 / benchCarrier().bitRate;
    const int64_t lag = now - firstArrivalNs.load() - int64_t(double(pacedPackets.load()) * nsPerPacket);
    if (lag > worstLagNs.load()) worstLagNs = lag;
    pacedPackets.fetch_add(uint64_t(size) / 188);
    lastArrivalNs = now;
}

// One iteration: 2 s of the stream paced on the steady clock.
void BM_TsFilterWallClockPacing(benchmark::State& state) {
    double ratio = 0, lagMs = 0;
    for (auto _ : state) {
        firstArrivalNs = 0;
        worstLagNs = 0;
        pacedPackets = 0;
        {
            TsFilter filter(benchCarrier(), 1, timeArrival, nullptr);
            std::this_thread::sleep_for(std::chrono::seconds(2));
        }
        const double seconds = double(lastArrivalNs.load() - firstArrivalNs.load()) / 1e9;
        // Packets after the first chunk over the time from the first to the last arrival.
        ratio = seconds > 0 ? double(pacedPackets.load() - kChunkPackets) * 1504 / seconds / benchCarrier().bitRate : 0;
        lagMs = double(worstLagNs.load()) / 1e6;
    }
    state.counters["paceRatio"] = ratio;
    state.counters["lateMs"] = lagMs;
}
BENCHMARK(BM_TsFilterWallClockPacing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
