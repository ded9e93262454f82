// A scripted tuner for the tuning tests.
#pragma once

#include <cstdlib>
#include <vector>

#include "tuner/TuningDevice.h"

// A tuner with one carrier behind an LNB whose oscillator is off by a known amount. Like the library,
// it turns a frequency and an oscillator argument into an intermediate frequency (|f - lof|) and
// reports found carriers in the caller's plan (lof + IF).
struct FakeTuner : TuningDevice {
    // The carrier and the LNB (real plan, kHz)
    int32_t carrierRfKhz = 11036000;
    int32_t trueLoKhz = 9750000;
    bool mirrored = false;
    int32_t goldCode = -1;  // scrambled with this gold code (-1: not scrambled)
    double snr = 10.0;
    // Answers
    bool tuneOk = true, signalOk = true, rfOk = true, plsOk = true;
    bool searchSucceedsWithoutLock = false;  // BLScanEx answers 1 with Locked = 0 when nothing locks
    float signalSnr = 10.0f, signalBer = 1e-7f;
    std::vector<double> rfLevels{-40.0};
    std::vector<bool> rfFails;  // per RFScan call
    // Seen
    int rfCalls = 0, searches = 0;
    std::vector<int32_t> plsCodes;
    std::vector<int> plsModes;
    std::vector<int32_t> tuneArgs;
    int32_t lastLof1 = 0;
    uint8_t plsMode = 0;
    int32_t plsCode = 1;

    int32_t carrierIfKhz() const { return mirrored ? trueLoKhz - carrierRfKhz : carrierRfKhz - trueLoKhz; }
    bool find(int32_t freqKhz, int32_t bandKhz, int32_t lofKhz, SignalInfoRec* rec) {
        ++searches;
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
    int32_t SetChannelExEx(int32_t f, int32_t sr, int32_t pol, int32_t l1, int32_t l2, int32_t lsw) override {
        tuneArgs = {f, sr, pol, l1, l2, lsw};
        return tuneOk;
    }
    int32_t GetSignalEx(float* s, float* b) override {
        if (!signalOk) return 0;
        *s = signalSnr;
        *b = signalBer;
        return 1;
    }
    int32_t RFScan(int32_t, int32_t, int32_t, int32_t, int32_t, double* level) override {
        const int i = rfCalls++;
        if (!rfOk || (i < int(rfFails.size()) && rfFails[size_t(i)])) return 0;
        *level = rfLevels[size_t(i) % rfLevels.size()];
        return 1;
    }
    int32_t BLScan(int32_t f, int32_t band, int32_t, int32_t l1, int32_t, int32_t, int32_t,
                   SignalInfoRec* rec) override {
        find(f, band, l1, rec);
        return 1;
    }
    int32_t BLScanEx(int32_t f, int32_t band, int32_t, int32_t l1, int32_t, int32_t, int32_t, int32_t,
                     SignalInfoRec* rec) override {
        if (find(f, band, l1, rec)) return 1;
        rec->Locked = 0;
        return searchSucceedsWithoutLock ? 1 : 0;
    }
    int32_t PLSSel(uint8_t mode, int32_t code) override {
        plsModes.push_back(mode);
        plsCodes.push_back(code);
        plsMode = mode;
        plsCode = code;
        return plsOk;
    }
    int32_t MISSel(int32_t, uint8_t, uint8_t) override { return 1; }
    std::vector<std::vector<uint8_t>> diseqcSent;
    bool diseqcOk = true;
    int32_t SendDiseqCmd(const uint8_t* message, int32_t length) override {
        diseqcSent.emplace_back(message, message + length);
        return diseqcOk;
    }
};

