// The tuner library's calls on a Linux DVB-S/S2 frontend (DVB API v5, raw ioctls on the kernel's
// uapi headers). One instance behind the C interface; every public member locks it. The kernel
// is reached only through a DvbSeam.
//
// What a mainline driver cannot do is approximated and said so in the capability bits: RFScan
// tunes a narrow dummy carrier and reads the tuner's signal strength, BLScan steps a normal tune
// across the search band with the hinted and a few common symbol rates, IQScan fails.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DvbSeam.h"
#include "LnbIfPlan.h"
#include "StreamReaderApi.h"
#include "StreamReaderCaps.h"
#include "FilterRegistry.h"
#include "TunerBackend.h"

class LinuxDvbTuner : public TunerBackend {
public:
    // A frontend found by checkForDvb (opened read-only: whether another program tunes it shows
    // at Start).
    struct Device {
        int adapter = 0, frontend = 0;
        std::string name;  // FE_GET_INFO name + " (adapterA/frontendF)"
    };

    // Symbols rates (S/s) the blind search tries after the caller's hint.
    static const std::vector<int32_t>& commonSymbolRates();
    // How long a tune may take to lock at a symbol rate: the demodulator's acquisition time grows
    // as the rate falls (ms).
    static int lockTimeoutMs(int32_t symbolRateSps);
    // Offset (kHz) from the tuned frequency within which the demodulator is assumed to pull in a
    // carrier; the blind search steps by it.
    static int32_t captureRangeKhz(int32_t symbolRateSps);

    explicit LinuxDvbTuner(const DvbSeam& seam = systemDvbSeam());
    ~LinuxDvbTuner() override;
    LinuxDvbTuner(const LinuxDvbTuner&) = delete;
    LinuxDvbTuner& operator=(const LinuxDvbTuner&) = delete;

    // The library's calls (TunerBackend); the device list goes to StreamReader.log in the current
    // directory, or to logPath.
    int32_t checkForDvb() override { return checkForDvb("StreamReader.log"); }
    int32_t checkForDvb(const char* logPath);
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
    // standard: 0 any (DVB-S2 tried, then DVB-S), 1 DVB-S, 2 DVB-S2; other codes find nothing.
    int32_t blindScan(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz,
                      int32_t lofSwitchKhz, int32_t rateSps, int32_t standard, SignalInfoRec* record) override;
    int32_t blindScan(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz,
                      int32_t lofSwitchKhz, int32_t rateSps, SignalInfoRec* record) {
        return blindScan(freqKhz, searchBandKhz, polarization, lof1Khz, lof2Khz, lofSwitchKhz, rateSps, 0, record);
    }
    int32_t iqScan(int32_t inputPoint, uint8_t* samples, int32_t count) override;
    int32_t plsSelect(uint8_t mode, int32_t code) override;
    int32_t misSelect(int32_t enable, uint8_t streamId, uint8_t mask) override;
    int32_t setFilter(int32_t pid, StreamCallback callback, int32_t* handle) override;
    int32_t deleteFilter(int32_t handle) override;
    int32_t sendDiseqc(const uint8_t* message, int32_t length) override;

    const std::vector<Device>& devices() const { return devices_; }
    // Why the last start failed ("" after a good start), or "tuner is gone" once the device went
    // away under a started tuner.
    std::string lastError() const;
    // The device disappeared (ENODEV or EBADF from the kernel): every call fails until a new start.
    bool gone() const;
    // Level and SNR come from the driver's v3 readings, on a scale the API does not define.
    bool relativeReadings() const;
    // How long the tuner's strength reading may lag a retune (ms): 0 for drivers that measure at
    // each read; the driver's refresh period for those known to cache it.
    static int strengthCacheMs(const std::string& frontendName);

private:
    // A call's frequency in the caller's plan resolved to the LNB band, the IF and the oscillator.
    using IfPlan = LnbIfPlan<int32_t>;
    struct Tuned {
        bool active = false;
        IfPlan plan;
        int32_t freqKhz = 0;      // caller's frequency
        int32_t symbolRateSps = 0;
        uint32_t system = 0;      // the delivery system tuned (SYS_DVBS or SYS_DVBS2)
        bool dummy = false;       // a level reading's narrow tune, not a carrier
    };
    struct Filter;
    enum class Wait { Locked, NoLock, NoCarrier };
    using Filters = FilterRegistry<Filter>::Filters;

    bool started() const { return frontendFd_ >= 0 && !gone(); }
    void enumerate();
    bool setSec(const IfPlan& plan);
    bool tune(const IfPlan& plan, int32_t symbolRateSps, uint32_t system);
    // Tunes with each of the systems in turn until one locks (1), none does (0) or a tune fails
    // (-1); the system that locked is tried first at the next tune of the same frequency.
    int tuneAndLock(const IfPlan& plan, int32_t freqKhz, int32_t symbolRateSps, const std::vector<uint32_t>& systems);
    std::vector<uint32_t> systemsFor(int32_t freqKhz, int32_t polarization, int standard) const;
    Wait waitForLock(int32_t symbolRateSps);
    uint32_t readStatus();
    bool locked() { return (readStatus() & 0x10) != 0; }  // FE_HAS_LOCK
    // The strength reading, raw: scale (FE_SCALE_*, or -1 for the v3 reading) and value.
    bool readStrength(int& scale, int64_t& value);
    bool readLevel(double* levelDbm);
    bool readSignal(double* snrDb, double* ber, double* preBer);
    void fillRecord(SignalInfoRec* record);
    void noteFailure();
    // Takes the stream filters and closes the frontend; the caller drops the filters (joining
    // their threads) after letting go of the lock.
    Filters detachDevice();

    const DvbSeam& seam_;
    // SKALVION_DVB_LOG set (not 0): each tune, lock wait and strength reading on standard error.
    bool log_ = false;
    mutable std::recursive_mutex mutex_;
    std::vector<Device> devices_;
    bool enumerated_ = false;
    int frontendFd_ = -1;
    int device_ = -1;
    std::string error_;

    // What the started frontend offers.
    bool multistream_ = false, scrambling_ = false, dvbs2_ = false, inversionAuto_ = false;
    // The driver reported FE_HAS_CARRIER without FE_HAS_LOCK once: it sets its status bits one
    // by one, so a missing carrier bit means no carrier.
    bool partialStatus_ = false;
    int strengthCacheMs_ = 0;
    // A retune since the last strength reading on such a tuner, and its reading before that
    // retune (scale, value).
    bool strengthPending_ = false;
    std::pair<int, int64_t> strengthBefore_{0, 0};
    bool relative_ = false;
    std::atomic<bool> gone_{false};
    // The delivery system that locked at a frequency (MHz, polarization).
    std::map<std::pair<int32_t, int32_t>, uint32_t> lockedSystem_;

    // Satellite equipment control as last set; -1: not set since the start.
    int voltage_ = -1, tone_ = -1;
    Tuned tuned_;
    int32_t plsGold_ = 0;
    uint32_t streamId_ = 0xFFFFFFFFu;  // no stream filter

    // Error counters of the last reading: the BER is taken over the bits since then.
    uint64_t lastPostErrors_ = 0, lastPostBits_ = 0, lastPreErrors_ = 0, lastPreBits_ = 0;

    FilterRegistry<Filter> filters_;
};
