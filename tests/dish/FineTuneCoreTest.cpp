// Fine tune's parabola, correction and texts.
#include <gtest/gtest.h>

#include "dish/FineTune.h"

namespace {

TEST(FineTuneFit, CorrectionTowardsTheVertexOfTheParabola) {
    struct Case {
        double P1, Rc, P2;
        FineTuneFit::Shape shape;
        double A, B, correction;
        int steps;
    };
    const double thetaT = 69 / 32.76;  // 0.84 m at 11700 MHz
    const Case cases[] = {
        // West (P2) stronger than east: the peak is 0.0556 half-widths west, 0.06°, 4 steps of 69 per degree.
        {-45, -40, -44, FineTuneFit::Shape::Peak, -4.5, 0.5, 0.06, 4},
        {-44, -40, -45, FineTuneFit::Shape::Peak, -4.5, -0.5, -0.06, -4},
        // Equal sides: already on the peak, nothing to move.
        {-45, -40, -45, FineTuneFit::Shape::Peak, -5, 0, 0, 0},
        // Far off on the flank: the vertex lies beyond the west point.
        {-48, -44, -41, FineTuneFit::Shape::Peak, -0.5, 3.5, 3.69, 255},
        // Collinear levels: no vertex.
        {-46, -44, -42, FineTuneFit::Shape::NoCurvature, 0, 2, 0, 0},
        // Rising on both sides: the vertex is a minimum.
        {-40, -44, -41, FineTuneFit::Shape::NoPeak, 3.5, -0.5, 0, 0},
    };
    for (const Case& c : cases) {
        const FineTuneFit f = fitFineTune(c.P1, c.Rc, c.P2, thetaT, 69);
        SCOPED_TRACE(c.P2);
        EXPECT_EQ(f.shape, c.shape);
        EXPECT_DOUBLE_EQ(f.A, c.A);
        EXPECT_DOUBLE_EQ(f.B, c.B);
        EXPECT_DOUBLE_EQ(f.correctionDeg, c.correction);
        EXPECT_EQ(f.steps, c.steps);
        EXPECT_EQ(f.canCorrect(), c.shape == FineTuneFit::Shape::Peak);
    }
    EXPECT_NEAR(fitFineTune(-45, -40, -44, thetaT, 69).X, 0.0556, 1e-4);
}

TEST(FineTuneTexts, DialogLinesAndStatusLines) {
    FineTuneDialogInput in;
    in.header = fineTuneHeader(11727, 0, -35.26, 14.3);
    EXPECT_EQ(in.header.toStdString(), "F=11727MHz  \u041D  RF=-35.3dBm  SNR=14.3dB ");
    in.gainMDb = 39.5;
    in.thetaTDeg = 2.1;
    in.thetaMDeg = 2.0;
    in.fit = fitFineTune(-45, -40, -44, 2.1062, 69);
    EXPECT_EQ(fineTuneDialogText(in).toStdString(),
              "   Fine  Tune : \n\rF=11727MHz  \u041D  RF=-35.3dBm  SNR=14.3dB \n\rAntenna gain of about  39.6 dB "
              "\n\rThe antenna efficiency ~ 79% \n\rBeam angle approximately  2.00° \n\r \n\rCorrection angle  0.06° "
              "\n\rSteps for correction  4  \n\r   Correct  this  position ? ");
    in.fit = fitFineTune(-46, -44, -42, 2.1062, 69);
    EXPECT_TRUE(fineTuneDialogText(in).contains(QStringLiteral("\n\rCorrection angle  no curvature \n\r")));
    EXPECT_FALSE(fineTuneDialogText(in).contains(QStringLiteral("Correct  this  position")));

    EXPECT_EQ(fineTuneStartStatus(11727, 1, -35.26, 14.3).toStdString(), "11727 MHz V  RF=-35.3dBm  SNRo=14.3dB ");
    EXPECT_EQ(fineTuneDoneStatus(0.06, 0.34, true, 0.2).toStdString(),
              " The position of the antenna was adjusted by 0.06°   dRF=0.3dB   dSNR=0.2dB ");
    EXPECT_EQ(fineTuneDoneStatus(-0.06, -0.04, false, 0).toStdString(),
              " The position of the antenna was adjusted by -0.06°   dRF=0dB   ");
    EXPECT_NEAR(fineTuneD3(-35, -50), -37.875, 0.001);  // half the carrier's power over a -50 dBm floor
}

}  // namespace
