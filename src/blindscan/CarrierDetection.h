// The first stage of the blind scan: the sweep over the painted frequency range and the rule that
// decides where a carrier is worth a library search, the scan arguments, the Terms line and caption.
// Sweep positions are in units of 100 kHz (RF MHz x 10).
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <span>

// Only jump targets above this (kHz) count; smaller ones stay pending until the next scan start.
constexpr int32_t kMinJumpKhz = 250000;

struct SweepRange {
    int32_t startPos = 0;  // S, 100 kHz units
    int32_t endPos = 0;    // E, 100 kHz units: the last position tested
};

// S = PaintStartMhz x 10; E = round(PaintStopMhz - trunc(step / 2) x factor) x 10, so the last
// search band ends near the painted end.
SweepRange sweepRange(int32_t paintStartMhz, int32_t paintStopMhz, int32_t stepBoxMhz, float scanFactor);

// Advance of the sweep after a failing position or a search without lock, 100 kHz units.
int32_t sweepAdvance(int32_t stepBoxMhz, float scanFactor);

// The library's band (kHz) and step arguments, recomputed at every position from the boxes.
struct ScanArguments {
    int32_t bandKhz = 0;  // ScanBandKhz
    int32_t stepArg = 0;  // ScanStepArg
};
struct ScanModeBoxes {
    int32_t bandBoxMhz = 15;   // SpinEdit11 "Band"
    int32_t stepBoxMhz = 15;   // SpinEdit10 "Step"
    float scanFactor = 1.0f;   // 0.1 with "  MHz x0.1"
    bool extra = false;        // "Extra": careful searching with the smallest band and step
    bool tbs6983 = false;      // "TBS-6983": that card needs a band of at least 500 kHz
};
ScanArguments scanArguments(const ScanModeBoxes& boxes);

// The spectrum column under position P: round((P - S) / MhzPerPixel / 10). No value when the
// scale is not set or the column lies outside the `columnCount` columns of the painted curve.
std::optional<int> spectrumColumn(int32_t pos, int32_t startPos, double mhzPerPixel, int columnCount);

// The carrier-detection rule: the registered level under P reaches the threshold (-ThresholdDb dBm);
// a level equal to the threshold passes. A position without a painted column fails.
bool positionPasses(std::span<const float> specLast, int32_t pos, int32_t startPos, double mhzPerPixel,
                    double thresholdDb);

// A pending jump request: the new position (kHz div 100) when ScanJumpKhz is above 250000, and the
// request is consumed; otherwise nothing and ScanJumpKhz is left as it is.
std::optional<int32_t> takeJumpRequest(int32_t& scanJumpKhz);

// Width in pixels of the band marker Shape3: round(band / MhzPerPixel x factor), at least `minWidth`.
int bandMarkerWidth(int32_t bandBoxMhz, double mhzPerPixel, float scanFactor, int minWidth);
// Left edge of Shape3 centred on the column of P.
int bandMarkerLeft(int32_t pos, int32_t paintStartMhz, double mhzPerPixel, int plotLeft, int width);

struct TermsInputs {
    bool tbs6983 = false, extra = false;
    int32_t scanBandKhz = 15000;
    int32_t stepBoxMhz = 15;
    float scanFactor = 1.0f;
    bool sm3 = false, sm9 = true;
    bool minLevel = false;
    QString minLevelText;      // Edit21
    bool noise = true;         // CheckBox18
    float lnbNoiseFigure = 0.35f;
};
// "    Terms: " + the scan settings, e.g. "    Terms:  Band=15; Step=15; Sm=9; Noise=0.34dB ".
QString termsLine(const TermsInputs& in);

struct CaptionInputs {
    int32_t satPosition = 0;
    QString latitudeText, longitudeText;  // Edit3, Edit7
    bool antennaTitle = true;             // "Title  Steps"
    QString antennaText;                  // Edit18
    bool satTitle = true;                 // "Title"
    QString satName;                      // Edit2
    bool terms = true;                    // spectrum window "Terms"
    QString termsLine;
};
// The spectrum window's caption at the start of each polarization's sweep.
QString scanCaption(const CaptionInputs& in);

// The caption at the end of the scan: the base + "     Locked  3 V  &  2 H transp." as counted.
QString scanEndCaption(const QString& base, int32_t foundCountV, int32_t foundCountH, bool addChecked);

// " Scaning spectrum in band of the frequencies 10700 - 12750 MHz  H/L (18V) " (V: " MHz  V/R (13V) ").
QString sweepStatusText(int32_t startMhz, int32_t stopMhz, int paintPol);
