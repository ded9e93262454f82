/*
 * Computes the theoretical beam of a dish aperture, turns a sweep's stored levels into a
 * 401-column fine curve, finds the -3 dB width on that curve, and builds the table, title, status
 * and dump texts. dishTheory sets the sweep size N and step s. The sweep fills a store of 2N + 1
 * levels; interpolateFineCurve maps it onto the chart columns, and searchBeamWidth scans that
 * curve outward from column 200. evaluateBeamPattern chains these steps and derives efficiency,
 * gain and real aperture into a BeamPatternRun. beamDumpText reports a run only once its done flag
 * is set.
 */
#include "dish/BeamPattern.h"
#include "config/StartupText.h"

#include <algorithm>
#include <cmath>

#include "spectrum/SpectrumArrays.h"
#include "common/ShortestText.h"

// ---- Theory ------------------------------------------------------------------------------------

double apertureGainDb(int32_t freqMhz, double apertureM, double efficiency) {
    // F D / 300 is the aperture in wavelengths (300 / F MHz is the wavelength in metres).
    return 20 * std::log10(freqMhz * apertureM / 300) + 10 + 10 * std::log10(efficiency);
}

// Example: 11727000 kHz and 90 cm give F = 11727 and D = 0.9, which is 35.18 wavelengths, so
// thetaT = 1.961°. The step is round(1.961 / 5 * 10) / 10 = 0.4°, and N = clamp(round(7.35), 10,
// 20) = 10.
DishTheory dishTheory(int32_t transponderFreqKhz, int32_t apertureCm, double stepsPerDegree) {
    DishTheory t;
    // Adding 500 before the integer division rounds the kHz value to the nearest MHz.
    t.freqMhz = (transponderFreqKhz + 500) / 1000;
    t.apertureM = apertureCm / 100.0;
    t.stepsPerDegree = stepsPerDegree;
    const double wavelengths = t.freqMhz * t.apertureM / 300;
    t.thetaTDeg = 69 / wavelengths;
    t.gainTDb = apertureGainDb(t.freqMhz, t.apertureM, 0.75);
    // A fifth of the beam width, rounded to tenths of a degree; the 0.1 floor keeps a very wide
    // aperture's step from becoming zero.
    t.stepDeg = std::max(0.1, roundHalfEven(t.thetaTDeg / 5 * 10) / 10.0);
    // However narrow or wide the beam, each side gets at least 10 and at most 20 points.
    t.stepsPerSide = std::clamp(roundHalfEven(t.thetaTDeg * 1.5 / t.stepDeg), 10, 20);
    // motorSteps can round to 0 when K is small; the sweep then makes no moves.
    t.motorSteps = roundHalfEven(t.stepDeg * stepsPerDegree);
    t.halfBeamSteps = roundHalfEven(t.thetaTDeg * 0.5 * stepsPerDegree);
    return t;
}

// ---- Level reading -----------------------------------------------------------------------------

double levelReading(const std::function<bool(double& levelDbm)>& readOnce) {
    double sum = 0;
    for (int i = 0; i < kLevelReadingCalls; ++i) {
        double level = 0;
        if (readOnce(level)) sum += level;
    }
    // If every call fails, the reading is exactly 0.
    return sum / kLevelReadingCalls;
}

// Example: -35.24 becomes round(-352.4) / 10 = -35.2 before the shortest text is taken.
QString tenthsText(double value) { return shortestText(roundHalfEven(value * 10) / 10.0); }

// ---- Chart geometry ----------------------------------------------------------------------------

int BeamChartGeometry::y(double levelDbm) const { return yT - roundHalfEven((topDb + levelDbm) / d); }

// The plot is always 400 pixels wide, from x 40 to 440, and ends 35 pixels above the client's
// bottom. With N = 10 and s = 0.4, a = 8 / 400 = 0.02° per pixel. Through y(), a level of -topDb
// dBm lands on yT and -bottomDb dBm on yB.
BeamChartGeometry beamChartGeometry(int clientHeight, int stepsPerSide, double stepDeg, int topDb, int bottomDb) {
    BeamChartGeometry g;
    g.xL = 40;
    g.xR = 440;
    g.yT = 30;
    g.yB = clientHeight - 35;
    g.a = stepsPerSide * stepDeg * 2 / 400;
    g.topDb = topDb;
    g.d = double(bottomDb - topDb) / (g.yB - g.yT);
    if (g.d == 0) g.d = 0.01;  // equal scale ends: keep the rows finite
    return g;
}

// Example: N = 7 puts index 1 on round(28.57) = 29, index 7 on 200 and index 14 on 400.
int storeColumn(int index, int stepsPerSide) {
    // i s / a with a = 2 N s / 400, computed without s so that the centre and the ends are exact.
    return roundHalfEven(index * 200.0 / stepsPerSide);
}

// ---- Store and fine curve -------------------------------------------------------------------------

double storeAngleDeg(int index, int stepsPerSide, double stepDeg) { return (index - stepsPerSide) * stepDeg; }

// The curve has one value per column. Store points land exactly on their columns, and the columns
// between two points are filled by that segment's rule.
FineCurve interpolateFineCurve(const std::vector<float>& store, int stepsPerSide) {
    FineCurve fine{};
    const int last = 2 * stepsPerSide;
    // A store shorter than 2N + 1, or N below 1, yields an all-zero curve.
    if (int(store.size()) < last + 1 || stepsPerSide < 1) return fine;
    // The element after the last index holds no measurement: the last level stands in for it.
    auto P = [&](int i) { return double(store[size_t(std::clamp(i, 0, last))]); };
    // Fills columns c0 + 1 .. c1 on the straight line, so column c1 ends exactly on P(i + 1).
    auto straight = [&](int i) {
        const int c0 = storeColumn(i, stepsPerSide), c1 = storeColumn(i + 1, stepsPerSide);
        const int S = c1 - c0;
        for (int b = 1; b <= S; ++b) fine[size_t(c0 + b)] = float(P(i) + b * (P(i + 1) - P(i)) / S);
    };
    // Column 0 is not written by any segment, so the first level is set there directly.
    fine[0] = store[0];
    straight(0);
    // The inner segments need four points, P(i - 1) .. P(i + 2); where i + 2 passes the last
    // index, the clamp in P repeats the last level.
    for (int i = 1; i <= last - 1; ++i) {
        const int c0 = storeColumn(i, stepsPerSide), c1 = storeColumn(i + 1, stepsPerSide);
        const double S = c1 - c0;
        const double P0 = P(i - 1), P1 = P(i), P2 = P(i + 1), P3 = P(i + 2);
        // Central differences divided by the segment's column count give per-column slopes at both
        // ends of the segment.
        const double m1 = (P2 - P0) / (2 * S), m2 = (P3 - P1) / (2 * S);
        for (int b = 1; b <= int(S); ++b) {
            const double line = (P1 * (S - b) + P2 * b) / S;
            double other;
            if (m1 < 0 && m2 > 0) {
                // A dip: the tangents would overshoot below it; blend the outer extrapolations.
                const double E = P1 + b * (P1 - P0) / S, G = P2 + (S - b) * (P2 - P3) / S;
                other = ((S - b) * E + b * G) / S;
            } else {
                // Each end's tangent line is weighted by nearness to that end: the line through P1
                // with slope m1, and the line through P2 with slope m2.
                other = ((P1 + m1 * b) * (S - b) + (P2 - m2 * (S - b)) * b) / S;
            }
            // Averaging with the straight line halves any overshoot of the tangent blend.
            fine[size_t(c0 + b)] = float((line + other) / 2);
        }
    }
    // The final segment is written straight, replacing whatever the loop put there.
    straight(last - 1);
    return fine;
}

// ---- -3 dB width -------------------------------------------------------------------------------

namespace {

double widthThreshold(float maxDbm, float minDbm) { return halfPowerLevelDbm(maxDbm, minDbm); }

// Walks from `from` towards `step` while the curve is above T; stops on the first column at or below
// T, or on the end column when the curve never gets there (open).
int walkEdge(const FineCurve& fine, int from, int step, double T, bool& open) {
    int c = from;
    while (fine[size_t(c)] > T) {
        if (c + step < 0 || c + step > kFineColumns - 1) {
            open = true;
            return c;
        }
        c += step;
    }
    open = false;
    return c;
}

}  // namespace

// Example: a peak of -30 dBm and a floor of -40 dBm are 1 mW·10^-3 and 10^-4. Half the difference
// plus the floor is 5.5·10^-4, which gives -32.6 dBm. A peak at or below the floor returns the
// floor itself.
double halfPowerLevelDbm(double peakDbm, double floorDbm) {
    // Levels add as powers: the carrier's share is the peak's power less the floor's.
    const double floorMw = std::pow(10, floorDbm / 10), peakMw = std::pow(10, peakDbm / 10);
    return 10 * std::log10(floorMw + std::max(0.0, peakMw - floorMw) / 2);
}

BeamWidth searchBeamWidth(const FineCurve& fine, double degreesPerPixel) {
    BeamWidth r;
    // On ties, minmax_element returns the first minimum and the last maximum.
    const auto [lo, hi] = std::minmax_element(fine.begin(), fine.end());
    r.minDbm = *lo;
    r.maxDbm = *hi;
    r.v = int(hi - fine.begin());
    r.thresholdDbm = widthThreshold(r.maxDbm, r.minDbm);
    // The search starts ten columns either side of the centre. A centre lobe narrower than that
    // leaves 190 and 210 as edges.
    r.w = walkEdge(fine, 190, -1, r.thresholdDbm, r.openLeft);
    r.e = walkEdge(fine, 210, +1, r.thresholdDbm, r.openRight);
    if (r.v < r.w || r.v > r.e) {
        // The overall maximum is not on the lobe around the centre: take the lobe's own maximum.
        r.restarted = true;
        // The restart window runs from w + 2 to e - 2, capped so that it always holds at least one
        // column.
        const int from = std::min(r.w + 2, 200), to = std::max(r.e - 2, from);
        const auto top = std::max_element(fine.begin() + from, fine.begin() + to + 1);
        r.maxDbm = *top;
        r.v = int(top - fine.begin());
        r.thresholdDbm = widthThreshold(r.maxDbm, r.minDbm);
        // The second search starts from column 195 on the left instead of 190.
        r.w = walkEdge(fine, 195, -1, r.thresholdDbm, r.openLeft);
        r.e = walkEdge(fine, 210, +1, r.thresholdDbm, r.openRight);
    }
    // The edges become the outermost columns above T (an open end is already one).
    if (!r.openLeft) r.w += 1;
    if (!r.openRight) r.e -= 1;
    if (r.e < r.w) r.e = r.w;  // nothing above T next to the centre: no width
    // Example: w = 180 and e = 221 at 0.02° per pixel give 0.82°.
    r.thetaMDeg = (r.e - r.w) * degreesPerPixel;
    r.offsetDeg = (r.v - 200) * degreesPerPixel;
    return r;
}

// ---- Results and table ----------------------------------------------------------------------------

double measuredEfficiency(double thetaTDeg, double thetaMDeg) {
    // Example: thetaT 1.96° and thetaM 2.45° give 0.6. A zero width gives 0, not a division.
    return thetaMDeg > 0 ? 0.75 * thetaTDeg / thetaMDeg : 0;
}

namespace {
// left() truncates without rounding; this is why the table's values are biased before they are
// cut.
QString cut(double value, int chars) { return shortestText(value).left(chars); }
}  // namespace

BeamTableTexts beamTableTexts(const BeamTableInput& in) {
    // The values are biased by 1.003 (0.997 for the SNR) before being cut to 4 or 5 characters, so
    // that a cut text does not read low by a last digit.
    BeamTableTexts t;
    const int efficiencyPercent = in.thetaMDeg > 0 ? roundHalfEven(in.thetaTDeg * 75 / in.thetaMDeg) : 0;
    // The real aperture scales D by the square root of the width ratio, and is 0 when the measured
    // width is 0.
    const double apertureReal = in.thetaMDeg > 0 ? std::sqrt(in.thetaTDeg / in.thetaMDeg) * in.apertureM : 0;
    // A width that is only a lower bound says so with "≥" in place of the last blank.
    const QString widthGap = in.widthAtLeast ? QStringLiteral("   \u2265") : QStringLiteral("    ");
    // The theoretical aperture gets + 0.005, not the 1.003 bias, so that truncating to 4
    // characters rounds it to centimetres.
    t.left = {QStringLiteral("  Parametr    Theory   Real"),
              QStringLiteral(" Width BP,°     ") + cut(in.thetaTDeg * 1.003, 4) + widthGap + cut(in.thetaMDeg * 1.003, 4),
              QStringLiteral(" Efecienty,%     75       ") + QString::number(efficiencyPercent),
              QStringLiteral(" Gain,dB          ") + cut(in.gainTDb * 1.003, 4) + QStringLiteral("    ") +
                  cut(in.gainMDb * 1.003, 4),
              QStringLiteral(" Apertura,m    ") + cut(apertureReal, 4) + QStringLiteral("    ") +
                  cut(in.apertureM + 0.005, 4)};
    // The Theory column of the noise row shows R0 less SNRo; the Real column shows the curve's
    // minimum.
    t.right = {QStringLiteral(" Level      Theory   Real"),
               QStringLiteral("RF,dBm     ") + cut(in.centreDbm * 1.003, 5) + QStringLiteral("  ") +
                   cut(in.maxDbm * 1.003, 5),
               QStringLiteral("Noise,dBm ") + cut(in.minDbm * 1.003, 5) + QStringLiteral("  ") +
                   cut((in.centreDbm - in.snrODb) * 1.003, 5),
               QStringLiteral("SNR,dB       ") + cut((in.maxDbm - in.minDbm) * 0.997, 4) + QStringLiteral("   ") +
                   cut(in.snrODb * 1.003, 4),
               QStringLiteral("Differ,dB          ") + shortestText(roundHalfEven((in.gainMDb - in.gainTDb) * 10) / 10.0)};
    return t;
}

QString polarizationLetter(int32_t polarization) {
    // Any value other than 1 gives the Cyrillic letter, including negative values.
    return polarization == 1 ? QStringLiteral("V") : QStringLiteral("\u041D");
}

QString beamTitleText(int32_t satPosition, const QString& satName, int32_t freqMhz, int32_t paintPol,
                      double centreDbm, double signalSnr) {
    // The position text is followed by a blank and then two more blanks before the name.
    const QString position = orbitalPositionText(satPosition) + QLatin1Char(' ');
    return QStringLiteral("       ") + position + QStringLiteral("  ") + satName + QStringLiteral("   ") +
           QString::number(freqMhz) + QStringLiteral(" MHz ") + polarizationLetter(paintPol) + QStringLiteral("  RF=") +
           tenthsText(centreDbm) + QStringLiteral("dBm  SNR=") + tenthsText(signalSnr) + QStringLiteral("dB ");
}

QString beamStartStatus(int32_t freqMhz, int32_t polarization, double centreDbm, double snrODb) {
    return QString::number(freqMhz) + QStringLiteral(" MHz ") + polarizationLetter(polarization) +
           QStringLiteral("   RF=") + tenthsText(centreDbm) + QStringLiteral("dBm   SNRo=") + tenthsText(snrODb) +
           QStringLiteral("dB ");
}

// ---- Results kept between events ----------------------------------------------------------------

void evaluateBeamPattern(BeamPatternRun& run, double degreesPerPixel) {
    // The order matters: the width needs the fine curve, and efficiency, gain and aperture all
    // need the width.
    run.fine = interpolateFineCurve(run.store, run.theory.stepsPerSide);
    run.width = searchBeamWidth(run.fine, degreesPerPixel);
    run.efficiency = measuredEfficiency(run.theory.thetaTDeg, run.width.thetaMDeg);
    // With no measured width, the efficiency is 0; the gain then stays 0 rather than taking the
    // logarithm of 0.
    run.gainMDb = run.efficiency > 0 ? apertureGainDb(run.theory.freqMhz, run.theory.apertureM, run.efficiency) : 0;
    run.apertureRealM =
        run.width.thetaMDeg > 0 ? std::sqrt(run.theory.thetaTDeg / run.width.thetaMDeg) * run.theory.apertureM : 0;
    // done is set only here, and it is what lets beamDumpText print the run.
    run.done = true;
}

namespace {
QString num(double v) { return QString::number(v, 'f', 4); }
}  // namespace

QString beamDumpText(const BeamPatternRun& run) {
    if (!run.done) return QStringLiteral("no beam pattern measured\n");
    QString out;
    // Each store index prints with its angle, (i - N) s, west positive. For example, N = 10, s =
    // 0.4 and index 7 give -1.20.
    for (int i = 0; i < int(run.store.size()); ++i)
        out += QStringLiteral("BEAM %1 %2 %3\n")
                   .arg(i)
                   .arg(QString::number(storeAngleDeg(i, run.theory.stepsPerSide, run.theory.stepDeg), 'f', 2))
                   .arg(QString::number(run.store[size_t(i)], 'f', 2));
    out += QStringLiteral("ThetaT=") + num(run.theory.thetaTDeg) + '\n';
    // The "(at least)" note appears when either end of the curve stays above T.
    out += QStringLiteral("ThetaM=") + num(run.width.thetaMDeg) + (run.width.atLeast() ? QStringLiteral(" (at least)") : QString()) + '\n';
    out += QStringLiteral("OffsetDeg=") + num(run.width.offsetDeg) + '\n';
    out += QStringLiteral("Efficiency=") + QString::number(run.efficiency * 100, 'f', 1) + '\n';
    out += QStringLiteral("Gt=") + QString::number(run.theory.gainTDb, 'f', 2) + '\n';
    out += QStringLiteral("Gm=") + QString::number(run.gainMDb, 'f', 2) + '\n';
    out += QStringLiteral("ApertureM=") + QString::number(run.apertureRealM, 'f', 3) + '\n';
    return out;
}

QString fineTuneDumpText(const FineTuneRun& run) {
    // Without done, only the message line is returned; Rnew is added only after a correction.
    if (!run.done) return QStringLiteral("no fine tune run\n");
    QString out;
    out += QStringLiteral("R0=") + QString::number(run.R0, 'f', 2) + '\n';
    out += QStringLiteral("SNRo=") + QString::number(run.snrO, 'f', 2) + '\n';
    out += QStringLiteral("P1=") + QString::number(run.P1, 'f', 2) + '\n';
    out += QStringLiteral("Rc=") + QString::number(run.Rc, 'f', 2) + '\n';
    out += QStringLiteral("P2=") + QString::number(run.P2, 'f', 2) + '\n';
    out += QStringLiteral("A=") + num(run.A) + '\n';
    out += QStringLiteral("B=") + num(run.B) + '\n';
    out += QStringLiteral("X=") + num(run.X) + '\n';
    out += QStringLiteral("CorrectionDeg=") + QString::number(run.correctionDeg, 'f', 2) + '\n';
    out += QStringLiteral("Steps=") + QString::number(run.steps) + '\n';
    if (run.corrected) out += QStringLiteral("Rnew=") + QString::number(run.correctedLevelDbm, 'f', 2) + '\n';
    return out;
}
