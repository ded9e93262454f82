#include "LinuxDvbTuner.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <linux/dvb/dmx.h>
#include <linux/dvb/frontend.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Modcod.h"
#include "PlsCode.h"

namespace {

constexpr int32_t kWholeStreamPid = 0x2000;
constexpr int kPacketSize = 188;
// Seven packets a callback: one chunk fits a standard 1316-byte UDP datagram of the relay.
constexpr int kChunkPackets = 7;
// Level readings tune this narrow dummy carrier: the tuner's channel filter then spans about
// 1 MHz around the frequency, so its AGC measures the power there and not across a wide band.
constexpr int32_t kLevelProbeRateSps = 1000000;
// A hinted symbol rate below this is no hint: the search tries the common rates only.
constexpr int32_t kLowestHintSps = 500000;
// Time the LNB takes to switch its polarization or band after the voltage or tone changes.
constexpr int kSecSettleMs = 20;
// Quiet time on the bus before and after a DiSEqC message, with the 22 kHz tone off.
constexpr int kDiseqcQuietMs = 15;
// Pause between two status reads while waiting for lock.
constexpr int kStatusPollMs = 20;
// Pause between two strength reads while waiting for a caching tuner's next refresh.
constexpr int kStrengthPollMs = 100;
// The relative scales assumed for v3 readings (0..65535): strength over a satellite tuner's
// input, -95 to -25 dBm; SNR over 0 to 20 dB.
constexpr double kRelativeLowDbm = -95.0, kRelativeSpanDb = 70.0, kRelativeSnrSpanDb = 20.0;

dtv_property property(uint32_t cmd, uint32_t data = 0) {
    dtv_property p;
    std::memset(&p, 0, sizeof p);
    p.cmd = cmd;
    p.u.data = data;
    return p;
}

void* ioctlValue(unsigned long value) { return reinterpret_cast<void*>(uintptr_t(value)); }

// Signal-record codes of what the driver reports.
int recordFec(uint32_t fec) {
    switch (fec) {
    case FEC_1_2: return 1;
    case FEC_2_3: return 2;
    case FEC_3_4: return 3;
    case FEC_4_5: return 4;
    case FEC_5_6: return 5;
    case FEC_6_7: return 6;
    case FEC_7_8: return 7;
    case FEC_8_9: return 8;
    case FEC_9_10: return 9;
    case FEC_2_5: return 12;
    case FEC_3_5: return 13;
    default: return 0;  // not reported
    }
}

bool modelModulation(uint32_t modulation, Modulation& out) {
    switch (modulation) {
    case QPSK: out = Modulation::Qpsk; return true;
    case PSK_8: out = Modulation::Psk8; return true;
    case APSK_16: out = Modulation::Apsk16; return true;
    case APSK_32: out = Modulation::Apsk32; return true;
    default: return false;
    }
}

int recordRollOff(uint32_t rollOff) {
    switch (rollOff) {
    case ROLLOFF_35: return 1;
    case ROLLOFF_25: return 2;
    case ROLLOFF_20: return 3;
    default: return 0;  // not reported: counts as 0.35
    }
}

double rollOffFactor(int code) {
    static constexpr double factors[] = {0.35, 0.35, 0.25, 0.20, 0.15, 0.10, 0.05};
    return code >= 0 && code <= 6 ? factors[code] : 0.35;
}

int recordSwitch(uint32_t value, uint32_t on, uint32_t off) { return value == on ? 2 : (value == off ? 1 : 0); }

// One statistic of a FE_GET_PROPERTY answer: its global value (stat[0]) when the driver has one.
bool statValue(const dtv_property& p, uint8_t scale, dtv_stats& out) {
    if (p.u.st.len == 0 || p.u.st.stat[0].scale != scale) return false;
    out = p.u.st.stat[0];
    return true;
}

}  // namespace

struct LinuxDvbTuner::Filter {
    struct Shared {
        const DvbSeam* seam = nullptr;
        int fd = -1;
        StreamCallback callback = nullptr;
        std::atomic<bool> stop{false};
        std::atomic<bool>* deviceGone = nullptr;  // the tuner's: set when the device went away
    };
    std::shared_ptr<Shared> shared;
    std::thread thread;

    static void run(std::shared_ptr<Shared> s) {
        // Whole packets are handed on; a partial packet waits for the rest.
        std::vector<uint8_t> buffer(size_t(kPacketSize) * kChunkPackets * 32);
        size_t have = 0;
        while (!s->stop.load()) {
            pollfd p{s->fd, POLLIN, 0};
            const int ready = s->seam->poll(&p, 1, 100);
            // The device went away (unplugged, driver unloaded): nothing will come any more.
            if (ready < 0 && errno == EBADF) break;
            if (ready > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(p.revents & POLLIN)) break;
            if (ready <= 0 || !(p.revents & POLLIN)) continue;
            const ssize_t n = s->seam->read(s->fd, buffer.data() + have, buffer.size() - have);
            if (n < 0) {
                if (errno == ENODEV || errno == EBADF) break;
                if (errno == EOVERFLOW) have = 0;  // the kernel's buffer ran over: resynchronise
                continue;
            }
            have += size_t(n);
            size_t at = 0;
            while (at < have && buffer[at] != 0x47) ++at;  // packets start at a sync byte
            while (!s->stop.load() && have - at >= size_t(kPacketSize)) {
                const size_t packets = std::min<size_t>((have - at) / kPacketSize, kChunkPackets);
                s->callback(buffer.data() + at, int32_t(packets * kPacketSize));
                at += packets * kPacketSize;
            }
            std::memmove(buffer.data(), buffer.data() + at, have - at);
            have -= at;
        }
        if (!s->stop.load() && s->deviceGone) s->deviceGone->store(true);
        s->seam->ioctl(s->fd, DMX_STOP, nullptr);
        s->seam->close(s->fd);
    }

    ~Filter() {
        shared->stop.store(true);
        if (!thread.joinable()) return;
        // Deleted from inside its own callback: the thread ends by itself after that callback.
        if (thread.get_id() == std::this_thread::get_id()) thread.detach();
        else thread.join();
    }
};

const std::vector<int32_t>& LinuxDvbTuner::commonSymbolRates() {
    static const std::vector<int32_t> rates{27500000, 22000000, 30000000, 45000000, 7200000};
    return rates;
}

int LinuxDvbTuner::lockTimeoutMs(int32_t symbolRateSps) {
    const double rate = std::max(1.0, double(symbolRateSps));
    return int(std::clamp(1200.0 + 4.0e9 / rate, 1500.0, 30000.0));
}

int32_t LinuxDvbTuner::captureRangeKhz(int32_t symbolRateSps) {
    return std::clamp(symbolRateSps / 4000, 1000, 5000);
}

LinuxDvbTuner::LinuxDvbTuner(const DvbSeam& seam) : seam_(seam) {
    const char* log = std::getenv("SKALVION_DVB_LOG");
    log_ = log && *log && std::strcmp(log, "0") != 0;
}

LinuxDvbTuner::~LinuxDvbTuner() { stopDevice(); }

std::string LinuxDvbTuner::lastError() const {
    if (gone()) return "tuner is gone";
    std::lock_guard lock(mutex_);
    return error_;
}

bool LinuxDvbTuner::gone() const { return gone_.load(); }

bool LinuxDvbTuner::relativeReadings() const {
    std::lock_guard lock(mutex_);
    return relative_;
}

int LinuxDvbTuner::strengthCacheMs(const std::string& name) {
    // Montage demodulators with the TS2020/M88TS2022 tuner: the tuner driver measures its gain
    // in a work item every 2 s and both the v5 and the v3 strength read that value.
    for (const char* caching : {"M88DS3103", "M88RS6000", "DS3000"})
        if (name.find(caching) != std::string::npos) return 2000;
    return 0;
}

void LinuxDvbTuner::noteFailure() {
    if (errno == ENODEV || errno == EBADF) gone_.store(true);
}

// ---- devices -----------------------------------------------------------------------------------

void LinuxDvbTuner::enumerate() {
    devices_.clear();
    enumerated_ = true;
    char path[64];
    for (int adapter = 0; adapter < 16; ++adapter) {
        for (int frontend = 0; frontend < 4; ++frontend) {
            std::snprintf(path, sizeof path, "/dev/dvb/adapter%d/frontend%d", adapter, frontend);
            // Read-only: allowed beside another program that tunes it.
            const int fd = seam_.open(path, O_RDONLY | O_NONBLOCK);
            if (fd < 0) continue;
            dvb_frontend_info info;
            std::memset(&info, 0, sizeof info);
            bool satellite = false;
            if (seam_.ioctl(fd, FE_GET_INFO, &info) == 0) {
                dtv_property p = property(DTV_ENUM_DELSYS);
                dtv_properties ps{1, &p};
                if (seam_.ioctl(fd, FE_GET_PROPERTY, &ps) == 0) {
                    for (uint32_t i = 0; i < p.u.buffer.len && i < sizeof p.u.buffer.data; ++i)
                        satellite |= p.u.buffer.data[i] == SYS_DVBS || p.u.buffer.data[i] == SYS_DVBS2;
                } else {
                    satellite = info.type == FE_QPSK;  // a kernel older than the delivery-system list
                }
            }
            seam_.close(fd);
            if (!satellite) continue;
            Device d;
            d.adapter = adapter;
            d.frontend = frontend;
            info.name[sizeof info.name - 1] = 0;
            d.name = std::string(info.name) + " (adapter" + std::to_string(adapter) + "/frontend" +
                     std::to_string(frontend) + ")";
            // No read-write open here: the first writer wakes the frontend (the driver's init,
            // firmware, LNB supply) and its close powers it down again.
            devices_.push_back(d);
        }
    }
}

int32_t LinuxDvbTuner::checkForDvb(const char* logPath) {
    std::lock_guard lock(mutex_);
    enumerate();
    if (devices_.empty()) return 0;
    FILE* log = std::fopen(logPath, "wb");
    if (!log) return 0;
    for (size_t i = 0; i < devices_.size(); ++i)
        std::fprintf(log, "Device %zu\r\n  Name: %s\r\n  Bus: Linux DVB\r\n  Status: found\r\n", i,
                     devices_[i].name.c_str());
    std::fclose(log);
    return int32_t(devices_.size());
}

int32_t LinuxDvbTuner::startDevice(int32_t device) {
    Filters old;
    {
        std::lock_guard lock(mutex_);
        old = detachDevice();
    }
    old.clear();  // the reader threads end outside the lock: a last callback may call in
    std::lock_guard lock(mutex_);
    if (!enumerated_) enumerate();
    if (device < 0 || device >= int32_t(devices_.size())) {
        error_ = "no DVB-S/S2 frontend number " + std::to_string(device);
        return 0;
    }
    const Device& d = devices_[size_t(device)];
    char path[64];
    std::snprintf(path, sizeof path, "/dev/dvb/adapter%d/frontend%d", d.adapter, d.frontend);
    const int fd = seam_.open(path, O_RDWR | O_NONBLOCK);
    if (fd < 0) {
        const int e = errno;
        error_ = std::string(path) + ": " +
                 (e == EBUSY ? "used by another program (" + std::string(std::strerror(e)) + ")" : std::strerror(e));
        std::fprintf(stderr, "StreamReader-linuxdvb: cannot start %s\n", error_.c_str());
        return 0;
    }
    frontendFd_ = fd;
    device_ = device;
    error_.clear();

    dvb_frontend_info info;
    std::memset(&info, 0, sizeof info);
    const bool hasInfo = seam_.ioctl(fd, FE_GET_INFO, &info) == 0;
    multistream_ = hasInfo && (info.caps & FE_CAN_MULTISTREAM);
    inversionAuto_ = hasInfo && (info.caps & FE_CAN_INVERSION_AUTO);
    info.name[sizeof info.name - 1] = 0;
    strengthCacheMs_ = strengthCacheMs(info.name);
    partialStatus_ = false;
    strengthPending_ = false;
    relative_ = false;
    gone_.store(false);
    lockedSystem_.clear();
    dtv_property p = property(DTV_ENUM_DELSYS);
    dtv_properties ps{1, &p};
    dvbs2_ = false;
    if (seam_.ioctl(fd, FE_GET_PROPERTY, &ps) == 0)
        for (uint32_t i = 0; i < p.u.buffer.len && i < sizeof p.u.buffer.data; ++i)
            dvbs2_ |= p.u.buffer.data[i] == SYS_DVBS2;
    // A kernel that does not know a property answers EINVAL: asking is a safe probe.
    p = property(DTV_SCRAMBLING_SEQUENCE_INDEX);
    scrambling_ = dvbs2_ && seam_.ioctl(fd, FE_GET_PROPERTY, &ps) == 0;
    // A driver without v5 statistics answers with none (length 0): its readings are the v3 ones.
    p = property(DTV_STAT_SIGNAL_STRENGTH);
    relative_ = seam_.ioctl(fd, FE_GET_PROPERTY, &ps) == 0 && p.u.st.len == 0;

    voltage_ = tone_ = -1;
    tuned_ = Tuned{};
    plsGold_ = 0;
    streamId_ = NO_STREAM_ID_FILTER;
    return 1;
}

LinuxDvbTuner::Filters LinuxDvbTuner::detachDevice() {
    Filters stopped = filters_.takeAll();
    for (auto& [id, filter] : stopped) filter->shared->stop.store(true);
    if (frontendFd_ >= 0) seam_.close(frontendFd_);
    frontendFd_ = -1;
    device_ = -1;
    tuned_ = Tuned{};
    return stopped;
}

int32_t LinuxDvbTuner::stopDevice() {
    Filters stopped;
    {
        std::lock_guard lock(mutex_);
        stopped = detachDevice();
    }
    stopped.clear();  // joins the readers outside the lock: a last callback may call in
    return 1;
}

int32_t LinuxDvbTuner::caps() {
    std::lock_guard lock(mutex_);
    if (!started()) return 0;
    // Level readings and blind searches work, by the approximations of RFScan and BLScan.
    int32_t caps = kCapSignalEx | kCapDiseqc10 | kCapDiseqc1x | kCapRfScan | kCapRfScanApprox | kCapBlScan |
                   kCapBlScanApprox | kCapSignalInfo;
    if (multistream_) caps |= kCapMisSel;
    if (scrambling_) caps |= kCapPlsSel;
    if (relative_) caps |= kCapRelativeMeters;
    return caps;
}

// ---- tuning ------------------------------------------------------------------------------------

bool LinuxDvbTuner::setSec(const IfPlan& plan) {
    const int voltage = plan.polarization == 0 ? SEC_VOLTAGE_18 : SEC_VOLTAGE_13;
    const int tone = plan.highBand ? SEC_TONE_ON : SEC_TONE_OFF;
    bool changed = false;
    if (voltage != voltage_) {
        if (seam_.ioctl(frontendFd_, FE_SET_VOLTAGE, ioctlValue(unsigned(voltage))) != 0) return false;
        voltage_ = voltage;
        changed = true;
    }
    if (tone != tone_) {
        if (seam_.ioctl(frontendFd_, FE_SET_TONE, ioctlValue(unsigned(tone))) != 0) return false;
        tone_ = tone;
        changed = true;
    }
    if (changed) seam_.sleepMs(kSecSettleMs);
    return true;
}

bool LinuxDvbTuner::tune(const IfPlan& plan, int32_t symbolRateSps, uint32_t system) {
    // A tuner that caches its strength still shows the previous frequency's (or none) after a
    // retune: what it shows now tells its next refresh.
    if (strengthCacheMs_ > 0) {
        strengthBefore_ = {FE_SCALE_NOT_AVAILABLE, 0};
        readStrength(strengthBefore_.first, strengthBefore_.second);
    }
    if (!setSec(plan)) {
        noteFailure();
        return false;
    }
    dtv_property clear = property(DTV_CLEAR);
    dtv_properties clearCmd{1, &clear};
    if (seam_.ioctl(frontendFd_, FE_SET_PROPERTY, &clearCmd) != 0) {
        noteFailure();
        return false;
    }

    std::vector<dtv_property> props;
    // Some demodulators load a register table a delivery system and find only its carriers.
    props.push_back(property(DTV_DELIVERY_SYSTEM, system));
    props.push_back(property(DTV_FREQUENCY, uint32_t(plan.ifKhz)));  // kHz on satellite
    props.push_back(property(DTV_SYMBOL_RATE, uint32_t(symbolRateSps)));
    props.push_back(property(DTV_INNER_FEC, FEC_AUTO));
    // The driver knows how its board wires I and Q: the LNB's mirrored spectrum (an oscillator
    // above the band) is forced only on a driver that cannot find the inversion itself.
    props.push_back(property(DTV_INVERSION, inversionAuto_ ? INVERSION_AUTO
                                                           : (plan.sign < 0 ? INVERSION_ON : INVERSION_OFF)));
    if (system == SYS_DVBS2) {
        props.push_back(property(DTV_ROLLOFF, ROLLOFF_AUTO));
        props.push_back(property(DTV_PILOT, PILOT_AUTO));
    }
    if (multistream_) props.push_back(property(DTV_STREAM_ID, streamId_));
    if (scrambling_) props.push_back(property(DTV_SCRAMBLING_SEQUENCE_INDEX, uint32_t(plsGold_)));
    props.push_back(property(DTV_TUNE));
    dtv_properties cmd{uint32_t(props.size()), props.data()};
    if (seam_.ioctl(frontendFd_, FE_SET_PROPERTY, &cmd) != 0) {
        noteFailure();
        return false;
    }

    tuned_ = Tuned{};
    tuned_.active = true;
    tuned_.plan = plan;
    tuned_.freqKhz = plan.rfKhz(plan.ifKhz);
    tuned_.symbolRateSps = symbolRateSps;
    tuned_.system = system;
    strengthPending_ = strengthCacheMs_ > 0;
    lastPostErrors_ = lastPostBits_ = lastPreErrors_ = lastPreBits_ = 0;
    return true;
}

uint32_t LinuxDvbTuner::readStatus() {
    fe_status_t status = FE_NONE;
    if (seam_.ioctl(frontendFd_, FE_READ_STATUS, &status) != 0) {
        noteFailure();
        return 0;
    }
    const uint32_t s = uint32_t(status);
    if ((s & FE_HAS_CARRIER) && !(s & FE_HAS_LOCK)) partialStatus_ = true;
    return s;
}

LinuxDvbTuner::Wait LinuxDvbTuner::waitForLock(int32_t symbolRateSps) {
    const int64_t start = seam_.nowMs();
    const int timeout = lockTimeoutMs(symbolRateSps);
    uint32_t seen = 0;  // every status bit seen during the wait, for the log
    for (;;) {
        const uint32_t status = readStatus();
        seen |= status;
        if (log_ && (status & FE_HAS_LOCK || seam_.nowMs() - start >= timeout))
            std::fprintf(stderr, "StreamReader-linuxdvb: status 0x%02x (bits seen 0x%02x) after %lld ms of %d\n", status,
                         seen, static_cast<long long>(seam_.nowMs() - start), timeout);
        if (status & FE_HAS_LOCK) return Wait::Locked;
        if (gone()) return Wait::NoCarrier;
        const int64_t waited = seam_.nowMs() - start;
        if (waited >= timeout) return (status & FE_HAS_CARRIER) || !partialStatus_ ? Wait::NoLock : Wait::NoCarrier;
        // No carrier found after a third of the time, on a driver that reports the carrier
        // before the lock: there is nothing to lock at this rate. A driver that sets all its
        // bits at lock only gets the whole time.
        if (partialStatus_ && waited >= timeout / 3 && !(status & FE_HAS_CARRIER)) return Wait::NoCarrier;
        seam_.sleepMs(kStatusPollMs);
    }
}

std::vector<uint32_t> LinuxDvbTuner::systemsFor(int32_t freqKhz, int32_t polarization, int standard) const {
    if (!dvbs2_ || standard == 1) return {SYS_DVBS};
    if (standard == 2) return {SYS_DVBS2};
    // Not known: the one that locked here before first, else DVB-S2 (most carriers today).
    auto it = lockedSystem_.find({(freqKhz + 500) / 1000, polarization});
    if (it != lockedSystem_.end() && it->second == SYS_DVBS) return {SYS_DVBS, SYS_DVBS2};
    return {SYS_DVBS2, SYS_DVBS};
}

int LinuxDvbTuner::tuneAndLock(const IfPlan& plan, int32_t freqKhz, int32_t symbolRateSps,
                               const std::vector<uint32_t>& systems) {
    for (uint32_t system : systems) {
        if (log_)
            std::fprintf(stderr, "StreamReader-linuxdvb: tune %s IF %d kHz %d S/s, %s, tone %s\n",
                         system == SYS_DVBS ? "DVB-S" : "DVB-S2", plan.ifKhz, symbolRateSps,
                         plan.polarization == 0 ? "18 V" : "13 V", plan.highBand ? "on" : "off");
        if (!tune(plan, symbolRateSps, system)) {
            if (log_) std::fprintf(stderr, "StreamReader-linuxdvb: tune refused: %s\n", std::strerror(errno));
            return -1;
        }
        tuned_.freqKhz = freqKhz;
        const Wait w = waitForLock(symbolRateSps);
        if (gone()) return -1;  // the device went away while it was waited for
        if (w == Wait::Locked) {
            lockedSystem_[{(freqKhz + 500) / 1000, plan.polarization}] = system;
            return 1;
        }
        if (w == Wait::NoCarrier) return 0;  // no carrier at all: no other system will lock
    }
    return 0;
}

bool LinuxDvbTuner::readStrength(int& scale, int64_t& value) {
    dtv_property p = property(DTV_STAT_SIGNAL_STRENGTH);
    dtv_properties ps{1, &p};
    if (seam_.ioctl(frontendFd_, FE_GET_PROPERTY, &ps) != 0) {
        noteFailure();
        return false;
    }
    if (p.u.st.len > 0) {  // the driver keeps v5 statistics (scale 0: none measured yet)
        scale = p.u.st.stat[0].scale;
        value = scale == FE_SCALE_DECIBEL ? p.u.st.stat[0].svalue : int64_t(p.u.st.stat[0].uvalue);
        return scale == FE_SCALE_DECIBEL || scale == FE_SCALE_RELATIVE;
    }
    // No v5 statistics: the v3 reading, on the driver's own scale.
    uint16_t strength = 0;
    if (seam_.ioctl(frontendFd_, FE_READ_SIGNAL_STRENGTH, &strength) != 0) {
        noteFailure();
        return false;
    }
    relative_ = true;
    scale = -1;
    value = strength;
    return true;
}

bool LinuxDvbTuner::readLevel(double* levelDbm) {
    int scale = FE_SCALE_NOT_AVAILABLE;
    int64_t value = 0;
    if (strengthPending_) {
        // The first reading since a retune on a tuner that caches its strength: readings equal
        // to the one before the retune are discarded until the tuner refreshes, for at most one
        // refresh period (after that the level really is the same).
        strengthPending_ = false;
        const int64_t start = seam_.nowMs();
        for (;;) {
            scale = FE_SCALE_NOT_AVAILABLE;
            value = 0;
            readStrength(scale, value);
            if (gone() || scale != strengthBefore_.first || value != strengthBefore_.second ||
                seam_.nowMs() - start >= strengthCacheMs_ + kStrengthPollMs)
                break;
            seam_.sleepMs(kStrengthPollMs);
        }
    }
    if (!readStrength(scale, value)) return false;
    if (log_)
        std::fprintf(stderr, "StreamReader-linuxdvb: strength %lld (%s) at IF %d kHz\n", static_cast<long long>(value),
                     scale == FE_SCALE_DECIBEL ? "0.001 dBm" : (scale == FE_SCALE_RELATIVE ? "relative" : "v3"),
                     tuned_.plan.ifKhz);
    if (scale == FE_SCALE_DECIBEL) {
        *levelDbm = double(value) / 1000.0;  // 0.001 dBm
        return true;
    }
    // A relative AGC reading (0..65535) has no calibration: spread it over the span of a
    // satellite tuner's input.
    *levelDbm = kRelativeLowDbm + kRelativeSpanDb * double(std::clamp<int64_t>(value, 0, 65535)) / 65535.0;
    return true;
}

bool LinuxDvbTuner::readSignal(double* snrDb, double* ber, double* preBer) {
    dtv_property p[5] = {property(DTV_STAT_CNR), property(DTV_STAT_POST_ERROR_BIT_COUNT),
                         property(DTV_STAT_POST_TOTAL_BIT_COUNT), property(DTV_STAT_PRE_ERROR_BIT_COUNT),
                         property(DTV_STAT_PRE_TOTAL_BIT_COUNT)};
    dtv_properties ps{5, p};
    if (seam_.ioctl(frontendFd_, FE_GET_PROPERTY, &ps) != 0) {
        noteFailure();
        return false;
    }
    if (p[0].u.st.len == 0) {
        // No v5 statistics: the v3 SNR on the driver's own scale, taken as relative; no BER
        // (the v3 count has no defined period).
        uint16_t snr = 0;
        if (seam_.ioctl(frontendFd_, FE_READ_SNR, &snr) != 0) {
            noteFailure();
            return false;
        }
        relative_ = true;
        if (snrDb) *snrDb = kRelativeSnrSpanDb * double(snr) / 65535.0;
        if (ber) *ber = 0.0;
        if (preBer) *preBer = 0.0;
        return true;
    }
    dtv_stats cnr;
    if (!statValue(p[0], FE_SCALE_DECIBEL, cnr)) return false;  // unavailable (no lock) or uncalibrated
    if (snrDb) *snrDb = double(cnr.svalue) / 1000.0;

    // Error rates over the bits counted since the last reading (the counters only grow).
    auto rate = [](const dtv_property& errors, const dtv_property& total, uint64_t& lastErrors, uint64_t& lastBits,
                   double& out) {
        dtv_stats e, t;
        if (!statValue(errors, FE_SCALE_COUNTER, e) || !statValue(total, FE_SCALE_COUNTER, t)) return false;
        if (t.uvalue < lastBits || e.uvalue < lastErrors) lastBits = lastErrors = 0;  // counters restarted
        const uint64_t bits = t.uvalue - lastBits, errs = e.uvalue - lastErrors;
        if (bits == 0) return false;
        out = double(errs) / double(bits);
        lastBits = t.uvalue;
        lastErrors = e.uvalue;
        return true;
    };
    double post = 0, pre = 0;
    const bool hasPost = rate(p[1], p[2], lastPostErrors_, lastPostBits_, post);
    const bool hasPre = rate(p[3], p[4], lastPreErrors_, lastPreBits_, pre);
    if (ber) *ber = hasPost ? post : (hasPre ? pre : 0.0);
    if (preBer) *preBer = hasPre ? pre : 0.0;
    return true;
}

void LinuxDvbTuner::fillRecord(SignalInfoRec* r) {
    dtv_property p[9] = {property(DTV_DELIVERY_SYSTEM), property(DTV_FREQUENCY), property(DTV_SYMBOL_RATE),
                         property(DTV_MODULATION),      property(DTV_INNER_FEC), property(DTV_INVERSION),
                         property(DTV_ROLLOFF),         property(DTV_PILOT),     property(DTV_STREAM_ID)};
    dtv_properties ps{9, p};
    const bool known = seam_.ioctl(frontendFd_, FE_GET_PROPERTY, &ps) == 0;
    const uint32_t delsys = known ? p[0].u.data : uint32_t(SYS_UNDEFINED);
    const bool s2 = delsys == SYS_DVBS2;

    r->Locked = 1;
    r->FreqKhz = known && p[1].u.data ? tuned_.plan.rfKhz(p[1].u.data) : tuned_.freqKhz;
    r->PolCode = tuned_.plan.polarization;
    r->SymbolRate = int32_t(known && p[2].u.data ? p[2].u.data : uint32_t(tuned_.symbolRateSps));
    r->Standard = delsys == SYS_DVBS ? 1 : (s2 ? 2 : 0);
    Modulation modulation = Modulation::Qpsk;
    const bool hasModulation = known && modelModulation(p[3].u.data, modulation);
    r->Modulation = hasModulation && r->Standard ? modcod::recordModulation(s2 ? DvbSystem::S2 : DvbSystem::S, modulation)
                                                 : 0;
    r->Fec = known ? recordFec(p[4].u.data) : 0;
    r->Inversion = known ? recordSwitch(p[5].u.data, INVERSION_ON, INVERSION_OFF) : 0;
    r->RollOff = known && s2 ? recordRollOff(p[6].u.data) : (r->Standard == 1 ? 1 : 0);
    r->Pilot = known && s2 ? recordSwitch(p[7].u.data, PILOT_ON, PILOT_OFF) : 0;
    r->Frame = 0;     // the API does not report the frame length
    r->ModeFlag = 0;  // nor the coding mode
    r->StreamType = 0;
    // Mainline drivers cannot list a carrier's input streams: only the one selected is known.
    std::fill(std::begin(r->StreamIds), std::end(r->StreamIds), uint8_t(0));
    const uint32_t stream = known ? p[8].u.data : NO_STREAM_ID_FILTER;
    r->StreamCount = multistream_ && streamId_ != NO_STREAM_ID_FILTER && stream < 256 ? 1 : 0;
    if (r->StreamCount) r->StreamIds[0] = uint8_t(stream);
    r->Issyi = r->Npd = 0;
    r->Reserved[0] = r->Reserved[1] = 0;
    r->CarrierWidthKhz = int32_t(std::lround(double(r->SymbolRate) * (1.0 + rollOffFactor(r->RollOff)) / 1000.0));
    r->BitRate = hasModulation && r->Fec && r->Standard
                     ? int32_t(std::lround(modcod::usefulBitRate(s2 ? DvbSystem::S2 : DvbSystem::S, modulation, r->Fec,
                                                                 double(r->SymbolRate), false, r->Pilot == 2)))
                     : 0;
    double level = 0;
    r->LevelDbm = readLevel(&level) ? int32_t(std::lround(level)) : 0;
    double snr = 0, ber = 0, preBer = 0;
    if (readSignal(&snr, &ber, &preBer)) {
        r->Snr = snr;
        r->Ber = ber;
        r->PreBer = preBer;
    }
}

int32_t LinuxDvbTuner::setChannel(int32_t freqKhz, int32_t symbolRateSps, int32_t polarization, int32_t lof1Khz,
                                  int32_t lof2Khz, int32_t lofSwitchKhz) {
    std::lock_guard lock(mutex_);
    if (!started() || symbolRateSps <= 0) return 0;
    const IfPlan plan = resolveLnbIf<int32_t>(freqKhz, polarization, lof1Khz, lof2Khz, lofSwitchKhz);
    // The call does not say the delivery system: each is tried until one locks.
    return tuneAndLock(plan, freqKhz, symbolRateSps, systemsFor(freqKhz, polarization, 0)) >= 0 ? 1 : 0;
}

int32_t LinuxDvbTuner::getSignal(float* snrDb, float* ber) {
    std::lock_guard lock(mutex_);
    if (!started() || !tuned_.active || !locked()) return 0;
    double snr = 0, rate = 0;
    if (!readSignal(&snr, &rate, nullptr)) return 0;
    if (snrDb) *snrDb = float(snr);
    if (ber) *ber = float(rate);
    return 1;
}

int32_t LinuxDvbTuner::getSignalEx(uint8_t* locked, uint8_t* qualityPercent, int32_t* levelDbm, float* snrDb,
                                   float* ber) {
    std::lock_guard lock(mutex_);
    if (!started() || !tuned_.active) return 0;
    const bool isLocked = (readStatus() & FE_HAS_LOCK) != 0;
    double snr = 0, rate = 0.5, level = 0;
    if (isLocked && !readSignal(&snr, &rate, nullptr)) snr = 0, rate = 0.5;
    readLevel(&level);
    if (locked) *locked = isLocked ? 1 : 0;
    // Quality: the carrier-to-noise ratio over a 0..20 dB span.
    if (qualityPercent) *qualityPercent = uint8_t(isLocked ? std::clamp(std::lround(5.0 * snr), 0L, 100L) : 0);
    if (levelDbm) *levelDbm = int32_t(std::lround(level));
    if (snrDb) *snrDb = float(snr);
    if (ber) *ber = float(rate);
    return 1;
}

int32_t LinuxDvbTuner::signalInfo(SignalInfoRec* record) {
    std::lock_guard lock(mutex_);
    if (!started() || !tuned_.active || !record) return 0;
    if (locked()) {
        fillRecord(record);
    } else {
        record->Locked = 0;
        record->FreqKhz = tuned_.freqKhz;
    }
    return 1;
}

int32_t LinuxDvbTuner::rfScan(int32_t freqKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz,
                              int32_t lofSwitchKhz, double* levelDbm) {
    std::lock_guard lock(mutex_);
    if (!started() || !levelDbm) return 0;
    const IfPlan plan = resolveLnbIf<int32_t>(freqKhz, polarization, lof1Khz, lof2Khz, lofSwitchKhz);
    const IfPlan& now = tuned_.plan;
    // At the tuned carrier the level is read as it is: retuning would drop its lock.
    const bool here = tuned_.active && now.ifKhz == plan.ifKhz && now.highBand == plan.highBand &&
                      now.polarization == plan.polarization;
    if (!here) {
        if (!tune(plan, kLevelProbeRateSps, dvbs2_ ? SYS_DVBS2 : SYS_DVBS)) return 0;
        tuned_.freqKhz = freqKhz;
        tuned_.dummy = true;
        readStatus();  // the kernel has taken the retune and the tuner's AGC has settled
    }
    return readLevel(levelDbm) ? 1 : 0;
}

int32_t LinuxDvbTuner::blindScan(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz,
                                 int32_t lof2Khz, int32_t lofSwitchKhz, int32_t rateSps, int32_t standard,
                                 SignalInfoRec* record) {
    std::lock_guard lock(mutex_);
    if (!started() || !record) return 0;
    if (standard < 0 || standard > 2) {  // not a satellite standard: nothing to find
        record->Locked = 0;
        return 1;
    }
    const std::vector<uint32_t> systems = systemsFor(freqKhz, polarization, standard);
    const IfPlan centre = resolveLnbIf<int32_t>(freqKhz, polarization, lof1Khz, lof2Khz, lofSwitchKhz);
    const int32_t band = searchBandKhz < 0 ? -searchBandKhz : searchBandKhz;

    std::vector<int32_t> rates;
    if (rateSps >= kLowestHintSps) rates.push_back(rateSps);
    for (int32_t r : commonSymbolRates())
        if (rates.empty() || std::abs(double(r) - double(rates.front())) > 0.03 * double(r)) rates.push_back(r);

    // Nearest offsets first: ring k tries +k and -k capture ranges of each rate.
    for (int ring = 0;; ++ring) {
        bool anyInBand = false;
        for (int32_t rate : rates) {
            const int64_t step = int64_t(ring) * captureRangeKhz(rate);
            if (step > band) continue;
            anyInBand = true;
            for (int side : {1, -1}) {
                if (ring == 0 && side < 0) continue;
                IfPlan plan = centre;
                const int64_t ifKhz = int64_t(centre.ifKhz) + centre.sign * side * step;
                if (ifKhz <= 0) continue;
                plan.ifKhz = int32_t(ifKhz);
                const int locked = tuneAndLock(plan, freqKhz, rate, systems);
                if (locked < 0) return 0;
                if (locked > 0) {
                    fillRecord(record);
                    return 1;
                }
            }
        }
        if (!anyInBand) break;
    }
    record->Locked = 0;
    return 1;
}

int32_t LinuxDvbTuner::iqScan(int32_t, uint8_t*, int32_t) {
    return 0;  // the DVB API has no interface for constellation samples
}

int32_t LinuxDvbTuner::plsSelect(uint8_t mode, int32_t code) {
    std::lock_guard lock(mutex_);
    if (!started() || !scrambling_) return 0;
    int gold;
    if (mode == 0) gold = plsRootToGold(code);  // -1: a root that never occurs
    else if (mode == 1 || mode == 2) gold = code >= 0 && code < (1 << 18) - 1 ? code : -1;
    else gold = -1;
    if (gold < 0) return 0;
    plsGold_ = gold;  // sent with the next tune
    return 1;
}

int32_t LinuxDvbTuner::misSelect(int32_t enable, uint8_t streamId, uint8_t) {
    std::lock_guard lock(mutex_);
    if (!started() || !multistream_) return 0;
    const uint32_t id = enable ? streamId : NO_STREAM_ID_FILTER;
    if (id == streamId_) return 1;
    streamId_ = id;
    // The stream filter is a tuning parameter: a tuned carrier is tuned again with it.
    if (tuned_.active && !tuned_.dummy) {
        const Tuned before = tuned_;
        if (!tune(before.plan, before.symbolRateSps, before.system)) return 0;
        tuned_.freqKhz = before.freqKhz;
        waitForLock(before.symbolRateSps);
    }
    return 1;
}

int32_t LinuxDvbTuner::sendDiseqc(const uint8_t* message, int32_t length) {
    std::lock_guard lock(mutex_);
    if (!started() || !message || length < 3 || length > 6) return 0;
    if (voltage_ < 0) {  // the bus needs the LNB supply
        if (seam_.ioctl(frontendFd_, FE_SET_VOLTAGE, ioctlValue(SEC_VOLTAGE_13)) != 0) return 0;
        voltage_ = SEC_VOLTAGE_13;
        seam_.sleepMs(kSecSettleMs);
    }
    const bool toneWasOn = tone_ == SEC_TONE_ON;
    if (seam_.ioctl(frontendFd_, FE_SET_TONE, ioctlValue(SEC_TONE_OFF)) != 0) return 0;
    tone_ = SEC_TONE_OFF;
    seam_.sleepMs(kDiseqcQuietMs);
    dvb_diseqc_master_cmd cmd;
    std::memset(&cmd, 0, sizeof cmd);
    std::memcpy(cmd.msg, message, size_t(length));
    cmd.msg_len = uint8_t(length);
    const bool sent = seam_.ioctl(frontendFd_, FE_DISEQC_SEND_MASTER_CMD, &cmd) == 0;
    seam_.sleepMs(kDiseqcQuietMs);
    if (toneWasOn && seam_.ioctl(frontendFd_, FE_SET_TONE, ioctlValue(SEC_TONE_ON)) == 0) tone_ = SEC_TONE_ON;
    return sent ? 1 : 0;
}

// ---- transport stream --------------------------------------------------------------------------

int32_t LinuxDvbTuner::setFilter(int32_t pid, StreamCallback callback, int32_t* handle) {
    std::lock_guard lock(mutex_);
    if (!started() || !callback || !handle || pid != kWholeStreamPid || !tuned_.active || !locked()) return 0;
    const Device& d = devices_[size_t(device_)];
    char path[64];
    // The demux of the same number as the frontend, else the adapter's first: adapters with
    // several frontends often have one demux that the frontend in use feeds.
    std::snprintf(path, sizeof path, "/dev/dvb/adapter%d/demux%d", d.adapter, d.frontend);
    int fd = seam_.open(path, O_RDWR | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT && d.frontend != 0) {
        std::snprintf(path, sizeof path, "/dev/dvb/adapter%d/demux0", d.adapter);
        fd = seam_.open(path, O_RDWR | O_NONBLOCK);
    }
    if (fd < 0) return 0;
    // Room for about a second of a 60 Mbit/s stream between two reads.
    seam_.ioctl(fd, DMX_SET_BUFFER_SIZE, ioctlValue(8u << 20));
    dmx_pes_filter_params params;
    std::memset(&params, 0, sizeof params);
    params.pid = kWholeStreamPid;  // the whole transport stream
    params.input = DMX_IN_FRONTEND;
    params.output = DMX_OUT_TSDEMUX_TAP;  // packets read back from this demux handle
    params.pes_type = DMX_PES_OTHER;
    params.flags = DMX_IMMEDIATE_START;
    if (seam_.ioctl(fd, DMX_SET_PES_FILTER, &params) != 0) {
        seam_.close(fd);
        return 0;
    }
    auto filter = std::make_unique<Filter>();
    filter->shared = std::make_shared<Filter::Shared>();
    filter->shared->seam = &seam_;
    filter->shared->fd = fd;
    filter->shared->callback = callback;
    filter->shared->deviceGone = &gone_;
    filter->thread = std::thread(&Filter::run, filter->shared);
    *handle = filters_.add(std::move(filter));
    return 1;
}

// The reader is joined outside the lock: its last callback may call us.
int32_t LinuxDvbTuner::deleteFilter(int32_t handle) { return filters_.remove(mutex_, handle); }
