/*
 * Binds each seam entry to the matching system call and to the steady clock; systemDvbSeam builds
 * that table once, as a function-local static, and returns the same reference on every call.
 */
#include "DvbSeam.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// O_CLOEXEC is always added, so the device descriptors are not inherited across an exec.
int systemOpen(const char* path, int flags) { return ::open(path, flags | O_CLOEXEC); }
int systemIoctl(int fd, unsigned long request, void* arg) {
    int result;
    // A call interrupted by a signal (EINTR) is retried, so callers never see EINTR; other
    // failures return -1 as they are.
    do result = ::ioctl(fd, request, arg);
    while (result < 0 && errno == EINTR);
    return result;
}
ssize_t systemRead(int fd, void* buffer, size_t size) { return ::read(fd, buffer, size); }
int systemPoll(pollfd* fds, nfds_t count, int timeoutMs) { return ::poll(fds, count, timeoutMs); }
int systemClose(int fd) { return ::close(fd); }
int64_t systemNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
void systemSleepMs(int ms) {
    // Zero or a negative time returns at once without sleeping.
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

const DvbSeam& systemDvbSeam() {
    static const DvbSeam seam{systemOpen, systemIoctl, systemRead, systemPoll, systemClose, systemNowMs, systemSleepMs};
    return seam;
}
