// What the program's benchmarks share: the main of a benchmark that draws with Qt, and the
// carrier a zero-time tuner locks.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdint>

#include "StreamReaderApi.h"

// Runs the benchmarks the command line selects inside a Qt application, on the offscreen platform
// unless QT_QPA_PLATFORM names another.
inline int runQtBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// A locked 27.5 MS/s DVB-S2 carrier at freqKhz as a search answers it (modulation code 2, FEC code 3,
// roll-off code 1, SNR 11 dB).
inline SignalInfoRec lockedBenchCarrier(int32_t freqKhz, int32_t polarization) {
    SignalInfoRec r{};
    r.Locked = 1;
    r.FreqKhz = freqKhz;
    r.PolCode = polarization;
    r.SymbolRate = 27500000;
    r.Standard = 2;
    r.Modulation = 2;
    r.Fec = 3;
    r.RollOff = 1;
    r.Snr = 11.0;
    return r;
}
