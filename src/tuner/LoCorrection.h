// LNB oscillator correction: a carrier whose true frequency the user knows is searched for; the shift
// between where it is found and where it belongs is the oscillator's error. All frequencies in kHz.
#pragma once

#include <QString>
#include <cstdint>

// The library frequency at which the carrier is searched (the virtual plan of the frequency plan).
int32_t loSearchFreqKhz(int32_t transponderFreqKhz, int32_t virtualShiftMhz, bool mirrored);

// The rate argument of the search: `rateMsps` (SpinEdit10, MS/s) x ScanFactor, at least 1 MS/s.
int32_t loSearchRateArg(double rateMsps, double scanFactor);

// The RF frequency of the found carrier. Only a found frequency strictly between 10 000 000 and
// 13 000 000 kHz is taken; otherwise the transponder frequency stands (no correction).
int32_t capturedFreqKhz(int32_t foundFreqKhz, int32_t transponderFreqKhz, int32_t virtualShiftMhz, bool mirrored);

// The oscillator that received the carrier: LO2 above the switch frequency.
int32_t oscillatorInUseKhz(int32_t foundFreqKhz, int32_t tuneLof1Khz, int32_t tuneLof2Khz, int32_t tuneLofSwKhz);

// True oscillator frequency: the one in use moved by the error (64-bit: no overflow on odd inputs).
int64_t trueOscillatorKhz(int32_t oscillatorKhz, int32_t transponderFreqKhz, int32_t capturedKhz);

struct LoCorrection {
    int32_t captured = 0, oscillator = 0;
    int64_t trueLo = 0;
    bool correctsLo2 = false;  // the value goes to Edit10 (LO2); otherwise to Edit9 (LO1)
    QString editText;          // LO2: the number; LO1: " " + the number, like its default text
    QString statusLine;
    QString question;          // the Yes/No dialog's text
};
struct LoCorrectionInput {
    int32_t foundFreqKhz = 0;        // the record's FreqKhz (library plan)
    double foundSnr = 0;
    int32_t transponderFreqKhz = 0;
    QString freqKhzText;             // the frequency as typed (Edit23)
    int32_t virtualShiftMhz = 0;
    bool mirrored = false;
    int32_t loBelowSwitchKhz = 0;    // the oscillator of carriers at or below the switch frequency
    int32_t loAboveSwitchKhz = 0;    // ... and above it
    int32_t switchKhz = 0;           // the switch frequency in the library plan
    int32_t lo2Khz = 0;              // the oscillator of the LO2 edit: a value at or above it goes there
    QChar decimalSeparator = QChar('.');
};
LoCorrection loCorrection(const LoCorrectionInput& in);

// Status line when the search did not lock.
QString loNotLockedStatus(const QString& freqKhzText);
