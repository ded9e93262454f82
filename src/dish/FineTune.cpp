/*
 * Fits a parabola to the three fine-tune levels and turns its vertex into a correction angle and a
 * step count. It also builds the start status, the header, the multi-line dialog and the final
 * status. The fit's shape decides which dialog lines appear, and the handler uses it to choose
 * between an OK-only dialog and a Yes/No question.
 */
#include "dish/FineTune.h"

#include <cmath>

#include "dish/BeamPattern.h"
#include "spectrum/SpectrumArrays.h"
#include "common/ShortestText.h"

// From L(-1)=A-B+Rc=P1 and L(+1)=A+B+Rc=P2. Example: P1 -40, Rc -38, P2 -39 give B 0.5, A -1.5, X
// 0.1667. With thetaT 2°, c = round(16.67)/100 = 0.17; with K 10, steps = round(1.7) = 2,
// westward.
FineTuneFit fitFineTune(double P1, double Rc, double P2, double thetaTDeg, double stepsPerDegree) {
    FineTuneFit f;
    f.B = (P2 - P1) / 2;
    f.A = (P1 + P2 - 2 * Rc) / 2;
    // Only exact equality counts as collinear; a tiny nonzero A still yields a vertex.
    if (f.A == 0) {
        f.shape = FineTuneFit::Shape::NoCurvature;
        return f;
    }
    f.X = -0.5 * f.B / f.A;
    // X is kept for NoPeak, but the correction and the steps stay 0.
    if (f.A > 0) {
        f.shape = FineTuneFit::Shape::NoPeak;
        return f;
    }
    f.correctionDeg = roundHalfEven(thetaTDeg * 0.5 * f.X * 100) / 100.0;
    f.steps = roundHalfEven(f.correctionDeg * stepsPerDegree);
    return f;
}

double fineTuneD3(double R0, double noiseDbm) { return halfPowerLevelDbm(R0, noiseDbm); }

QString fineTuneStartStatus(int freqMhz, int polarization, double R0, double snrO) {
    return QString::number(freqMhz) + QStringLiteral(" MHz ") + polarizationLetter(polarization) +
           QStringLiteral("  RF=") + tenthsText(R0) + QStringLiteral("dBm  SNRo=") + tenthsText(snrO) +
           QStringLiteral("dB ");
}

QString fineTuneHeader(int freqMhz, int paintPol, double Rc, double signalSnr) {
    return QStringLiteral("F=") + QString::number(freqMhz) + QStringLiteral("MHz  ") + polarizationLetter(paintPol) +
           QStringLiteral("  RF=") + tenthsText(Rc) + QStringLiteral("dBm  SNR=") + tenthsText(signalSnr) +
           QStringLiteral("dB ");
}

QString fineTuneDialogText(const FineTuneDialogInput& in) {
    // Example: thetaT 2°, thetaM 2.5° gives 60%. A zero or negative measured width shows 0% rather
    // than dividing.
    const int efficiency = in.thetaMDeg > 0 ? roundHalfEven(in.thetaTDeg * 75 / in.thetaMDeg) : 0;
    // Gain and angle are scaled by 1.003 and cut, not rounded, to four characters: 35.26 becomes
    // "35.3" and 2.5 becomes "2.50".
    QStringList lines{QStringLiteral("   Fine  Tune : "), in.header,
                      QStringLiteral("Antenna gain of about  ") + shortestText(in.gainMDb * 1.003).left(4) +
                          QStringLiteral(" dB "),
                      QStringLiteral("The antenna efficiency ~ ") + QString::number(efficiency) + QStringLiteral("% "),
                      QStringLiteral("Beam angle approximately  ") + shortestText(in.thetaMDeg * 1.003).left(4) +
                          QStringLiteral("° "),
                      QStringLiteral(" ")};
    switch (in.fit.shape) {
    case FineTuneFit::Shape::Peak:
        lines << QStringLiteral("Correction angle  ") + shortestText(in.fit.correctionDeg) + QStringLiteral("° ")
              << QStringLiteral("Steps for correction  ") + QString::number(in.fit.steps) + QStringLiteral("  ")
              << QStringLiteral("   Correct  this  position ? ");
        break;
    case FineTuneFit::Shape::NoCurvature:
        lines << QStringLiteral("Correction angle  no curvature ")
              << QStringLiteral("   The three levels lie on a line: no correction. ");
        break;
    case FineTuneFit::Shape::NoPeak:
        lines << QStringLiteral("Correction angle  no peak between the points ")
              << QStringLiteral("   The levels rise on both sides: no correction. ");
        break;
    }
    return lines.join(QStringLiteral("\n\r"));
}

// The dSNR part appears only when the final search succeeded.
QString fineTuneDoneStatus(double correctionDeg, double dRf, bool withSnr, double dSnr) {
    QString s = QStringLiteral(" The position of the antenna was adjusted by ") + shortestText(correctionDeg) +
                QStringLiteral("°   dRF=") + tenthsText(dRf) + QStringLiteral("dB   ");
    if (withSnr) s += QStringLiteral("dSNR=") + tenthsText(dSnr) + QStringLiteral("dB ");
    return s;
}
