// The simulated tuner: one instance behind the C interface. It holds the sky model, the
// device and tuning state, the DiSEqC switches and the positioner, the library's clock and the
// random streams. Every public member locks the instance; the C entry points are thin wrappers.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "LnbIfPlan.h"
#include "Motor.h"
#include "Prng.h"
#include "SkyModel.h"
#include "StreamReaderApi.h"
#include "TestCard.h"
#include "FilterRegistry.h"
#include "TunerBackend.h"

class TsFilter;
struct TsCarrierInfo;

class Simulator : public TunerBackend {
public:
    using TimeSource = int64_t (*)();

    using TimeAdvance = void (*)(int64_t);
    // PL frames a search waits for before it reports a lock (header, MODCOD and FEC sync).
    static constexpr int kLockFrames = 16;
    // Weakest carrier a blind search still finds (below the lowest MODCOD threshold), dB.
    static constexpr double kDetectableEsNoDb = -3.0;
    // A lock reads the symbol rate this much low, S/s (uniform, per lock).
    static constexpr int kRateReadLowMinSps = 400, kRateReadLowMaxSps = 1300;

    static Simulator& instance();
    Simulator();
    ~Simulator() override;

    // Loads a scenario file (the file named by SKALVION_SKY, else Sky.ini beside the library,
    // else in the current directory) on first use.
    void ensureLoaded();
    // Replaces the scenario and resets every state (devices, tuning, switches, motor, random
    // streams, clock); used at load and by tests.
    void load(const Scenario& scenario);
    bool loadFile(const std::string& path);

    void setTimeSource(TimeSource source);
    void setTimeAdvance(TimeAdvance advance);

    // The library's calls (TunerBackend).
    int32_t checkForDvb() override;
    int32_t startDevice(int32_t device) override;
    int32_t stopDevice() override;
    int32_t caps() override;
    int32_t setChannel(int32_t freqKhz, int32_t symbolRateSps, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz,
                       int32_t lofSwitchKhz) override;
    int32_t getSignal(float* snrDb, float* ber) override;
    int32_t getSignalEx(uint8_t* locked, uint8_t* qualityPercent, int32_t* levelDbm, float* snrDb, float* ber) override;
    int32_t signalInfo(SignalInfoRec* record) override;
    int32_t rfScan(int32_t freqKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz, int32_t lofSwitchKhz,
                   double* levelDbm) override;
    // A standard code other than 0, 1 and 2 names a system this demodulator does not receive.
    int32_t blindScan(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz,
                      int32_t lofSwitchKhz, int32_t minRateSps, int32_t standard, SignalInfoRec* record) override;
    int32_t iqScan(int32_t inputPoint, uint8_t* samples, int32_t count) override;
    int32_t plsSelect(uint8_t mode, int32_t code) override;
    int32_t misSelect(int32_t enable, uint8_t streamId, uint8_t mask) override;
    int32_t setFilter(int32_t pid, StreamCallback callback, int32_t* handle) override;
    int32_t deleteFilter(int32_t handle) override;
    int32_t sendDiseqc(const uint8_t* message, int32_t length) override;

    // For tests: the positioner angle now, and the model.
    double motorAngleNow();
    const SkyModel& sky() const { return sky_; }

private:
    // A call's frequency in the caller's plan, resolved to the LNB band and the IF.
    using PlanPoint = LnbIfPlan<double>;
    struct Tuned {
        bool active = false;  // a tuning call was made since the device started
        PlanPoint plan;
        int32_t freqKhz = 0;  // caller's frequency
        int32_t symbolRateSps = 0;  // the rate SetChannelExEx asked for; 0 after a blind search
        int lnb = -1;
        int carrier = -1;  // index in the band view; -1: none found
        bool locked = false;
        double freqOffsetKhz = 0;  // the demodulator's frequency estimate error for this lock
        double rateOffsetSps = 0;  // and its symbol-rate estimate error
    };

    int64_t spend(int costMs);  // advances the library's clock by one call; returns the time after it
    // Cost of a blind search over searchBandKhz (ms); carrier: the view's carrier it locked, or null.
    int searchCostMs(double searchBandKhz, const CarrierView* carrier) const;
    int64_t clockNow() const;
    bool started() const { return device_ >= 0; }
    int32_t deviceCaps() const;
    PlanPoint resolve(int32_t freqKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz,
                      int32_t lofSwitchKhz) const;
    int selectedLnb() const;
    // Where the dish points at nowMs (the positioner plus any nudge), with the sky's events
    // up to then applied.
    double motorAngle(int64_t nowMs) {
        sky_.applyEvents(nowMs - scenarioStartMs_);
        return motor_.angleAt(nowMs) + sky_.nudgeDeg();
    }

    // Lock rules.
    double requiredEsNo(const Transponder& t) const;
    bool plsMatches(const Transponder& t) const;
    bool canLock(const CarrierView& c, int lnb, double motorDeg, double hysteresisDb) const;
    const CarrierView* tunedCarrier() const;
    bool refreshLock(int64_t nowMs);
    // The nearest detectable carrier within rangeKhz of the plan point that accept() admits; -1: none.
    template <typename Accept>
    int findCarrier(int lnb, const PlanPoint& p, double rangeKhz, double motorDeg, Accept accept) const;  // re-checks the tuned carrier's lock at nowMs
    // The strongest lockable carrier a blind search at p pulls in; -1: none.
    int searchCarrier(int lnb, const PlanPoint& p, double searchBandKhz, int32_t minRateSps, int32_t standard,
                      double motorDeg) const;
    void lockOn(int lnb, const PlanPoint& plan, int32_t freqKhz, int carrier);
    void fillRecord(SignalInfoRec* record, int64_t nowMs);
    double readingDbm(const PlanPoint& p, int64_t nowMs);

    // IQ and tokens.
    void prepareConstellation();
    void writeSymbols(uint8_t* samples, int32_t count, double esNoDb);
    void writeTokens(uint8_t* samples, int32_t count);
    void writeNoise(uint8_t* samples, int32_t count);

    // DiSEqC.
    bool applyDiseqc(const uint8_t* m, int length, int64_t nowMs);

    // Transport stream.
    TsCarrierInfo carrierInfo(const CarrierView& c, uint8_t streamId) const;

    mutable std::recursive_mutex mutex_;
    bool loaded_ = false;
    SkyModel sky_;
    int device_ = -1;
    TimeSource timeSource_ = nullptr;
    TimeAdvance timeAdvance_ = nullptr;
    int64_t busyUntilMs_ = 0;
    int64_t scenarioStartMs_ = 0;  // library clock when the scenario was loaded: time 0 of its events

    Motor motor_;
    int committedPort_ = 1, uncommittedPort_ = 1;
    std::array<std::optional<double>, 256> slots_{};

    Tuned tuned_;
    int plsGold_ = 0;  // selected scrambling code as a gold code; -1: matches nothing
    bool misEnabled_ = false;
    uint8_t misStream_ = 0;

    Prng rfRng_, searchRng_, iqRng_, tokenRng_;
    std::vector<std::pair<float, float>> constellation_;  // points of the tuned carrier, sample units
    double constellationEnergy_ = 1;
    std::vector<double> tokenWeights_;  // cumulative
    std::vector<int> tokenColumns_;
    int tokenRow_ = 0;

    FilterRegistry<TsFilter> filters_;
    // The services' test card clips, TestCard/ beside the library (made at build time).
    mutable TestCardLibrary testCards_;
};
