// "Set Filters" as a session through a fake window and the fake tuner: the moments a user can reach
// only by clicking at the right instant (a stop while the player starts, another "Set Filters"
// meanwhile) and the failures of the tuner and the file system, each without timing.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "FakeTunerDevice.h"
#include "LoopbackReceiver.h"
#include "platform/Clock.h"
#include "stream/CaptureSession.h"
#include "stream/StreamRelay.h"

namespace {

// The window's side, recorded: every step in order, the status lines and messages.
struct FakeCaptureHost final : CaptureHost {
    // runCapture reaches the relay only through relay(), which returns this member, so the checks
    // read socketOpen() and recording() straight from it after the run.
    StreamRelay stream;
    // Names of the host calls, appended in call order; the superseded case compares the whole
    // vector, so a new push_back in any override changes what that case must expect.
    std::vector<std::string> steps;
    QStringList statuses, messages;
    // Set by requestStop(), cleared by clearStop(), and also set by showRecordingSize() once
    // recordingTurns reaches kMostTurns; case hooks may assign it directly.
    bool stop = false;
    // Returned by stopClicks(); a case raises it while clearing the stop flag to stand for a click
    // that the flag alone no longer shows.
    uint32_t clicks = 0;
    bool supersededNow = false;
    // Count of showRecordingSize() calls, which the checks use to measure how many rounds the
    // recording wait ran.
    int recordingTurns = 0;
    int32_t filter = 0;
    bool filterOn = false;
    // Hooks that let a case act at a chosen moment: when the player starts, on each recording
    // round, or at the first message pump only.
    std::function<void(FakeCaptureHost&)> onPlayerStart, onRecordingTurn, onFirstPump;
    // Without a stream the recording never reaches its limit: a wait that ignores the stop ends here.
    static constexpr int kMostTurns = 50;

    StreamRelay& relay() override { return stream; }
    void endPreviousStream() override { steps.push_back("endPreviousStream"); }
    void clearStop() override { stop = false; }
    void requestStop() override { stop = true; }
    bool stopRequested() override { return stop; }
    uint32_t stopClicks() override { return clicks; }
    bool superseded() override { return supersededNow; }
    void pumpMessages() override {
        steps.push_back("pump");
        // std::exchange leaves nullptr in the member and calls the hook it took out, so the hook
        // runs at the first pump only, even if it pumps again itself.
        if (onFirstPump) std::exchange(onFirstPump, nullptr)(*this);
    }
    void repaint() override {}
    void setStatus(const QString& text) override { statuses << text; }
    void message(const QString& text) override { messages << text; }
    void captureStarting() override { steps.push_back("captureStarting"); }
    void noInputStreamChoice() override { steps.push_back("noInputStreamChoice"); }
    void filterSet(int32_t handle) override {
        filter = handle;
        filterOn = true;
    }
    void startPlayerOnRelay() override {
        steps.push_back("startPlayerOnRelay");
        if (onPlayerStart) onPlayerStart(*this);
    }
    void relayRunning() override { steps.push_back("relayRunning"); }
    void endOldPlayers() override { steps.push_back("endOldPlayers"); }
    void broadcasting() override { steps.push_back("broadcasting"); }
    void showRecordingSize(const QString&) override {
        // The turn is counted before the limit check, so the 50th call sets the stop; the hook
        // runs afterwards, so whatever it assigns to stop wins.
        if (++recordingTurns >= kMostTurns) stop = true;
        if (onRecordingTurn) onRecordingTurn(*this);
    }
    void recordingClosed() override { steps.push_back("recordingClosed"); }
    void recordingEnded(const QString& status, const QString&) override {
        steps.push_back("recordingEnded");
        statuses << status;
    }
};

// One scenario: setUp changes the fake tuner, the request or the host before runCapture, and check
// inspects the result and both fakes afterwards.
struct Case {
    const char* name;
    std::function<void(FakeTunerDevice&, CaptureRequest&, FakeCaptureHost&)> setUp;
    std::function<void(const CaptureResult&, FakeTunerDevice&, FakeCaptureHost&)> check;
};

}  // namespace

TEST(CaptureSession, StopsFailuresAndSupersedingCaptures) {
    const Case cases[] = {
        {"a normal capture ends with the relay running and the file closed",
         [](FakeTunerDevice&, CaptureRequest&, FakeCaptureHost& h) {
             // Assigning rather than setting keeps stop false on rounds 1 and 2 and sets it on
             // round 3, which gives the 3 that the check expects.
             h.onRecordingTurn = [](FakeCaptureHost& host) { host.stop = host.recordingTurns >= 3; };
         },
         [](const CaptureResult& r, FakeTunerDevice& t, FakeCaptureHost& h) {
             EXPECT_EQ(r.end, CaptureEnd::Ended);
             EXPECT_TRUE(r.recordingStarted);
             EXPECT_EQ(h.recordingTurns, 3);
             EXPECT_TRUE(h.filterOn);
             // Exactly one filter request is expected, and it must be for the whole stream.
             EXPECT_EQ(t.filterPids, std::vector<int32_t>{kWholeStreamPid});
             EXPECT_TRUE(h.stream.socketOpen());
             EXPECT_FALSE(h.stream.recording());
             EXPECT_EQ(h.statuses.last(), " Registred  TS file  0 Mbt");
         }},
        {"Stop Stream while the player starts skips the recording wait",
         [](FakeTunerDevice&, CaptureRequest&, FakeCaptureHost& h) {
             // The click, then the player's start clears the stop flag again, as the program's does.
             h.onPlayerStart = [](FakeCaptureHost& host) {
                 ++host.clicks;
                 // This clears the flag that the click set, so only the raised click count still
                 // records the stop.
                 host.stop = false;
             };
         },
         [](const CaptureResult& r, FakeTunerDevice&, FakeCaptureHost& h) {
             EXPECT_EQ(r.end, CaptureEnd::Ended);
             // With no recording hook in this case, stop can only be true after a single round if
             // the session called requestStop() again after it saw the click count change.
             EXPECT_EQ(h.recordingTurns, 1) << "the recording waited although Stop Stream was clicked";
             EXPECT_TRUE(h.stop);
         }},
        {"another Set Filters at the first message leaves everything to it",
         [](FakeTunerDevice&, CaptureRequest&, FakeCaptureHost& h) {
             // The session sees it was superseded at its first pump.
             h.onFirstPump = [](FakeCaptureHost& host) { host.supersededNow = true; };
         },
         [](const CaptureResult& r, FakeTunerDevice& t, FakeCaptureHost& h) {
             EXPECT_EQ(r.end, CaptureEnd::Superseded);
             // Nothing after that first pump may run: no status, no filter, no player and no
             // recording steps.
             EXPECT_EQ(h.steps, (std::vector<std::string>{"endPreviousStream", "captureStarting", "pump"}));
             EXPECT_TRUE(h.statuses.isEmpty());
             EXPECT_TRUE(t.filterPids.empty());
             EXPECT_FALSE(h.stream.recording());
         }},
        {"a refused filter closes the relay and the file and says so",
         [](FakeTunerDevice& t, CaptureRequest&, FakeCaptureHost&) { t.filterOk = false; },
         [](const CaptureResult& r, FakeTunerDevice&, FakeCaptureHost& h) {
             EXPECT_EQ(r.end, CaptureEnd::NoFilter);
             EXPECT_FALSE(h.filterOn);
             EXPECT_FALSE(h.stream.socketOpen());
             EXPECT_FALSE(h.stream.recording());
             EXPECT_TRUE(h.stop);
             // On a refused filter, the status line reports the failure and the player is never
             // started.
             EXPECT_EQ(h.statuses.last(), "SetFilter(8192) return fails : no locked carrier, press Get Lock first");
             EXPECT_EQ(std::count(h.steps.begin(), h.steps.end(), "startPlayerOnRelay"), 0);
         }},
        {"a refused input stream is said and the capture goes on",
         [](FakeTunerDevice& t, CaptureRequest& rq, FakeCaptureHost& h) {
             t.misOk = false;
             // A stream number is requested here, and the fake tuner refuses it.
             rq.inputStream = 3;
             h.onRecordingTurn = [](FakeCaptureHost& host) { host.stop = true; };
         },
         [](const CaptureResult& r, FakeTunerDevice&, FakeCaptureHost& h) {
             EXPECT_EQ(h.messages, QStringList{"MISSel  3  failed !"});
             // The request carried a stream number, so the no-choice path must not run, even
             // though the tuner refused that number.
             EXPECT_EQ(std::count(h.steps.begin(), h.steps.end(), "noInputStreamChoice"), 0);
             EXPECT_EQ(r.end, CaptureEnd::Ended);
         }},
        {"a file that cannot be made leaves the relay running and says why",
         [](FakeTunerDevice&, CaptureRequest& rq, FakeCaptureHost&) { rq.tsFileName += "/missing/TS.ts"; },
         [](const CaptureResult& r, FakeTunerDevice&, FakeCaptureHost& h) {
             EXPECT_EQ(r.end, CaptureEnd::Ended);
             EXPECT_FALSE(r.recordingStarted);
             EXPECT_EQ(h.recordingTurns, 0);
             EXPECT_TRUE(h.stream.socketOpen());
             EXPECT_TRUE(h.filterOn);
             EXPECT_TRUE(h.statuses.last().startsWith(" TS file not created: ")) << h.statuses.last().toStdString();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // The relay sends to this local receiver because the request's relayPort is set to its
        // port.
        LoopbackReceiver sink(1 << 16, 1000);
        VirtualClock clock;
        // The recording never fills its 64 KiB limit, so each case ends it through a stop, a hook,
        // or the 50-round cap.
        FakeTunerDevice tuner;  // delivers no stream: the recording ends only at a stop
        FakeCaptureHost host;
        CaptureRequest rq;
        rq.tsFileName = dir.filePath("TS.ts");
        rq.limitKib = 64;
        rq.relayPort = sink.port;
        c.setUp(tuner, rq, host);
        const CaptureResult r = runCapture(tuner, clock, rq, host);
        c.check(r, tuner, host);
        // Resets the class-wide active relay before this iteration's host, which owns the stream,
        // is destroyed, so the next case starts without one.
        StreamRelay::setActive(nullptr);
    }
}
