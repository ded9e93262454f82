/*
 * Works out an LNB oscillator correction from one search. The found library frequency is turned
 * back into an RF frequency, and the switch frequency picks the oscillator that received it. The
 * gap between the captured frequency and the known transponder frequency then moves that
 * oscillator. loCorrection chains these helpers and also builds the edit text, the status line and
 * the dialog's question.
 */
#include "tuner/LoCorrection.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "config/FrequencyPlan.h"
#include "common/ShortestText.h"

int32_t loSearchFreqKhz(int32_t transponderFreqKhz, int32_t virtualShiftMhz, bool mirrored) {
    return virtualFromRfKhz(transponderFreqKhz, virtualShiftMhz, mirrored);
}

int32_t loSearchRateArg(double rateMsps, double scanFactor) {
    // Example: 27.5 MS/s with a factor of 1.0 gives 27 500 000, while 0.5 MS/s gives 500 000 and
    // is raised to 1 000 000. The upper clamp keeps the value within int32 before the cast.
    const double rate = std::nearbyint(rateMsps * 1000000.0 * scanFactor);
    return int32_t(std::clamp(rate, 1000000.0, double(INT32_MAX)));
}

int32_t capturedFreqKhz(int32_t foundFreqKhz, int32_t transponderFreqKhz, int32_t virtualShiftMhz, bool mirrored) {
    // A found frequency outside the range makes the captured frequency equal the transponder
    // frequency, so the true LO comes out equal to the one in use.
    if (!(foundFreqKhz > 10000000 && foundFreqKhz < 13000000)) return transponderFreqKhz;
    const int64_t shiftKhz = int64_t(virtualShiftMhz) * 1000;
    return int32_t(mirrored ? shiftKhz - foundFreqKhz : shiftKhz + foundFreqKhz);
}

int32_t oscillatorInUseKhz(int32_t foundFreqKhz, int32_t tuneLof1Khz, int32_t tuneLof2Khz, int32_t tuneLofSwKhz) {
    // A found frequency equal to the switch frequency counts as below it.
    return foundFreqKhz > tuneLofSwKhz ? tuneLof2Khz : tuneLof1Khz;
}

// Example: LO 9 750 000, transponder 11 720 000 and captured 11 722 000 give 9 748 000.
int64_t trueOscillatorKhz(int32_t oscillatorKhz, int32_t transponderFreqKhz, int32_t capturedKhz) {
    return int64_t(oscillatorKhz) + transponderFreqKhz - capturedKhz;
}

LoCorrection loCorrection(const LoCorrectionInput& in) {
    LoCorrection c;
    const int32_t transponderFreqKhz = in.transponderFreqKhz;
    c.captured = capturedFreqKhz(in.foundFreqKhz, transponderFreqKhz, in.virtualShiftMhz, in.mirrored);
    c.oscillator = oscillatorInUseKhz(in.foundFreqKhz, in.loBelowSwitchKhz, in.loAboveSwitchKhz, in.switchKhz);
    c.trueLo = trueOscillatorKhz(c.oscillator, transponderFreqKhz, c.captured);
    c.correctsLo2 = c.oscillator >= in.lo2Khz;
    c.editText = c.correctsLo2 ? QString::number(c.trueLo) : QStringLiteral(" ") + QString::number(c.trueLo);
    c.statusLine = QStringLiteral(" Transponder center frequency ") + in.freqKhzText + QStringLiteral(" kHz  SNR = ") +
                   shortestText(std::nearbyint(10 * in.foundSnr) / 10, in.decimalSeparator) + QStringLiteral(" dB ");
    const QString br = QStringLiteral("\n\r");
    c.question = QStringLiteral("      Transponder center frequency, kHz      ") + QString::number(transponderFreqKhz) + br +
                 QStringLiteral("      Captured transponder frequency, kHz  ") + QString::number(c.captured) + br +
                 QStringLiteral("      LO frequency, kHz          ") + QString::number(c.oscillator) + br +
                 QStringLiteral("      True LO frequency, kHz  ") + QString::number(c.trueLo) + br + br +
                 QStringLiteral(" Do you want to correct the Local Oscillator frequency? ");
    return c;
}

QString loNotLockedStatus(const QString& freqKhzText) {
    return QStringLiteral(" Correction LO on transponder frequency ") + freqKhzText + QStringLiteral(" kHz is imposible");
}
