// An in-process fake of the kernel's DVB core for the Linux DVB back-end's tests and for the
// preloaded libFakeDvb.so: device nodes /dev/dvb/adapterA/{frontendF,demuxD,dvrD}, the frontend
// ioctls with the core's rules, and a DVB-S/S2 demodulator that sees the simulated sky's
// carriers at the tuned IF.
//
// Rules kept from the kernel: at most 64 properties a call and EINVAL for an unknown property
// (the whole call fails there), ENOTSUPP for an unknown frontend ioctl, EINVAL for a frequency
// or symbol rate outside the frontend's range or a delivery system it lacks, one read-write
// opener a frontend (EBUSY), read-only openers may only query, no lock while a retune is
// pending, statistics unavailable (scale 0) before lock, PID 0x2000 on a demux as the whole
// transport stream (read back from the demux with DMX_OUT_TSDEMUX_TAP, from the dvr node with
// DMX_OUT_TS_TAP), ENODEV on every call once the adapter is unplugged.
//
// Driver profiles (FrontendTraits::profile) follow what the mainline drivers do: which delivery
// system locks which carrier, whether status bits come one by one or all at lock, how often the
// tuner refreshes its strength reading, whether the v5 statistics exist, how long DiSEqC takes.
//
// Times, on the fake's virtual clock (tests) or the real one (the preload), as real drivers take
// them: a status read 15-20 ms, a DiSEqC message 13.5 ms a byte on the bus, lock 300-700 ms at
// 10 MS/s and above, growing to seconds at 1 MS/s (time x (10 MS/s / Rs)^0.7). The dish stays
// where the scenario points it.
#pragma once

#include <atomic>
#include <chrono>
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
        bool statistics = true;       // the driver fills the DTV_STAT_* properties (v5)
        bool preErrorCounters = true; // ... including the pre-FEC error and bit counters
        bool decibelStrength = true;  // signal strength in 0.001 dBm (else relative 0..65535)
        bool heldByOtherProgram = false;  // another process has it open read-write
        // A DVB-S carrier locks only when tuned as SYS_DVBS and a DVB-S2 one only as SYS_DVBS2
        // (the demodulator loads a register table a system); else SYS_DVBS2 finds both.
        bool perSystemLock = false;
        // FE_HAS_SIGNAL and FE_HAS_CARRIER come before FE_HAS_LOCK; else all bits at lock only.
        bool partialStatus = true;
        // The tuner refreshes its strength reading this often (ms) at the frequency it is tuned
        // to then; 0: measured at each read.
        int strengthRefreshMs = 0;
        // The driver waits for its DiSEqC FIFO to drain in polls of this many ms; 0: the bus time.
        int diseqcPollMs = 0;
        // The board mirrors the spectrum and the driver applies a forced DTV_INVERSION as given:
        // only INVERSION_AUTO finds every carrier.
        bool iqSwapped = false;
        // Index of the adapter's demux and dvr nodes that this frontend feeds; -1: its own index.
        int demux = -1;

        // The named profile: "generous" (today's fake: every bit early, both systems in DVB-S2,
        // fresh readings in dBm, v5 statistics), "m88ds3103" (with a ts2020 tuner), "stv090x",
        // "v3only". Unknown names: false.
        static bool profile(const std::string& name, FrontendTraits& out);
        static const std::vector<std::string>& profileNames();
    };
    // One thing the satellite equipment saw: "voltage 18", "tone on", "diseqc E0 10 38 F0".
    struct SecEvent {
        int64_t atMs;
        std::string what;
    };
    // One open of a device node.
    struct OpenEvent {
        std::string path;
        int flags;
    };
    enum class Clock { Virtual, Real };

    explicit FakeDvbCore(const Scenario& scenario, Clock clock = Clock::Virtual);
    ~FakeDvbCore();
    FakeDvbCore(const FakeDvbCore&) = delete;
    FakeDvbCore& operator=(const FakeDvbCore&) = delete;

    void addFrontend(int adapter, int frontend, FrontendTraits traits);
    void addFrontend(int adapter, int frontend) { addFrontend(adapter, frontend, FrontendTraits()); }
    // The adapter goes away (a USB card pulled): every later call on its nodes fails with ENODEV.
    void unplug(int adapter);
    // The seam bound to this fake: one fake at a time (the last one made).
    const DvbSeam& seam() const { return seam_; }

    int64_t nowMs() const;
    std::vector<SecEvent> secEvents() const;
    // Every DTV_TUNE so far: IF (kHz) and symbol rate of each.
    std::vector<std::pair<uint32_t, uint32_t>> tunes() const;
    // Every DTV_TUNE's delivery system.
    std::vector<uint32_t> tunedSystems() const;
    std::vector<OpenEvent> opens() const;
    int openDescriptors() const;

    // For the preload: whether a read of fd would return data now, whether fd is one of the
    // fake's, and whether a path is a DVB device path (one the fake answers, with ENOENT if need be).
    bool readable(int fd);
    bool knows(int fd) const;
    static bool isDevicePath(const char* path);
    // The adapters and the frontends, demuxes and dvrs they have: "adapter0/frontend0", ...
    std::vector<std::string> nodes() const;

private:
    struct Frontend;
    enum class Kind { Frontend, Demux, Dvr };
    struct Handle {
        Kind kind = Kind::Frontend;
        bool writer = false;
        Frontend* fe = nullptr;
        // demux: the filter's PID and output
        bool started = false;
        uint16_t pid = 0;
        int output = -1;
        // demux (DMX_OUT_TSDEMUX_TAP) or dvr: the stream read from it
        std::unique_ptr<TsGenerator> ts;
        int64_t streamFromMs = 0;
        uint64_t packetsGenerated = 0;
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
    void spend(int64_t ms);

    int setVoltage(Frontend& fe, uintptr_t value);
    int setTone(Frontend& fe, uintptr_t value);
    int setProperty(Frontend& fe, struct dtv_property& p);
    int getProperty(Frontend& fe, struct dtv_property& p);
    void startTune(Frontend& fe);
    uint32_t status(Frontend& fe);
    int selectedLnb() const;
    const CarrierView* lockedCarrier(Frontend& fe);
    void fillStats(Frontend& fe, struct dtv_property& p);
    double measuredLevelDbm(Frontend& fe);
    double readLevelDbm(Frontend& fe);
    void refreshStrength(Frontend& fe);
    // Packets a stream handle may deliver now: all it asks on the virtual clock, the carrier's
    // bit rate on the real one.
    uint64_t packetsDue(Handle& h, const CarrierView& c, int fd);
    bool streamFeeds(const Handle& h) const;
    std::vector<int> tapPids(const Frontend& fe) const;
    TsGenerator& streamOf(Handle& h, const CarrierView& c, int fd);

    DvbSeam seam_;
    SkyModel sky_;
    Clock clock_;
    std::chrono::steady_clock::time_point realStart_;
    mutable std::mutex mutex_;
    std::atomic<int64_t> nowMs_{0};
    Prng timingRng_, estimateRng_, levelRng_;
    std::map<std::pair<int, int>, std::unique_ptr<Frontend>> frontends_;
    std::map<int, Handle> handles_;
    int nextFd_ = 100;
    int committedPort_ = 1, uncommittedPort_ = 1;
    std::vector<SecEvent> secEvents_;
    std::vector<std::pair<uint32_t, uint32_t>> tunes_;
    std::vector<uint32_t> tunedSystems_;
    std::vector<OpenEvent> opens_;
};
