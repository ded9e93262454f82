/*
 * Reads the tuned transponder for the dish measurements: averaged RFScan levels, a BLScan search
 * into the shared record, and a start reading that derives the noise level from them. It also
 * builds the status text for a run that ended early. The start reading depends on the search
 * having written its record.
 */
#include "dish/DishSession.h"

#include "dish/BeamPattern.h"
#include "tuner/TunerDevice.h"

// Each RFScan call writes its level through the reference; returning false reports a failed call
// to levelReading.
double dishLevelReading(TunerDevice& tuner, const DishTuning& t) {
    return levelReading([&](double& level) {
        return tuner.RFScan(t.freqKhz, t.polarization, t.lofs.lof1Khz, t.lofs.lof2Khz, t.lofs.lofSwKhz, &level) != 0;
    });
}

bool dishSearch(TunerDevice& tuner, const DishTuning& t, SignalInfoRec& record) {
    return tuner.BLScan(t.freqKhz, 5000, t.polarization, t.lofs.lof1Khz, t.lofs.lof2Khz, t.lofs.lofSwKhz, 1000000,
                        &record) != 0;
}

// Worked example, locked with margin 1.25: R0 -35, SNR 12 gives noise -48.25. Unlocked with noise
// box -50 and centre -40: record.Snr becomes 10. If the search call fails, noise stays Unchanged
// and SNRo is whatever SNR the record already held.
DishStart dishStartReading(TunerDevice& tuner, const DishTuning& tuning, SignalInfoRec& record, double noiseBoxDbm,
                           std::optional<double> unlockedCentreDbm, double lockedNoiseMarginDb) {
    DishStart start;
    start.centreDbm = dishLevelReading(tuner, tuning);
    if (dishSearch(tuner, tuning, record)) {
        if (record.Locked) {
            start.noise = DishStart::Noise::Measured;
            start.noiseDbm = start.centreDbm - record.Snr - lockedNoiseMarginDb;
        } else {
            start.noise = DishStart::Noise::FromNoiseBox;
            start.noiseDbm = noiseBoxDbm;
            if (unlockedCentreDbm) start.centreDbm = *unlockedCentreDbm;
            record.Snr = start.centreDbm - noiseBoxDbm;
        }
    }
    start.snrODb = record.Snr;
    return start;
}

// Done returns an empty string even though the "back" phrase is built first. The return after the
// switch covers values outside the enum.
QString dishRunEndStatus(DishRunEnd end, int slot, bool leftStart) {
    const QString back = leftStart ? QStringLiteral("the dish was sent back to position ") + QString::number(slot) + QStringLiteral(" ")
                                   : QStringLiteral("the dish did not move ");
    switch (end) {
    case DishRunEnd::Done:
        return QString();
    case DishRunEnd::Stopped:
        return QStringLiteral(" Stopped: ") + back;
    case DishRunEnd::PositionerError:
        return QStringLiteral(" The positioner refused a command, the measurement ended: ") + back;
    }
    return QString();
}
