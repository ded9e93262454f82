// State of the blind scan and of the list writer that lives between handler calls (the scan's own
// globals; the found-carrier table with the list of its last save, ScanStopFlag and ScanJumpKhz are
// in SharedState).
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "blindscan/CarrierCandidates.h"
#include "blindscan/CarrierMark.h"
#include "blindscan/ScanHistory.h"

class TunerDevice;

// What the scan needs from the spectrum window's painter and arrays. Unset hooks read as "nothing
// painted" (scale 0), and the scan is refused with a status-line message.
struct ScanSpectrumSource {
    std::function<std::span<const float>()> specLast;      // SpecLast: one level per plot column
    std::function<double()> mhzPerPixel;                    // MhzPerPixel, 0 while nothing is painted
    std::function<bool(int)> curveMeasured;                 // the polarization's curve was registered or loaded
    std::function<MarkPlot()> plot;                         // plot edges, scale, background colour
    std::function<bool()> hrPresent;                        // an HR spectrum is shown
    std::function<std::span<float>()> specLastArray;        // SpecLast and SpecPol for the model fill
    std::function<std::span<float>()> specPolArray;
    std::function<int32_t()> specBaseMhz;
    std::function<void(int32_t)> setSpecBaseMhz;
    std::function<void(int)> beginSweep;   // CleanBeforePaint 0, AddMode -1, RF pen of the polarization
    std::function<void(bool)> finish;      // AddMode (-1 with "Add", else 0), overlay Image2 hidden
    // The registered curve of a polarization (0 H/L, 1 V/R) over the painted range, one level per
    // MHz; empty when there is none at that resolution (an HR trace holds the arrays).
    std::function<LevelCurve(int)> registeredCurve;
};

struct BlindScanState {
    float ScanFactor = 1.0f;       // 0.1 with "  MHz x0.1"
    int32_t ScanPos = 0;           // current sweep position, 100 kHz units
    int32_t ScanBandKhz = 15000;   // band argument of the library search
    int32_t ScanStepArg = 15000000;
    bool running = false;          // a scan is in progress (a second "Blindscan" is refused)
    int64_t startMs = 0;           // clock time of the scan start
    QString TermsText;             // Terms line of the last scan (also written in the list's V line)
    int32_t rememberedBand = 10;   // "Band" and "Step" boxes, kept while a spectrum is shown (settings
    int32_t rememberedStep = 10;   // BLINDSCAN Band / Step; put back by start-up and registration)
    QString captionBase;           // caption of the last sweep start, base of the final caption

    ScanSpectrumSource spectrum;   // set by the spectrum window's code
    TunerDevice* tuner = nullptr;  // the scan's tuner: the main window's device unless a test sets one
    std::function<void(const QString&)> playSound;  // asynchronous sound by file name

    QString saveBaseName;          // SatDateTag + "hhnn" of the last save

    // Figures of the last scan per polarization (0 H/L, 1 V/R), for `dump scanstats`.
    struct PolarizationFigures {
        bool scanned = false;
        int searches = 0;         // library searches
        int64_t durationMs = 0;   // on the program's clock
        int found = 0;            // rows recorded
    };
    PolarizationFigures lastFigures[2];
    // What changed since the previous scan of the satellite (guided scans), for `dump changes`.
    std::vector<ScanChange> lastChanges;
};
