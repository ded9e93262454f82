#include "dish/FineTune.h"

#include <cmath>

#include "dish/BeamPattern.h"
#include "platform/Clock.h"
#include "spectrum/SpectrumArrays.h"
#include "common/ShortestText.h"

FineTuneFit fitFineTune(double P1, double Rc, double P2, double thetaTDeg, double stepsPerDegree) {
    FineTuneFit f;
    f.B = (P2 - P1) / 2;
    f.A = (P1 + P2 - 2 * Rc) / 2;
    if (f.A == 0) {
        f.shape = FineTuneFit::Shape::NoCurvature;
        return f;
    }
    f.X = -0.5 * f.B / f.A;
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
    const int efficiency = in.thetaMDeg > 0 ? roundHalfEven(in.thetaTDeg * 75 / in.thetaMDeg) : 0;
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

QString fineTuneDoneStatus(double correctionDeg, double dRf, bool withSnr, double dSnr) {
    QString s = QStringLiteral(" The position of the antenna was adjusted by ") + shortestText(correctionDeg) +
                QStringLiteral("°   dRF=") + tenthsText(dRf) + QStringLiteral("dB   ");
    if (withSnr) s += QStringLiteral("dSNR=") + tenthsText(dSnr) + QStringLiteral("dB ");
    return s;
}

// ---- The measurement ------------------------------------------------------------------------------

namespace {

class FineTuneSession {
public:
    FineTuneSession(TunerDevice& tuner, Clock& clock, const FineTuneRequest& request, FineTuneHost& host)
        : tuner_(tuner), clock_(clock), request_(request), host_(host), positioner_(tuner, clock, &host),
          tuning_(request.tuning) {}

    FineTuneResult run() {
        result_.signalInfo = request_.signalInfo;
        if (!positioner_.store(request_.memorySlot)) return end(DishRunEnd::PositionerError);
        if (!startReading() || !readAround()) return end(ended_);
        FineTuneRun& run = result_.run;
        const FineTuneFit fit = fitFineTune(run.P1, run.Rc, run.P2, request_.theory.thetaTDeg, request_.theory.stepsPerDegree);
        run.A = fit.A;
        run.B = fit.B;
        run.X = fit.X;
        run.correctionDeg = fit.correctionDeg;
        run.steps = fit.steps;
        run.thetaMDeg = host_.drawFit(fit, run.Rc);
        clock_.sleep(100);
        run.done = true;
        const QString text = fineTuneDialogText(dialogInput(fit));
        if (!fit.canCorrect()) {
            host_.askCorrection(text, false);
            return result_;
        }
        if (host_.askCorrection(text, true) && !correct(fit)) return end(DishRunEnd::PositionerError);
        return result_;
    }

private:
    // The centre reading and the search; a carrier that locks is read on its own frequency afterwards.
    bool startReading() {
        FineTuneRun& run = result_.run;
        const DishStart start = dishStartReading(tuner_, tuning_, result_.signalInfo, request_.noiseBoxDbm, std::nullopt, 1.25);
        if (start.noise == DishStart::Noise::Measured) tuning_.freqKhz = result_.signalInfo.FreqKhz;
        result_.tuneFreqKhz = tuning_.freqKhz;
        run.R0 = start.centreDbm;
        run.snrO = start.snrODb;
        run.P1 = run.Rc = run.P2 = run.R0;  // without a move all three are the start level
        host_.started(start);
        status_ = fineTuneStartStatus(request_.theory.freqMhz, request_.tuning.polarization, run.R0, run.snrO);
        host_.setStatus(status_);
        returnedAtMs_ = clock_.nowMs();
        return true;
    }

    // n steps east (P1), back (Rc), n west (P2), back to the start.
    bool readAround() {
        const int n = request_.theory.halfBeamSteps;
        if (n <= 0) return true;
        FineTuneRun& run = result_.run;
        const QString east = QStringLiteral(" Tumbling on east on IStep "), west = QStringLiteral(" Tumbling on west on IStep ");
        if (!readAfterMove(true, n, east, FineTunePoint::East, run.P1, QStringLiteral(" P1="))) return false;
        if (!readAfterMove(false, n, west, FineTunePoint::Centre, run.Rc, QStringLiteral(" RF="))) return false;
        if (!readAfterMove(false, n, west, FineTunePoint::West, run.P2, QStringLiteral(" P2="))) return false;
        clock_.sleep(100);
        if (!positioner_.goTo(request_.memorySlot)) return stopWith(DishRunEnd::PositionerError);
        returnedAtMs_ = clock_.nowMs();
        return true;
    }

    bool readAfterMove(bool east, int steps, const QString& caption, FineTunePoint point, double& level, const QString& name) {
        clock_.sleep(100);
        result_.leftStart = true;
        if (!positioner_.drive(east, steps, caption)) return stopWith(DishRunEnd::PositionerError);
        if (point == FineTunePoint::East) host_.setStatus(status_);
        clock_.sleep(5000);
        level = dishLevelReading(tuner_, tuning_);
        const bool statusFirst = point == FineTunePoint::East;  // the other two show their marker before their text
        if (statusFirst) addStatus(name, level);
        host_.pointMeasured(point, level);
        host_.showProgress();
        if (!statusFirst) addStatus(name, level);
        if (host_.stopRequested()) return stopWith(DishRunEnd::Stopped);
        return true;
    }

    void addStatus(const QString& name, double level) {
        status_ += name + tenthsText(level);
        host_.setStatus(status_);
    }

    FineTuneDialogInput dialogInput(const FineTuneFit& fit) const {
        const DishTheory& th = request_.theory;
        FineTuneDialogInput dialog;
        dialog.header = fineTuneHeader(th.freqMhz, request_.paintPol, result_.run.Rc, request_.signalSnr);
        const double eta = measuredEfficiency(th.thetaTDeg, result_.run.thetaMDeg);
        dialog.gainMDb = eta > 0 ? apertureGainDb(th.freqMhz, th.apertureM, eta) : 0;
        dialog.thetaTDeg = th.thetaTDeg;
        dialog.thetaMDeg = result_.run.thetaMDeg;
        dialog.fit = fit;
        return dialog;
    }

    // "Yes": the move by the correction, the reading and the search there. False: a message was refused.
    bool correct(const FineTuneFit& fit) {
        FineTuneRun& run = result_.run;
        const QString angle = shortestText(fit.correctionDeg);
        const int steps = std::abs(fit.steps);
        if (fit.correctionDeg != 0) {
            // The return to the start must be over before a relative move: the same 5 s settling as
            // after the other moves, counted from the return command (a user's answer usually takes longer).
            const int64_t settled = returnedAtMs_ + 5000 - clock_.nowMs();
            if (settled > 0) clock_.sleep(int(settled));
            clock_.sleep(100);
            result_.leftStart = true;
            if (!positioner_.drive(fit.correctionDeg < 0, steps, QStringLiteral(" Tumbling on ") + angle + QStringLiteral("° ")))
                return false;
            clock_.sleep(100);
            host_.setStatus(dialogInput(fit).header + QStringLiteral(" --> ") + angle + QStringLiteral("° "));
        }
        clock_.sleep(5000);
        const double Rnew = dishLevelReading(tuner_, tuning_);
        const bool searched = dishSearch(tuner_, tuning_, result_.signalInfo);
        host_.setStatus(searched ? fineTuneDoneStatus(fit.correctionDeg, Rnew - run.R0, true, result_.signalInfo.Snr - run.snrO)
                                 : fineTuneDoneStatus(fit.correctionDeg, Rnew - run.Rc, false, 0));
        run.corrected = true;
        run.correctedLevelDbm = Rnew;
        run.stepsSent = fit.correctionDeg < 0 ? -steps : steps;
        result_.leftStart = false;  // the dish is meant to stay at its corrected position
        return true;
    }

    bool stopWith(DishRunEnd why) {
        ended_ = why;
        return false;
    }

    // The end of a measurement that did not complete: the dish back to its start when it left it.
    FineTuneResult end(DishRunEnd why) {
        result_.end = why;
        if (result_.leftStart) {
            positioner_.goTo(request_.memorySlot);
            clock_.sleep(1000);
        }
        return result_;
    }

    TunerDevice& tuner_;
    Clock& clock_;
    const FineTuneRequest& request_;
    FineTuneHost& host_;
    Positioner positioner_;
    DishTuning tuning_;
    FineTuneResult result_;
    QString status_;
    int64_t returnedAtMs_ = 0;
    DishRunEnd ended_ = DishRunEnd::Done;
};

}  // namespace

FineTuneResult runFineTune(TunerDevice& tuner, Clock& clock, const FineTuneRequest& request, FineTuneHost& host) {
    return FineTuneSession(tuner, clock, request, host).run();
}
