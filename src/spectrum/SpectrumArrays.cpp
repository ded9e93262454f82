/*
 * Fills the spectrum arrays with one level, blends two colours channel by channel, and converts
 * between the settings file's colour integers and QRgb.
 */
#include "spectrum/SpectrumArrays.h"

#include <cmath>
#include <limits>

void SpectrumArrays::fillAll(float levelDbm) {
    SpecLast.fill(levelDbm);
    SpecPol.fill(levelDbm);
    SpecView.fill(levelDbm);
    SpecAlt.fill(levelDbm);
    SpecStd.fill(levelDbm);
    SpecHr.fill(levelDbm);
}


// Clamps the rounded mix to 0..255; e.g. t = 0.5, a = 255, b = 0 gives 127.5, which rounds to 128.
static int blendChannel(int a, int b, double t) {
    const int32_t v = roundHalfEven(t * a + (1.0 - t) * b);
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

QRgb blendColor(QRgb a, QRgb b, double t) {
    return qRgb(blendChannel(qRed(a), qRed(b), t), blendChannel(qGreen(a), qGreen(b), t),
                blendChannel(qBlue(a), qBlue(b), t));
}

// The top byte of the value is dropped, so 0x000000FF gives pure red.
QRgb colorFromTColor(int32_t tcolor) {
    const uint32_t v = uint32_t(tcolor);
    return qRgb(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

int32_t tcolorFromColor(QRgb color) {
    return int32_t(uint32_t(qRed(color)) | (uint32_t(qGreen(color)) << 8) | (uint32_t(qBlue(color)) << 16));
}
