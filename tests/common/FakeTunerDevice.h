// The one fake tuner of the tests: a TunerDevice whose calls answer from a small scripted sky and
// record what they were asked. Every test that needs a tuner uses it (or the real library through a
// plain TunerDevice).
//
// Searches (BLScan, BLScanEx) answer from one of two skies:
//  - OneCarrier (default): one carrier behind an LNB whose oscillator is off by a known amount. Like
//    the library, the fake turns a frequency and an oscillator argument into an intermediate frequency
//    (|f - lof|) and reports a found carrier in the caller's plan (lof + IF).
//  - CarrierList: a list of carriers in the caller's plan; the nearest carrier of the polarization
//    within half the search band (plus half its symbol rate) locks. Scripted answers in `script` are
//    used first. A search that locks nothing succeeds with Locked = 0, and GetSignalEx fails unless
//    `snrAnswers` holds an answer.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tuner/TunerDevice.h"

// One carrier of the CarrierList sky (caller's plan).
struct SkyCarrier {
    int32_t freqKhz;
    int pol;
    int32_t symbolRateSps;
    int32_t modulation = 2, fec = 3, standard = 2, rollOff = 1;
    double snr = 10.0;
    int32_t widthKhz = 0;  // the carrier width the search reports (0: none)
};

// A locked search record as a library writes it.
inline SignalInfoRec lockedRecord(int32_t freqKhz, int pol, int32_t sps, double snr = 10.0) {
    SignalInfoRec r{};
    r.Locked = 1;
    r.FreqKhz = freqKhz;
    r.PolCode = pol;
    r.SymbolRate = sps;
    r.Standard = 2;
    r.Modulation = 2;
    r.Fec = 3;
    r.RollOff = 1;
    r.ModeFlag = 1;
    r.Snr = snr;
    return r;
}

struct FakeTunerDevice : TunerDevice {
    enum class Sky { OneCarrier, CarrierList };
    explicit FakeTunerDevice(Sky model = Sky::OneCarrier) : skyModel(model) {
        if (model == Sky::CarrierList) signalOk = false;
    }

    Sky skyModel;

    // ---- OneCarrier sky (real plan, kHz)
    int32_t carrierRfKhz = 11036000;
    int32_t trueLoKhz = 9750000;
    bool mirrored = false;
    int32_t goldCode = -1;  // scrambled with this gold code (-1: not scrambled)
    double snr = 10.0;
    bool searchSucceedsWithoutLock = false;  // BLScanEx answers 1 with Locked = 0 when nothing locks

    // ---- CarrierList sky
    std::vector<SkyCarrier> sky;
    std::deque<std::pair<int32_t, SignalInfoRec>> script;  // (result, record) per BLScanEx, used first

    // ---- Answers
    int32_t devicesPresent = 1;  // CheckForDVB
    int32_t caps = kCapSignalEx | kCapMisSel | kCapPlsSel | kCapIqScan;
    bool startOk = true, tuneOk = true, signalOk = true, rfOk = true, plsOk = true, misOk = true, diseqcOk = true,
         filterOk = true;
    int diseqcRefusedAt = -1;  // the index (in diseqcSent) of one DiSEqC message refused, -1: none
    float signalSnr = 10.0f, signalBer = 1e-7f;
    std::deque<std::optional<float>> snrAnswers;  // GetSignalEx answers, used first (nothing: the call fails)
    std::vector<double> rfLevels{-40.0};          // RFScan answers in turn
    std::vector<bool> rfFails;                    // per RFScan call: this one fails
    // RFScan from a model instead (frequency kHz, polarization, LOF1, LOF2, LOF switch, &level).
    std::function<int32_t(int32_t, int32_t, int32_t, int32_t, int32_t, double*)> rfScan;
    SignalInfoRec signalInfo{};                   // SignalInfo's answer
    std::vector<uint8_t> iqSamples;               // IQScan: the I/Q bytes handed out in turn
    std::vector<uint8_t> tokenSamples;            // IQScan at input point 24 (MODCOD tokens), when set

    // ---- Seen
    std::vector<std::string> calls;  // device calls in order: "CheckForDVB", "StartDVBEx(3)", "StopDVB", "GetCaps"
    int rfCalls = 0, searches = 0;
    std::vector<int32_t> plsCodes;
    std::vector<int> plsModes;
    std::vector<int32_t> tuneArgs;   // the last SetChannelExEx: f, SR, pol, LOF1, LOF2, LOF switch
    int32_t lastLof1 = 0;
    uint8_t plsMode = 0;
    int32_t plsCode = 1;
    std::vector<int32_t> searchedKhz, bandArgs;  // every BLScanEx: frequency and band arguments
    std::vector<int32_t> blScanKhz, blScanBandArgs, blScanRateArgs;  // every BLScan: frequency, band, rate
    std::vector<int32_t> iqInputPoints;          // every IQScan: its input point
    bool presetOk = true;  // every BLScanEx got the record preset (unlocked, SNR -10, its polarization, SR 0)
    std::vector<std::vector<uint8_t>> diseqcSent;
    std::vector<int32_t> filterPids, deletedFilters;
    int64_t (*timeSource)() = nullptr;

    int32_t carrierIfKhz() const { return mirrored ? trueLoKhz - carrierRfKhz : carrierRfKhz - trueLoKhz; }

    // The OneCarrier search.
    bool find(int32_t freqKhz, int32_t bandKhz, int32_t lofKhz, SignalInfoRec* rec) {
        lastLof1 = lofKhz;
        const int32_t wantedIf = std::abs(freqKhz - lofKhz);
        if (std::abs(wantedIf - carrierIfKhz()) > bandKhz) return false;
        if (goldCode >= 0 && !(plsMode == 1 && plsCode == goldCode)) return false;
        rec->Locked = 1;
        rec->FreqKhz = lofKhz + carrierIfKhz();
        rec->SymbolRate = 27499600;
        rec->Standard = 2;
        rec->Modulation = 2;
        rec->Fec = 3;
        rec->Snr = snr;
        return true;
    }
    // The CarrierList search.
    int32_t listSearch(int32_t freqKhz, int32_t bandKhz, int32_t pol, SignalInfoRec* rec) {
        if (!script.empty()) {
            const auto [result, answer] = script.front();
            script.pop_front();
            *rec = answer;
            return result;
        }
        const SkyCarrier* best = nullptr;
        for (const SkyCarrier& c : sky)
            if (c.pol == pol && std::abs(c.freqKhz - freqKhz) <= bandKhz / 2 + c.symbolRateSps / 2000 &&
                (!best || std::abs(c.freqKhz - freqKhz) < std::abs(best->freqKhz - freqKhz)))
                best = &c;
        if (best) {
            *rec = lockedRecord(best->freqKhz, pol, best->symbolRateSps, best->snr);
            rec->Modulation = best->modulation;
            rec->Fec = best->fec;
            rec->Standard = best->standard;
            rec->RollOff = best->rollOff;
            rec->CarrierWidthKhz = best->widthKhz;
        } else {
            rec->Locked = 0;
        }
        return 1;
    }

    void setTimeSource(int64_t (*nowMs)()) override { timeSource = nowMs; }
    int32_t CheckForDVB() override {
        calls.push_back("CheckForDVB");
        return devicesPresent;
    }
    int32_t StartDVBEx(int32_t device) override {
        calls.push_back("StartDVBEx(" + std::to_string(device) + ")");
        return startOk;
    }
    int32_t StopDVB() override {
        calls.push_back("StopDVB");
        return 1;
    }
    int32_t GetCaps() override {
        calls.push_back("GetCaps");
        return caps;
    }
    int32_t SetChannelExEx(int32_t f, int32_t sr, int32_t pol, int32_t l1, int32_t l2, int32_t lsw) override {
        tuneArgs = {f, sr, pol, l1, l2, lsw};
        return tuneOk;
    }
    int32_t GetSignalEx(float* s, float* b) override {
        if (!snrAnswers.empty()) {
            const std::optional<float> a = snrAnswers.front();
            snrAnswers.pop_front();
            if (!a) return 0;
            *s = *a;
            *b = signalBer;
            return 1;
        }
        if (!signalOk) return 0;
        *s = signalSnr;
        *b = signalBer;
        return 1;
    }
    int32_t GetSignalExEx(uint8_t* locked, uint8_t* quality, int32_t* level, float* s, float* b) override {
        if (!signalOk) return 0;
        *locked = 1;
        *quality = 100;
        *level = int32_t(rfLevels.empty() ? -40.0 : rfLevels.front());
        *s = signalSnr;
        *b = signalBer;
        return 1;
    }
    int32_t SignalInfo(SignalInfoRec* record) override {
        if (!signalOk) return 0;
        *record = signalInfo;
        return 1;
    }
    int32_t RFScan(int32_t f, int32_t pol, int32_t l1, int32_t l2, int32_t lsw, double* level) override {
        const int i = rfCalls++;
        if (rfScan) return rfScan(f, pol, l1, l2, lsw, level);
        if (!rfOk || (i < int(rfFails.size()) && rfFails[size_t(i)])) return 0;
        *level = rfLevels[size_t(i) % rfLevels.size()];
        return 1;
    }
    int32_t BLScan(int32_t f, int32_t band, int32_t pol, int32_t l1, int32_t, int32_t, int32_t rate,
                   SignalInfoRec* rec) override {
        ++searches;
        blScanKhz.push_back(f);
        blScanBandArgs.push_back(band);
        blScanRateArgs.push_back(rate);
        if (skyModel == Sky::CarrierList) return listSearch(f, band, pol, rec);
        find(f, band, l1, rec);
        return 1;
    }
    int32_t BLScanEx(int32_t f, int32_t band, int32_t pol, int32_t l1, int32_t, int32_t, int32_t, int32_t,
                     SignalInfoRec* rec) override {
        ++searches;
        searchedKhz.push_back(f);
        bandArgs.push_back(band);
        presetOk = presetOk && rec->Locked == 0 && rec->Snr == -10.0 && rec->PolCode == pol && rec->SymbolRate == 0;
        if (skyModel == Sky::CarrierList) return listSearch(f, band, pol, rec);
        if (find(f, band, l1, rec)) return 1;
        rec->Locked = 0;
        return searchSucceedsWithoutLock ? 1 : 0;
    }
    int32_t IQScan(int32_t inputPoint, uint8_t* samples, int32_t count) override {
        iqInputPoints.push_back(inputPoint);
        if (!(caps & kCapIqScan) || count <= 0) return 0;
        const std::vector<uint8_t>& bytes = inputPoint == 24 && !tokenSamples.empty() ? tokenSamples : iqSamples;
        for (int32_t k = 0; k < 2 * count; ++k) samples[k] = bytes.empty() ? 0 : bytes[size_t(k) % bytes.size()];
        return 1;
    }
    int32_t PLSSel(uint8_t mode, int32_t code) override {
        plsModes.push_back(mode);
        plsCodes.push_back(code);
        plsMode = mode;
        plsCode = code;
        return plsOk;
    }
    int32_t MISSel(int32_t, uint8_t, uint8_t) override { return misOk; }
    int32_t SetFilter(int32_t pid, StreamCallback callback, int32_t, int32_t, int32_t* handle) override {
        if (!filterOk) return 0;
        filterPids.push_back(pid);
        const int32_t id = int32_t(filterPids.size());
        if (handle) *handle = id;
        filterEvents.push_back(id);
        mostLiveFilters = std::max(mostLiveFilters, int(liveFilters.size()) + 1);
        liveFilters[id] = streamFilters && callback ? std::make_unique<FakeStream>(callback, id) : nullptr;
        return 1;
    }
    int32_t DelFilter(int32_t handle) override {
        deletedFilters.push_back(handle);
        filterEvents.push_back(-handle);
        // Like the library: the delivery has ended when DelFilter returns.
        liveFilters.erase(handle);
        return 1;
    }

    // ---- Stream filters. With streamFilters set, every filter delivers a transport stream on a
    // thread of its own, like the library, until DelFilter: 188-byte packets of PID 0x100 whose
    // continuity counter counts on from filter to filter's own start (each filter its own stream),
    // seven to a chunk.
    struct FakeStream {
        FakeStream(StreamCallback callback, int32_t id)
            : thread([this, callback, id] {
                  uint8_t chunk[7 * 188] = {};
                  uint8_t counter = 0;
                  while (!stop.load()) {
                      for (int k = 0; k < 7; ++k) {
                          uint8_t* p = chunk + k * 188;
                          p[0] = 0x47;
                          p[1] = 0x01;  // PID 0x100
                          p[2] = 0x00;
                          p[3] = uint8_t(0x10 | (counter++ & 0x0F));  // payload only
                          std::fill(p + 4, p + 188, uint8_t(id));
                      }
                      callback(chunk, int32_t(sizeof chunk));
                      // Some time between chunks: about 40 Mbit/s, like a busy transponder.
                      std::this_thread::sleep_for(std::chrono::microseconds(250));
                  }
              }) {}
        ~FakeStream() {
            stop = true;
            thread.join();
        }
        std::atomic<bool> stop{false};
        std::thread thread;
    };
    bool streamFilters = false;
    std::map<int32_t, std::unique_ptr<FakeStream>> liveFilters;
    int mostLiveFilters = 0;            // the most filters set at one time
    std::vector<int32_t> filterEvents;  // +handle for SetFilter, -handle for DelFilter, in order
    int32_t SendDiseqCmd(const uint8_t* message, int32_t length) override {
        diseqcSent.emplace_back(message, message + length);
        return diseqcOk && int(diseqcSent.size()) - 1 != diseqcRefusedAt;
    }
};
