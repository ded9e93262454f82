// What the spectrum window's paint benchmarks share: a Ku-band sky of the horizontal polarization
// and the spectrum window's picture with its frame drawn at a client size, painted again on demand.
#pragma once

#include <QImage>
#include <cmath>
#include <cstdint>

#include "spectrum/SpectrumPainter.h"

// The sky's level (dBm) at fMhz: a floor sloping up 4 dB over the band, with raised-cosine-like
// carriers 30 MHz wide every 38 MHz.
inline double benchSkyLevel(double fMhz) {
    double level = -62.0 + 4.0 * (fMhz - 10700.0) / 2050.0;
    const double phase = std::fmod(fMhz - 10712.0, 38.0);
    if (phase < 30.0) level += 12.0 * std::pow(std::sin(M_PI * phase / 30.0), 0.4);
    return level;
}

// The registered H curve of that sky, 1 MHz a point from 10700 MHz, on a picture whose frame, grid and
// labels are drawn for a client of clientWidth x clientHeight pixels.
struct SpectrumPaintFixture {
    QImage image = makeSpectrumImage();
    PlotState plot;
    SpectrumArrays arrays;
    PaintInput in;
    Dither dither{1};

    SpectrumPaintFixture(int clientWidth, int clientHeight) {
        for (int32_t i = 0; i <= kPolHalfPoints; ++i)
            arrays.SpecPol[size_t(kPolOffsetH + i)] = float(benchSkyLevel(10700 + i));
        arrays.PaintPol = 0;
        in.Frame.ClientWidth = clientWidth;
        in.Frame.ClientHeight = clientHeight;
        drawSpectrumFrame(image, plot, arrays, in.Frame);
    }
    // One full paint: a fresh frame, grid, labels and the curve.
    void paint() {
        arrays.CleanBeforePaint = -1;
        paintSpectrum(image, plot, arrays, in, dither);
    }
};
