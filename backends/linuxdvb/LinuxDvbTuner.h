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
#include "TunerBackend.h"

class LinuxDvbTuner : public TunerBackend {
public:
    // A frontend found by checkForDvb.
    struct Device {
        int adapter = 0, frontend = 0;
        std::string name;   // FE_GET_INFO name + " (adapterA/frontendF)"
        bool busy = false;  // another program holds it for writing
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
    // The standard (a modulation or standard hint) narrows nothing: the demodulator finds both.
    int32_t blindScan(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz,
                      int32_t lofSwitchKhz, int32_t rateSps, int32_t /*standard*/, SignalInfoRec* record) override {
        return blindScan(freqKhz, searchBandKhz, polarization, lof1Khz, lof2Khz, lofSwitchKhz, rateSps, record);
    }
    int32_t blindScan(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz,
                      int32_t lofSwitchKhz, int32_t rateSps, SignalInfoRec* record);
    int32_t iqScan(int32_t inputPoint, uint8_t* samples, int32_t count) override;
    int32_t plsSelect(uint8_t mode, int32_t code) override;
    int32_t misSelect(int32_t enable, uint8_t streamId, uint8_t mask) override;
    int32_t setFilter(int32_t pid, StreamCallback callback, int32_t* handle) override;
    int32_t deleteFilter(int32_t handle) override;
    int32_t sendDiseqc(const uint8_t* message, int32_t length) override;

    const std::vector<Device>& devices() const { return devices_; }
    // Why the last start failed ("" after a good start).
    std::string lastError() const;

private:
    // A call's frequency in the caller's plan resolved to the LNB band, the IF and the oscillator.
    using IfPlan = LnbIfPlan<int32_t>;
    struct Tuned {
        bool active = false;
        IfPlan plan;
        int32_t freqKhz = 0;      // caller's frequency
        int32_t symbolRateSps = 0;
        bool dummy = false;       // a level reading's narrow tune, not a carrier
    };
    struct Filter;

    bool started() const { return frontendFd_ >= 0; }
    void enumerate();
    bool setSec(const IfPlan& plan);
    bool tune(const IfPlan& plan, int32_t symbolRateSps);
    bool waitForLock(int32_t symbolRateSps);
    uint32_t readStatus();
    bool locked() { return (readStatus() & 0x10) != 0; }  // FE_HAS_LOCK
    bool readLevel(double* levelDbm);
    bool readSignal(double* snrDb, double* ber, double* preBer);
    void fillRecord(SignalInfoRec* record);
    void stopFilters();

    const DvbSeam& seam_;
    mutable std::recursive_mutex mutex_;
    std::vector<Device> devices_;
    bool enumerated_ = false;
    int frontendFd_ = -1;
    int device_ = -1;
    std::string error_;

    // What the started frontend offers.
    bool multistream_ = false, scrambling_ = false, dvbs2_ = false;

    // Satellite equipment control as last set; -1: not set since the start.
    int voltage_ = -1, tone_ = -1;
    Tuned tuned_;
    int32_t plsGold_ = 0;
    uint32_t streamId_ = 0xFFFFFFFFu;  // no stream filter

    // Error counters of the last reading: the BER is taken over the bits since then.
    uint64_t lastPostErrors_ = 0, lastPostBits_ = 0, lastPreErrors_ = 0, lastPreBits_ = 0;

    std::map<int32_t, std::unique_ptr<Filter>> filters_;
    int32_t nextFilterHandle_ = 1;
};
