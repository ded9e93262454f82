// The spectrum window's side of the scan in the window tests: a curve painted at 1 MHz per column
// from 10700 MHz on a plot wide enough for the whole Ku band.
#pragma once

#include "blindscan/BlindScanState.h"

inline void paintedAtOneMhzPerColumn(ScanSpectrumSource& src) {
    src.mhzPerPixel = [] { return 1.0; };
    src.curveMeasured = [](int) { return true; };
    src.plot = [] {
        MarkPlot p;
        p.plotRight = 2090;
        p.mhzPerPixel = 1.0;
        return p;
    };
}
