/*
 * Pure helpers for the blind scan's first stage, with no shared state between them. sweepRange and
 * sweepAdvance set the walk over positions in 100 kHz units. At each position, scanArguments turns
 * the boxes into the library's band and step, and positionPasses reads the painted column that
 * spectrumColumn finds under the position. takeJumpRequest can move the walk. bandMarkerWidth and
 * bandMarkerLeft place the band marker on the same column scale. termsLine builds the text that
 * scanCaption appends through CaptionInputs::termsLine.
 */
#include "blindscan/CarrierDetection.h"
#include "config/StartupText.h"

#include <cmath>

#include "common/DecimalText.h"
#include "common/PlaceText.h"

namespace {
// Rounding of the sweep positions and widths: to nearest, halves to even (the floating-point default).
int32_t roundEven(double x) { return int32_t(std::nearbyint(x)); }
}  // namespace

SweepRange sweepRange(int32_t paintStartMhz, int32_t paintStopMhz, int32_t stepBoxMhz, float scanFactor) {
    SweepRange r;
    r.startPos = paintStartMhz * 10;
    // The integer halving of the step happens before the factor is applied. For painting 10700 to
    // 12750 MHz with step 15 and factor 1, 15 / 2 gives 7, then 12743 becomes position 127430.
    // With factor 0.1 the value is 12749.3, which rounds to 12749 and gives 127490.
    r.endPos = roundEven(paintStopMhz - (stepBoxMhz / 2) * double(scanFactor)) * 10;
    return r;
}

int32_t sweepAdvance(int32_t stepBoxMhz, float scanFactor) {
    // Step 15 with factor 1 advances 150 positions (15 MHz). With factor 0.1 it advances 15
    // positions (1.5 MHz). The float factor is widened first, so 15 x 10 x 0.1f rounds back to 15.
    return roundEven(stepBoxMhz * 10 * double(scanFactor));
}

ScanArguments scanArguments(const ScanModeBoxes& b) {
    ScanArguments a;
    // Extra mode ignores the Band and Step boxes completely and uses the smallest band and step.
    if (b.extra) {
        a.bandKhz = b.tbs6983 ? 500 : 100;
        a.stepArg = 100000;
        return a;
    }
    // Band 15 with factor 1 gives 15000 kHz, and factor 0.1 gives 1500 kHz. Any value below 100
    // kHz is raised to 100 kHz.
    a.bandKhz = std::max(100, roundEven(b.bandBoxMhz * 1000 * double(b.scanFactor)));
    // Step 15 with factor 1 gives 15000000. The floor for this argument is 100000.
    a.stepArg = std::max(100000, roundEven(b.stepBoxMhz * 1000000.0 * double(b.scanFactor)));
    if (b.tbs6983 && a.bandKhz < 500) a.bandKhz = 500;
    return a;
}

std::optional<int> spectrumColumn(int32_t pos, int32_t startPos, double mhzPerPixel, int columnCount) {
    // The negated test also rejects a NaN scale, along with zero and negative scales.
    if (!(mhzPerPixel > 0)) return std::nullopt;
    // Dividing by 10 turns position units into MHz, and dividing by the scale turns MHz into
    // columns. An offset of 150 positions (15 MHz) at 2.5 MHz per pixel lands on column 6.
    const double column = std::nearbyint((pos - startPos) / mhzPerPixel / 10.0);
    if (!(column >= 0) || column >= columnCount) return std::nullopt;
    return int(column);
}

bool positionPasses(std::span<const float> specLast, int32_t pos, int32_t startPos, double mhzPerPixel,
                    double thresholdDb) {
    const std::optional<int> column = spectrumColumn(pos, startPos, mhzPerPixel, int(specLast.size()));
    if (!column) return false;
    // With a threshold of 40, a level of -40.0 dBm passes and -40.1 dBm fails.
    return !(specLast[size_t(*column)] < -thresholdDb);
}

std::optional<int32_t> takeJumpRequest(int32_t& scanJumpKhz) {
    // A target of exactly 250000 kHz is still left pending.
    if (scanJumpKhz <= kMinJumpKhz) return std::nullopt;
    // Dividing kHz by 100 gives 100 kHz units, so 11700000 kHz becomes position 117000. Zeroing
    // the variable afterwards means the same request is not taken twice.
    const int32_t pos = scanJumpKhz / 100;
    scanJumpKhz = 0;
    return pos;
}

int bandMarkerWidth(int32_t bandBoxMhz, double mhzPerPixel, float scanFactor, int minWidth) {
    if (!(mhzPerPixel > 0)) return minWidth;
    // Band 15 at 2.5 MHz per pixel with factor 1 gives a width of 6 pixels. The upper cap keeps
    // the int conversion in range.
    const double w = std::nearbyint(bandBoxMhz / mhzPerPixel * double(scanFactor));
    return w < minWidth ? minWidth : w > 100000 ? 100000 : int(w);
}

int bandMarkerLeft(int32_t pos, int32_t paintStartMhz, double mhzPerPixel, int plotLeft, int width) {
    if (!(mhzPerPixel > 0)) return plotLeft - width / 2;
    // This is the same column scale as spectrumColumn, with the painted start converted to
    // position units. Clamping before the cast keeps it defined, and half the width is then taken
    // off to centre the marker.
    const double column = std::nearbyint((pos - paintStartMhz * 10) / mhzPerPixel / 10.0);
    return int(std::clamp(column, -100000.0, 100000.0)) + plotLeft - width / 2;
}

QString termsLine(const TermsInputs& in) {
    QString t = QStringLiteral("    Terms: ");
    if (in.tbs6983) t += QStringLiteral(" TBS-6983 mode;");
    if (in.extra) t += QStringLiteral(" Extra BLS;");
    // The band is shown in MHz, so 15000 kHz is written as 15.
    t += QStringLiteral(" Band=") + firstChars(shortestDecimalText(in.scanBandKhz / 1000.0), 3);
    t += QStringLiteral("; Step=") + firstChars(shortestDecimalText(in.stepBoxMhz * double(in.scanFactor)), 3);
    // When both smoothing boxes are set, only Sm=9 is written.
    if (in.sm3 && !in.sm9) t += QStringLiteral("; Sm=3");
    if (in.sm9) t += QStringLiteral("; Sm=9");
    if (in.minLevel) t += QStringLiteral("; MinLevel=") + in.minLevelText;
    // The noise figure is a 32-bit value: its text comes from the widened value (0.35 -> "0.34").
    if (in.noise) t += QStringLiteral("; Noise=") + firstChars(shortestDecimalText(double(in.lnbNoiseFigure)), 4) + QStringLiteral("dB ");
    return t;
}

QString scanCaption(const CaptionInputs& in) {
    // West positions keep two leading blanks; the east text replaces the whole start.
    QString caption = isWestPosition(in.satPosition) ? QStringLiteral("  ") + orbitalPositionText(in.satPosition)
                                                     : orbitalPositionText(in.satPosition);
    caption += QStringLiteral("  @  ") + siteText(in.latitudeText, in.longitudeText) + QStringLiteral(" ");
    if (in.antennaTitle) caption += QStringLiteral("    ") + in.antennaText + QStringLiteral("  ");
    // The satellite name goes in front of everything built so far, including the antenna text.
    if (in.satTitle) caption = QStringLiteral(" ") + in.satName + QStringLiteral("    ") + caption;
    if (in.terms) caption += in.termsLine;
    return caption;
}

QString scanEndCaption(const QString& base, int32_t v, int32_t h, bool addChecked) {
    QString caption = base;
    // With no locked transponders on either polarization, the base caption comes back unchanged.
    if (v + h <= 0) return caption;
    caption += QStringLiteral("     Locked");
    if (v > 0) caption += QStringLiteral("  ") + QString::number(v) + QStringLiteral(" V");
    // The ampersand is added whenever addChecked is set, even when one of the two counts is zero.
    if (addChecked) caption += QStringLiteral("  &");
    if (h > 0) caption += QStringLiteral("  ") + QString::number(h) + QStringLiteral(" H");
    return caption + QStringLiteral(" transp.");
}

QString sweepStatusText(int32_t startMhz, int32_t stopMhz, int paintPol) {
    // Only paintPol 1 is labelled V/R (13V). Every other value is labelled H/L (18V).
    return QStringLiteral(" Scaning spectrum in band of the frequencies ") + QString::number(startMhz) + QStringLiteral(" - ") +
           QString::number(stopMhz) + (paintPol == 1 ? QStringLiteral(" MHz  V/R (13V) ") : QStringLiteral(" MHz  H/L (18V) "));
}
