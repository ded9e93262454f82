// A UDP receiver bound to a free port on 127.0.0.1, for the relay's tests and benchmark: it either
// drains what has arrived, or counts datagrams on a reading thread of its own.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

struct LoopbackReceiver {
    int fd = -1;
    uint16_t port = 0;

    // bufferBytes: the socket's receive buffer (as root it may exceed rmem_max); a read waits at
    // most timeoutUs for a datagram.
    explicit LoopbackReceiver(int bufferBytes = 8 << 20, int timeoutUs = 200000) {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &bufferBytes, sizeof bufferBytes) != 0)
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        timeval tv{0, timeoutUs};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~LoopbackReceiver() {
        stopCounting();
        ::close(fd);
    }
    LoopbackReceiver(const LoopbackReceiver&) = delete;
    LoopbackReceiver& operator=(const LoopbackReceiver&) = delete;

    // Every datagram until none arrives within the read timeout.
    std::vector<std::vector<uint8_t>> drain() {
        std::vector<std::vector<uint8_t>> out;
        uint8_t buf[65536];
        for (;;) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n < 0) break;
            out.emplace_back(buf, buf + n);
        }
        return out;
    }

    // Counting on a thread: received() datagrams so far.
    void startCounting() {
        counting_ = true;
        thread_ = std::thread([this] {
            uint8_t buf[2048];
            while (counting_.load(std::memory_order_relaxed))
                if (::recv(fd, buf, sizeof buf, 0) > 0) received_.fetch_add(1, std::memory_order_relaxed);
        });
    }
    void stopCounting() {
        counting_ = false;
        if (thread_.joinable()) thread_.join();
    }
    uint64_t received() const { return received_.load(); }
    // Waits until count datagrams have arrived or nothing more comes for 200 ms.
    void waitFor(uint64_t count) const {
        uint64_t last = received();
        auto since = std::chrono::steady_clock::now();
        while (received() < count) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            const uint64_t now = received();
            if (now != last) {
                last = now;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since > std::chrono::milliseconds(200)) {
                break;
            }
        }
    }

private:
    std::atomic<bool> counting_{false};
    std::atomic<uint64_t> received_{0};
    std::thread thread_;
};
