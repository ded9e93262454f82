// Everything the spectrum subsystem keeps between events: the arrays, the plot state, the dither
// source, and the ways out of the subsystem (found-carrier marks, sound), given by the owner at
// start-up so that the subsystem never reaches into the blind scan itself. Readings go through the
// main window's tuner device.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "spectrum/DynamicSpectrum.h"
#include "spectrum/HrSpectrum.h"
#include "spectrum/SpectrumArrays.h"
#include "spectrum/SpectrumPainter.h"

struct SpectrumContext {
    SpectrumArrays arrays;
    PlotState plot;
    Dither dither{20261212};

    int32_t HrPresent = 0, HrRunning = 0;  // dF mode chosen (-1) / HR stage running (the HR mode reads them)
    // HR spectrum: the trace of the last HR registration, valid until "Clean HR", another
    // registration or a spectrum load; what its walk found.
    HrTrace Hr;
    bool HrTraceValid = false;
    int32_t HrPolarization = 0;
    HrGeometry HrPlot;
    HrSpan HrColumns;                      // the frequencies of the walked columns
    HrWalkResult HrLast;
    HrWalkPosition HrWalk;                 // the running walk's frequency, for the spectrum's commands
    std::vector<HrCarrierShape> HrShapes;  // the modelled carriers of the last walk
    struct HrCarrierRow {
        int32_t Row = 0;                   // row of the found-carrier table
        HrCarrierAnalysis Analysis;        // its IQ capture, modulation estimate and signal figures
    };
    std::vector<HrCarrierRow> HrCarriers;  // one per entry of HrShapes
    int64_t HrElapsedMs = 0;
    // Dynamic spectrum of the transponders window.
    DynamicSpectrum Dyn;
    float MouseFreqMhz = 0;                // cursor readout, for the spectrum window's popup commands
    int32_t MouseFreqWholeMhz = 0;
    float MouseLevelDbm = 0;

    // Marks of the found carriers of a polarization (0 = H/L, 1 = V/R), in pixel columns of the plot.
    std::function<std::vector<CarrierMark>(int32_t polarization)> CarrierMarks;
    // Plays a sound file by name, asynchronously (the platform's sound); unset: silent.
    std::function<void(const QString& file)> PlaySound;
    // A registration ended with a measured curve of a polarization over indexes first .. last (the
    // analyser's hold traces take it as a sweep).
    std::function<void(int32_t polarization, int32_t firstIndex, int32_t lastIndex)> Registered;
    // Terms text of the last blind scan (the picture's info strip).
    std::function<QString()> ScanTermsText;
    // The registration area's and the dynamic spectrum's operations for the spectrum window and the
    // frequency plan, set by their controllers (unset: nothing to do): "Paint HR" of the HR trace, the
    // registered range copied to the view and painted, "Dynamical" at the current transponder.
    std::function<void()> PaintHr;
    std::function<void()> RepaintRegistered;
    std::function<void()> StartDynamic;
};
