// The back-end's only way to the kernel: the file calls it makes on the DVB device nodes
// (open, ioctl, read, poll, close) and the clock its waits use. Each call behaves like its C
// library namesake: -1 with errno set on failure. The default binds them to the system; the
// tests bind an in-process fake of the kernel's DVB core.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

struct DvbSeam {
    int (*open)(const char* path, int flags);
    int (*ioctl)(int fd, unsigned long request, void* arg);
    ssize_t (*read)(int fd, void* buffer, size_t size);
    int (*poll)(pollfd* fds, nfds_t count, int timeoutMs);
    int (*close)(int fd);
    int64_t (*nowMs)();      // monotonic, ms
    void (*sleepMs)(int ms);
};

// The seam on the real device nodes and the monotonic clock.
const DvbSeam& systemDvbSeam();

// The kernel's "operation not supported" (ENOTSUPP, 524): what the DVB core answers to an ioctl
// it does not know. It is not in the C library's errno list.
constexpr int kErrNotSupported = 524;
