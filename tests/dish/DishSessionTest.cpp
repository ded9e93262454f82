// The beam pattern and fine tune sessions through a fake host and the fake tuner: how they end when
// STOP is clicked or the positioner refuses a message, and where the dish is left then. The fake's
// positioner model follows the DiSEqC messages sent (drives, stored slots, go-to-slot).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "FakeTunerDevice.h"
#include "dish/BeamPattern.h"
#include "dish/FineTune.h"
#include "dish/Usals.h"
#include "platform/Clock.h"

namespace {

constexpr int kSlot = 59;

// Motor steps east of the start (west negative) after the messages the library accepted.
int positionAfter(const FakeTunerDevice& tuner) {
    int pos = 0;
    std::map<int, int> slots;
    for (size_t i = 0; i < tuner.diseqcSent.size(); ++i) {
        const std::vector<uint8_t>& m = tuner.diseqcSent[i];
        if (int(i) == tuner.diseqcRefusedAt || m.size() < 4 || m[1] != 0x31) continue;
        if (m[2] == 0x68) pos += 256 - m[3];
        if (m[2] == 0x69) pos -= 256 - m[3];
        if (m[2] == 0x6A) slots[m[3]] = pos;
        if (m[2] == 0x6B) pos = slots.count(m[3]) ? slots[m[3]] : 9999;  // an empty slot: somewhere else
    }
    return pos;
}

// Commands (third byte) of the messages sent, in order.
std::vector<int> commands(const FakeTunerDevice& tuner) {
    std::vector<int> out;
    for (const auto& m : tuner.diseqcSent) out.push_back(m.size() > 2 ? m[2] : -1);
    return out;
}

// What the controller does as host, recorded; STOP is clicked once `stopAfterProgress` progress
// points have been shown (-1: never).
struct Host {
    int stopAfterProgress = -1;
    int progress = 0, diseqcShown = 0, refusedShown = 0, started = 0, points = 0, asked = 0;
    QStringList statuses;

    void diseqc(bool sent) {
        ++diseqcShown;
        refusedShown += sent ? 0 : 1;
    }
    void showProgress() { ++progress; }
    bool stop() const { return stopAfterProgress >= 0 && progress >= stopAfterProgress; }
};

// The host calls both sessions make alike, recorded in `h`.
template <class Base>
struct Recording : Base {
    Host h;
    void diseqcSent(const DiseqcMessage&, const std::array<uint8_t, 5>&, bool sent) override { h.diseqc(sent); }
    void usalsSent(const UsalsResult&, bool sent) override { h.diseqc(sent); }
    void setStatus(const QString& text) override { h.statuses << text; }
    void showProgress() override { h.showProgress(); }
    bool stopRequested() override { return h.stop(); }
    void started(const DishStart&) override { ++h.started; }
};

struct BeamHost final : Recording<BeamPatternHost> {
    void markCentre(double) override {}
    void pointMeasured(int, double) override { ++h.points; }
};

struct FineHost final : Recording<FineTuneHost> {
    bool answerYes = true;
    void pointMeasured(FineTunePoint, double) override { ++h.points; }
    double drawFit(const FineTuneFit&, double) override { return 2.0; }
    bool askCorrection(const QString&, bool offer) override {
        ++h.asked;
        return offer && answerYes;
    }
};

struct DishSessions : ::testing::Test {
    VirtualClock clock;
    FakeTunerDevice tuner;
    void SetUp() override {
        tuner.carrierRfKhz = 11700000;
        tuner.snr = 15;
        // A beam 140 motor steps wide whose peak lies 40 steps west of the start.
        tuner.rfScan = [this](int32_t, int32_t, int32_t, int32_t, int32_t, double* level) {
            const double x = (positionAfter(tuner) + 40) / 140.0;
            *level = -50.0 + 15 / (1 + 4 * x * x);
            return 1;
        };
    }
    BeamPatternRequest beamRequest() const {
        BeamPatternRequest r;
        r.theory = dishTheory(11700000, 84, 69);  // N = 10 steps of 28 motor steps per side
        r.memorySlot = kSlot;
        r.tuning.freqKhz = 11700000;
        return r;
    }
    FineTuneRequest fineRequest() const {
        FineTuneRequest r;
        r.theory = dishTheory(11700000, 84, 69);  // 73 motor steps to half a beam width
        r.memorySlot = kSlot;
        r.tuning.freqKhz = 11700000;
        return r;
    }
};

TEST_F(DishSessions, BeamPatternEndsOnStopAndSendsTheDishBackToItsStart) {
    struct Case {
        int stopAfterProgress;  // the window's first showing, then one per sweep point
        int drivesBeforeStop;
    };
    const Case cases[] = {{1, 0}, {4, 3}, {12, 11}};  // before any move; three steps east; the first step west
    for (const Case& c : cases) {
        FakeTunerDevice& t = tuner;
        t.diseqcSent.clear();
        BeamHost host;
        host.h.stopAfterProgress = c.stopAfterProgress;
        const BeamPatternResult r = runBeamPattern(t, clock, beamRequest(), host);
        EXPECT_EQ(r.end, DishRunEnd::Stopped) << c.stopAfterProgress;
        EXPECT_FALSE(r.run.done);
        EXPECT_EQ(positionAfter(t), 0) << c.stopAfterProgress;
        const std::vector<int> sent = commands(t);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front(), 0x6A);
        const int drives = int(std::count(sent.begin(), sent.end(), 0x68) + std::count(sent.begin(), sent.end(), 0x69));
        EXPECT_EQ(drives, c.drivesBeforeStop) << c.stopAfterProgress;
        // Nothing moves after the return to the start.
        EXPECT_EQ(sent.back(), c.drivesBeforeStop == 0 ? 0x6A : 0x6B) << c.stopAfterProgress;
        EXPECT_EQ(r.leftStart, c.drivesBeforeStop > 0);
        EXPECT_TRUE(dishRunEndStatus(r.end, kSlot, r.leftStart).startsWith(QStringLiteral(" Stopped: ")));
    }
}

TEST_F(DishSessions, BeamPatternOnARefusedPositionerMessageStopsMovingAndReturns) {
    struct Case {
        int refusedAt;        // index of the refused message: 0 the store, 3 the third step east
        bool expectLeftStart;
    };
    for (const Case& c : {Case{0, false}, Case{3, true}, Case{11, true}}) {  // 11: the return after the east side
        tuner.diseqcSent.clear();
        tuner.diseqcRefusedAt = c.refusedAt;
        BeamHost host;
        const BeamPatternResult r = runBeamPattern(tuner, clock, beamRequest(), host);
        EXPECT_EQ(r.end, DishRunEnd::PositionerError) << c.refusedAt;
        EXPECT_FALSE(r.run.done);
        EXPECT_EQ(r.leftStart, c.expectLeftStart) << c.refusedAt;
        EXPECT_EQ(host.h.refusedShown, 1) << c.refusedAt;  // the refusal was shown as "Send" shows it
        const std::vector<int> sent = commands(tuner);
        // No drive after the refused message; the last one sent is the return to the start.
        EXPECT_EQ(int(sent.size()), c.expectLeftStart ? c.refusedAt + 2 : 1) << c.refusedAt;
        if (c.expectLeftStart) {
            EXPECT_EQ(sent.back(), 0x6B) << c.refusedAt;
            EXPECT_EQ(positionAfter(tuner), 0) << c.refusedAt;
        } else {
            EXPECT_EQ(host.h.started, 0);  // the store failed: not even the start reading
            EXPECT_EQ(tuner.rfCalls, 0);
        }
    }
}

TEST_F(DishSessions, CompleteBeamPatternEndsAtTheStartWithItsResults) {
    BeamHost host;
    const BeamPatternResult r = runBeamPattern(tuner, clock, beamRequest(), host);
    EXPECT_EQ(r.end, DishRunEnd::Done);
    EXPECT_TRUE(r.run.done);
    EXPECT_EQ(host.h.points, 20);
    EXPECT_EQ(positionAfter(tuner), 0);
    EXPECT_NEAR(r.run.width.offsetDeg, 40 / 69.0, 0.1);  // the peak 40 steps west
}

TEST_F(DishSessions, FineTuneEndsOnStopWithoutTheDialogAndReturns) {
    FineHost host;
    host.h.stopAfterProgress = 2;  // after the reading at the start (Rc)
    const FineTuneResult r = runFineTune(tuner, clock, fineRequest(), host);
    EXPECT_EQ(r.end, DishRunEnd::Stopped);
    EXPECT_EQ(host.h.asked, 0);
    EXPECT_FALSE(r.run.done);
    EXPECT_EQ(positionAfter(tuner), 0);
    EXPECT_EQ(commands(tuner).back(), 0x6B);
}

TEST_F(DishSessions, FineTuneYesMovesTowardsThePeakAndStaysThere) {
    FineHost host;
    const FineTuneResult r = runFineTune(tuner, clock, fineRequest(), host);
    EXPECT_EQ(r.end, DishRunEnd::Done);
    EXPECT_EQ(host.h.asked, 1);
    ASSERT_TRUE(r.run.corrected);
    EXPECT_EQ(positionAfter(tuner), -r.run.stepsSent);  // west positive in the run, east positive here
    EXPECT_LT(r.run.stepsSent, 60);
    EXPECT_GT(r.run.stepsSent, 20);  // towards the peak 40 steps west
}

}  // namespace
