// An in-process fake of the kernel's DVB core for the Linux DVB back-end's tests: device nodes
// /dev/dvb/adapterA/{frontendF,demuxF}, the frontend ioctls with the core's rules, and a
// DVB-S/S2 demodulator that sees the simulated sky's carriers at the tuned IF.
//
// Rules kept from the kernel: at most 64 properties a call and EINVAL for an unknown property
// (the whole call fails there), ENOTSUPP for an unknown frontend ioctl, EINVAL for a frequency
// or symbol rate outside the frontend's range or a delivery system it lacks, one read-write
// opener a frontend (EBUSY), read-only openers may only query, no lock while a retune is
// pending, statistics unavailable (scale 0) before lock, PID 0x2000 on a demux as the whole
// transport stream.
//
// Times on the fake's virtual clock, as real drivers take them: a status read 15-20 ms, a
// DiSEqC message 13.5 ms a byte on the bus, lock 300-700 ms at 10 MS/s and above, growing to
// seconds at 1 MS/s (time x (10 MS/s / Rs)^0.7). The dish stays where the scenario points it.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DvbSeam.h"
#include "Prng.h"
#include "SkyModel.h"

class TsGenerator;

class FakeDvbCore {
public:
    struct FrontendTraits {
        std::string name = "Fake DVB-S/S2 demodulator";
        bool dvbs2 = true;            // DVB-S2 in the delivery-system list (else DVB-S only)
        bool multistream = true;      // FE_CAN_MULTISTREAM
        bool scrambling = true;       // the kernel knows DTV_SCRAMBLING_SEQUENCE_INDEX
        bool statistics = true;       // the driver fills the DTV_STAT_* properties
        bool decibelStrength = true;  // signal strength in 0.001 dBm (else relative 0..65535)
        bool heldByOtherProgram = false;  // another process has it open read-write
    };
    // One thing the satellite equipment saw: "voltage 18", "tone on", "diseqc E0 10 38 F0".
    struct SecEvent {
        int64_t atMs;
        std::string what;
    };

    explicit FakeDvbCore(const Scenario& scenario);
    ~FakeDvbCore();
    FakeDvbCore(const FakeDvbCore&) = delete;
    FakeDvbCore& operator=(const FakeDvbCore&) = delete;

    void addFrontend(int adapter, int frontend, FrontendTraits traits);
    void addFrontend(int adapter, int frontend) { addFrontend(adapter, frontend, FrontendTraits()); }
    // The seam bound to this fake: one fake at a time (the last one made).
    const DvbSeam& seam() const { return seam_; }

    int64_t nowMs() const { return nowMs_.load(); }
    std::vector<SecEvent> secEvents() const;
    // Every DTV_TUNE so far: IF (kHz) and symbol rate of each.
    std::vector<std::pair<uint32_t, uint32_t>> tunes() const;
    int openDescriptors() const;

private:
    struct Frontend;
    struct Handle {
        bool demux = false;
        bool writer = false;
        Frontend* fe = nullptr;
        // demux
        bool wholeStream = false, started = false;
        std::unique_ptr<TsGenerator> ts;
    };

    static FakeDvbCore* current_;
    static int seamOpen(const char* path, int flags);
    static int seamIoctl(int fd, unsigned long request, void* arg);
    static ssize_t seamRead(int fd, void* buffer, size_t size);
    static int seamPoll(pollfd* fds, nfds_t count, int timeoutMs);
    static int seamClose(int fd);
    static int64_t seamNow();
    static void seamSleep(int ms);

    int open(const char* path, int flags);
    int ioctl(int fd, unsigned long request, void* arg);
    int frontendIoctl(Handle& h, unsigned long request, void* arg);
    int demuxIoctl(Handle& h, unsigned long request, void* arg);
    ssize_t read(int fd, void* buffer, size_t size);
    int poll(pollfd* fds, nfds_t count);
    int close(int fd);
    void spend(int64_t ms) { nowMs_ += ms; }

    int setVoltage(Frontend& fe, uintptr_t value);
    int setTone(Frontend& fe, uintptr_t value);
    int setProperty(Frontend& fe, struct dtv_property& p);
    int getProperty(Frontend& fe, struct dtv_property& p);
    void startTune(Frontend& fe);
    uint32_t status(Frontend& fe);
    int selectedLnb() const;
    const CarrierView* lockedCarrier(Frontend& fe);
    void fillStats(Frontend& fe, struct dtv_property& p);

    DvbSeam seam_;
    SkyModel sky_;
    mutable std::mutex mutex_;
    std::atomic<int64_t> nowMs_{0};
    Prng timingRng_, estimateRng_, levelRng_;
    std::map<std::pair<int, int>, std::unique_ptr<Frontend>> frontends_;
    std::map<int, Handle> handles_;
    int nextFd_ = 100;
    int committedPort_ = 1, uncommittedPort_ = 1;
    std::vector<SecEvent> secEvents_;
    std::vector<std::pair<uint32_t, uint32_t>> tunes_;
};
