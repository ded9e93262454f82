// Recording and UDP relay of a captured transport stream. The tuner library delivers the stream in
// chunks on a thread of its own; `deliver` appends each chunk to the recording file while recording
// is on and relays it to 127.0.0.1 as datagrams of at most seven 188-byte packets (1316 bytes).
// The file is written in blocks of kRecordBufferBytes (a write per chunk would cost a system call
// per 1316 bytes); the last block is written when the limit is reached or the recording stops.
//
// Shared between the stream thread and the user-interface thread: the recording flag, the file, the
// socket and the counters. They are atomics; the user-interface thread closes the file or the
// socket only after the stream thread can no longer be inside a write to it. The stream thread
// never waits for the user-interface thread.
//
// One stream thread at a time: a chunk that arrives while another thread is inside `deliver` (a
// second filter that should not exist) is dropped and counted, never mixed into the buffers.
//
// A write error ends the recording: nothing more is appended (the file would have a hole), the
// error is kept for the status line, and the relay goes on.
#pragma once

#include <QString>
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "StreamReaderApi.h"

constexpr int kTsPacketBytes = 188;
constexpr int kRelayPacketsPerDatagram = 7;
constexpr int kRelayDatagramBytes = kTsPacketBytes * kRelayPacketsPerDatagram;  // 1316
constexpr uint16_t kRelayPort = 2103;
constexpr size_t kRecordBufferBytes = 1 << 18;  // 256 KiB

// Recording limit in KiB for a carrier's useful bit rate (bit/s): about 16 s of the stream,
// round(round(B / 10.24) / 100 * 0.2) * 10 - 1, clamped to 500..100000.
int32_t recordingLimitKib(int32_t bitRate);

// Cuts a stream of chunks of any size into relay datagrams: whole packets only, at most seven a
// datagram, in order. Whatever whole packets a chunk ends with are sent with it; the bytes of a
// packet cut by the chunk's end wait for the next chunk.
class DatagramSplitter {
public:
    template <class Send>
    void feed(const uint8_t* data, size_t size, Send&& send) {
        while (size > 0) {
            const size_t take = std::min(size, size_t(kRelayDatagramBytes) - pending_);
            std::copy(data, data + take, buffer_ + pending_);
            pending_ += take;
            data += take;
            size -= take;
            if (pending_ == size_t(kRelayDatagramBytes)) {
                send(buffer_, pending_);
                pending_ = 0;
            }
        }
        const size_t whole = pending_ - pending_ % kTsPacketBytes;
        if (whole > 0) {
            send(buffer_, whole);
            std::copy(buffer_ + whole, buffer_ + pending_, buffer_);
            pending_ -= whole;
        }
    }
    size_t pendingBytes() const { return pending_; }
    void reset() { pending_ = 0; }

private:
    uint8_t buffer_[kRelayDatagramBytes];
    size_t pending_ = 0;
};

class StreamRelay {
public:
    StreamRelay() = default;
    ~StreamRelay();
    StreamRelay(const StreamRelay&) = delete;
    StreamRelay& operator=(const StreamRelay&) = delete;

    // The UDP client: a socket bound to nothing and connected to 127.0.0.1:port (the relay's port
    // unless a test asks for another). The destination is always this machine.
    bool openSocket(uint16_t port = kRelayPort);
    void closeSocket();
    bool socketOpen() const { return socket_.load() >= 0; }

    // Creates the recording file anew and starts appending to it; chunks are appended while the
    // file holds fewer than limitBytes. False (with errorText) when it cannot be created; the relay
    // and the byte total go on without it.
    bool startRecording(const QString& path, uint64_t limitBytes = UINT64_MAX);
    // Stops appending and closes the file once no write to it can be in progress.
    void stopRecording();
    // True while chunks are appended: started, not stopped, and no write has failed.
    bool recording() const { return recording_.load() && writeErrno_.load() == 0; }
    const QString& errorText() const { return error_; }
    // The write error that cut the last recording short (0: none): its text, "" when none.
    int recordingErrno() const { return writeErrno_.load(); }
    QString recordingErrorText() const;

    uint64_t byteTotal() const { return byteTotal_.load(std::memory_order_relaxed); }
    uint64_t recordedBytes() const { return recordedBytes_.load(std::memory_order_relaxed); }
    uint64_t datagramsSent() const { return datagrams_.load(std::memory_order_relaxed); }
    uint64_t sendErrors() const { return sendErrors_.load(std::memory_order_relaxed); }
    uint64_t writeErrors() const { return writeErrors_.load(std::memory_order_relaxed); }
    // Chunks dropped because another stream thread was delivering at the same moment.
    uint64_t overlappingChunks() const { return overlapping_.load(std::memory_order_relaxed); }
    void resetCounters();

    // One chunk from the tuner library (stream thread).
    void deliver(const uint8_t* data, int32_t size);

    // The tuner library's stream callback carries no context: it forwards every chunk to the relay
    // made active here. setActive(nullptr) returns once no callback is inside the old relay.
    static void streamCallback(const uint8_t* data, int32_t size);
    static void setActive(StreamRelay* relay);

private:
    void waitUntilNoDelivery() const;
    // Writes the buffered bytes to fd (the thread that owns the buffer at that moment); a failure
    // ends the recording with its error.
    void writeBuffered(int fd);
    void recordWriteError(int error);

    std::atomic<int> socket_{-1};
    std::atomic<int> file_{-1};
    std::atomic<bool> recording_{false};
    std::atomic<int> inside_{0};  // deliveries in progress
    std::atomic<bool> delivering_{false};  // a stream thread is inside deliver
    std::atomic<int> writeErrno_{0};       // the first write error of the recording
    std::atomic<uint64_t> byteTotal_{0}, recordedBytes_{0}, datagrams_{0}, sendErrors_{0}, writeErrors_{0},
        overlapping_{0};
    std::atomic<uint64_t> limitBytes_{UINT64_MAX};
    DatagramSplitter splitter_;   // stream thread only
    // Bytes of the recording not yet written: the stream thread's while the file is open, the
    // user-interface thread's once stopRecording has taken the file away.
    std::unique_ptr<uint8_t[]> recordBuffer_;
    size_t recordBuffered_ = 0;
    QString error_;
};
