/*
 * Emulates a satellite receiver card as one process-wide object driven by a scenario file. Every
 * public call takes mutex_, loads the scenario on first use, charges its cost on the clock through
 * spend() and then asks sky_ for levels and Es/N0 at the motor angle of that moment. Tuning calls
 * turn a frequency into an IF through the LNB plan, pick the LNB that the DiSEqC ports select and
 * choose a carrier; lockOn() records it in tuned_, and the status calls re-check the lock with
 * refreshLock(). The clock is either the steady clock or a caller's time source. Each kind of call
 * draws from its own random stream seeded from the scenario, so one kind's draws leave the others'
 * unchanged.
 */
#include "Simulator.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

#include "PlsCode.h"
#include "TsFilter.h"

namespace {

// Random streams, one per kind of call.
enum : uint64_t { kStreamRf = 1, kStreamSearch = 2, kStreamIq = 3, kStreamToken = 4 };

// Monotonic milliseconds, the clock used when no time source is set.
int64_t steadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Finds the folder of the shared object holding this code by asking dladdr() about one of its own
// functions; keeps the trailing slash, so "/opt/sdr/libStreamReader.so" gives "/opt/sdr/". Falls
// back to "./" when the lookup or the slash search fails.
std::string libraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&steadyNowMs), &info) && info.dli_fname) {
        std::string path = info.dli_fname;
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos) return path.substr(0, slash + 1);
    }
    return "./";
}

// Roll-off to the record's code, by position in the table plus one: 0.20 sits at index 2 and gives
// 3. A value not in the table within 1e-6 gives 1, the same code as 0.35.
int rollOffCode(double r) {
    static constexpr double codes[] = {0.35, 0.25, 0.20, 0.15, 0.10, 0.05};
    for (int i = 0; i < 6; ++i)
        if (std::abs(codes[i] - r) < 1e-6) return i + 1;
    return 1;
}

}  // namespace

// Function-local static: built on the first call, and the language makes that first construction
// thread-safe.
Simulator& Simulator::instance() {
    static Simulator simulator;
    return simulator;
}

Simulator::Simulator() : testCards_(libraryFolder() + "TestCard/") {}

Simulator::~Simulator() {
    // Filters first: their threads call back into the receiver.
    filters_.takeAll().clear();
}

// loaded_ is set before any file is tried, so a missing file is reported once and never retried. A
// non-empty SKALVION_SKY is the only candidate; otherwise the library's folder is tried before the
// working directory. The first file that opens wins, even if some of its lines fail to parse.
void Simulator::ensureLoaded() {
    std::lock_guard lock(mutex_);
    if (loaded_) return;
    loaded_ = true;
    std::vector<std::string> candidates;
    if (const char* env = std::getenv("SKALVION_SKY"); env && *env) candidates.push_back(env);
    else candidates = {libraryFolder() + "Sky.ini", "Sky.ini"};
    for (const std::string& path : candidates)
        if (loadFile(path)) return;
    std::cerr << "StreamReader: no scenario (" << candidates.front() << "), empty sky\n";
    Scenario empty;
    empty.devices = defaultDevices();
    load(empty);
}

// False only when the file cannot be opened; parse errors go to std::cerr and the rest is still
// loaded.
bool Simulator::loadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    const Scenario sc = parseScenario(in, path, std::cerr);
    load(sc);
    return true;
}

// The delivery filters are taken out under the lock but destroyed after it is released, because
// their threads call back into the receiver. All four random streams share the seed but use
// different stream numbers.
void Simulator::load(const Scenario& scenario) {
    FilterRegistry<TsFilter>::Filters stopped;
    {
        std::lock_guard lock(mutex_);
        loaded_ = true;
        stopped = filters_.takeAll();
        sky_.build(scenario);
        device_ = -1;
        busyUntilMs_ = 0;
        const DishConfig& d = scenario.dish;
        // Taken before the motor is reset, so the motor's start and the event times both count
        // from this instant.
        scenarioStartMs_ = clockNow();
        motor_.reset(d.motorAngleDeg, d.speedDegPerS, d.limitDeg, scenarioStartMs_);
        // With both ports at 1, lnbOnPorts() picks the first LNB whose ports are 1 or 0.
        committedPort_ = uncommittedPort_ = 1;  // a switch rests on its first port at power-up
        slots_.fill(std::nullopt);
        tuned_ = Tuned{};
        plsGold_ = 0;
        misEnabled_ = false;
        misStream_ = 0;
        rfRng_.seed(scenario.seed, kStreamRf);
        searchRng_.seed(scenario.seed, kStreamSearch);
        iqRng_.seed(scenario.seed, kStreamIq);
        tokenRng_.seed(scenario.seed, kStreamToken);
        constellation_.clear();
        tokenWeights_.clear();
        tokenColumns_.clear();
    }
    stopped.clear();  // joins the delivery threads without holding the lock
}

// ---- clock -------------------------------------------------------------------------------------

int64_t Simulator::clockNow() const {
    // With a time source, the time never falls behind busyUntilMs_, so work charged by spend()
    // shows even before the caller's clock catches up.
    if (timeSource_) return std::max(timeSource_(), busyUntilMs_);
    return steadyNowMs();
}

// Three modes: advance the caller's clock, keep a private busy-until time, or really sleep.
// Example of the second: caller's clock at 1000, busy 0, cost 100 gives 1100; an immediate call of
// cost 5 gives max(1000, 1100) + 5 = 1105.
int64_t Simulator::spend(int costMs) {
    if (timeSource_ && timeAdvance_) {
        // The caller's virtual clock: our work moves it on, as a real card's would.
        if (costMs > 0) timeAdvance_(costMs);
        return clockNow();
    }
    if (timeSource_) {
        // The caller's clock does not know about our work: keep our own "busy until" so that
        // consecutive calls still take time, and let the caller's waits catch up with it.
        busyUntilMs_ = std::max(timeSource_(), busyUntilMs_) + costMs;
        return busyUntilMs_;
    }
    if (costMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(costMs));
    return steadyNowMs();
}

// Shifts the motor and scenarioStartMs_ by the jump between the old and new clock, so elapsed
// scenario time and motor travel carry over. Example: steady clock at 5000 ms, new source at 0, so
// the start moves back by 5000.
void Simulator::setTimeSource(TimeSource source) {
    std::lock_guard lock(mutex_);
    const int64_t before = clockNow();
    timeSource_ = source;
    busyUntilMs_ = 0;
    motor_.rebase(before, clockNow());
    scenarioStartMs_ += clockNow() - before;
}

void Simulator::setTimeAdvance(TimeAdvance advance) {
    std::lock_guard lock(mutex_);
    timeAdvance_ = advance;
}

// Example: searchMs 150 and 1 ms per MHz over a 10000 kHz band gives 160 ms. With a found
// long-frame 8PSK carrier at 27.5 MS/s, a frame is 64800 / 3 + 90 = 21690 symbols, about 0.79 ms.
// The total is 160 + 250 + kLockFrames × 0.79, capped at lockMaxMs. A negative lockMaxMs counts as
// 0.
int Simulator::searchCostMs(double searchBandKhz, const CarrierView* carrier) const {
    const Scenario& sc = sky_.scenario();
    const double search = sc.searchMs + sc.searchMsPerMhz * std::abs(searchBandKhz) / 1000.0;
    if (!carrier) return int(std::lround(search));
    // A narrow carrier's frames take longer: the lock waits for kLockFrames of them.
    const Transponder& t = sky_.transponder(*carrier);
    const double frameSymbols = (t.shortFrame ? 16200.0 : 64800.0) / modcod::bitsPerSymbol(t.modulation) + 90.0;
    const double framesMs = kLockFrames * frameSymbols / double(t.symbolRateSps) * 1000.0;
    return int(std::lround(std::min(search + sc.lockMs + framesMs, double(std::max(sc.lockMaxMs, 0)))));
}

// Locking version of motorAngle() for outside callers.
double Simulator::motorAngleNow() {
    std::lock_guard lock(mutex_);
    return motor_.angleAt(clockNow());
}

// ---- devices -----------------------------------------------------------------------------------

int32_t Simulator::checkForDvb() {
    // Overwrites StreamReader.log in the working directory with one block per device. Returns the
    // device count, or 0 when there are no devices or the log cannot be created.
    ensureLoaded();
    std::lock_guard lock(mutex_);
    const auto& devices = sky_.scenario().devices;
    if (devices.empty()) return 0;
    FILE* log = std::fopen("StreamReader.log", "wb");
    if (!log) return 0;
    for (size_t i = 0; i < devices.size(); ++i)
        std::fprintf(log, "Device %zu\r\n  Name: %s\r\n  Bus: simulated\r\n  Status: ready\r\n", i,
                     devices[i].name.c_str());
    std::fclose(log);
    return int32_t(devices.size());
}

// Any valid index starts the device and drops the previous tuning; PLS and MIS selections are
// kept.
int32_t Simulator::startDevice(int32_t device) {
    ensureLoaded();
    std::lock_guard lock(mutex_);
    if (device < 0 || device >= int32_t(sky_.scenario().devices.size())) return 0;
    device_ = device;
    tuned_ = Tuned{};
    return 1;
}

// The filters are destroyed when stopped goes out of scope at return, after the lock is released.
// Always returns 1, even when no device was started.
int32_t Simulator::stopDevice() {
    FilterRegistry<TsFilter>::Filters stopped;
    {
        std::lock_guard lock(mutex_);
        stopped = filters_.takeAll();
        device_ = -1;
        tuned_ = Tuned{};
    }
    return 1;
}

// Callers hold mutex_; 0 while no device is started.
int32_t Simulator::deviceCaps() const {
    return started() ? sky_.scenario().devices[size_t(device_)].caps : 0;
}

int32_t Simulator::caps() {
    ensureLoaded();
    std::lock_guard lock(mutex_);
    return deviceCaps();
}

// ---- frequency plan and switches ---------------------------------------------------------------

Simulator::PlanPoint Simulator::resolve(int32_t freqKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz,
                                        int32_t lofSwitchKhz) const {
    // Converts frequency, polarization and the caller's LNB oscillators into band, polarization
    // and IF.
    return resolveLnbIf<double>(freqKhz, polarization, lof1Khz, lof2Khz, lofSwitchKhz);
}

// -1 when no LNB matches the current ports, and the carrier searches then return -1.
int Simulator::selectedLnb() const {
    return lnbOnPorts(sky_.scenario(), committedPort_, uncommittedPort_);
}

// ---- lock --------------------------------------------------------------------------------------

double Simulator::requiredEsNo(const Transponder& t) const {
    // Threshold from the MODCOD tables for this system, modulation, FEC and frame size.
    return modcod::requiredEsNoDb(t.system, t.modulation, t.fec, t.shortFrame);
}

// Exact match of gold codes: an unscrambled carrier has plsGold 0, which is also the state after
// load().
bool Simulator::plsMatches(const Transponder& t) const { return t.plsGold == plsGold_; }

// Example: a 6.6 dB threshold locks at 6.1 dB Es/N0 or above; with 0.5 dB of hysteresis it holds
// down to 5.6 dB.
bool Simulator::canLock(const CarrierView& c, int lnb, double motorDeg, double hysteresisDb) const {
    const Transponder& t = sky_.transponder(c);
    // The demodulator holds a carrier down to 0.5 dB below the decoder's threshold.
    return plsMatches(t) && sky_.esNoDb(lnb, c, motorDeg) >= requiredEsNo(t) - 0.5 - hysteresisDb;
}

// The index points into the band view chosen by the LNB, band and polarization at tuning time.
// Null when nothing is tuned or no carrier was found.
const CarrierView* Simulator::tunedCarrier() const {
    if (!tuned_.active || tuned_.carrier < 0 || tuned_.lnb < 0) return nullptr;
    return &sky_.view(tuned_.lnb, tuned_.plan.highBand, tuned_.plan.polarization).carriers[size_t(tuned_.carrier)];
}

// The lock is also lost when the switch now selects another LNB than the one tuned on.
bool Simulator::refreshLock(int64_t nowMs) {
    const CarrierView* c = tunedCarrier();
    if (!c || selectedLnb() != tuned_.lnb) {
        tuned_.locked = false;
        return false;
    }
    // Once locked, the carrier loop holds 0.5 dB further down before it lets go.
    tuned_.locked = canLock(*c, tuned_.lnb, motorAngle(nowMs), tuned_.locked ? 0.5 : 0.0);
    return tuned_.locked;
}

// Replaces all of tuned_, so a stale lock state or offset never survives a retune. With carrier -1
// the tuning stays active but unlocked, and no offsets are drawn.
void Simulator::lockOn(int lnb, const PlanPoint& plan, int32_t freqKhz, int carrier) {
    tuned_ = Tuned{};
    tuned_.active = true;
    tuned_.plan = plan;
    tuned_.freqKhz = freqKhz;
    tuned_.lnb = lnb;
    tuned_.carrier = carrier;
    if (const CarrierView* c = tunedCarrier()) {
        const double rs = double(sky_.transponder(*c).symbolRateSps);
        // A real demodulator's estimates: carrier within 0.03 % of Rs; symbol rate 0.4 to 1.3 kS/s
        // low (its timing loop settles short of the true rate), a whole number of S/s.
        tuned_.freqOffsetKhz = searchRng_.uniform(-0.0003, 0.0003) * rs / 1000.0;
        // floor over [min + 1, max + 1) gives a whole number from min + 1 to max; negating it
        // makes the reading low.
        tuned_.rateOffsetSps =
            -std::floor(searchRng_.uniform(double(kRateReadLowMinSps) + 1.0, double(kRateReadLowMaxSps) + 1.0));
        prepareConstellation();
    }
}

// The lower_bound needs the view's carriers sorted by ifKhz. Standard 0 accepts any system, 1 only
// DVB-S, 2 only the S2 family and anything higher none. Of the lockable carriers, the one with the
// highest Es/N0 is returned. Example: a 2000 kHz search at a point 5000 kHz from a carrier whose
// half-width is 6875 kHz still finds it.
int Simulator::searchCarrier(int lnb, const PlanPoint& p, double searchBandKhz, int32_t minRateSps,
                             int32_t standard, double motorDeg) const {
    if (lnb < 0) return -1;
    const BandView& v = sky_.view(lnb, p.highBand, p.polarization);
    int best = -1;
    double bestEsNo = 0;
    // Carriers whose occupied band may contain the searched frequency, or whose centre lies within
    // the search band: the demodulator pulls in either.
    const double reach = std::max(v.widestEdgeKhz, searchBandKhz);
    auto it = std::lower_bound(v.carriers.begin(), v.carriers.end(), p.ifKhz - reach,
                               [](const CarrierView& c, double f) { return c.ifKhz < f; });
    for (; it != v.carriers.end() && it->ifKhz <= p.ifKhz + reach; ++it) {
        const CarrierView& c = *it;
        const Transponder& t = sky_.transponder(c);
        if (std::abs(c.ifKhz - p.ifKhz) > std::max(c.edgeHalfKhz, searchBandKhz)) continue;
        if (t.symbolRateSps < minRateSps) continue;  // below the symbol-rate range searched
        if (standard == 1 && t.system != DvbSystem::S) continue;
        if (standard == 2 && t.system == DvbSystem::S) continue;
        if (standard > 2) continue;  // a system the satellite demodulator cannot receive
        if (!canLock(c, lnb, motorDeg, 0.0)) continue;
        const double esNo = sky_.esNoDb(lnb, c, motorDeg);
        if (best < 0 || esNo > bestEsNo) {
            best = int(it - v.carriers.begin());
            bestEsNo = esNo;
        }
    }
    return best;
}

// The nearest detectable carrier wins, and distances within 1 kHz of each other are settled by
// Es/N0. Example: at 1000 kHz with 8 dB, a second at 1000.5 kHz with 12 dB wins, but one at 1500
// kHz does not. PLS is not checked here; refreshLock() decides the lock.
template <typename Accept>
int Simulator::findCarrier(int lnb, const PlanPoint& p, double rangeKhz, double motorDeg, Accept accept) const {
    if (lnb < 0) return -1;
    const BandView& v = sky_.view(lnb, p.highBand, p.polarization);
    int best = -1;
    double bestDistance = 0, bestEsNo = 0;
    for (size_t i = 0; i < v.carriers.size(); ++i) {
        const CarrierView& c = v.carriers[i];
        const double distance = std::abs(c.ifKhz - p.ifKhz);
        if (distance > rangeKhz || !accept(sky_.transponder(c))) continue;
        // A carrier buried in the noise (a neighbouring satellite's, seen through a sidelobe)
        // is no carrier to the demodulator; of two at the same place the stronger one wins.
        const double esNo = sky_.esNoDb(lnb, c, motorDeg);
        if (esNo < kDetectableEsNoDb) continue;
        if (best < 0 || distance < bestDistance - 1.0 || (distance <= bestDistance + 1.0 && esNo > bestEsNo)) {
            best = int(i);
            bestDistance = distance;
            bestEsNo = esNo;
        }
    }
    return best;
}

// Reads through the currently selected LNB, not the tuned one, with Gaussian jitter of
// levelJitterDb.
double Simulator::readingDbm(const PlanPoint& p, int64_t nowMs) {
    const double level = sky_.levelDbm(selectedLnb(), p.highBand, p.polarization, p.ifKhz, motorAngle(nowMs));
    return level + rfRng_.gaussian() * sky_.scenario().levelJitterDb;
}

// Needs a tuned carrier; callers check with refreshLock() or the search result first.
void Simulator::fillRecord(SignalInfoRec* r, int64_t nowMs) {
    const CarrierView& c = *tunedCarrier();
    const Transponder& t = sky_.transponder(c);
    const LnbConfig& lnb = sky_.scenario().lnbs[size_t(tuned_.lnb)];
    const double esNo = sky_.esNoDb(tuned_.lnb, c, motorAngle(nowMs));
    const bool s2 = t.system != DvbSystem::S;

    r->Locked = 1;
    // Example: LOF 9750000, sign +1, IF 1284000 and offset +3 kHz give 11034003 kHz.
    r->FreqKhz = int32_t(std::lround(double(tuned_.plan.lofKhz) + tuned_.plan.sign * (c.ifKhz + tuned_.freqOffsetKhz)));
    r->PolCode = tuned_.plan.polarization;  // the probe it was received on (a leaked carrier's too)
    r->SymbolRate = int32_t(std::lround(double(t.symbolRateSps) + tuned_.rateOffsetSps));
    r->Standard = modcod::recordStandard(t.system);
    r->Modulation = modcod::recordModulation(t.system, t.modulation);
    r->Fec = t.fec;
    r->Inversion = lnb.inverted ? 2 : 1;  // an oscillator above the band mirrors the spectrum
    r->RollOff = rollOffCode(t.rollOff);
    r->Pilot = s2 ? (t.pilots ? 2 : 1) : 0;
    r->Frame = s2 && t.shortFrame ? 1 : 0;
    r->ModeFlag = t.mode == CodingMode::Ccm ? 0 : (t.mode == CodingMode::Acm ? 1 : 2);
    r->StreamType = 0;
    r->StreamCount = int32_t(t.inputStreams.size());
    // Unused stream-ID slots read 0.
    std::fill(std::begin(r->StreamIds), std::end(r->StreamIds), uint8_t(0));
    std::copy(t.inputStreams.begin(), t.inputStreams.end(), r->StreamIds);
    r->Issyi = 0;
    r->Npd = t.nullPacketDeletion ? 1 : 0;
    r->Reserved[0] = r->Reserved[1] = 0;
    // Example: 27.5 MS/s with roll-off 0.35 gives 37125 kHz.
    r->CarrierWidthKhz = int32_t(std::lround(double(t.symbolRateSps) * (1.0 + t.rollOff) / 1000.0));
    r->BitRate = int32_t(std::lround(modcod::usefulBitRate(t.system, t.modulation, t.fec, double(t.symbolRateSps),
                                                            t.shortFrame, t.pilots)));
    // The level is read at the carrier's centre, not at the frequency the caller asked for.
    PlanPoint centre = tuned_.plan;
    centre.ifKhz = c.ifKhz;
    r->LevelDbm = int32_t(std::lround(readingDbm(centre, nowMs)));
    r->Snr = esNo + searchRng_.uniform(-0.15, 0.15);
    r->Ber = modcod::decodedBer(esNo - requiredEsNo(t));
    r->PreBer = modcod::channelBer(t.modulation, esNo);
}

// ---- tuning calls ------------------------------------------------------------------------------

int32_t Simulator::setChannel(int32_t freqKhz, int32_t symbolRateSps, int32_t polarization, int32_t lof1Khz,
                              int32_t lof2Khz, int32_t lofSwitchKhz) {
    // The tuning time is spent before the search, so the carrier is judged at the motor angle
    // after tuning. Returns 1 even when nothing locks; the status calls report that.
    ensureLoaded();
    std::lock_guard lock(mutex_);
    if (!started()) return 0;
    const PlanPoint p = resolve(freqKhz, polarization, lof1Khz, lof2Khz, lofSwitchKhz);
    if (!sky_.inInputRange(p.ifKhz)) return 0;
    const int64_t now = spend(sky_.scenario().tuneMs);
    const int lnb = selectedLnb();
    // Capture range 5 MHz; the symbol rate must match within 2 %.
    const int best = findCarrier(lnb, p, 5000.0, motorAngle(now), [&](const Transponder& t) {
        return std::abs(double(t.symbolRateSps) - symbolRateSps) <= 0.02 * double(t.symbolRateSps);
    });
    lockOn(lnb, p, freqKhz, best);
    tuned_.symbolRateSps = symbolRateSps;
    refreshLock(now);
    return 1;
}

int32_t Simulator::getSignal(float* snrDb, float* ber) {
    ensureLoaded();
    std::lock_guard lock(mutex_);
    if (!started() || !tuned_.active) return 0;
    const int64_t now = spend(sky_.scenario().signalMs);
    // Unlike getSignalEx(), fails when the carrier is not locked.
    if (!refreshLock(now)) return 0;
    const CarrierView& c = *tunedCarrier();
    const double esNo = sky_.esNoDb(tuned_.lnb, c, motorAngle(now));
    if (snrDb) *snrDb = float(esNo + searchRng_.uniform(-0.15, 0.15));
    if (ber) *ber = float(modcod::decodedBer(esNo - requiredEsNo(sky_.transponder(c))));
    return 1;
}

int32_t Simulator::getSignalEx(uint8_t* locked, uint8_t* qualityPercent, int32_t* levelDbm, float* snrDb,
                               float* ber) {
    ensureLoaded();
    std::lock_guard lock(mutex_);
    if (!started() || !tuned_.active) return 0;
    const int64_t now = spend(sky_.scenario().signalMs);
    const bool isLocked = refreshLock(now);
    // Unlocked readings: Es/N0 0, BER 0.5, quality 0.
    double esNo = 0, margin = 0, berValue = 0.5;
    if (isLocked) {
        const CarrierView& c = *tunedCarrier();
        esNo = sky_.esNoDb(tuned_.lnb, c, motorAngle(now));
        margin = esNo - requiredEsNo(sky_.transponder(c));
        berValue = modcod::decodedBer(margin);
        esNo += searchRng_.uniform(-0.15, 0.15);
    }
    if (locked) *locked = isLocked ? 1 : 0;
    // Example: a 2.3 dB margin gives 50 + 23 = 73; margins of 5 dB or more give 100, -5 dB or less
    // give 0.
    if (qualityPercent) *qualityPercent = uint8_t(isLocked ? std::clamp(std::lround(50.0 + 10.0 * margin), 0L, 100L) : 0);
    // Read at the tuned frequency, not at the carrier's centre.
    if (levelDbm) *levelDbm = int32_t(std::lround(readingDbm(tuned_.plan, now)));
    if (snrDb) *snrDb = float(esNo);
    if (ber) *ber = float(berValue);
    return 1;
}

int32_t Simulator::signalInfo(SignalInfoRec* record) {
    ensureLoaded();
    std::lock_guard lock(mutex_);
    if (!started() || !tuned_.active || !record) return 0;
    const int64_t now = spend(sky_.scenario().signalMs);
    if (refreshLock(now)) {
        fillRecord(record, now);
    } else {
        // Unlocked: only these two fields are written; the rest of the record keeps what the
        // caller had.
        record->Locked = 0;
        record->FreqKhz = tuned_.freqKhz;
    }
    return 1;
}

int32_t Simulator::rfScan(int32_t freqKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz,
                          int32_t lofSwitchKhz, double* levelDbm) {
    ensureLoaded();
    std::lock_guard lock(mutex_);
    if (!started() || !levelDbm) return 0;
    const PlanPoint p = resolve(freqKhz, polarization, lof1Khz, lof2Khz, lofSwitchKhz);
    if (!sky_.inInputRange(p.ifKhz)) return 0;
    // The level is taken after the read time has passed, so a moving dish is seen where it is
    // then.
    const int64_t now = spend(sky_.scenario().readMs);
    *levelDbm = readingDbm(p, now);
    return 1;
}

int32_t Simulator::blindScan(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz,
                             int32_t lof2Khz, int32_t lofSwitchKhz, int32_t minRateSps, int32_t standard,
                             SignalInfoRec* record) {
    ensureLoaded();
    std::lock_guard lock(mutex_);
    if (!started() || !record) return 0;
    const PlanPoint p = resolve(freqKhz, polarization, lof1Khz, lof2Khz, lofSwitchKhz);
    if (!sky_.inInputRange(p.ifKhz)) return 0;
    const int lnb = selectedLnb();
    const double bandKhz = std::abs(double(searchBandKhz));
    // The search looks at the sky as it is when it starts and reports when it is done.
    const int found = searchCarrier(lnb, p, bandKhz, minRateSps, standard, motorAngle(clockNow()));
    lockOn(lnb, p, freqKhz, found);
    const int64_t now = spend(searchCostMs(bandKhz, tunedCarrier()));
    tuned_.locked = found >= 0;
    if (tuned_.locked) fillRecord(record, now);
    else record->Locked = 0;
    return 1;
}

// Time is spent before the mode and code are checked, so a rejected code still costs signalMs.
int32_t Simulator::plsSelect(uint8_t mode, int32_t code) {
    ensureLoaded();
    std::lock_guard lock(mutex_);
    if (!started() || !(deviceCaps() & kCapPlsSel)) return 0;
    spend(sky_.scenario().signalMs);
    if (mode == 0) {
        plsGold_ = plsRootToGold(code);  // root 0 or beyond 18 bits: matches no carrier
    } else if (mode == 1 || mode == 2) {
        // Modes 1 and 2 take the code as a gold code from 0 to 262142.
        if (code < 0 || code >= (1 << 18) - 1) return 0;
        plsGold_ = code;
    } else {
        return 0;
    }
    return 1;
}

// The third argument is ignored.
int32_t Simulator::misSelect(int32_t enable, uint8_t streamId, uint8_t) {
    ensureLoaded();
    std::lock_guard lock(mutex_);
    if (!started() || !(deviceCaps() & kCapMisSel)) return 0;
    spend(sky_.scenario().signalMs);
    misEnabled_ = enable != 0;
    misStream_ = streamId;
    return 1;
}

// Messages of 3 to 6 bytes are accepted.
int32_t Simulator::sendDiseqc(const uint8_t* message, int32_t length) {
    ensureLoaded();
    std::lock_guard lock(mutex_);
    if (!started() || !message || length < 3 || length > 6) return 0;
    // On the bus: 9 bits of 1.5 ms per byte, then 15 ms of silence.
    const int64_t now = spend(int(std::lround(13.5 * length)) + 15);
    applyDiseqc(message, length, now);
    return 1;
}
