// Delivers a carrier's transport stream to a receiver's callback on a thread of its own, in
// chunks of whole packets.
//
// Wall clock (now == nullptr): paced to the bit rate, so packets per second = bitRate / 1504.
// Virtual time (now != nullptr): as fast as the receiver takes it; the stream's own clock (PCR,
// PTS, TDT) still advances by packet count / bit rate, and the TDT starts at now().
// The pacing of the wall-clock mode runs on the steady clock, or on a pacing clock the caller
// hands in (a test's virtual one, which makes the pacing exact and independent of the machine).
#pragma once

#include <cstdint>
#include <memory>
#include <thread>

#include "StreamReaderApi.h"
#include "TsGenerator.h"

// Packet n of a stream paced to its bit rate is due at start + n * 1504 / bitRate s.
class PacketSchedule {
public:
    PacketSchedule(double bitRate, int64_t startNs);
    // Is the next chunk of `packets` due at nowNs? A receiver more than half a second behind gets
    // the stream from the present on instead of a burst that would keep it behind.
    bool due(int64_t nowNs, int packets);
    void sent(int packets) { sent_ += uint64_t(packets); }
    // When the next chunk of `packets` is due.
    int64_t nextDueNs(int packets) const;

private:
    double nsPerPacket_;
    double startNs_;
    uint64_t sent_ = 0;
};

// The clock the wall-clock mode paces on: its time in ns, and a wait until a time (which a virtual
// clock answers by moving its time there).
struct PacingClock {
    int64_t (*nowNs)() = nullptr;
    void (*waitUntilNs)(int64_t ns) = nullptr;
};

class TsFilter {
public:
    using NowFn = int64_t (*)();
    // Seven packets: one chunk fits a standard 1316-byte UDP datagram of the relay.
    static constexpr int kChunkPackets = 7;

    TsFilter(TsCarrierInfo info, uint64_t seed, StreamCallback cb, NowFn now /*nullptr = wall clock*/,
             PacingClock pacing = {} /*none: the steady clock*/);
    // Stops; returns only after the last callback has returned.
    ~TsFilter();
    // Stops the delivery and waits for the thread. Called from inside the callback it only asks
    // the thread to end after that callback returns (a thread cannot wait for itself).
    void stop();

    TsFilter(const TsFilter&) = delete;
    TsFilter& operator=(const TsFilter&) = delete;

private:
    struct Shared;
    static void run(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};
