// The current tuning and the last lock's results: one group of the shared state.
#pragma once

#include <QString>
#include <cstdint>

#include "StreamReaderApi.h"
#include "config/FrequencyPlan.h"

// Written by the tuning area (Set Channel, Get Lock, the LO correction, the found table's and the
// position list's rows it tunes to); the searches of the blind scan and the spectrum window move
// TunedFreq and the in/out record while they run.
struct TuningState {
    int32_t TransponderFreqKhz = 11034000;
    int32_t TunedFreq = 0;          // MHz after Set Channel, kHz while searches run
    int32_t TuneFreqKhz = 0;        // the library's (virtual) frequency of the last Set Channel
    // The library's oscillator arguments of the last tuning (the frequency plan decides them)
    LofArgs Lofs{9750000, 10600000, 11700000};
    int32_t SymbolRateSps = 27500000, Polarization = 1, ModulationSel = 0, PlsMode = 0, PlsCode = 0;
    QString FreqTag;                // "11034_H"
    SignalInfoRec SignalInfo{};     // in/out record of the library's search and info calls

    // Lock results and search arguments (Get Lock; read by the HR spectrum, blind scan, feed report
    // and the outside tools' window titles)
    float RequiredEsNo = 0.1f;      // dB, required Es/N0 of the last locked carrier
    int32_t RoundedSrKs = 0;        // last locked symbol rate, kS/s, snapped
    int32_t LastFec = 0, LastModulation = 0;
    int32_t ScanBandKhz = 100, ScanStepArg = 100000;
    QString LockText;               // "11034000  H  27500  3/4  QPSK"
    // The LO correction's last finding: true oscillator less the one in use, kHz
    int64_t LoErrorKhz = 0;
    bool LoErrorMeasured = false;

    // The values automation's `print STATE.NAME` shows, by their names (the oscillator arguments as
    // TuneLof1Khz, TuneLof2Khz, TuneLofSwKhz): visit(name, value) for each.
    template <class Visit>
    void visitStateFields(Visit&& visit) const {
        visit("TransponderFreqKhz", TransponderFreqKhz), visit("TunedFreq", TunedFreq), visit("TuneFreqKhz", TuneFreqKhz);
        visit("TuneLof1Khz", Lofs.lof1Khz), visit("TuneLof2Khz", Lofs.lof2Khz), visit("TuneLofSwKhz", Lofs.lofSwKhz);
        visit("SymbolRateSps", SymbolRateSps), visit("Polarization", Polarization), visit("ModulationSel", ModulationSel);
        visit("PlsMode", PlsMode), visit("PlsCode", PlsCode), visit("FreqTag", FreqTag);
        visit("RequiredEsNo", RequiredEsNo), visit("RoundedSrKs", RoundedSrKs), visit("LastFec", LastFec);
        visit("LastModulation", LastModulation), visit("ScanBandKhz", ScanBandKhz), visit("ScanStepArg", ScanStepArg);
        visit("LockText", LockText);
    }
};
