// Beam pattern and fine tune through the real program on the simulated sky, checked against the
// sky's own beam model. Each case runs the program (--fast, a script) in a program folder of its own
// whose Sky.ini is the default sky with the dish's aperture and start angle of the case.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cmath>
#include <map>

#include "Antenna.h"
#include "ScriptedProgram.h"

namespace {

constexpr double kLatitude = 50.522, kLongitude = 30.508;  // the default sky's site
constexpr double kSatLongitude = 4.9;                      // its motorised satellite
constexpr double kStepsPerDegree = 72.5, kElevationErrorDeg = 0.15;
// The carrier measured: 11881 MHz H, 27.5 MS/s, Es/N0 15.9 dB on the satellite; row 28 of the
// satellite's table.
constexpr int32_t kCarrierKhz = 11881000;
constexpr double kCarrierCnDb = 15.9;
constexpr int kTableItem = 28;

double satelliteAngle() { return antenna::usalsAngleDeg(kLatitude, kLongitude, kSatLongitude, nullptr); }
double wavelengthM() { return antenna::kSpeedOfLightMps / (kCarrierKhz * 1000.0); }

// Gain of the dish for a motor angle: off the satellite along the arc and by the elevation error.
double gainAt(double motorDeg, double apertureM) {
    return antenna::beamGain(std::hypot(motorDeg - satelliteAngle(), kElevationErrorDeg), apertureM, wavelengthM());
}

// The true -3 dB width of the cut the motor sweeps: where the gain falls to half its peak on the arc.
double trueWidthDeg(double apertureM) {
    const double peak = gainAt(satelliteAngle(), apertureM);
    double lo = 0, hi = 5;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (gainAt(satelliteAngle() + mid, apertureM) > peak / 2 ? lo : hi) = mid;
    }
    return 2 * lo;
}

// The carrier's level (dB over the noise floor) in a reading at its centre.
double levelOverFloorDb(double motorDeg, double apertureM) {
    return 10 * std::log10(1 + std::pow(10, kCarrierCnDb / 10) * gainAt(motorDeg, apertureM));
}

struct ProgramRun {
    int exitCode = -1;
    QString out, err;
    std::map<QString, double> values;  // "Key=value" lines
};

// Runs the program with a Sky.ini of the default sky, the dish changed as given, and a script.
ProgramRun runProgram(int apertureCm, double motorAngleDeg, const QString& script) {
    ProgramRun r;
    QString sky = defaultSkyText();
    if (sky.isEmpty()) return r;
    sky.replace(QRegularExpression(QStringLiteral("\nApertureCm=[^\n]*")), QStringLiteral("\nApertureCm=%1").arg(apertureCm));
    sky.replace(QRegularExpression(QStringLiteral("\nMotorAngleDeg=[^\n]*")),
                QStringLiteral("\nMotorAngleDeg=%1").arg(motorAngleDeg, 0, 'f', 6));
    const ScriptedProgramRun run = runScriptedProgram(sky, script, 120000);
    r.exitCode = run.exitCode;
    r.out = run.out;
    r.err = run.err;
    for (const QString& line : r.out.split('\n')) {
        const int eq = line.indexOf('=');
        if (eq <= 0 || line.startsWith(QStringLiteral("TForm"))) continue;
        bool ok = false;
        const double v = line.mid(eq + 1).section(' ', 0, 0).toDouble(&ok);
        if (ok) r.values[line.left(eq)] = v;
    }
    return r;
}

// The dish set up as an installer would: the motor's steps per degree, the aperture, the satellite's
// table and the carrier, tuned with "Set Channel".
QString setupScript(int apertureCm) {
    return QStringLiteral(
               "set TForm1.Edit22 72.5\n"
               "set TForm1.SpinEdit20 %1\n"
               "set TForm1.Edit1 0049\n"
               "choose TForm1.ComboBox4 %2\n"
               "click TForm1.Button13\n"
               "print STATE.TransponderFreqKhz\n")
        .arg(apertureCm)
        .arg(kTableItem);
}

TEST(BeamPatternOnTheSky, WidthAndPointingOffsetMatchTheDishsBeam) {
    struct Case {
        int apertureCm;
        double dishOffsetDeg;  // start angle minus the satellite's: east positive
    };
    const Case cases[] = {{84, 0.0}, {84, 0.3}, {84, -0.5}, {120, 0.0}, {120, 0.3}, {120, -0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.apertureCm << " cm, dish " << c.dishOffsetDeg << " deg east");
        const ProgramRun r = runProgram(c.apertureCm, satelliteAngle() + c.dishOffsetDeg,
                                 setupScript(c.apertureCm) + QStringLiteral("click TForm1.Button49\ndump beam\n"));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        ASSERT_TRUE(r.values.count("ThetaM")) << r.out.toStdString();
        const double D = c.apertureCm / 100.0;
        const double truth = trueWidthDeg(D);
        std::printf("aperture %d cm, dish %+.1f deg: thetaM %.3f (true %.3f, %+.1f %%), offset %+.3f (true %+.3f), "
                    "aperture %.3f m\n",
                    c.apertureCm, c.dishOffsetDeg, r.values.at("ThetaM"), truth,
                    (r.values.at("ThetaM") / truth - 1) * 100, r.values.at("OffsetDeg"), c.dishOffsetDeg,
                    r.values.at("ApertureM"));
        EXPECT_NEAR(r.values.at("ThetaM"), truth, 0.10 * truth);
        // The peak lies west of the start by as much as the dish points east of the satellite.
        EXPECT_NEAR(r.values.at("OffsetDeg"), c.dishOffsetDeg, 0.1);
        EXPECT_NEAR(r.values.at("ApertureM"), D, 0.10 * D);
        EXPECT_EQ(r.values.at("STATE.TransponderFreqKhz"), kCarrierKhz);
        EXPECT_NEAR(r.values.at("ThetaT"), 69 / (kCarrierKhz / 1000 * D / 300), 1e-3);
        // The store: 2N + 1 readings, the strongest next to the satellite.
        EXPECT_EQ(r.out.count(QStringLiteral("BEAM ")), 21);
    }
}

TEST(FineTuneOnTheSky, YesMovesTheDishOntoThePeakAndReportsTheLevelGain) {
    for (const double offset : {0.4, -0.4}) {
        SCOPED_TRACE(offset);
        const double start = satelliteAngle() + offset;
        const ProgramRun r = runProgram(84, start,
                                 setupScript(84) + QStringLiteral("answer yes\nclick TForm1.Button48\ndump finetune\n"
                                                                  "print TForm1.Edit17\n"));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        ASSERT_TRUE(r.values.count("Steps") && r.values.count("Rnew")) << r.out.toStdString();
        // West positive steps turn the motor towards smaller (western) angles.
        const double final = start - r.values.at("Steps") / kStepsPerDegree;
        EXPECT_NEAR(final, satelliteAngle(), 0.1);
        // dRF in the status line: the level change the beam model predicts between start and end.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("dRF=(-?[0-9.]+)dB")).match(r.out);
        ASSERT_TRUE(m.hasMatch()) << r.out.toStdString();
        const double predicted = levelOverFloorDb(final, 0.84) - levelOverFloorDb(start, 0.84);
        std::printf("fine tune from %+.2f deg: correction %.2f deg, %d steps, ends %+.3f deg off the peak; "
                    "dRF %s dB, beam model %.2f dB\n",
                    offset, r.values.at("CorrectionDeg"), int(r.values.at("Steps")), final - satelliteAngle(),
                    qPrintable(m.captured(1)), predicted);
        EXPECT_NEAR(m.captured(1).toDouble(), predicted, 0.3);
        EXPECT_GT(predicted, 0.3);  // the case moves the dish measurably
    }
}

}  // namespace
