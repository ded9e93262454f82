// libFakeDvb.so: a program started with LD_PRELOAD=libFakeDvb.so sees a DVB-S/S2 card at
// /dev/dvb/adapter0/{frontend0,demux0,dvr0} whose demodulator looks at the simulated sky, with
// the real system calls and the real uapi structures, on the real clock.
//
// Only paths under /dev/dvb/ and the descriptors this library made are served; every other call
// goes on to the C library (dlsym RTLD_NEXT). Each node opened gets a real descriptor (on
// /dev/null) so that descriptor numbers never clash with the program's files; open, openat and
// their 64-bit and fortified forms, close, ioctl, read, poll, ppoll, select, pselect and fcntl
// know them. Device enumeration through libudev (as libdvbv5 does it) lists the nodes under a
// platform parent "skalvion-fakedvb"; other subsystems go to the real libudev.
//
// SKALVION_SKY names the scenario (else Sky.ini beside this library, else ./Sky.ini);
// SKALVION_DVB_PROFILE the driver profile: generous (default), m88ds3103, stv090x, v3only.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/select.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "FakeDvbCore.h"

// Gives these definitions C linkage and default visibility, so when the library is preloaded they
// take the place of the C library's and libudev's symbols of the same names; mangled C++ names
// would never be found in their place.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// ---- the C library's own functions ---------------------------------------------------------------

template <typename F>
F next(const char* name) {
    // RTLD_NEXT finds the next definition after this library in lookup order, which is the one
    // this library hides; a name that no later object defines gives null.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

using OpenFn = int (*)(const char*, int, ...);
using OpenatFn = int (*)(int, const char*, int, ...);
using CloseFn = int (*)(int);
using IoctlFn = int (*)(int, unsigned long, ...);
using ReadFn = ssize_t (*)(int, void*, size_t);
using PollFn = int (*)(pollfd*, nfds_t, int);
using PpollFn = int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*);
using SelectFn = int (*)(int, fd_set*, fd_set*, fd_set*, timeval*);
using PselectFn = int (*)(int, fd_set*, fd_set*, fd_set*, const timespec*, const sigset_t*);
using FcntlFn = int (*)(int, int, ...);

// The hidden C library entry points. Each wrapper below calls through them for anything that is
// not a fake node.
struct Libc {
    OpenFn open = next<OpenFn>("open");
    OpenFn open64 = next<OpenFn>("open64");
    OpenatFn openat = next<OpenatFn>("openat");
    OpenatFn openat64 = next<OpenatFn>("openat64");
    CloseFn close = next<CloseFn>("close");
    IoctlFn ioctl = next<IoctlFn>("ioctl");
    ReadFn read = next<ReadFn>("read");
    PollFn poll = next<PollFn>("poll");
    PpollFn ppoll = next<PpollFn>("ppoll");
    SelectFn select = next<SelectFn>("select");
    PselectFn pselect = next<PselectFn>("pselect");
    FcntlFn fcntl = next<FcntlFn>("fcntl");
    FcntlFn fcntl64 = next<FcntlFn>("fcntl64");
};

// The lookups run on first use, after the dynamic linker has loaded the later objects, and a
// function-local static is initialised once even if several threads call it first at the same
// moment.
const Libc& libc() {
    static const Libc c;
    return c;
}

// ---- the fake kernel and its descriptors ----------------------------------------------------------

std::string libraryFolder() {
    Dl_info info;
    // dladdr on one of this library's own functions gives the path of the shared object it was
    // loaded from. The folder keeps its trailing slash so "Sky.ini" can be appended directly, and
    // "./" is the answer when dladdr fails or the path has no slash.
    if (dladdr(reinterpret_cast<void*>(&libraryFolder), &info) && info.dli_fname) {
        const std::string path = info.dli_fname;
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos) return path.substr(0, slash + 1);
    }
    return "./";
}

// Holds the fake device core and the table from each real descriptor handed to the program to the
// core's own descriptor; the mutex guards that table.
struct Kernel {
    std::unique_ptr<FakeDvbCore> core;
    std::mutex mutex;
    struct Open {
        int coreFd;
        // Copy of the O_NONBLOCK status flag, taken at open and changed by fcntl F_SETFL; read
        // decides from it whether to wait.
        bool nonBlocking;
    };
    std::map<int, Open> fds;  // real descriptor -> the fake's
};

// Descriptors of the fake's open now: until the first, every call goes straight to the C library
// (the fake and its sky are made at the first open of a DVB node).
std::atomic<int> gOpenNodes{0};

// Built once, on the first call. When the scenario variable is set and non-empty it is the only
// candidate; otherwise Sky.ini beside the library is tried, then Sky.ini in the working directory.
// The first file that opens is parsed and the rest are ignored, and when none opens the core gets
// a default-constructed scenario.
Kernel& kernel() {
    static Kernel* k = [] {
        auto* made = new Kernel;  // lives as long as the process: threads may still call in at exit
        std::vector<std::string> candidates;
        if (const char* env = std::getenv("SKALVION_SKY"); env && *env) candidates.push_back(env);
        else candidates = {libraryFolder() + "Sky.ini", "Sky.ini"};
        Scenario sc;
        std::string used = "(none: empty sky)";
        for (const std::string& path : candidates) {
            std::ifstream in(path);
            if (!in) continue;
            sc = parseScenario(in, path, std::cerr);
            used = path;
            break;
        }
        std::string profileName = "generous";
        if (const char* env = std::getenv("SKALVION_DVB_PROFILE"); env && *env) profileName = env;
        FakeDvbCore::FrontendTraits traits;
        // An unknown profile name is reported on stderr and replaced by generous, so the fake
        // still gets a frontend.
        if (!FakeDvbCore::FrontendTraits::profile(profileName, traits)) {
            std::fprintf(stderr, "libFakeDvb: no driver profile \"%s\" (generous, m88ds3103, stv090x, v3only): generous\n",
                         profileName.c_str());
            profileName = "generous";
            FakeDvbCore::FrontendTraits::profile(profileName, traits);
        }
        // On the real clock, lock waits, DiSEqC timing and level refreshes pass in wall time for
        // the preloaded program.
        made->core = std::make_unique<FakeDvbCore>(sc, FakeDvbCore::Clock::Real);
        made->core->addFrontend(0, 0, traits);
        std::fprintf(stderr, "libFakeDvb: /dev/dvb/adapter0 is \"%s\" (profile %s, sky %s)\n", traits.name.c_str(),
                     profileName.c_str(), used.c_str());
        return made;
    }();
    return *k;
}

// The fake's descriptor behind a real one; -1: not one of ours.
int coreFd(int fd, bool* nonBlocking = nullptr) {
    // The counter is checked first: while no fake node is open the answer is -1 without touching
    // kernel(), so ordinary descriptors never build the fake or take its mutex.
    if (fd < 0 || gOpenNodes.load() == 0) return -1;
    Kernel& k = kernel();
    std::lock_guard lock(k.mutex);
    auto it = k.fds.find(fd);
    if (it == k.fds.end()) return -1;
    if (nonBlocking) *nonBlocking = it->second.nonBlocking;
    return it->second.coreFd;
}

bool anyOurs() { return gOpenNodes.load() > 0; }

// The core opens the node first. On success a real descriptor on /dev/null is opened, so the
// number is reserved in the process's table and cannot clash with a file the program opens later.
// O_CLOEXEC is passed through so exec closes it. If /dev/null cannot be opened, the core's
// descriptor is closed again and open's errno is kept across that close.
int openNode(const char* path, int flags) {
    Kernel& k = kernel();
    const int fake = k.core->seam().open(path, flags);
    if (fake < 0) return -1;
    const int fd = libc().open("/dev/null", O_RDWR | (flags & O_CLOEXEC));
    if (fd < 0) {
        const int e = errno;
        k.core->seam().close(fake);
        errno = e;
        return -1;
    }
    // The map entry is stored before the counter goes up, both under the lock, so once the counter
    // is nonzero for this descriptor, coreFd finds its entry.
    std::lock_guard lock(k.mutex);
    k.fds[fd] = {fake, (flags & O_NONBLOCK) != 0};
    ++gOpenNodes;
    return fd;
}

// Sleeps on the real clock; false when a signal came (the call then answers EINTR).
bool pause(int ms) {
    // Only the nanoseconds field is set, so ms must stay under 1000; every caller here passes 2.
    timespec t{0, long(ms) * 1000000L};
    return nanosleep(&t, nullptr) == 0;
}

int64_t monotonicMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Milliseconds on the monotonic clock, so deadlines are unaffected by changes to the wall
    // clock.
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// One pass over a poll set: the fake's descriptors asked of the fake, the others of the kernel
// without waiting.
int pollOnce(pollfd* fds, nfds_t count) {
    // Fake descriptors are answered from the core. The others are copied with their original
    // indices, polled once with timeout 0, and their revents are written back in place. The result
    // counts entries with any revents, as poll does, and a failing real poll returns its -1 with
    // errno.
    int ready = 0;
    std::vector<pollfd> others;
    std::vector<nfds_t> otherIndex;
    for (nfds_t i = 0; i < count; ++i) {
        const int fake = coreFd(fds[i].fd);
        if (fake < 0) {
            others.push_back(fds[i]);
            otherIndex.push_back(i);
            continue;
        }
        FakeDvbCore& core = *kernel().core;
        fds[i].revents = 0;
        // Order of checks: a descriptor the core no longer knows gives POLLNVAL. Readable data
        // gives POLLIN only if the caller asked for it. Anything else is asked of the seam's poll
        // with a zero timeout.
        if (!core.knows(fake)) fds[i].revents = POLLNVAL;
        else if (core.readable(fake)) fds[i].revents = short(fds[i].events & POLLIN);
        else {
            // A gone device answers POLLERR; asked through the seam's poll, which knows it.
            pollfd probe{fake, fds[i].events, 0};
            if (core.seam().poll(&probe, 1, 0) > 0) fds[i].revents = probe.revents;
        }
        if (fds[i].revents) ++ready;
    }
    if (!others.empty()) {
        const int r = libc().poll(others.data(), others.size(), 0);
        if (r < 0) return r;
        for (size_t j = 0; j < others.size(); ++j) {
            fds[otherIndex[j]].revents = others[j].revents;
            if (others[j].revents) ++ready;
        }
    }
    return ready;
}

// Only a set with at least one fake descriptor takes the emulated path. Every other set goes
// straight to the C library with its own blocking behaviour.
bool pollHasOurs(const pollfd* fds, nfds_t count) {
    if (!anyOurs()) return false;
    for (nfds_t i = 0; i < count; ++i)
        if (coreFd(fds[i].fd) >= 0) return true;
    return false;
}

// poll with the fake's descriptors in the set: passes of 2 ms until something is ready or the
// time is up (timeoutMs < 0: no limit).
int pollMixed(pollfd* fds, nfds_t count, int timeoutMs) {
    // The deadline is computed once and ignored when timeoutMs is negative. Each pass polls
    // without waiting, then sleeps 2 ms, so readiness is seen at most about 2 ms late and a
    // timeout of 0 gives exactly one pass. With a timeout of 10 there are about five passes before
    // 0 comes back.
    const int64_t end = monotonicMs() + timeoutMs;
    for (;;) {
        const int ready = pollOnce(fds, count);
        if (ready != 0) return ready;
        if (timeoutMs >= 0 && monotonicMs() >= end) return 0;
        // A sleep cut short by a signal ends the whole call with EINTR, as a real poll interrupted
        // by a handler does.
        if (!pause(2)) {
            errno = EINTR;
            return -1;
        }
    }
}

// Turns select's three bit sets into pollfd entries (read to POLLIN, write to POLLOUT, except to
// POLLPRI), runs the emulated poll, then rebuilds the sets from revents. The result counts set
// bits, as select does, so a descriptor ready for both reading and writing counts 2.
int selectMixed(int n, fd_set* readSet, fd_set* writeSet, fd_set* exceptSet, int timeoutMs) {
    std::vector<pollfd> fds;
    for (int fd = 0; fd < n; ++fd) {
        short events = 0;
        if (readSet && FD_ISSET(fd, readSet)) events |= POLLIN;
        if (writeSet && FD_ISSET(fd, writeSet)) events |= POLLOUT;
        if (exceptSet && FD_ISSET(fd, exceptSet)) events |= POLLPRI;
        if (events) fds.push_back({fd, events, 0});
    }
    const int r = pollMixed(fds.data(), fds.size(), timeoutMs);
    if (r < 0) return r;
    // The sets are cleared only after a successful poll, so on error the caller's sets are left as
    // passed.
    if (readSet) FD_ZERO(readSet);
    if (writeSet) FD_ZERO(writeSet);
    if (exceptSet) FD_ZERO(exceptSet);
    int bits = 0;
    for (const pollfd& p : fds) {
        // Error, hang-up and invalid results mark the descriptor readable, so a select caller
        // wakes and its read then meets the condition.
        if (readSet && (p.revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL))) FD_SET(p.fd, readSet), ++bits;
        if (writeSet && (p.revents & POLLOUT)) FD_SET(p.fd, writeSet), ++bits;
        if (exceptSet && (p.revents & POLLPRI)) FD_SET(p.fd, exceptSet), ++bits;
    }
    return bits;
}

bool selectHasOurs(int n, const fd_set* readSet, const fd_set* writeSet, const fd_set* exceptSet) {
    if (!anyOurs()) return false;
    for (int fd = 0; fd < n; ++fd)
        if (((readSet && FD_ISSET(fd, readSet)) || (writeSet && FD_ISSET(fd, writeSet)) ||
             (exceptSet && FD_ISSET(fd, exceptSet))) &&
            coreFd(fd) >= 0)
            return true;
    return false;
}

// Device paths go to the fake whatever the flags; the mode matters only for the real call.
int openAny(OpenFn real, const char* path, int flags, mode_t mode) {
    if (FakeDvbCore::isDevicePath(path)) return openNode(path, flags);
    return real(path, flags, mode);
}

// The directory descriptor plays no part for a device path.
int openatAny(OpenatFn real, int dirFd, const char* path, int flags, mode_t mode) {
    if (FakeDvbCore::isDevicePath(path)) return openNode(path, flags);
    return real(dirFd, path, flags, mode);
}

mode_t modeArgument(int flags, va_list args) {
    // A mode argument exists only with O_CREAT or O_TMPFILE, so reading one otherwise would take
    // an argument the caller never passed. O_TMPFILE shares bits with O_DIRECTORY, so the full
    // mask is compared. The value is read as unsigned, the promoted type of a variadic mode_t.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, unsigned)) : 0;
}

}  // namespace

// ---- the system calls ----------------------------------------------------------------------------

EXPORT int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    return openAny(libc().open, path, flags, mode);
}

EXPORT int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    return openAny(libc().open64, path, flags, mode);
}

// The fortified forms carry no mode argument, so 0 is passed.
EXPORT int __open_2(const char* path, int flags) { return openAny(libc().open, path, flags, 0); }
EXPORT int __open64_2(const char* path, int flags) { return openAny(libc().open64, path, flags, 0); }

EXPORT int openat(int dirFd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    return openatAny(libc().openat, dirFd, path, flags, mode);
}

EXPORT int openat64(int dirFd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    return openatAny(libc().openat64, dirFd, path, flags, mode);
}

EXPORT int __openat_2(int dirFd, const char* path, int flags) { return openatAny(libc().openat, dirFd, path, flags, 0); }
EXPORT int __openat64_2(int dirFd, const char* path, int flags) {
    return openatAny(libc().openat64, dirFd, path, flags, 0);
}

// The entry is removed and the counter lowered under the lock, but the core's close runs after the
// lock is released. The C library then closes the real descriptor in every case, which for a fake
// node is the one on /dev/null.
EXPORT int close(int fd) {
    if (anyOurs()) {
        Kernel& k = kernel();
        int fake = -1;
        {
            std::lock_guard lock(k.mutex);
            auto it = k.fds.find(fd);
            if (it != k.fds.end()) {
                fake = it->second.coreFd;
                k.fds.erase(it);
                --gOpenNodes;
            }
        }
        if (fake >= 0) k.core->seam().close(fake);
    }
    return libc().close(fd);
}

// The optional third argument is read as one pointer-sized value and passed unchanged to whichever
// side serves the descriptor. __THROW matches the C library's declaration so this redefinition is
// accepted.
EXPORT int ioctl(int fd, unsigned long request, ...) __THROW {
    va_list args;
    va_start(args, request);
    void* arg = va_arg(args, void*);
    va_end(args);
    const int fake = anyOurs() ? coreFd(fd) : -1;
    if (fake < 0) return libc().ioctl(fd, request, arg);
    return kernel().core->seam().ioctl(fake, request, arg);
}

EXPORT ssize_t read(int fd, void* buffer, size_t size) {
    bool nonBlocking = false;
    const int fake = anyOurs() ? coreFd(fd, &nonBlocking) : -1;
    if (fake < 0) return libc().read(fd, buffer, size);
    // A blocking read waits for the stream as the kernel's does.
    for (;;) {
        const ssize_t n = kernel().core->seam().read(fake, buffer, size);
        // Data, end of stream, or any error other than EAGAIN goes back at once, and so does
        // EAGAIN on a non-blocking descriptor. A blocking descriptor retries every 2 ms until the
        // core has data or a signal interrupts.
        if (n >= 0 || errno != EAGAIN || nonBlocking) return n;
        if (!pause(2)) {
            errno = EINTR;
            return -1;
        }
    }
}

// The fortified read's buffer-size argument is dropped and the plain wrapper does the work.
EXPORT ssize_t __read_chk(int fd, void* buffer, size_t size, size_t) { return read(fd, buffer, size); }

// glibc declares poll's array write-only (access attribute); the events the caller asks for are
// read from it all the same, which the sanitizer build's optimiser reports as a read of
// uninitialised memory. The caller has filled them: the warning is wrong here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
EXPORT int poll(pollfd* fds, nfds_t count, int timeoutMs) {
    if (!pollHasOurs(fds, count)) return libc().poll(fds, count, timeoutMs);
    return pollMixed(fds, count, timeoutMs);
}

EXPORT int __poll_chk(pollfd* fds, nfds_t count, int timeoutMs, size_t) { return poll(fds, count, timeoutMs); }

EXPORT int ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask) {
    if (!pollHasOurs(fds, count)) return libc().ppoll(fds, count, timeout, mask);
    // The timeout is truncated to whole milliseconds: 1.5 ms becomes 1, and a null timeout means
    // no limit.
    return pollMixed(fds, count, timeout ? int(timeout->tv_sec * 1000 + timeout->tv_nsec / 1000000) : -1);
}
#pragma GCC diagnostic pop

EXPORT int select(int n, fd_set* readSet, fd_set* writeSet, fd_set* exceptSet, timeval* timeout) {
    if (!selectHasOurs(n, readSet, writeSet, exceptSet)) return libc().select(n, readSet, writeSet, exceptSet, timeout);
    // The timeval becomes milliseconds: {2, 500000} gives 2500.
    return selectMixed(n, readSet, writeSet, exceptSet,
                       timeout ? int(timeout->tv_sec * 1000 + timeout->tv_usec / 1000) : -1);
}

EXPORT int pselect(int n, fd_set* readSet, fd_set* writeSet, fd_set* exceptSet, const timespec* timeout,
                   const sigset_t* mask) {
    if (!selectHasOurs(n, readSet, writeSet, exceptSet))
        return libc().pselect(n, readSet, writeSet, exceptSet, timeout, mask);
    return selectMixed(n, readSet, writeSet, exceptSet,
                       timeout ? int(timeout->tv_sec * 1000 + timeout->tv_nsec / 1000000) : -1);
}

namespace {

// Only F_GETFL and F_SETFL on a fake descriptor are answered here. Every other command, and any
// descriptor not in the table, reaches the C library, so a command such as F_SETFD acts on the
// /dev/null descriptor. F_GETFL answers O_RDWR plus O_NONBLOCK when it is set.
int fcntlAny(FcntlFn real, int fd, int cmd, void* arg) {
    Kernel* k = anyOurs() ? &kernel() : nullptr;
    if (k && (cmd == F_GETFL || cmd == F_SETFL)) {
        std::lock_guard lock(k->mutex);
        auto it = k->fds.find(fd);
        if (it != k->fds.end()) {
            // The node's status flags: O_NONBLOCK decides whether its reads wait.
            if (cmd == F_GETFL) return O_RDWR | (it->second.nonBlocking ? O_NONBLOCK : 0);
            // The new flags arrive through the variadic pointer, so they are cast back to an
            // integer, and only O_NONBLOCK is kept from them.
            it->second.nonBlocking = (reinterpret_cast<uintptr_t>(arg) & O_NONBLOCK) != 0;
            return 0;
        }
    }
    return real(fd, cmd, arg);
}

}  // namespace

EXPORT int fcntl(int fd, int cmd, ...) {
    va_list args;
    va_start(args, cmd);
    void* arg = va_arg(args, void*);
    va_end(args);
    return fcntlAny(libc().fcntl, fd, cmd, arg);
}

EXPORT int fcntl64(int fd, int cmd, ...) {
    va_list args;
    va_start(args, cmd);
    void* arg = va_arg(args, void*);
    va_end(args);
    // Where the C library has no fcntl64, plain fcntl serves it.
    return fcntlAny(libc().fcntl64 ? libc().fcntl64 : libc().fcntl, fd, cmd, arg);
}

// ---- device enumeration through libudev ------------------------------------------------------------
//
// An enumeration matched to the "dvb" subsystem lists the fake's nodes; their devices answer
// what libdvbv5 asks (device node, DVB_DEVICE_TYPE, sysname "dvbA.typeN", a platform parent).
// Every other object is the real libudev's.

struct udev;
struct udev_enumerate;
struct udev_list_entry;
struct udev_device;

namespace {

// The root of the invented sysfs paths. udev_device_new_from_syspath recognises fake devices by
// this prefix, which ties the devices built there to the names listed by the scan.
constexpr const char* kSysPrefix = "/sys/devices/platform/skalvion-fakedvb/dvb/";

// Stands in for an opaque udev_list_entry: the program gets a pointer to it, and next links the
// list in scan order, with null ending it.
struct FakeEntry {
    std::string syspath;
    FakeEntry* next = nullptr;
};

// Stands in for an opaque udev_device. An empty devnode or type means the device has none, as for
// the platform parent.
struct FakeDevice {
    std::string syspath, devnode, sysname, type, subsystem;
    FakeDevice* parent = nullptr;
};

// The opaque types carry no tag, so a fake is recognised only by its address being in one of these
// sets. dvbEnumerations marks enumerations that asked for "dvb", lists owns each one's entries,
// and entries and devices index the fakes now alive.
struct Udev {
    std::mutex mutex;
    std::set<const void*> dvbEnumerations;
    std::map<const void*, std::vector<std::unique_ptr<FakeEntry>>> lists;
    std::set<const void*> entries, devices;
    // The platform parent shared by every fake device. It is never freed, and unref on it does
    // nothing.
    FakeDevice platform{"/sys/devices/platform/skalvion-fakedvb", "", "skalvion-fakedvb", "", "platform", nullptr};
};

Udev& udevState() {
    // Heap-allocated and never deleted, so it stays valid for calls made while the process exits.
    static Udev* u = new Udev;
    return *u;
}

template <typename F>
F realUdev(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool isFakeEntry(const void* p) {
    Udev& u = udevState();
    std::lock_guard lock(u.mutex);
    return u.entries.count(p) != 0;
}

FakeDevice* fakeDevice(const void* p) {
    Udev& u = udevState();
    std::lock_guard lock(u.mutex);
    if (p == &u.platform) return &u.platform;
    // Only an address registered in devices is cast back. Any other pointer, including the real
    // library's objects, gives null and goes to the real libudev.
    return u.devices.count(p) ? const_cast<FakeDevice*>(static_cast<const FakeDevice*>(p)) : nullptr;
}

}  // namespace

EXPORT int udev_enumerate_add_match_subsystem(udev_enumerate* e, const char* subsystem) {
    if (subsystem && std::strcmp(subsystem, "dvb") == 0) {
        Udev& u = udevState();
        std::lock_guard lock(u.mutex);
        u.dvbEnumerations.insert(e);
    }
    // The real libudev still gets the match, so its own enumeration stays in step; without the
    // real symbol the answer is 0.
    auto real = realUdev<int (*)(udev_enumerate*, const char*)>("udev_enumerate_add_match_subsystem");
    return real ? real(e, subsystem) : 0;
}

EXPORT int udev_enumerate_scan_devices(udev_enumerate* e) {
    Udev& u = udevState();
    {
        std::lock_guard lock(u.mutex);
        if (u.dvbEnumerations.count(e)) {
            // adapter0/frontend0 -> .../dvb/dvb0.frontend0
            std::vector<std::unique_ptr<FakeEntry>>& list = u.lists[e];
            for (auto& old : list) u.entries.erase(old.get());
            list.clear();
            // This calls kernel(), so a scan builds the fake core even before any node has been
            // opened.
            for (const std::string& node : kernel().core->nodes()) {
                int adapter = 0, index = 0;
                char type[16] = {0};
                // %15[a-z] stops at the first non-letter, so the digit after the type becomes the
                // index, and 15 bounds what is written into type.
                if (std::sscanf(node.c_str(), "adapter%d/%15[a-z]%d", &adapter, type, &index) != 3) continue;
                auto entry = std::make_unique<FakeEntry>();
                entry->syspath = std::string(kSysPrefix) + "dvb" + std::to_string(adapter) + "." + type +
                                 std::to_string(index);
                if (!list.empty()) list.back()->next = entry.get();
                u.entries.insert(entry.get());
                list.push_back(std::move(entry));
            }
            return 0;
        }
    }
    auto real = realUdev<int (*)(udev_enumerate*)>("udev_enumerate_scan_devices");
    return real ? real(e) : 0;
}

EXPORT udev_list_entry* udev_enumerate_get_list_entry(udev_enumerate* e) {
    Udev& u = udevState();
    {
        std::lock_guard lock(u.mutex);
        if (u.dvbEnumerations.count(e)) {
            auto it = u.lists.find(e);
            // An empty or missing list gives null, which ends the caller's loop at once.
            return it == u.lists.end() || it->second.empty() ? nullptr
                                                             : reinterpret_cast<udev_list_entry*>(it->second.front().get());
        }
    }
    auto real = realUdev<udev_list_entry* (*)(udev_enumerate*)>("udev_enumerate_get_list_entry");
    return real ? real(e) : nullptr;
}

EXPORT udev_enumerate* udev_enumerate_unref(udev_enumerate* e) {
    {
        Udev& u = udevState();
        std::lock_guard lock(u.mutex);
        // Entries are unregistered before their owning list is freed, so a stale pointer no longer
        // counts as fake. The real unref still runs.
        if (u.dvbEnumerations.erase(e)) {
            for (auto& entry : u.lists[e]) u.entries.erase(entry.get());
            u.lists.erase(e);
        }
    }
    auto real = realUdev<udev_enumerate* (*)(udev_enumerate*)>("udev_enumerate_unref");
    return real ? real(e) : nullptr;
}

EXPORT udev_list_entry* udev_list_entry_get_next(udev_list_entry* entry) {
    // The last entry's next is null, which ends iteration as libudev's list does.
    if (isFakeEntry(entry)) return reinterpret_cast<udev_list_entry*>(reinterpret_cast<FakeEntry*>(entry)->next);
    auto real = realUdev<udev_list_entry* (*)(udev_list_entry*)>("udev_list_entry_get_next");
    return real ? real(entry) : nullptr;
}

EXPORT const char* udev_list_entry_get_name(udev_list_entry* entry) {
    if (isFakeEntry(entry)) return reinterpret_cast<FakeEntry*>(entry)->syspath.c_str();
    auto real = realUdev<const char* (*)(udev_list_entry*)>("udev_list_entry_get_name");
    return real ? real(entry) : nullptr;
}

EXPORT udev_device* udev_device_new_from_syspath(udev* context, const char* syspath) {
    const size_t prefix = std::strlen(kSysPrefix);
    // The sysname is parsed back into its parts: "dvb0.frontend0" gives adapter 0, type frontend
    // and index 0, hence /dev/dvb/adapter0/frontend0. A prefixed path that does not parse gives
    // null without asking the real libudev. Each call allocates a new device, which
    // udev_device_unref frees.
    if (syspath && std::strncmp(syspath, kSysPrefix, prefix) == 0) {
        int adapter = 0, index = 0;
        char type[16] = {0};
        if (std::sscanf(syspath + prefix, "dvb%d.%15[a-z]%d", &adapter, type, &index) != 3) return nullptr;
        auto* d = new FakeDevice;
        d->syspath = syspath;
        d->sysname = syspath + prefix;
        d->type = type;
        d->subsystem = "dvb";
        d->devnode = "/dev/dvb/adapter" + std::to_string(adapter) + "/" + type + std::to_string(index);
        Udev& u = udevState();
        d->parent = &u.platform;
        std::lock_guard lock(u.mutex);
        u.devices.insert(d);
        return reinterpret_cast<udev_device*>(d);
    }
    auto real = realUdev<udev_device* (*)(udev*, const char*)>("udev_device_new_from_syspath");
    return real ? real(context, syspath) : nullptr;
}

EXPORT udev_device* udev_device_unref(udev_device* device) {
    // A fake device is unregistered, then freed outside the lock, and the call answers null.
    if (FakeDevice* d = fakeDevice(device)) {
        Udev& u = udevState();
        if (d == &u.platform) return nullptr;
        {
            std::lock_guard lock(u.mutex);
            u.devices.erase(d);
        }
        delete d;
        return nullptr;
    }
    auto real = realUdev<udev_device* (*)(udev_device*)>("udev_device_unref");
    return real ? real(device) : nullptr;
}

EXPORT const char* udev_device_get_devnode(udev_device* device) {
    // The platform parent has no devnode, so it answers null.
    if (FakeDevice* d = fakeDevice(device)) return d->devnode.empty() ? nullptr : d->devnode.c_str();
    auto real = realUdev<const char* (*)(udev_device*)>("udev_device_get_devnode");
    return real ? real(device) : nullptr;
}

EXPORT const char* udev_device_get_sysname(udev_device* device) {
    if (FakeDevice* d = fakeDevice(device)) return d->sysname.c_str();
    auto real = realUdev<const char* (*)(udev_device*)>("udev_device_get_sysname");
    return real ? real(device) : nullptr;
}

EXPORT const char* udev_device_get_subsystem(udev_device* device) {
    if (FakeDevice* d = fakeDevice(device)) return d->subsystem.c_str();
    auto real = realUdev<const char* (*)(udev_device*)>("udev_device_get_subsystem");
    return real ? real(device) : nullptr;
}

EXPORT const char* udev_device_get_property_value(udev_device* device, const char* key) {
    if (FakeDevice* d = fakeDevice(device))
        return key && std::strcmp(key, "DVB_DEVICE_TYPE") == 0 && !d->type.empty() ? d->type.c_str() : nullptr;
    auto real = realUdev<const char* (*)(udev_device*, const char*)>("udev_device_get_property_value");
    return real ? real(device, key) : nullptr;
}

EXPORT const char* udev_device_get_sysattr_value(udev_device* device, const char* name) {
    if (fakeDevice(device)) return nullptr;  // no vendor or product ids on the platform bus
    auto real = realUdev<const char* (*)(udev_device*, const char*)>("udev_device_get_sysattr_value");
    return real ? real(device, name) : nullptr;
}

EXPORT udev_device* udev_device_get_parent(udev_device* device) {
    // A dvb device's parent is the platform device, whose own parent is null, which ends a walk up
    // the tree.
    if (FakeDevice* d = fakeDevice(device)) return reinterpret_cast<udev_device*>(d->parent);
    auto real = realUdev<udev_device* (*)(udev_device*)>("udev_device_get_parent");
    return real ? real(device) : nullptr;
}

EXPORT const char* udev_device_get_action(udev_device* device) {
    // Fake devices always report the "add" action.
    if (fakeDevice(device)) return "add";
    auto real = realUdev<const char* (*)(udev_device*)>("udev_device_get_action");
    return real ? real(device) : nullptr;
}
