// A tuner for the scan tests: answers BLScanEx from a small list of carriers (the nearest carrier
// within half the search band locks), or from a queue of scripted records, and logs its calls.
#pragma once

#include <cmath>
#include <cstdlib>
#include <deque>
#include <optional>
#include <vector>

#include "blindscan/CandidateScan.h"

struct SkyCarrier {
    int32_t freqKhz;
    int pol;
    int32_t symbolRateSps;
    int32_t modulation = 2, fec = 3, standard = 2, rollOff = 1;
    double snr = 10.0;
    int32_t widthKhz = 0;  // the library's carrier width (0: not reported)
};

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

class ScriptedTuner : public ScanTuner {
public:
    std::vector<SkyCarrier> sky;
    std::deque<std::pair<int32_t, SignalInfoRec>> script;  // (result, record) per call, used first
    std::deque<std::optional<float>> snrAnswers;            // GetSignalEx answers; empty: fails
    std::vector<int32_t> searchedKhz;
    std::vector<int32_t> bandArgs;
    int sleptMs = 0;
    bool presetOk = true;  // every call got the record preset (unlocked, SNR -10, its polarization, SR 0)

    int32_t BLScanEx(int32_t freqKhz, int32_t bandKhz, int32_t pol, int32_t, int32_t, int32_t, int32_t, int32_t,
                     SignalInfoRec* rec) override {
        searchedKhz.push_back(freqKhz);
        presetOk = presetOk && rec->Locked == 0 && rec->Snr == -10.0 && rec->PolCode == pol && rec->SymbolRate == 0;
        bandArgs.push_back(bandKhz);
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
    // The HR column search: the same answers, its rate argument logged.
    std::vector<int32_t> rateArgs;
    int32_t BLScan(int32_t freqKhz, int32_t bandKhz, int32_t pol, int32_t lof1, int32_t lof2, int32_t sw, int32_t rateSps,
                   SignalInfoRec* rec) override {
        rateArgs.push_back(rateSps);
        return BLScanEx(freqKhz, bandKhz, pol, lof1, lof2, sw, rateSps, 0, rec);
    }
    std::optional<float> signalSnr() override {
        if (snrAnswers.empty()) return std::nullopt;
        const std::optional<float> a = snrAnswers.front();
        snrAnswers.pop_front();
        return a;
    }
    void sleepMs(int ms) override { sleptMs += ms; }
};
