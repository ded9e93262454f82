/*
 * Simulates the Linux DVB kernel interface (frontend, demux and dvr nodes) over a modelled sky, so
 * the back-end can run without hardware. The back-end calls static seam functions, and these
 * forward to the one instance in current_; the handlers that touch devices lock mutex_. open turns
 * a /dev/dvb path into a Handle under a made-up descriptor, ioctl hands it to the frontend or
 * demux code by node kind, and read fills buffers with generated TS packets. Properties are set
 * into a per-frontend cache, DTV_TUNE snapshots that cache in startTune and picks a carrier, and
 * status, statistics and streams then follow from the sky model and the clock. The clock is either
 * virtual, moved only by spend, or real. SEC calls are logged and move the switch ports, which
 * status compares with the tune.
 */
#include "FakeDvbCore.h"

#include <fcntl.h>
#include <linux/dvb/dmx.h>
#include <linux/dvb/frontend.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "CarrierInfo.h"
#include "Modcod.h"
#include "TsGenerator.h"

namespace {

// Symbol rate limits, both checked at DTV_TUNE and reported by FE_GET_INFO.
constexpr uint32_t kRateMinSps = 100000, kRateMaxSps = 67500000;
// Es/N0 below which the demodulator does not see a carrier at all, dB.
constexpr double kVisibleEsNoDb = -3.0;
// The demodulator holds a carrier down to this far below the decoder's threshold, dB.
constexpr double kLockMarginDb = 0.5;

// Turns a transponder record's FEC code into the kernel's FEC constant; any code without a case,
// including 0, is reported as FEC_AUTO.
uint32_t kernelFec(int recordFec) {
    switch (recordFec) {
    case 1: return FEC_1_2;
    case 2: return FEC_2_3;
    case 3: return FEC_3_4;
    case 4: return FEC_4_5;
    case 5: return FEC_5_6;
    case 6: return FEC_6_7;
    case 7: return FEC_7_8;
    case 8: return FEC_8_9;
    case 9: return FEC_9_10;
    case 12: return FEC_2_5;
    case 13: return FEC_3_5;
    default: return FEC_AUTO;
    }
}

// Modulations without a kernel constant in these headers are reported as QAM_AUTO.
uint32_t kernelModulation(Modulation m) {
    switch (m) {
    case Modulation::Qpsk: return QPSK;
    case Modulation::Psk8: return PSK_8;
    case Modulation::Apsk16: return APSK_16;
    case Modulation::Apsk32: return APSK_32;
    default: return QAM_AUTO;  // no number for it in these headers
    }
}

// The roll-off is a double, so it is matched within 1e-6: 0.35 gives ROLLOFF_35, while a value
// such as 0.30 matches none and gives ROLLOFF_AUTO.
uint32_t kernelRollOff(double r) {
    if (std::abs(r - 0.35) < 1e-6) return ROLLOFF_35;
    if (std::abs(r - 0.25) < 1e-6) return ROLLOFF_25;
    if (std::abs(r - 0.20) < 1e-6) return ROLLOFF_20;
    return ROLLOFF_AUTO;
}

// Follows the system-call convention the back-end expects: errno is set and -1 returned, so
// handlers can write return failWith(...).
int failWith(int error) {
    errno = error;
    return -1;
}

// A relative reading (0..65535) of a value over a span.
uint16_t relative(double value, double low, double high) {
    // Example: -60 dBm on -95..-25 is (35 / 70) = 0.5 of the span, and 0.5 * 65535 rounds to
    // 32768; values outside the span clamp to 0 or 65535.
    return uint16_t(std::lround(std::clamp((value - low) / (high - low), 0.0, 1.0) * 65535.0));
}

// The fake's relative scales: signal strength over a satellite tuner's input, -95 to -25 dBm;
// SNR over 0 to 20 dB.
constexpr double kStrengthLowDbm = -95.0, kStrengthHighDbm = -25.0, kSnrHighDb = 20.0;

}  // namespace

// The state of one (adapter, frontend) pair, shared by all handles opened on its frontend, demux
// and dvr nodes.
struct FakeDvbCore::Frontend {
    int adapter = 0, index = 0;
    FrontendTraits traits;
    // Set while a read-write open of the frontend is held; a second such open gets EBUSY until
    // close clears it.
    bool hasWriter = false;
    // Set by unplug and never cleared: new opens fail with ENOENT, ioctl and read on old handles
    // with ENODEV, and poll reports POLLERR | POLLHUP.
    bool unplugged = false;
    // Property cache: what the next DTV_TUNE uses.
    uint32_t delsys = SYS_DVBS2, freqKhz = 0, rate = 0, fec = FEC_AUTO, inversion = INVERSION_AUTO,
             rollOff = ROLLOFF_AUTO, pilot = PILOT_AUTO, modulation = QPSK, streamId = NO_STREAM_ID_FILTER, gold = 0,
             lna = LNA_AUTO;
    // The SEC outputs as they are now; status compares them with the lnb, band and polarization
    // taken at the tune.
    int voltage = SEC_VOLTAGE_OFF, tone = SEC_TONE_OFF;
    // The acquisition started by the last DTV_TUNE.
    bool tuned = false;
    // Times on the core's clock, in ms: the tune, and the moments the carrier bit and the full
    // lock appear.
    int64_t tunedAtMs = 0, carrierAtMs = 0, lockAtMs = 0;
    // -1 when the supply was off at the tune; the tune then finds nothing and status stays 0.
    int lnb = -1;
    bool highBand = false;
    int polarization = 0;
    // The cache values as they were at the tune; later property changes do not affect the running
    // acquisition.
    uint32_t ifKhz = 0, tunedDelsys = 0, tunedInversion = 0, tunedStream = 0;
    int carrier = -1;  // index in the band view; -1: nothing within the pull-in range
    // Whether the chosen carrier can lock: system, inversion, gold code and Es/N0 margin all fit.
    bool lockable = false;
    // Offsets added to the frequency and symbol rate that getProperty reports once locked.
    double freqErrorKhz = 0, rateErrorSps = 0;
    // Error counters since the tune.
    double bits = 0, postErrors = 0, preErrors = 0;
    // The time up to which bits and errors are counted; fillStats moves it forward.
    int64_t countedToMs = 0;
    // The tuner's strength reading as last refreshed (strengthRefreshMs): the refresh period it
    // belongs to (-1: none yet) and the level, NaN when it measured nothing.
    int64_t strengthPeriod = -1;
    double strengthDbm = std::nan("");

    // A non-negative traits.demux makes the frontend use that demux number; otherwise it uses its
    // own frontend index.
    int demuxIndex() const { return traits.demux >= 0 ? traits.demux : index; }
};

// Each profile starts from the default traits and changes some of them; out is written only for a
// known name, so on false it keeps what it held.
bool FakeDvbCore::FrontendTraits::profile(const std::string& name, FrontendTraits& out) {
    FrontendTraits t;
    if (name == "generous") {
        // every default
    } else if (name == "m88ds3103") {
        // Montage M88DS3103 with the TS2020 tuner: a register table a delivery system, all status
        // bits from one lock register, CNR and post-FEC counters only, strength from the tuner's
        // statistics work every 2 s, no input stream filter.
        t.name = "Montage Technology M88DS3103";
        // Lock only when the tuned system equals the carrier's system (see startTune).
        t.perSystemLock = true;
        t.partialStatus = false;
        // Strength is then measured once every 2000 ms, see refreshStrength.
        t.strengthRefreshMs = 2000;
        t.preErrorCounters = false;
        t.multistream = false;
    } else if (name == "stv090x") {
        // ST STV0900/STV0903: automatic DVB-S/DVB-S2 search, status bit by bit, only the v3
        // readings, DiSEqC waits for its FIFO in 10 ms polls.
        t.name = "STV090x Multistandard";
        t.statistics = false;
        t.diseqcPollMs = 10;
    } else if (name == "v3only") {
        // An older driver: the v3 readings only, and a board that mirrors the spectrum, which
        // the driver corrects only when the inversion is left to it.
        t.name = "Fake DVB-S/S2 demodulator (DVB API v3)";
        t.statistics = false;
        t.iqSwapped = true;
    } else {
        // An unknown name: out is left as it was.
        return false;
    }
    out = t;
    return true;
}

// The names profile accepts, built once on first call.
const std::vector<std::string>& FakeDvbCore::FrontendTraits::profileNames() {
    static const std::vector<std::string> names{"generous", "m88ds3103", "stv090x", "v3only"};
    return names;
}

// The instance the static seam functions use; a newly constructed core takes it over, so only the
// latest live core is reachable through the seam.
FakeDvbCore* FakeDvbCore::current_ = nullptr;

// The seam table points at the static forwarders. The three random streams share the scenario's
// seed but take distinct second arguments, so timing, estimates and levels do not draw from each
// other. The sky is built before current_ is set.
FakeDvbCore::FakeDvbCore(const Scenario& scenario, Clock clock)
    : seam_{seamOpen, seamIoctl, seamRead, seamPoll, seamClose, seamNow, seamSleep},
      clock_(clock),
      realStart_(std::chrono::steady_clock::now()),
      timingRng_(scenario.seed, 101),
      estimateRng_(scenario.seed, 102),
      levelRng_(scenario.seed, 103) {
    sky_.build(scenario);
    current_ = this;
}

FakeDvbCore::~FakeDvbCore() {
    // Only cleared when it is still this core, so destroying an older core leaves a newer one
    // reachable.
    if (current_ == this) current_ = nullptr;
}

// A frontend added again on the same key replaces the old one; its delivery system starts as
// DVB-S2 when the traits allow it, else DVB-S.
void FakeDvbCore::addFrontend(int adapter, int frontend, FrontendTraits traits) {
    std::lock_guard lock(mutex_);
    auto fe = std::make_unique<Frontend>();
    fe->adapter = adapter;
    fe->index = frontend;
    fe->traits = traits;
    fe->delsys = traits.dvbs2 ? SYS_DVBS2 : SYS_DVBS;
    // Handles that still point at a replaced frontend would point at freed state, so frontends are
    // added before any open.
    frontends_[{adapter, frontend}] = std::move(fe);
}

// Marks every frontend of the adapter; handles stay in the table until closed, so openDescriptors
// still counts them.
void FakeDvbCore::unplug(int adapter) {
    std::lock_guard lock(mutex_);
    for (auto& [key, fe] : frontends_)
        if (key.first == adapter) fe->unplugged = true;
}

int64_t FakeDvbCore::nowMs() const {
    // The virtual clock moves only through spend; the real one counts ms since construction.
    if (clock_ == Clock::Virtual) return nowMs_.load();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - realStart_).count();
}

void FakeDvbCore::spend(int64_t ms) {
    // Zero or negative costs are ignored; on the virtual clock time jumps at once, on the real
    // clock the caller sleeps.
    if (ms <= 0) return;
    if (clock_ == Clock::Virtual) nowMs_ += ms;
    else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// These accessors return copies taken under the lock, so a test can read them while another thread
// is still calling in.
std::vector<FakeDvbCore::SecEvent> FakeDvbCore::secEvents() const {
    std::lock_guard lock(mutex_);
    return secEvents_;
}

std::vector<std::pair<uint32_t, uint32_t>> FakeDvbCore::tunes() const {
    std::lock_guard lock(mutex_);
    return tunes_;
}

std::vector<uint32_t> FakeDvbCore::tunedSystems() const {
    std::lock_guard lock(mutex_);
    return tunedSystems_;
}

std::vector<FakeDvbCore::OpenEvent> FakeDvbCore::opens() const {
    std::lock_guard lock(mutex_);
    return opens_;
}

// The number of descriptors opened and not yet closed, including those on unplugged adapters.
int FakeDvbCore::openDescriptors() const {
    std::lock_guard lock(mutex_);
    return int(handles_.size());
}

bool FakeDvbCore::knows(int fd) const {
    std::lock_guard lock(mutex_);
    return handles_.count(fd) != 0;
}

bool FakeDvbCore::isDevicePath(const char* path) {
    // Null paths are not device paths; only the prefix is checked.
    return path && std::strncmp(path, "/dev/dvb/", 9) == 0;
}

// Node paths under /dev/dvb/. A demux or dvr shared by frontends is listed once: two frontends of
// adapter 0 on demux 0 give frontend0, demux0, dvr0 and frontend1.
std::vector<std::string> FakeDvbCore::nodes() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [key, fe] : frontends_) {
        const std::string adapter = "adapter" + std::to_string(key.first) + "/";
        out.push_back(adapter + "frontend" + std::to_string(key.second));
        const std::string demux = std::to_string(fe->demuxIndex());
        for (const std::string& node : {adapter + "demux" + demux, adapter + "dvr" + demux})
            if (std::find(out.begin(), out.end(), node) == out.end()) out.push_back(node);
    }
    return out;
}

// ---- seam --------------------------------------------------------------------------------------

int FakeDvbCore::seamOpen(const char* path, int flags) { return current_->open(path, flags); }
int FakeDvbCore::seamIoctl(int fd, unsigned long request, void* arg) { return current_->ioctl(fd, request, arg); }
ssize_t FakeDvbCore::seamRead(int fd, void* buffer, size_t size) { return current_->read(fd, buffer, size); }
// The timeout is ignored; poll itself sleeps 1 ms real time when nothing is ready.
int FakeDvbCore::seamPoll(pollfd* fds, nfds_t count, int) { return current_->poll(fds, count); }
int FakeDvbCore::seamClose(int fd) { return current_->close(fd); }
int64_t FakeDvbCore::seamNow() { return current_->nowMs(); }
void FakeDvbCore::seamSleep(int ms) { current_->spend(ms); }

int FakeDvbCore::open(const char* path, int flags) {
    std::lock_guard lock(mutex_);
    // Every attempt is logged, failing ones and null paths included.
    opens_.push_back({path ? path : "", flags});
    int adapter = -1, index = -1;
    char kind[16] = {0};
    // The path needs an adapter number, a lowercase node kind and an index:
    // "/dev/dvb/adapter0/frontend0" gives 0, "frontend", 0.
    if (!path || std::sscanf(path, "/dev/dvb/adapter%d/%15[a-z]%d", &adapter, kind, &index) != 3) return failWith(ENOENT);
    const std::string k = kind;
    Handle h;
    if (k == "frontend") {
        auto it = frontends_.find({adapter, index});
        if (it != frontends_.end()) h.fe = it->second.get();
    } else if (k == "demux" || k == "dvr") {
        // Demux and dvr nodes attach to the first frontend in map order whose demuxIndex matches,
        // so frontends sharing a demux share these nodes.
        h.kind = k == "demux" ? Kind::Demux : Kind::Dvr;
        for (auto& [key, fe] : frontends_)
            if (key.first == adapter && fe->demuxIndex() == index && !h.fe) h.fe = fe.get();
    }
    // An unknown kind also ends here, because h.fe stays null.
    if (!h.fe || h.fe->unplugged) return failWith(ENOENT);  // no such node (any more)
    Frontend& fe = *h.fe;
    // Only frontend opens with write access are exclusive; read-only frontend opens and demux or
    // dvr opens are unlimited.
    if (h.kind == Kind::Frontend && (flags & O_ACCMODE) != O_RDONLY) {
        // heldByOtherProgram makes every write open fail as if another program had the device.
        if (fe.hasWriter || fe.traits.heldByOtherProgram) return failWith(EBUSY);
        fe.hasWriter = true;
        h.writer = true;
    }
    // Descriptors only grow and are never reused within one core.
    const int fd = nextFd_++;
    handles_.emplace(fd, std::move(h));
    return fd;
}

int FakeDvbCore::close(int fd) {
    std::lock_guard lock(mutex_);
    auto it = handles_.find(fd);
    if (it == handles_.end()) return failWith(EBADF);
    // Releasing the writer lets the next read-write open of the frontend succeed.
    if (it->second.writer) it->second.fe->hasWriter = false;
    handles_.erase(it);
    return 0;
}

int FakeDvbCore::ioctl(int fd, unsigned long request, void* arg) {
    std::lock_guard lock(mutex_);
    auto it = handles_.find(fd);
    if (it == handles_.end()) return failWith(EBADF);
    // An unplugged device fails before any dispatch, so the strength reading is not refreshed for
    // it.
    if (it->second.fe->unplugged) return failWith(ENODEV);
    // Runs on every ioctl, so a driver's periodic strength reading advances when the back-end
    // makes any call.
    refreshStrength(*it->second.fe);
    if (it->second.kind == Kind::Frontend) return frontendIoctl(it->second, request, arg);
    if (it->second.kind == Kind::Demux) return demuxIoctl(it->second, request, arg);
    // The dvr node accepts only a buffer size; all else is ENOTTY.
    return request == DMX_SET_BUFFER_SIZE ? 0 : failWith(ENOTTY);  // the dvr node
}

// ---- frontend ----------------------------------------------------------------------------------

int FakeDvbCore::selectedLnb() const {
    // The LNB the switch passes for the committed and uncommitted ports last set by a burst or
    // DiSEqC command.
    return lnbOnPorts(sky_.scenario(), committedPort_, uncommittedPort_);
}

// Starts an acquisition from the cache and the SEC state. Every tune is recorded in tunes_ and
// tunedSystems_, even one that cannot find anything.
void FakeDvbCore::startTune(Frontend& fe) {
    fe.tuned = true;
    fe.tunedAtMs = nowMs();
    fe.lnb = fe.voltage == SEC_VOLTAGE_OFF ? -1 : selectedLnb();
    fe.highBand = fe.tone == SEC_TONE_ON;
    // 13 V selects polarization 1, any other voltage 0.
    fe.polarization = fe.voltage == SEC_VOLTAGE_13 ? 1 : 0;  // 13 V: V/R, 18 V: H/L
    fe.ifKhz = fe.freqKhz;
    fe.tunedDelsys = fe.delsys;
    fe.tunedInversion = fe.inversion;
    fe.tunedStream = fe.streamId;
    fe.carrier = -1;
    fe.lockable = false;
    // Counters restart with each tune and are counted from the tune time.
    fe.bits = fe.postErrors = fe.preErrors = 0;
    fe.countedToMs = fe.tunedAtMs;
    tunes_.emplace_back(fe.freqKhz, fe.rate);
    tunedSystems_.push_back(fe.delsys);
    // With the supply off there is no LNB: carrier stays -1, lockable false.
    if (fe.lnb < 0) return;

    // The carrier loop pulls in a carrier up to 30 % of the set rate away (1 to 6 MHz) whose rate
    // is within 3 % of the set one; of two the nearer wins.
    const double motorDeg = sky_.scenario().dish.motorAngleDeg;
    // Example: 27,500,000 sps gives 8250 kHz, clamped to 6000; 2,000,000 sps gives 600, raised to
    // 1000.
    const double pullInKhz = std::clamp(0.3 * fe.rate / 1000.0, 1000.0, 6000.0);
    const BandView& view = sky_.view(fe.lnb, fe.highBand, fe.polarization);
    double best = 0;
    for (size_t i = 0; i < view.carriers.size(); ++i) {
        const CarrierView& c = view.carriers[i];
        const Transponder& t = sky_.transponder(c);
        const double distance = std::abs(c.ifKhz - fe.ifKhz);
        // The rate tolerance is 3 % of the carrier's rate: a 27,500,000 sps carrier accepts set
        // rates from 26,675,000 to 28,325,000.
        if (distance > pullInKhz || std::abs(double(t.symbolRateSps) - fe.rate) > 0.03 * double(t.symbolRateSps))
            continue;
        // A carrier below -3 dB Es/N0 is never picked, even when it is the nearest.
        if (sky_.esNoDb(fe.lnb, c, motorDeg) < kVisibleEsNoDb) continue;
        // The comparison is strict, so of two carriers at the same distance the first in the view
        // stays.
        if (fe.carrier < 0 || distance < best) fe.carrier = int(i), best = distance;
    }
    if (fe.carrier < 0) return;
    const CarrierView& c = view.carriers[size_t(fe.carrier)];
    const Transponder& t = sky_.transponder(c);
    const bool inverted = sky_.scenario().lnbs[size_t(fe.lnb)].inverted;
    const uint32_t carrierSystem = t.system == DvbSystem::S ? SYS_DVBS : SYS_DVBS2;
    // With perSystemLock the systems must be equal; otherwise a DVB-S2 setting locks both kinds
    // and a DVB-S setting only DVB-S carriers.
    const bool systemFits = fe.traits.perSystemLock ? fe.tunedDelsys == carrierSystem
                                                    : fe.tunedDelsys == SYS_DVBS2 || carrierSystem == SYS_DVBS;
    // A forced inversion is taken as given: on a board that mirrors the spectrum it is the wrong one.
    const bool inversionFits = fe.tunedInversion == INVERSION_AUTO ||
                               ((fe.tunedInversion == INVERSION_ON) == inverted && !fe.traits.iqSwapped);
    const double required = modcod::requiredEsNoDb(t.system, t.modulation, t.fec, t.shortFrame);
    // The gold code must equal the carrier's, and Es/N0 may be at most 0.5 dB below the decoder's
    // need.
    fe.lockable = systemFits && inversionFits && int(fe.gold) == t.plsGold &&
                  sky_.esNoDb(fe.lnb, c, motorDeg) >= required - kLockMarginDb;
    // Low rates lock slower: 27.5 Msps gives a factor of 1, while 2 Msps gives 5^0.7, about 3.09,
    // so 300..700 ms becomes about 926..2160 ms.
    const double slowdown = std::max(1.0, std::pow(10e6 / double(t.symbolRateSps), 0.7));
    const double lockMs = timingRng_.uniform(300.0, 700.0) * slowdown;
    // Example: lockMs 500 puts the carrier bit at 200 ms and the lock at 500 ms after the tune.
    fe.carrierAtMs = fe.tunedAtMs + int64_t(0.4 * lockMs);
    fe.lockAtMs = fe.tunedAtMs + int64_t(lockMs);
    // The demodulator's estimates: carrier within 0.03 % of Rs, symbol rate a little low.
    fe.freqErrorKhz = estimateRng_.uniform(-0.0003, 0.0003) * double(t.symbolRateSps) / 1000.0;
    fe.rateErrorSps = estimateRng_.uniform(-900.0, 300.0);
}

// Null unless status reports lock, so every locked-only reading also obeys status's checks of the
// switch and supply.
const CarrierView* FakeDvbCore::lockedCarrier(Frontend& fe) {
    if (!(status(fe) & FE_HAS_LOCK)) return nullptr;
    return &sky_.view(fe.lnb, fe.highBand, fe.polarization).carriers[size_t(fe.carrier)];
}

// Gives 0 once anything in the SEC state differs from the tune, as the demodulator's input is then
// gone.
uint32_t FakeDvbCore::status(Frontend& fe) {
    // A switch or supply change since the tune moved the demodulator's input away.
    if (!fe.tuned || fe.lnb < 0 || fe.lnb != selectedLnb() || fe.voltage == SEC_VOLTAGE_OFF ||
        (fe.voltage == SEC_VOLTAGE_13 ? 1 : 0) != fe.polarization || (fe.tone == SEC_TONE_ON) != fe.highBand)
        return 0;
    const uint32_t all = FE_HAS_SIGNAL | FE_HAS_CARRIER | FE_HAS_VITERBI | FE_HAS_SYNC | FE_HAS_LOCK;
    // A lockable carrier gives every bit at once when its lock time is reached.
    if (fe.lockable && nowMs() >= fe.lockAtMs) return all;
    if (!fe.traits.partialStatus) return 0;  // one lock register: all bits or none
    const double motorDeg = sky_.scenario().dish.motorAngleDeg;
    uint32_t s = 0;
    // The signal bit needs the level at the tuned IF to exceed the noise floor by more than 1 dB;
    // the carrier bit brings the signal bit with it.
    if (sky_.levelDbm(fe.lnb, fe.highBand, fe.polarization, fe.ifKhz, motorDeg) > sky_.floorDbm(fe.ifKhz) + 1.0)
        s |= FE_HAS_SIGNAL;
    if (fe.carrier >= 0 && nowMs() >= fe.carrierAtMs) s |= FE_HAS_SIGNAL | FE_HAS_CARRIER;
    return s;
}

// Stores into the cache; only DTV_TUNE starts anything. DTV_CLEAR resets the tuning values but
// keeps the delivery system, voltage and tone.
int FakeDvbCore::setProperty(Frontend& fe, dtv_property& p) {
    const uint32_t v = p.u.data;
    switch (p.cmd) {
    case DTV_CLEAR:
        fe.freqKhz = fe.rate = 0;
        fe.fec = FEC_AUTO;
        fe.inversion = INVERSION_AUTO;
        fe.rollOff = ROLLOFF_AUTO;
        fe.pilot = PILOT_AUTO;
        fe.modulation = QPSK;
        fe.streamId = NO_STREAM_ID_FILTER;
        fe.gold = 0;
        fe.lna = LNA_AUTO;
        return 0;
    case DTV_TUNE: {
        const bool delsysOk = fe.delsys == SYS_DVBS || (fe.delsys == SYS_DVBS2 && fe.traits.dvbs2);
        // A rejected tune returns EINVAL and leaves the previous acquisition running.
        if (!delsysOk || fe.freqKhz < SkyModel::kIfMinKhz || fe.freqKhz > SkyModel::kIfMaxKhz ||
            fe.rate < kRateMinSps || fe.rate > kRateMaxSps)
            return failWith(EINVAL);
        startTune(fe);
        return 0;
    }
    case DTV_FREQUENCY: fe.freqKhz = v; return 0;
    case DTV_SYMBOL_RATE: fe.rate = v; return 0;
    case DTV_INNER_FEC: fe.fec = v; return 0;
    case DTV_INVERSION: fe.inversion = v; return 0;
    case DTV_ROLLOFF: fe.rollOff = v; return 0;
    case DTV_PILOT: fe.pilot = v; return 0;
    case DTV_MODULATION: fe.modulation = v; return 0;
    case DTV_DELIVERY_SYSTEM:
        // DVB-S is always accepted, DVB-S2 only on a frontend with the dvbs2 trait.
        if (v != SYS_DVBS && !(v == SYS_DVBS2 && fe.traits.dvbs2)) return failWith(EINVAL);
        fe.delsys = v;
        return 0;
    case DTV_STREAM_ID: fe.streamId = v; return 0;
    case DTV_SCRAMBLING_SEQUENCE_INDEX:
        if (!fe.traits.scrambling) return failWith(EINVAL);  // a kernel from before this property
        fe.gold = v;
        return 0;
    case DTV_LNA: fe.lna = v; return 0;  // no amplifier to switch: kept as asked
    case DTV_VOLTAGE: return setVoltage(fe, v);
    case DTV_TONE: return setTone(fe, v);
    default: return failWith(EINVAL);
    }
}

// NaN without a tune or an LNB. Measured at the locked carrier's IF, else at the tuned IF, with
// new Gaussian jitter on each call.
double FakeDvbCore::measuredLevelDbm(Frontend& fe) {
    if (!fe.tuned || fe.lnb < 0) return std::nan("");
    const CarrierView* c = lockedCarrier(fe);
    const double atKhz = c ? c->ifKhz : double(fe.ifKhz);
    return sky_.levelDbm(fe.lnb, fe.highBand, fe.polarization, atKhz, sky_.scenario().dish.motorAngleDeg) +
           levelRng_.gaussian() * sky_.scenario().levelJitterDb;
}

void FakeDvbCore::refreshStrength(Frontend& fe) {
    // The tuner's statistics work ran at each period's start with what was tuned then: the
    // state has not changed since the last call, so it is the state now.
    if (fe.traits.strengthRefreshMs <= 0) return;
    // Example with 2000 ms: calls at 1500 and 1999 ms share period 0, a call at 2000 ms starts
    // period 1 and measures again. The first call always measures, as the period starts at -1.
    const int64_t period = nowMs() / fe.traits.strengthRefreshMs;
    if (period == fe.strengthPeriod) return;
    fe.strengthPeriod = period;
    fe.strengthDbm = measuredLevelDbm(fe);
}

double FakeDvbCore::readLevelDbm(Frontend& fe) {
    // Drivers with a refresh period report the stored value, which may be up to one period old or
    // NaN.
    return fe.traits.strengthRefreshMs > 0 ? fe.strengthDbm : measuredLevelDbm(fe);
}

void FakeDvbCore::fillStats(Frontend& fe, dtv_property& p) {
    // Zeroed first, so len stays 0 when the traits have no statistics.
    std::memset(&p.u.st, 0, sizeof p.u.st);
    if (!fe.traits.statistics) return;  // len 0: the driver has no statistics
    p.u.st.len = 1;
    dtv_stats& s = p.u.st.stat[0];
    // Not available until a branch below fills the value in.
    s.scale = FE_SCALE_NOT_AVAILABLE;
    const double motorDeg = sky_.scenario().dish.motorAngleDeg;
    const CarrierView* c = lockedCarrier(fe);
    if (p.cmd == DTV_STAT_SIGNAL_STRENGTH) {
        const double level = readLevelDbm(fe);
        if (std::isnan(level)) return;
        if (fe.traits.decibelStrength) {
            s.scale = FE_SCALE_DECIBEL;
            // In 0.001 dB: -60.2 dBm is reported as -60200.
            s.svalue = int64_t(std::llround(level * 1000.0));
        } else {
            s.scale = FE_SCALE_RELATIVE;
            s.uvalue = relative(level, kStrengthLowDbm, kStrengthHighDbm);
        }
        return;
    }
    // CNR and counters need lock; before it they stay unavailable with len 1.
    if (!c) return;  // the rest only with lock
    const Transponder& t = sky_.transponder(*c);
    const double esNo = sky_.esNoDb(fe.lnb, *c, motorDeg);
    if (p.cmd == DTV_STAT_CNR) {
        s.scale = FE_SCALE_DECIBEL;
        // Es/N0 with up to 0.15 dB of random error, in 0.001 dB.
        s.svalue = int64_t(std::llround((esNo + estimateRng_.uniform(-0.15, 0.15)) * 1000.0));
        return;
    }
    // Bits and errors counted since the tune, at the carrier's useful bit rate.
    const int64_t from = std::max(fe.countedToMs, fe.lockAtMs);
    if (nowMs() > from) {
        const double bits = modcod::usefulBitRate(t.system, t.modulation, t.fec, double(t.symbolRateSps), t.shortFrame,
                                                  t.pilots) * double(nowMs() - from) / 1000.0;
        const double required = modcod::requiredEsNoDb(t.system, t.modulation, t.fec, t.shortFrame);
        fe.bits += bits;
        fe.postErrors += bits * modcod::decodedBer(esNo - required);
        fe.preErrors += bits * modcod::channelBer(t.modulation, esNo);
        fe.countedToMs = nowMs();
    }
    s.scale = FE_SCALE_COUNTER;
    const bool pre = p.cmd == DTV_STAT_PRE_ERROR_BIT_COUNT || p.cmd == DTV_STAT_PRE_TOTAL_BIT_COUNT;
    // Pre-FEC counters are unavailable without preErrorCounters; block counts are never given.
    if (pre && !fe.traits.preErrorCounters) s.scale = FE_SCALE_NOT_AVAILABLE;
    else if (p.cmd == DTV_STAT_PRE_ERROR_BIT_COUNT) s.uvalue = uint64_t(fe.preErrors);
    else if (p.cmd == DTV_STAT_POST_ERROR_BIT_COUNT) s.uvalue = uint64_t(fe.postErrors);
    else if (p.cmd == DTV_STAT_PRE_TOTAL_BIT_COUNT || p.cmd == DTV_STAT_POST_TOTAL_BIT_COUNT) s.uvalue = uint64_t(fe.bits);
    else s.scale = FE_SCALE_NOT_AVAILABLE;  // block counts: not kept
}

int FakeDvbCore::getProperty(Frontend& fe, dtv_property& p) {
    // Reads taken before lock come from the cache; after lock from the carrier found.
    const CarrierView* c = lockedCarrier(fe);
    const Transponder* t = c ? &sky_.transponder(*c) : nullptr;
    switch (p.cmd) {
    case DTV_ENUM_DELSYS:
        std::memset(&p.u.buffer, 0, sizeof p.u.buffer);
        p.u.buffer.data[0] = SYS_DVBS;
        p.u.buffer.len = 1;
        if (fe.traits.dvbs2) p.u.buffer.data[p.u.buffer.len++] = SYS_DVBS2;
        return 0;
    case DTV_API_VERSION: p.u.data = 0x050B; return 0;
    // What the demodulator found, once locked; the cache before.
    case DTV_DELIVERY_SYSTEM:
        p.u.data = t ? uint32_t(t->system == DvbSystem::S ? SYS_DVBS : SYS_DVBS2) : fe.delsys;
        return 0;
    // The carrier's IF plus the estimate error, rounded to kHz.
    case DTV_FREQUENCY: p.u.data = c ? uint32_t(std::lround(c->ifKhz + fe.freqErrorKhz)) : fe.freqKhz; return 0;
    case DTV_SYMBOL_RATE:
        p.u.data = t ? uint32_t(std::lround(double(t->symbolRateSps) + fe.rateErrorSps)) : fe.rate;
        return 0;
    case DTV_MODULATION: p.u.data = t ? kernelModulation(t->modulation) : fe.modulation; return 0;
    case DTV_INNER_FEC: p.u.data = t ? kernelFec(t->fec) : fe.fec; return 0;
    case DTV_INVERSION:
        // With lock and inversion left on auto, the LNB's inversion is reported; otherwise the
        // cached value.
        p.u.data = t && fe.tunedInversion == INVERSION_AUTO
                       ? uint32_t(sky_.scenario().lnbs[size_t(fe.lnb)].inverted ? INVERSION_ON : INVERSION_OFF)
                       : fe.inversion;
        return 0;
    case DTV_ROLLOFF: p.u.data = t ? kernelRollOff(t->rollOff) : fe.rollOff; return 0;
    case DTV_PILOT: p.u.data = t ? uint32_t(t->pilots ? PILOT_ON : PILOT_OFF) : fe.pilot; return 0;
    // The stream id is always the cached one, lock or not.
    case DTV_STREAM_ID: p.u.data = fe.streamId; return 0;
    case DTV_SCRAMBLING_SEQUENCE_INDEX:
        if (!fe.traits.scrambling) return failWith(EINVAL);
        p.u.data = fe.gold;
        return 0;
    case DTV_LNA: p.u.data = fe.lna; return 0;
    case DTV_VOLTAGE: p.u.data = uint32_t(fe.voltage); return 0;
    case DTV_TONE: p.u.data = uint32_t(fe.tone); return 0;
    case DTV_STAT_SIGNAL_STRENGTH:
    case DTV_STAT_CNR:
    case DTV_STAT_PRE_ERROR_BIT_COUNT:
    case DTV_STAT_PRE_TOTAL_BIT_COUNT:
    case DTV_STAT_POST_ERROR_BIT_COUNT:
    case DTV_STAT_POST_TOTAL_BIT_COUNT:
    case DTV_STAT_ERROR_BLOCK_COUNT:
    case DTV_STAT_TOTAL_BLOCK_COUNT:
        fillStats(fe, p);
        return 0;
    default: return failWith(EINVAL);
    }
}

int FakeDvbCore::setVoltage(Frontend& fe, uintptr_t value) {
    // Values above SEC_VOLTAGE_OFF are rejected; each accepted change is logged with its time.
    if (value > SEC_VOLTAGE_OFF) return failWith(EINVAL);
    fe.voltage = int(value);
    secEvents_.push_back({nowMs(), value == SEC_VOLTAGE_13 ? "voltage 13" : value == SEC_VOLTAGE_18 ? "voltage 18"
                                                                                                   : "voltage off"});
    return 0;
}

int FakeDvbCore::setTone(Frontend& fe, uintptr_t value) {
    // Values above SEC_TONE_OFF are rejected; each accepted change is logged.
    if (value > SEC_TONE_OFF) return failWith(EINVAL);
    fe.tone = int(value);
    secEvents_.push_back({nowMs(), value == SEC_TONE_ON ? "tone on" : "tone off"});
    return 0;
}

int FakeDvbCore::frontendIoctl(Handle& h, unsigned long request, void* arg) {
    Frontend& fe = *h.fe;
    // For voltage, tone and burst requests the argument is a plain value, not a pointer.
    const uintptr_t value = reinterpret_cast<uintptr_t>(arg);
    // A read-only opener may only ask.
    const bool query = request == FE_GET_INFO || request == FE_READ_STATUS || request == FE_GET_PROPERTY ||
                       request == FE_READ_BER || request == FE_READ_SIGNAL_STRENGTH || request == FE_READ_SNR ||
                       request == FE_READ_UNCORRECTED_BLOCKS || request == FE_GET_FRONTEND || request == FE_GET_EVENT;
    // Any request outside the query list needs a handle opened for writing.
    if (!query && !h.writer) return failWith(EPERM);
    switch (request) {
    case FE_GET_INFO: {
        auto* info = static_cast<dvb_frontend_info*>(arg);
        std::memset(info, 0, sizeof *info);
        std::snprintf(info->name, sizeof info->name, "%s", fe.traits.name.c_str());
        info->type = FE_QPSK;
        info->frequency_min = uint32_t(SkyModel::kIfMinKhz);
        info->frequency_max = uint32_t(SkyModel::kIfMaxKhz);
        info->symbol_rate_min = kRateMinSps;
        info->symbol_rate_max = kRateMaxSps;
        // Only the capabilities a back-end may check; DVB-S2 and multistream follow the traits.
        uint32_t caps = FE_CAN_INVERSION_AUTO | FE_CAN_FEC_AUTO | FE_CAN_QPSK | FE_CAN_RECOVER;
        if (fe.traits.dvbs2) caps |= FE_CAN_2G_MODULATION;
        if (fe.traits.multistream) caps |= FE_CAN_MULTISTREAM;
        info->caps = fe_caps(caps);
        return 0;
    }
    case FE_READ_STATUS:
        // Each status read costs 15 ms plus a random extra from timingRng_, on the chosen clock.
        spend(15 + timingRng_.below(6));  // an I2C read of the demodulator's registers
        *static_cast<fe_status_t*>(arg) = fe_status_t(status(fe));
        return 0;
    // The v3 readings: the driver's own scales; the fake's are relative, 0..65535.
    case FE_READ_SIGNAL_STRENGTH: {
        const double level = readLevelDbm(fe);
        *static_cast<uint16_t*>(arg) = std::isnan(level) ? 0 : relative(level, kStrengthLowDbm, kStrengthHighDbm);
        return 0;
    }
    case FE_READ_SNR: {
        const CarrierView* c = lockedCarrier(fe);
        *static_cast<uint16_t*>(arg) =
            c ? relative(sky_.esNoDb(fe.lnb, *c, sky_.scenario().dish.motorAngleDeg), 0.0, kSnrHighDb) : 0;
        return 0;
    }
    // The post-FEC error total as last counted by fillStats, not a rate; 0 without lock.
    case FE_READ_BER: *static_cast<uint32_t*>(arg) = lockedCarrier(fe) ? uint32_t(fe.postErrors) : 0; return 0;
    case FE_READ_UNCORRECTED_BLOCKS: *static_cast<uint32_t*>(arg) = 0; return 0;
    case FE_SET_PROPERTY:
    case FE_GET_PROPERTY: {
        auto* ps = static_cast<dtv_properties*>(arg);
        // A count of 0 or above DTV_IOCTL_MAX_MSGS is rejected; otherwise properties run in order
        // and the first failure stops the rest, with earlier ones already applied.
        if (ps->num == 0 || ps->num > DTV_IOCTL_MAX_MSGS) return failWith(EINVAL);
        for (uint32_t i = 0; i < ps->num; ++i) {
            const int r = request == FE_SET_PROPERTY ? setProperty(fe, ps->props[i]) : getProperty(fe, ps->props[i]);
            if (r != 0) return r;
        }
        return 0;
    }
    case FE_SET_VOLTAGE: return setVoltage(fe, value);
    case FE_SET_TONE: return setTone(fe, value);
    case FE_ENABLE_HIGH_LNB_VOLTAGE: return 0;  // the LNB sees no difference
    case FE_DISEQC_SEND_BURST: {
        if (value > SEC_MINI_B) return failWith(EINVAL);
        secEvents_.push_back({nowMs(), value == SEC_MINI_A ? "burst A" : "burst B"});
        // Each burst costs 13 ms.
        spend(13);  // 12.5 ms of tone (A) or of modulated ones (B)
        // A tone-burst switch: A its first input, B its second.
        if (fe.tone != SEC_TONE_ON) committedPort_ = value == SEC_MINI_A ? 1 : 2;
        return 0;
    }
    case FE_DISEQC_SEND_MASTER_CMD: {
        const auto* cmd = static_cast<const dvb_diseqc_master_cmd*>(arg);
        // Only messages of 3 to 6 bytes are accepted.
        if (cmd->msg_len < 3 || cmd->msg_len > 6) return failWith(EINVAL);
        std::string text = "diseqc";
        char byte[4];
        for (int i = 0; i < cmd->msg_len; ++i) {
            std::snprintf(byte, sizeof byte, " %02X", cmd->msg[i]);
            text += byte;
        }
        // Logged, but with the tone on the port is not changed below.
        if (fe.tone == SEC_TONE_ON) text += " under the tone";  // the switch cannot read it
        secEvents_.push_back({nowMs(), text});
        // Example: a 4-byte message takes 54 ms.
        const int64_t busMs = std::lround(13.5 * cmd->msg_len);  // 9 bits of 1.5 ms a byte
        const int poll = fe.traits.diseqcPollMs;
        // A driver that polls its FIFO sees it drain at the next poll after the bus time.
        spend(poll > 0 ? (busMs / poll + 1) * poll : busMs);
        // Only messages of at least 4 bytes whose first byte is 0xE0..0xE3 and second 0x10..0x1F
        // move a port, and only with the tone off.
        if (fe.tone != SEC_TONE_ON && cmd->msg_len >= 4 && cmd->msg[0] >= 0xE0 && cmd->msg[0] <= 0xE3 &&
            cmd->msg[1] >= 0x10 && cmd->msg[1] <= 0x1F) {
            // Bits 2 and 3 of the fourth byte plus one: 0xF4 gives (0x3D & 3) + 1 = port 2.
            // Command 0x39 takes the low four bits plus one, so 0xF3 gives port 4.
            if (cmd->msg[2] == 0x38) committedPort_ = ((cmd->msg[3] >> 2) & 3) + 1;
            if (cmd->msg[2] == 0x39) uncommittedPort_ = (cmd->msg[3] & 15) + 1;
        }
        return 0;
    }
    // Any other request fails with kErrNotSupported.
    default: return failWith(kErrNotSupported);
    }
}

// ---- demux and dvr -----------------------------------------------------------------------------

int FakeDvbCore::demuxIoctl(Handle& h, unsigned long request, void* arg) {
    // A new PES filter replaces the handle's previous one; it starts only with DMX_IMMEDIATE_START
    // or a later DMX_START.
    switch (request) {
    case DMX_SET_BUFFER_SIZE: return 0;
    case DMX_SET_PES_FILTER: {
        const auto* f = static_cast<const dmx_pes_filter_params*>(arg);
        // PIDs up to 0x2000 are accepted, input must be the frontend, outputs up to
        // DMX_OUT_TSDEMUX_TAP.
        if (f->pid > 0x2000 || f->input != DMX_IN_FRONTEND || f->output > DMX_OUT_TSDEMUX_TAP) return failWith(EINVAL);
        h.pid = f->pid;
        h.output = int(f->output);
        h.started = (f->flags & DMX_IMMEDIATE_START) != 0;
        return 0;
    }
    case DMX_START: h.started = true; return 0;
    case DMX_STOP: h.started = false; return 0;
    default: return failWith(ENOTTY);
    }
}

bool FakeDvbCore::streamFeeds(const Handle& h) const {
    // A demux handle streams itself only when started on PID 0x2000 with DMX_OUT_TSDEMUX_TAP; a
    // dvr handle streams while any started TS_TAP filter exists on its frontend.
    if (h.kind == Kind::Demux) return h.started && h.output == DMX_OUT_TSDEMUX_TAP && h.pid == 0x2000;
    return h.kind == Kind::Dvr && !tapPids(*h.fe).empty();
}

// Called with mutex_ held; collects the PIDs of started TS_TAP filters on the frontend, from all
// handles.
std::vector<int> FakeDvbCore::tapPids(const Frontend& fe) const {
    std::vector<int> pids;
    for (const auto& [fd, other] : handles_)
        if (other.kind == Kind::Demux && other.fe == &fe && other.started && other.output == DMX_OUT_TS_TAP)
            pids.push_back(other.pid);
    return pids;
}

TsGenerator& FakeDvbCore::streamOf(Handle& h, const CarrierView& c, int fd) {
    // The generator is made on the first read of a handle and kept, so a later retune on the same
    // handle keeps the first carrier's stream.
    if (!h.ts) {
        // The carrier's stream, or its selected input stream.
        const Transponder& t = sky_.transponder(c);
        // The tuned stream id when the carrier has it, else the carrier's first input stream, or 0
        // when it lists none; the descriptor seeds the generator.
        uint8_t stream = t.inputStreams.empty() ? 0 : t.inputStreams.front();
        if (std::find(t.inputStreams.begin(), t.inputStreams.end(), h.fe->tunedStream) != t.inputStreams.end())
            stream = uint8_t(h.fe->tunedStream);
        h.ts = std::make_unique<TsGenerator>(describeCarrier(sky_, c, stream, nullptr), uint64_t(fd));
        // Pacing on the real clock counts from here.
        h.streamFromMs = nowMs();
        h.packetsGenerated = 0;
    }
    return *h.ts;
}

uint64_t FakeDvbCore::packetsDue(Handle& h, const CarrierView& c, int fd) {
    // On the virtual clock packets are unlimited; only the buffer and the 64-packet cap bound a
    // read.
    if (clock_ == Clock::Virtual) return UINT64_MAX;
    const TsGenerator& ts = streamOf(h, c, fd);
    // Example: at 10,000 packets/s, 50 ms after the start 500 are due, less those already
    // generated.
    const auto due = uint64_t(ts.packetsPerSecond() * double(nowMs() - h.streamFromMs) / 1000.0);
    return due > h.packetsGenerated ? due - h.packetsGenerated : 0;
}

// Locks on its own, which is why poll releases the lock before calling it.
bool FakeDvbCore::readable(int fd) {
    std::lock_guard lock(mutex_);
    auto it = handles_.find(fd);
    if (it == handles_.end() || it->second.fe->unplugged || !streamFeeds(it->second)) return false;
    const CarrierView* c = lockedCarrier(*it->second.fe);
    return c && packetsDue(it->second, *c, fd) > 0;
}

ssize_t FakeDvbCore::read(int fd, void* buffer, size_t size) {
    std::lock_guard lock(mutex_);
    auto it = handles_.find(fd);
    if (it == handles_.end()) return failWith(EBADF);
    Handle& h = it->second;
    if (h.fe->unplugged) return failWith(ENODEV);
    if (h.kind == Kind::Frontend) return failWith(EINVAL);
    const CarrierView* c = streamFeeds(h) ? lockedCarrier(*h.fe) : nullptr;
    // Without a feeding filter or without lock the read reports EAGAIN, as a non-blocking device
    // would.
    if (!c) return failWith(EAGAIN);
    TsGenerator& ts = streamOf(h, *c, fd);
    const uint64_t due = packetsDue(h, *c, fd);
    // At most 64 packets, no more than fit whole in the buffer and no more than are due; a buffer
    // smaller than one packet gives 0 and EAGAIN.
    const int packets = int(std::min<uint64_t>({size / TsGenerator::kPacketSize, 64, due}));
    if (packets == 0) return failWith(EAGAIN);
    auto* out = static_cast<uint8_t*>(buffer);
    ts.generate(out, packets, nowMs());
    h.packetsGenerated += uint64_t(packets);
    // A demux tap returns every generated packet.
    if (h.kind == Kind::Demux) return ssize_t(packets) * TsGenerator::kPacketSize;
    // The dvr node: the packets of the PIDs the TS_TAP filters ask for (0x2000: all).
    const std::vector<int> pids = tapPids(*h.fe);
    const bool all = std::find(pids.begin(), pids.end(), 0x2000) != pids.end();
    size_t kept = 0;
    for (int i = 0; i < packets; ++i) {
        const uint8_t* p = out + size_t(i) * TsGenerator::kPacketSize;
        const int pid = (p[1] & 0x1F) << 8 | p[2];
        if (!all && std::find(pids.begin(), pids.end(), pid) == pids.end()) continue;
        std::memmove(out + kept, p, TsGenerator::kPacketSize);
        kept += TsGenerator::kPacketSize;
    }
    // When no packet matches, EAGAIN is reported although the packets were generated and counted.
    return kept ? ssize_t(kept) : failWith(EAGAIN);
}

// Each descriptor gets POLLNVAL when unknown, POLLERR | POLLHUP when unplugged, or POLLIN when
// asked for and data is ready; the count of descriptors with any event is returned.
int FakeDvbCore::poll(pollfd* fds, nfds_t count) {
    int ready = 0;
    for (nfds_t i = 0; i < count; ++i) {
        fds[i].revents = 0;
        bool known = false, gone = false;
        {
            // The lock is held only for the lookup, as readable locks the same non-recursive
            // mutex.
            std::lock_guard lock(mutex_);
            auto it = handles_.find(fds[i].fd);
            known = it != handles_.end();
            gone = known && it->second.fe->unplugged;
        }
        if (!known) fds[i].revents = POLLNVAL;
        else if (gone) fds[i].revents = POLLERR | POLLHUP;
        else if (readable(fds[i].fd)) fds[i].revents = short(fds[i].events & POLLIN);
        if (fds[i].revents) ++ready;
    }
    // Nothing to read: the reader thread waits a little, on the real clock, without spinning.
    if (ready == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return ready;
}
