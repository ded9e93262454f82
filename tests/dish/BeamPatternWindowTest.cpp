// "Beam Pattern", " FineTune " and the beam-pattern window's "Save" clicked through the real windows
// with the fake tuner, scripted dialogs and virtual time. The fake's RFScan answers from a small
// positioner model: the motor position follows the DiSEqC messages sent, and the level is a beam
// around a peak a given number of motor steps west of the start.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>

#include "FakeTunerDevice.h"
#include "app/SharedState.h"
#include "dish/DishController.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "spectrum/SpectrumContext.h"
#include "tuner/TuningOperations.h"
#include "ui/TForm1.h"
#include "ui/TForm6.h"

namespace {

std::string hexOf(const std::vector<uint8_t>& m) {
    std::string s;
    for (uint8_t b : m) {
        char t[4];
        std::snprintf(t, sizeof t, "%02X ", b);
        s += t;
    }
    if (!s.empty()) s.pop_back();
    return s;
}

// The meters' area as the dish area sees it: their tick (the main window's Timer3) stops for a
// measurement and runs again after it when it ran before.
struct TimerMeters : MeterOperations {
    QTimer* meters = nullptr;
    Running pauseMeters() override {
        const Running before{meters->isActive(), false};
        meters->stop();
        return before;
    }
    void resumeMeters(const Running& before) override {
        if (before.meters) meters->start();
    }
    void stopMeters() override { meters->stop(); }
    void runMeters() override { meters->start(); }
    void stopMeterTick() override { meters->stop(); }
};

struct BeamWindow : ::testing::Test {
    QTemporaryDir dir;
    VirtualClock clock;
    ScriptedDialogs dialogs;
    SharedState state;
    FakeTunerDevice tuner;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TForm6> form6;
    TimerMeters meters;
    std::unique_ptr<DishController> dish;
    // Positioner model: steps east of the start (west negative), the stored slots, the peak.
    int peakStepsWest = 0;
    double stepsPerBeamWidth = 140;  // motor steps across the -3 dB width
    bool flat = false;
    int readsWithMetersRunning = 0;  // RFScan calls while the meters' tick was running

    int positionNow() const {
        int pos = 0;
        std::map<int, int> slots;
        for (const auto& m : tuner.diseqcSent) {
            if (m.size() < 4 || m[1] != 0x31) continue;
            if (m[2] == 0x68) pos += 256 - m[3];
            if (m[2] == 0x69) pos -= 256 - m[3];
            if (m[2] == 0x6A) slots[m[3]] = pos;
            if (m[2] == 0x6B) pos = slots[m[3]];
        }
        return pos;
    }

    void SetUp() override {
        setAppClock(&clock);
        setAppDialogs(&dialogs);
        state.Paths.ProgramDir = dir.path();
        state.Site.SatFolder = QStringLiteral("4°9E");
        state.Site.SatDateTag = QStringLiteral("0049_261212");
        state.Tuning.TransponderFreqKhz = 11700000;
        tuner.carrierRfKhz = 11700000;  // locks where the plan tunes it
        tuner.snr = 15;
        tuner.rfScan = [this](int32_t, int32_t, int32_t, int32_t, int32_t, double* level) {
            if (form && form->Timer3->isActive()) ++readsWithMetersRunning;
            const double x = (positionNow() + peakStepsWest) / stepsPerBeamWidth;  // beam widths off the peak
            *level = flat ? -40.0 : -50.0 + 10 * std::log10(1 + 31.6 * std::pow(0.5, 4 * x * x));
            return 1;
        };
        form = std::make_unique<TForm1>(state, tuner);
        form6 = std::make_unique<TForm6>(state);
        form->Form6 = form6.get();
        meters.meters = form->Timer3;
        dish = std::make_unique<DishController>(*form, form6.get(), state, tuner, clock, meters);
        form->SpinEdit20->setValue(84);
        form->Edit22->setText(QStringLiteral("69"));
        form->SpinEdit1->setValue(7);
    }
    void TearDown() override {
        dish.reset();
        form.reset();
        form6.reset();
        setAppClock(nullptr);
        setAppDialogs(nullptr);
    }
    std::vector<std::string> sent() const {
        std::vector<std::string> out;
        for (const auto& m : tuner.diseqcSent) out.push_back(hexOf(m));
        return out;
    }
};

TEST_F(BeamWindow, SweepsEastAndWestFromTheStoredStartAndFindsThePeak) {
    peakStepsWest = 56;  // two sweep steps of 28 (0.4° at 69 steps per degree)
    form->Timer3->start(500);
    form->Button49->click();

    // Store the start in slot Nmemory (59), ten steps of 28 east, back, ten west, back.
    std::vector<std::string> expected{"E0 31 6A 3B"};
    for (int k = 0; k < 10; ++k) expected.push_back("E0 31 68 E4");
    expected.push_back("E0 31 6B 3B");
    for (int k = 0; k < 10; ++k) expected.push_back("E0 31 69 E4");
    expected.push_back("E0 31 6B 3B");
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(tuner.rfCalls, 81 * 22);  // two centre readings and twenty sweep readings of 81 calls
    EXPECT_EQ(tuner.searches, 1);
    EXPECT_EQ(form->SpinEdit1->value(), 7);
    EXPECT_TRUE(form->Timer3->isActive());  // stopped for the measurement, running again after
    EXPECT_EQ(readsWithMetersRunning, 0);

    const BeamPatternRun& run = dish->lastBeam();
    ASSERT_TRUE(run.done);
    ASSERT_EQ(run.store.size(), 21u);
    EXPECT_NEAR(run.store[12], -50 + 10 * std::log10(32.6), 1e-3);  // index N + 2: two steps west, the peak
    EXPECT_NEAR(run.width.offsetDeg, 0.8, 0.021);
    EXPECT_NEAR(run.width.thetaMDeg, 140 / 69.0, 0.1);
    EXPECT_NEAR(state.Signal.NoiseLevelDbm, run.store[10] - 15, 1e-4);
    EXPECT_TRUE(form6->Edit1->text().contains(QStringLiteral("11700 MHz"))) << form6->Edit1->text().toStdString();
    EXPECT_TRUE(form6->isVisible());
    EXPECT_FALSE(form6->Image3->isVisible());
    EXPECT_TRUE(form6->Image4->isVisible());
    // The chart: the frame's top edge in the grid colour, the fine curve crossing a column of the flank.
    const QImage& image = form6->Image1->canvas();
    const BeamChartGeometry& g = dish->chart();
    EXPECT_EQ(g.yB, image.height() - 35);
    EXPECT_EQ(image.pixel(g.xL + 5, g.yT), form->Spectrum->plot.ColorNet);
    int hits = 0;
    for (int y = g.yT; y < g.yB; ++y) hits += image.pixel(g.xL + 300, y) == form->Spectrum->plot.ColorRfH;
    EXPECT_GT(hits, 0);
}

TEST_F(BeamWindow, StopDuringTheSweepEndsItAndSendsTheDishBackToItsStart) {
    // "STOP" clicked while the third reading east runs (it acts during a measurement); before, the
    // sweep went on over both sides after the halt.
    const auto model = tuner.rfScan;
    tuner.rfScan = [this, model](int32_t f, int32_t pol, int32_t l1, int32_t l2, int32_t lsw, double* level) {
        if (tuner.rfCalls == 81 * 3 + 1) form->Button8->click();
        return model(f, pol, l1, l2, lsw, level);
    };
    form->Timer3->start(500);
    form->Button49->click();
    EXPECT_EQ(sent(), (std::vector<std::string>{"E0 31 6A 3B", "E0 31 68 E4", "E0 31 68 E4", "E0 31 68 E4", "E0 31 60 00",
                                                "E0 31 6B 3B"}));
    EXPECT_EQ(positionNow(), 0);
    EXPECT_FALSE(dish->lastBeam().done);
    EXPECT_EQ(form->Edit17->text(), QStringLiteral(" Stopped: the dish was sent back to position 59 "));
    EXPECT_EQ(form->SpinEdit1->value(), 7);
    EXPECT_TRUE(form->Timer3->isActive());

    // The next beam pattern runs whole: the STOP belonged to the one before.
    tuner.rfScan = model;
    tuner.diseqcSent.clear();
    form->Button49->click();
    EXPECT_EQ(sent().size(), 23u);
    EXPECT_TRUE(dish->lastBeam().done);
}

TEST_F(BeamWindow, PositionerThatRefusesToStoreTheStartLeavesTheDishWhereItIs) {
    // Before, the sweep went ahead and "returned" to a slot that held no start position.
    for (QPushButton* b : {form->Button49, form->Button48}) {
        tuner.diseqcSent.clear();
        tuner.diseqcRefusedAt = 0;
        b->click();
        EXPECT_EQ(sent(), (std::vector<std::string>{"E0 31 6A 3B"})) << b->text().toStdString();
        EXPECT_EQ(tuner.rfCalls, 0);
        EXPECT_EQ(form->Edit17->text(),
                  QStringLiteral(" The positioner refused a command, the measurement ended: the dish did not move "));
    }
    EXPECT_FALSE(form6->isVisible());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(BeamWindow, StepCountOfZeroMeasuresOnlyTheCentre) {
    form->Edit22->setText(QStringLiteral("1"));  // 0.4 x 1 rounds to no step at all
    form->Button49->click();
    EXPECT_EQ(sent(), (std::vector<std::string>{"E0 31 6A 3B", "E0 31 6B 3B", "E0 31 6B 3B"}));
    EXPECT_EQ(tuner.rfCalls, 81 * 2);
}

TEST_F(BeamWindow, CarrierThatDoesNotLockTakesTheNoiseEditAndALevelUnderTheScaleTop) {
    tuner.carrierRfKhz = 12500000;  // nothing to lock at 11700 MHz
    state.Tuning.SignalInfo.Locked = 0;
    form->Edit6->setText(QStringLiteral("-51.00"));
    form6->CheckBox1->setChecked(false);  // keep the scale: top at -28 dBm
    form->Button49->click();
    // R0 is 2 dB under the top of the scale, the SNR its distance to the noise edit.
    EXPECT_TRUE(form6->Edit1->text().endsWith(QStringLiteral("RF=-30dBm  SNR=21dB "))) << form6->Edit1->text().toStdString();
    EXPECT_NEAR(dish->lastBeam().snrODb, 21, 1e-9);
    EXPECT_EQ(dish->polarNoiseNz(), 51);
    EXPECT_NEAR(state.Signal.NoiseLevelDbm, -51, 1e-6);
    EXPECT_EQ(form6->SpinEdit1->value(), 28);
}

TEST_F(BeamWindow, FineTuneYesMovesToTheVertexInPartsOfAtMost127Steps) {
    form->Edit22->setText(QStringLiteral("400"));  // half a beam width: round(1.053 x 400) = 421 steps
    stepsPerBeamWidth = 2 * 421;
    peakStepsWest = 200;                           // the peak 0.5° west of the start
    dialogs.queueAnswer(Dialogs::Answer::Yes);
    form->Button48->click();
    const std::vector<std::string> expected{
        "E0 31 6A 3B",                                              // the start into slot 59
        "E0 31 68 81", "E0 31 68 81", "E0 31 68 81", "E0 31 68 D8",  // 421 east
        "E0 31 69 81", "E0 31 69 81", "E0 31 69 81", "E0 31 69 D8",  // back
        "E0 31 69 81", "E0 31 69 81", "E0 31 69 81", "E0 31 69 D8",  // 421 west
        "E0 31 6B 3B",                                              // back to the start
        "E0 31 69 81", "E0 31 69 B7"};                              // the correction: 0.5° = 200 steps west
    EXPECT_EQ(sent(), expected);
    const FineTuneRun& run = dish->lastFineTune();
    EXPECT_NEAR(run.correctionDeg, 0.5, 1e-9);
    EXPECT_EQ(run.steps, 200);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].contains(QStringLiteral("Correction angle  0.5° \n\rSteps for correction  200  ")))
        << dialogs.shown[0].toStdString();
    EXPECT_TRUE(form->Edit17->text().startsWith(QStringLiteral(" The position of the antenna was adjusted by 0.5°   dRF=")))
        << form->Edit17->text().toStdString();
    EXPECT_EQ(form->SpinEdit1->value(), 7);
}

TEST_F(BeamWindow, FineTuneOnCollinearLevelsOffersNoMove) {
    flat = true;
    form->Button48->click();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].contains(QStringLiteral("Correction angle  no curvature ")));
    EXPECT_FALSE(dialogs.shown[0].contains(QStringLiteral("Correct  this  position")));
    EXPECT_EQ(sent().back(), "E0 31 6B 3B");  // back at the start, and no correction after it
}

TEST_F(BeamWindow, SaveWritesTheChartAsJpegUnderTheSatellitesFolder) {
    peakStepsWest = 0;
    form->Button49->click();
    dialogs.queueFile(ScriptedDialogs::kSuggestedPath);
    form6->Button3->click();
    ASSERT_EQ(dialogs.saved.size(), 1);
    const QString path = dialogs.saved[0] + QStringLiteral(".jpg");
    EXPECT_TRUE(path.startsWith(dir.path() + QStringLiteral("/Satellites/4°9E/BeamPatterns/0049_261212")))
        << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral("_11700_\u041D.jpg"))) << path.toStdString();
    QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(480, 734));
}

}  // namespace
