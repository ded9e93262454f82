#include "TsFilter.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

struct TsFilter::Shared {
    Shared(TsCarrierInfo info, uint64_t seed) : generator(std::move(info), seed) {}
    TsGenerator generator;
    StreamCallback callback = nullptr;
    bool virtualTime = false;
    int64_t startMs = 0;  // ms since the generator's epoch, for the TDT
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::condition_variable wake;
};

TsFilter::TsFilter(TsCarrierInfo info, uint64_t seed, StreamCallback cb, NowFn now)
    : shared_(std::make_shared<Shared>(std::move(info), seed)) {
    shared_->callback = cb;
    shared_->virtualTime = now != nullptr;
    // Read the clock here, on the caller's thread: a virtual clock need not be thread-safe.
    if (now) {
        shared_->startMs = now();
    } else {
        const int64_t unixMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count();
        shared_->startMs = unixMs - TsGenerator::kEpochUnixMs;
    }
    if (cb) thread_ = std::thread(run, shared_);
}

TsFilter::~TsFilter() {
    stop();
    // Destroyed from inside the callback: the thread keeps its own reference to the state and
    // ends as soon as that callback returns.
    if (thread_.joinable()) thread_.detach();
}

void TsFilter::stop() {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->wake.notify_all();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void TsFilter::run(std::shared_ptr<Shared> shared) {
    constexpr int kChunkBytes = kChunkPackets * TsGenerator::kPacketSize;
    uint8_t chunk[kChunkBytes];
    TsGenerator& generator = shared->generator;

    if (shared->virtualTime) {
        while (!shared->stopping.load(std::memory_order_relaxed)) {
            generator.generate(chunk, kChunkPackets, shared->startMs);
            shared->callback(chunk, kChunkBytes);
        }
        return;
    }

    using Clock = std::chrono::steady_clock;
    // Packet n is due at start + n * 1504 / bitRate s.
    const double nsPerPacket = 1e9 * TsGenerator::kPacketSize * 8 / generator.bitRate();
    Clock::time_point start = Clock::now();
    uint64_t sent = 0;
    while (!shared->stopping.load(std::memory_order_relaxed)) {
        const Clock::time_point now = Clock::now();
        const double elapsedNs = double(std::chrono::duration_cast<std::chrono::nanoseconds>(now - start).count());
        const double due = elapsedNs / nsPerPacket;
        if (due >= double(sent + kChunkPackets)) {
            // A receiver more than half a second behind gets the stream from the present on
            // instead of a burst that would keep it behind.
            if (due - double(sent) > 0.5e9 / nsPerPacket)
                start = now - std::chrono::nanoseconds(int64_t(double(sent + kChunkPackets) * nsPerPacket));
            generator.generate(chunk, kChunkPackets, shared->startMs);
            shared->callback(chunk, kChunkBytes);
            sent += kChunkPackets;
            continue;
        }
        const Clock::time_point next = start + std::chrono::nanoseconds(int64_t(double(sent + kChunkPackets) * nsPerPacket));
        std::unique_lock<std::mutex> lock(shared->mutex);
        shared->wake.wait_until(lock, next, [&] { return shared->stopping.load(); });
    }
}
