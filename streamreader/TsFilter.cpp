/*
 * Runs a TsGenerator on a thread of its own and hands each chunk of packets to the callback. The
 * filter and the thread both hold the Shared state, so the thread can finish after the filter is
 * destroyed from inside the callback. In virtual time the thread generates without waiting. On the
 * wall clock, PacketSchedule decides when each chunk is due. Between chunks the thread sleeps on
 * the condition variable, which stop wakes, or on the pacing clock's wait.
 */
#include "TsFilter.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

struct TsFilter::Shared {
    Shared(TsCarrierInfo info, uint64_t seed) : generator(std::move(info), seed) {}
    TsGenerator generator;
    StreamCallback callback = nullptr;
    bool virtualTime = false;
    PacingClock pacing;
    int64_t startMs = 0;  // ms since the generator's epoch, for the TDT
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::condition_variable wake;
};

PacketSchedule::PacketSchedule(double bitRate, int64_t startNs)
    : nsPerPacket_(1e9 * TsGenerator::kPacketSize * 8 / bitRate), startNs_(double(startNs)) {}

bool PacketSchedule::due(int64_t nowNs, int packets) {
    // One rule for "due" and for the time waited for, so that a wait until nextDueNs always ends it.
    if (nowNs < nextDueNs(packets)) return false;
    const double behindPackets = (double(nowNs) - startNs_) / nsPerPacket_ - double(sent_);
    // When the receiver is more than half a second of packets behind (5000 packets at 100,000 ns),
    // the start moves so that the current chunk is due exactly now. The missed packets are never
    // sent as a burst.
    if (behindPackets > 0.5e9 / nsPerPacket_) startNs_ = double(nowNs) - double(sent_ + uint64_t(packets)) * nsPerPacket_;
    return true;
}

int64_t PacketSchedule::nextDueNs(int packets) const {
    // ceil keeps the integer time from falling before the exact due time, so a wake at this value
    // passes the test in due.
    return int64_t(std::ceil(startNs_ + double(sent_ + uint64_t(packets)) * nsPerPacket_));
}

namespace {
int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

TsFilter::TsFilter(TsCarrierInfo info, uint64_t seed, StreamCallback cb, NowFn now, PacingClock pacing)
    : shared_(std::make_shared<Shared>(std::move(info), seed)) {
    shared_->callback = cb;
    shared_->pacing = pacing;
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
    // Without a callback no thread starts.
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
        // The flag is set under the mutex, so a thread between its predicate check and its sleep
        // cannot miss the notify.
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
            // stopping is checked only between chunks, so stop returns after the current callback.
            shared->callback(chunk, kChunkBytes);
        }
        return;
    }

    const PacingClock pacing = shared->pacing;
    const auto now = [&] { return pacing.nowNs ? pacing.nowNs() : steadyNowNs(); };
    // The first chunk is due after its own seven packets' time, for example 700,000 ns at 100,000
    // ns per packet.
    PacketSchedule schedule(generator.bitRate(), now());
    while (!shared->stopping.load(std::memory_order_relaxed)) {
        if (schedule.due(now(), kChunkPackets)) {
            generator.generate(chunk, kChunkPackets, shared->startMs);
            shared->callback(chunk, kChunkBytes);
            schedule.sent(kChunkPackets);
            continue;
        }
        const int64_t next = schedule.nextDueNs(kChunkPackets);
        if (pacing.waitUntilNs) {
            // stop does not interrupt this wait. The loop sees stopping only after it returns.
            pacing.waitUntilNs(next);
            continue;
        }
        std::unique_lock<std::mutex> lock(shared->mutex);
        // The time point counts ns from the steady clock's epoch, the same scale steadyNowNs
        // reads.
        shared->wake.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::nanoseconds(next)),
                                [&] { return shared->stopping.load(); });
    }
}
