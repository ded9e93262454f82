#include "stream/StreamRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <thread>

namespace {
std::atomic<StreamRelay*> activeRelay{nullptr};
std::atomic<int> callbacksInside{0};

void waitForZero(const std::atomic<int>& counter) {
    // A delivery that started before the caller's change finishes within one write or send;
    // deliveries that start after it see the change and leave the resource alone.
    while (counter.load() != 0) std::this_thread::yield();
}
}  // namespace

int32_t recordingLimitKib(int32_t bitRate) {
    // Rounding halves to even, as everywhere in the program (the default rounding mode).
    const double kib = std::nearbyint(std::nearbyint(double(bitRate) / 10.24) / 100.0 * 0.2) * 10.0 - 1.0;
    return int32_t(std::clamp(kib, 500.0, 100000.0));
}

StreamRelay::~StreamRelay() {
    if (activeRelay.load() == this) setActive(nullptr);
    stopRecording();
    closeSocket();
}

bool StreamRelay::openSocket(uint16_t port) {
    closeSocket();
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A larger send buffer rides out the moments the stream thread is ahead of the kernel.
    const int sendBuffer = 4 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return false;
    }
    socket_.store(fd);
    return true;
}

void StreamRelay::closeSocket() {
    const int fd = socket_.exchange(-1);
    if (fd < 0) return;
    waitUntilNoDelivery();
    ::close(fd);
}

bool StreamRelay::startRecording(const QString& path, uint64_t limitBytes) {
    stopRecording();
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (!recordBuffer_) recordBuffer_ = std::make_unique<uint8_t[]>(kRecordBufferBytes);
    recordBuffered_ = 0;
    recordedBytes_.store(0);
    writeErrno_.store(0);
    limitBytes_.store(limitBytes);
    file_.store(fd);
    recording_.store(true);
    return true;
}

void StreamRelay::stopRecording() {
    recording_.store(false);
    const int fd = file_.exchange(-1);
    if (fd < 0) return;
    waitUntilNoDelivery();
    writeBuffered(fd);
    // A file system may report a failed write only when the file is closed.
    if (::close(fd) != 0) recordWriteError(errno);
}

QString StreamRelay::recordingErrorText() const {
    const int e = writeErrno_.load();
    return e ? QString::fromLocal8Bit(std::strerror(e)) : QString();
}

void StreamRelay::recordWriteError(int error) {
    int none = 0;
    writeErrno_.compare_exchange_strong(none, error ? error : EIO);
    writeErrors_.fetch_add(1, std::memory_order_relaxed);
}

void StreamRelay::writeBuffered(int fd) {
    size_t done = 0;
    while (done < recordBuffered_) {
        const ssize_t w = ::write(fd, recordBuffer_.get() + done, recordBuffered_ - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            // A write that takes nothing and reports no error is a full device.
            recordWriteError(w < 0 ? errno : ENOSPC);
            // What could not be written is not in the file.
            recordedBytes_.fetch_sub(recordBuffered_ - done, std::memory_order_relaxed);
            break;
        }
        done += size_t(w);
    }
    recordBuffered_ = 0;
}

void StreamRelay::resetCounters() {
    byteTotal_.store(0);
    datagrams_.store(0);
    sendErrors_.store(0);
    writeErrors_.store(0);
}

void StreamRelay::waitUntilNoDelivery() const { waitForZero(inside_); }

void StreamRelay::deliver(const uint8_t* data, int32_t size) {
    if (!data || size <= 0) return;
    inside_.fetch_add(1);
    if (delivering_.exchange(true, std::memory_order_acquire)) {
        overlapping_.fetch_add(1, std::memory_order_relaxed);
        inside_.fetch_sub(1);
        return;
    }
    // The file stops growing at its limit even when the user-interface thread looks late.
    if (recording_.load() && writeErrno_.load() == 0) {
        const uint64_t limit = limitBytes_.load(std::memory_order_relaxed);
        const int fd = file_.load();
        if (fd >= 0 && recordedBytes_.load(std::memory_order_relaxed) < limit) {
            const uint64_t before = recordedBytes_.fetch_add(uint64_t(size), std::memory_order_relaxed);
            size_t done = 0;
            while (done < size_t(size) && writeErrno_.load(std::memory_order_relaxed) == 0) {
                const size_t take = std::min(size_t(size) - done, kRecordBufferBytes - recordBuffered_);
                std::memcpy(recordBuffer_.get() + recordBuffered_, data + done, take);
                recordBuffered_ += take;
                done += take;
                if (recordBuffered_ == kRecordBufferBytes) writeBuffered(fd);
            }
            // After a failed write the rest of the chunk is not in the file either.
            recordedBytes_.fetch_sub(uint64_t(size) - done, std::memory_order_relaxed);
            // The whole file is on disk as soon as it reaches its limit.
            if (before + uint64_t(size) >= limit) writeBuffered(fd);
        }
    }
    const int sock = socket_.load();
    splitter_.feed(data, size_t(size), [&](const uint8_t* datagram, size_t length) {
        if (sock < 0) return;
        // Never blocks: a full socket buffer drops the datagram and counts it.
        if (::send(sock, datagram, length, MSG_DONTWAIT) == ssize_t(length))
            datagrams_.fetch_add(1, std::memory_order_relaxed);
        else
            sendErrors_.fetch_add(1, std::memory_order_relaxed);
    });
    byteTotal_.fetch_add(uint64_t(size), std::memory_order_relaxed);
    delivering_.store(false, std::memory_order_release);
    inside_.fetch_sub(1);
}

void StreamRelay::streamCallback(const uint8_t* data, int32_t size) {
    callbacksInside.fetch_add(1);
    if (StreamRelay* relay = activeRelay.load()) relay->deliver(data, size);
    callbacksInside.fetch_sub(1);
}

void StreamRelay::setActive(StreamRelay* relay) {
    // A relay that becomes active starts at a packet boundary; one that already is keeps its bytes.
    if (relay && activeRelay.load() != relay) relay->splitter_.reset();
    activeRelay.store(relay);
    if (!relay) waitForZero(callbacksInside);
}
