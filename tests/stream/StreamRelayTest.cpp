// Recording limit, datagram cutting and the recorder/relay shared with the stream thread.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <numeric>
#include <thread>
#include <vector>

#include "LoopbackReceiver.h"
#include "stream/StreamRelay.h"

namespace {

using Receiver = LoopbackReceiver;

// Packets whose bytes tell their position: packet k is 0x47 followed by k's bytes, repeated.
std::vector<uint8_t> numberedPackets(int count) {
    std::vector<uint8_t> data(size_t(count) * kTsPacketBytes);
    for (int k = 0; k < count; ++k) {
        uint8_t* p = data.data() + size_t(k) * kTsPacketBytes;
        p[0] = 0x47;
        for (int i = 1; i < kTsPacketBytes; ++i) p[i] = uint8_t((k * 7 + i) & 0xFF);
    }
    return data;
}

// The bytes of a recorded file (none when it cannot be read).
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether a recorded file holds exactly `data`.
bool holdsExactly(const QByteArray& recorded, const std::vector<uint8_t>& data) {
    return size_t(recorded.size()) == data.size() &&
           std::equal(data.begin(), data.end(), reinterpret_cast<const uint8_t*>(recorded.constData()));
}

// A relay sending to a receiver of the test's own; its recording goes to TS.ts in a folder of its own.
struct RelayToReceiver : ::testing::Test {
    QTemporaryDir dir;
    Receiver rx;
    StreamRelay relay;
    const QString path = dir.filePath("TS.ts");
    void SetUp() override { ASSERT_TRUE(relay.openSocket(rx.port)); }
};

// A stream thread of the tuner library: hands `chunk` to the active relay's stream callback over and
// over until stopped, counting the calls.
class StreamThread {
public:
    explicit StreamThread(const std::vector<uint8_t>& chunk)
        : thread_([this, &chunk] {
              while (run_.load()) {
                  StreamRelay::streamCallback(chunk.data(), int32_t(chunk.size()));
                  calls_.fetch_add(1);
              }
          }) {}
    ~StreamThread() { stop(); }
    StreamThread(const StreamThread&) = delete;
    StreamThread& operator=(const StreamThread&) = delete;
    void stop() {
        run_ = false;
        if (thread_.joinable()) thread_.join();
    }
    uint64_t calls() const { return calls_.load(); }

private:
    std::atomic<bool> run_{true};
    std::atomic<uint64_t> calls_{0};
    std::thread thread_;  // last: it starts once the counters exist
};

}  // namespace

TEST(RecordingLimit, AboutSixteenSecondsOfTheBitRateWithinItsClamps) {
    struct Case {
        int32_t bitRate;
        int32_t kib;
    };
    const Case cases[] = {
        {0, 500},                 // no bit rate known: the lower clamp
        {-1000, 500},             // a nonsense negative field as well
        {200000, 500},            // 389 KiB computed, below the clamp
        {5000000, 9769},          // round(488281 / 100 * 0.2) * 10 - 1
        {38014000, 74249},        // a 27.5 MS/s QPSK 3/4 carrier
        {51200000, 99999},        // just inside the upper clamp
        {52000000, 100000},       // above it
        {2000000000, 100000},
    };
    for (const Case& c : cases) EXPECT_EQ(recordingLimitKib(c.bitRate), c.kib) << c.bitRate;
}

TEST(DatagramSplitter, WholePacketsInOrderAtMostSevenADatagram) {
    struct Case {
        std::vector<int> chunks;
        std::vector<size_t> datagrams;  // sizes in the order sent
        size_t pending;                 // bytes of a cut packet left for the next chunk
    };
    const Case cases[] = {
        {{1316}, {1316}, 0},
        {{188 * 10}, {1316, 564}, 0},
        {{188 * 14}, {1316, 1316}, 0},
        {{1000, 316}, {940, 376}, 0},
        {{187, 1, 188}, {188, 188}, 0},
        {{100}, {}, 100},
        {{5000, 3}, {1316, 1316, 1316, 940}, 115},
        {{0, 188}, {188}, 0},
        {{20000}, {1316, 1316, 1316, 1316, 1316, 1316, 1316, 1316, 1316, 1316, 1316, 1316, 1316, 1316, 1316, 188}, 72},
    };
    for (const Case& c : cases) {
        const int total = std::accumulate(c.chunks.begin(), c.chunks.end(), 0);
        const std::vector<uint8_t> data = numberedPackets(total / kTsPacketBytes + 1);
        DatagramSplitter splitter;
        std::vector<size_t> sizes;
        std::vector<uint8_t> sent;
        size_t offset = 0;
        for (int n : c.chunks) {
            splitter.feed(data.data() + offset, size_t(n), [&](const uint8_t* d, size_t len) {
                sizes.push_back(len);
                sent.insert(sent.end(), d, d + len);
            });
            offset += size_t(n);
        }
        EXPECT_EQ(sizes, c.datagrams) << "chunks " << c.chunks.size() << " first " << c.chunks[0];
        EXPECT_EQ(splitter.pendingBytes(), c.pending);
        ASSERT_LE(sent.size(), data.size());
        EXPECT_TRUE(std::equal(sent.begin(), sent.end(), data.begin())) << "bytes out of order";
    }
}

TEST_F(RelayToReceiver, RelaysEveryChunkAsDatagramsAndRecordsTheFile) {
    ASSERT_TRUE(relay.startRecording(path));
    const std::vector<uint8_t> data = numberedPackets(70);
    // The library's chunks need not be datagram sized: 10 packets, then 3, then the rest.
    relay.deliver(data.data(), 1880);
    relay.deliver(data.data() + 1880, 564);
    relay.deliver(data.data() + 2444, int32_t(data.size() - 2444));
    relay.stopRecording();
    EXPECT_FALSE(relay.recording());
    EXPECT_EQ(relay.byteTotal(), data.size());

    EXPECT_TRUE(holdsExactly(fileBytes(path), data));

    const auto datagrams = rx.drain();
    std::vector<uint8_t> joined;
    for (const auto& d : datagrams) {
        EXPECT_EQ(d.size() % kTsPacketBytes, 0u);
        EXPECT_LE(d.size(), size_t(kRelayDatagramBytes));
        joined.insert(joined.end(), d.begin(), d.end());
    }
    EXPECT_EQ(joined, data);
    EXPECT_EQ(relay.datagramsSent(), datagrams.size());
    EXPECT_EQ(relay.sendErrors(), 0u);
}

TEST_F(RelayToReceiver, TheFileStopsGrowingAtItsLimitWhileTheRelayGoesOn) {
    const std::vector<uint8_t> chunk = numberedPackets(kRelayPacketsPerDatagram);
    ASSERT_TRUE(relay.startRecording(path, 3 * chunk.size() + 1));
    for (int i = 0; i < 10; ++i) relay.deliver(chunk.data(), int32_t(chunk.size()));
    EXPECT_EQ(relay.recordedBytes(), 4 * chunk.size());  // whole chunks until the limit is passed
    EXPECT_EQ(relay.byteTotal(), 10 * chunk.size());
    EXPECT_EQ(rx.drain().size(), 10u);
    // On disk as soon as the limit is reached, before the recording is stopped.
    EXPECT_EQ(QFile(path).size(), qint64(4 * chunk.size()));
    relay.stopRecording();
    EXPECT_EQ(QFile(path).size(), qint64(4 * chunk.size()));
}

// The file is written in blocks: a recording many blocks long, in chunks of odd sizes that do
// not divide the block, holds every byte in order once stopped.
TEST(StreamRelay, RecordingLongerThanTheWriteBlockKeepsEveryByteInOrder) {
    for (const int chunkPackets : {1, 7, 13, 400}) {
        SCOPED_TRACE(chunkPackets);
        QTemporaryDir dir;
        StreamRelay relay;
        const QString path = dir.filePath("TS.ts");
        ASSERT_TRUE(relay.startRecording(path));
        const std::vector<uint8_t> data = numberedPackets(int(3 * kRecordBufferBytes / kTsPacketBytes) + 5);
        const size_t chunk = size_t(chunkPackets) * kTsPacketBytes;
        for (size_t at = 0; at < data.size(); at += chunk)
            relay.deliver(data.data() + at, int32_t(std::min(chunk, data.size() - at)));
        EXPECT_EQ(relay.recordedBytes(), data.size());
        relay.stopRecording();
        EXPECT_TRUE(holdsExactly(fileBytes(path), data));
        EXPECT_EQ(relay.writeErrors(), 0u);
    }
}

TEST_F(RelayToReceiver, FileThatCannotBeCreatedLeavesTheRelayRunning) {
    EXPECT_FALSE(relay.startRecording("/nonexistent-folder/TS.ts"));
    EXPECT_FALSE(relay.errorText().isEmpty());
    EXPECT_FALSE(relay.recording());
    const std::vector<uint8_t> data = numberedPackets(7);
    relay.deliver(data.data(), int32_t(data.size()));
    EXPECT_EQ(relay.byteTotal(), data.size());
    EXPECT_EQ(rx.drain().size(), 1u);
}

// Stop while recording: the stream thread keeps delivering while the user-interface thread closes
// the file and later the socket. The file then holds exactly the chunks written before the stop,
// whole, and the byte total goes on counting.
TEST(StreamRelay, StopWhileTheStreamThreadDeliversKeepsWholeChunks) {
    for (int round = 0; round < 20; ++round) {
        QTemporaryDir dir;
        Receiver rx;
        StreamRelay relay;
        ASSERT_TRUE(relay.openSocket(rx.port));
        ASSERT_TRUE(relay.startRecording(dir.filePath("TS.ts")));
        StreamRelay::setActive(&relay);
        const std::vector<uint8_t> chunk = numberedPackets(kRelayPacketsPerDatagram);
        StreamThread stream(chunk);
        while (relay.byteTotal() < 50 * chunk.size()) std::this_thread::yield();
        relay.stopRecording();
        const uint64_t recorded = relay.recordedBytes();
        const uint64_t totalAtStop = relay.byteTotal();
        while (relay.byteTotal() < totalAtStop + 20 * chunk.size()) std::this_thread::yield();
        relay.closeSocket();
        while (relay.byteTotal() < totalAtStop + 40 * chunk.size()) std::this_thread::yield();
        StreamRelay::setActive(nullptr);
        const uint64_t totalAfter = relay.byteTotal();
        stream.stop();
        // No delivery reaches the relay once it is no longer active.
        EXPECT_EQ(relay.byteTotal(), totalAfter);

        QFile f(dir.filePath("TS.ts"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(uint64_t(f.size()), recorded);
        EXPECT_EQ(recorded % chunk.size(), 0u);
        EXPECT_GE(recorded, 50 * chunk.size());
        EXPECT_GT(totalAfter, recorded);
        EXPECT_EQ(relay.writeErrors(), 0u);
    }
}

// A write error ends the recording at once (a file system full or a file size limit): the error is
// kept, the file holds exactly what was counted as recorded, and the relay goes on.
TEST_F(RelayToReceiver, WriteErrorEndsTheRecordingWithItsError) {
    ASSERT_TRUE(relay.startRecording(path));
    const std::vector<uint8_t> chunk = numberedPackets(kRelayPacketsPerDatagram);
    constexpr rlim_t kLimitBytes = kRecordBufferBytes + 100000;  // the second block fails part-way
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit low = old;
    low.rlim_cur = kLimitBytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
    int delivered = 0;
    for (; delivered < 2000 && relay.recording(); ++delivered) relay.deliver(chunk.data(), int32_t(chunk.size()));
    for (int i = 0; i < 10; ++i) relay.deliver(chunk.data(), int32_t(chunk.size()));
    relay.stopRecording();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldSignal);

    EXPECT_LT(delivered, 2000) << "the recording went on after the write error";
    EXPECT_EQ(relay.recordingErrno(), EFBIG);
    EXPECT_EQ(relay.recordingErrorText(), QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(uint64_t(QFile(path).size()), relay.recordedBytes());
    EXPECT_EQ(relay.recordedBytes(), uint64_t(kLimitBytes));
    EXPECT_EQ(relay.byteTotal(), (uint64_t(delivered) + 10) * chunk.size());
    EXPECT_EQ(rx.drain().size(), size_t(delivered) + 10);
    // A new recording starts without the old error.
    ASSERT_TRUE(relay.startRecording(path));
    EXPECT_EQ(relay.recordingErrno(), 0);
    EXPECT_TRUE(relay.recording());
    relay.stopRecording();
}

// Two stream threads at once (a second filter that should not exist): no chunk is mixed into
// another; a chunk that meets another thread inside the relay is dropped and counted. The file is
// whole chunks, each of one thread.
TEST_F(RelayToReceiver, TwoStreamThreadsAtOnceNeverMixTheirChunks) {
    ASSERT_TRUE(relay.startRecording(path, 40 * kRecordBufferBytes));
    StreamRelay::setActive(&relay);
    // Each thread's chunk: seven packets, every byte after the sync byte its thread's mark.
    auto marked = [](uint8_t mark) {
        std::vector<uint8_t> c(size_t(kRelayDatagramBytes), mark);
        for (size_t k = 0; k < c.size(); k += kTsPacketBytes) c[k] = 0x47;
        return c;
    };
    const std::vector<uint8_t> a = marked(0xA1), b = marked(0xB2);
    StreamThread first(a), second(b);
    auto calls = [&] { return first.calls() + second.calls(); };
    while (relay.recordedBytes() < 40 * kRecordBufferBytes && calls() < 200000) std::this_thread::yield();
    first.stop();
    second.stop();
    StreamRelay::setActive(nullptr);
    relay.stopRecording();

    const QByteArray recorded = fileBytes(path);
    ASSERT_EQ(recorded.size() % kRelayDatagramBytes, 0);
    ASSERT_GT(recorded.size(), 0);
    for (qsizetype at = 0; at < recorded.size(); at += kRelayDatagramBytes) {
        const QByteArray chunk = recorded.mid(at, kRelayDatagramBytes);
        const bool ofA = std::equal(a.begin(), a.end(), reinterpret_cast<const uint8_t*>(chunk.constData()));
        const bool ofB = std::equal(b.begin(), b.end(), reinterpret_cast<const uint8_t*>(chunk.constData()));
        ASSERT_TRUE(ofA || ofB) << "chunk at " << at << " mixes the two streams";
    }
    EXPECT_EQ(relay.byteTotal() / kRelayDatagramBytes + relay.overlappingChunks(), calls());
}
