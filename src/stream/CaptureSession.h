// "Set Filters" from start to end: the previous stream ended, the recording file made anew, the
// input stream chosen, the UDP relay opened and the whole transport stream filtered into it, the
// player started on the relay, then the recording of about 16 s of the stream. The window is
// reached only through CaptureHost, so the whole procedure runs in tests with a fake host.
//
// The relay outlives the capture: it goes on after the recording until "Stop Stream" (or the
// relay's supervision) ends it, so it belongs to the host, as does the filter once set.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "stream/StreamRelay.h"

class Clock;
class TunerDevice;

struct CaptureRequest {
    QString tsFileName;                 // the recording, made anew
    int32_t limitKib = 500;             // the recording ends once the stream's total passes it
    std::optional<int> inputStream;     // the input stream of a multistream carrier; none: no choice
    uint16_t relayPort = kRelayPort;    // the relay's UDP port on 127.0.0.1
    int32_t tuneFreqKhz = 0;            // the tuned frequency, for the status line
    bool messagesWhileRecording = true; // messages processed in the recording wait ("ApProcMes")
};

enum class CaptureEnd {
    Superseded,  // another "Set Filters" began while this one processed messages: it owns everything
    NoRelay,     // the UDP socket did not open
    NoFilter,    // the library refused the whole-stream filter
    Ended,       // the relay runs; the recording ended (at its limit, at a stop or on an error)
};

struct CaptureResult {
    CaptureEnd end = CaptureEnd::Superseded;
    bool recordingStarted = false;      // the file was created
    uint64_t recordedBytes = 0;         // what the file holds
    QString status;                     // the status line's last text
};

// The PID that stands for the whole transport stream in SetFilter.
constexpr int32_t kWholeStreamPid = 8192;

class CaptureHost {
public:
    virtual ~CaptureHost() = default;
    virtual StreamRelay& relay() = 0;
    // Before anything of this capture starts: "Stop Stream" (players ended, recording closed), then
    // the previous filter removed and its relay closed.
    virtual void endPreviousStream() = 0;
    // The shared stop request ("Stop Stream", STOP buttons): cleared, set, read.
    virtual void clearStop() = 0;
    virtual void requestStop() = 0;
    virtual bool stopRequested() = 0;
    virtual uint32_t stopClicks() = 0;      // "Stop Stream" clicks so far
    // A "Set Filters" clicked while this one processed messages started a capture of its own inside
    // this one; this one then leaves everything to it.
    virtual bool superseded() = 0;
    virtual void pumpMessages() = 0;
    virtual void repaint() = 0;
    virtual void setStatus(const QString& text) = 0;
    virtual void message(const QString& text) = 0;  // a message box with OK
    virtual void captureStarting() = 0;             // meters paused, lamp white, programme list forgotten
    virtual void noInputStreamChoice() = 0;         // the input-stream box is disabled
    virtual void filterSet(int32_t handle) = 0;     // the whole-stream filter is on: the host removes it
    virtual void startPlayerOnRelay() = 0;          // the player on the relay's port
    virtual void relayRunning() = 0;                // the moving indicator and the relay's supervision
    virtual void endOldPlayers() = 0;               // a player left from before ends; player buttons shown
    virtual void broadcasting() = 0;                // the status line names the relay
    virtual void showRecordingSize(const QString& label) = 0;  // "TS file  N Mbt" while recording
    virtual void recordingClosed() = 0;             // "Get  SID" hidden: its report is of the old file
    // The recording is over: the status line and the size label say how it went.
    virtual void recordingEnded(const QString& status, const QString& label) = 0;
};

CaptureResult runCapture(TunerDevice& tuner, Clock& clock, const CaptureRequest& request, CaptureHost& host);
