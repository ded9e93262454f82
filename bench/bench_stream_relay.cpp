// The stream callback's path (copy into datagrams, append to TS.ts, send to the relay port) against
// a bare loop that sends the same 1316-byte datagrams, both with a receiver reading on loopback.
// Counters: "Mbit" of stream per second of run time, "lost" datagrams the receiver never got
// (must stay 0), "ratio" of this run's relay rate to the bare loop's rate (printed by the relay
// benchmark, which runs second).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <atomic>
#include <thread>
#include <vector>

#include "LoopbackReceiver.h"
#include "stream/StreamRelay.h"

namespace {

constexpr int kChunks = 2000;  // chunks of 7 packets per iteration: 2.6 MB

// The receiver reads on a thread of its own with a deep buffer, so that a lost datagram is the
// sender's and not the reader's.
struct CountingReceiver : LoopbackReceiver {
    CountingReceiver() : LoopbackReceiver(64 << 20, 20000) { startCounting(); }
};

std::vector<uint8_t> streamChunk() {
    std::vector<uint8_t> chunk(kRelayDatagramBytes);
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = i % kTsPacketBytes == 0 ? 0x47 : uint8_t(i * 31);
    return chunk;
}

double bareRateMbit = 0;

void BM_BareSendLoop(benchmark::State& state) {
    CountingReceiver rx;
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(rx.port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
    const std::vector<uint8_t> chunk = streamChunk();
    uint64_t sent = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kChunks; ++i)
            if (::send(fd, chunk.data(), chunk.size(), MSG_DONTWAIT) == ssize_t(chunk.size())) ++sent;
        rx.waitFor(sent);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(fd);
    const double bits = double(state.iterations()) * kChunks * kRelayDatagramBytes * 8;
    bareRateMbit = bits / seconds / 1e6;
    state.counters["Mbit"] = benchmark::Counter(bits / 1e6, benchmark::Counter::kIsRate);
    state.counters["lost"] = double(sent - rx.received());
}
BENCHMARK(BM_BareSendLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RelayCallbackPath(benchmark::State& state) {
    CountingReceiver rx;
    QTemporaryDir dir;
    StreamRelay relay;
    relay.openSocket(rx.port);
    StreamRelay::setActive(&relay);
    const std::vector<uint8_t> chunk = streamChunk();
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        relay.startRecording(dir.filePath("TS.ts"));  // anew: the file stays small
        const uint64_t before = relay.datagramsSent();
        const uint64_t receivedBefore = rx.received();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kChunks; ++i) StreamRelay::streamCallback(chunk.data(), int32_t(chunk.size()));
        rx.waitFor(receivedBefore + (relay.datagramsSent() - before));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    relay.stopRecording();
    StreamRelay::setActive(nullptr);
    const double bits = double(state.iterations()) * kChunks * kRelayDatagramBytes * 8;
    const double rate = bits / seconds / 1e6;
    state.counters["Mbit"] = benchmark::Counter(bits / 1e6, benchmark::Counter::kIsRate);
    state.counters["lost"] = double(relay.datagramsSent() + relay.sendErrors() - rx.received());
    state.counters["ratio"] = bareRateMbit > 0 ? rate / bareRateMbit : 0;
}
BENCHMARK(BM_RelayCallbackPath)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
