// Delivers a carrier's transport stream to a receiver's callback on a thread of its own, in
// chunks of whole packets.
//
// Wall clock (now == nullptr): paced to the bit rate, so packets per second = bitRate / 1504.
// Virtual time (now != nullptr): as fast as the receiver takes it; the stream's own clock (PCR,
// PTS, TDT) still advances by packet count / bit rate, and the TDT starts at now().
#pragma once

#include <cstdint>
#include <memory>
#include <thread>

#include "StreamReaderApi.h"
#include "TsGenerator.h"

class TsFilter {
public:
    using NowFn = int64_t (*)();
    // Seven packets: one chunk fits a standard 1316-byte UDP datagram of the relay.
    static constexpr int kChunkPackets = 7;

    TsFilter(TsCarrierInfo info, uint64_t seed, StreamCallback cb, NowFn now /*nullptr = wall clock*/);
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
