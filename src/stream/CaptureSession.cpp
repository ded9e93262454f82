#include "stream/CaptureSession.h"

#include <QFile>

#include "common/NumberText.h"
#include "platform/Clock.h"
#include "tuner/TunerDevice.h"

namespace {
// The first five characters of a MiB figure, as the progress texts show it.
QString mibText(double mib) { return shortestDecimalText(mib).left(5); }
QString sizeLabel(const QString& mib) { return QStringLiteral("TS file  ") + mib + QStringLiteral(" Mbt"); }

// The steps of one capture; every step that processes messages returns false when another capture
// has begun meanwhile.
class Capture {
public:
    Capture(TunerDevice& tuner, Clock& clock, const CaptureRequest& request, CaptureHost& host)
        : tuner_(tuner), clock_(clock), rq_(request), host_(host), relay_(host.relay()) {}

    CaptureResult run() {
        begin();
        if (!pump(250)) return result_;
        host_.setStatus(QStringLiteral(" Create TS File, please  wait"));
        host_.repaint();
        clock_.sleep(2500);
        // The recording wait ends once the total passes the limit; the file holds at most that much.
        result_.recordingStarted = relay_.startRecording(rq_.tsFileName, (uint64_t(rq_.limitKib) + 1) * 1024);
        host_.repaint();
        if (!pump(250) || !selectInputStream() || !openRelay()) return result_;
        if (!startPlayer()) return result_;
        if (!record()) return result_;
        finish();
        return result_;
    }

private:
    // Waits (without messages), then processes messages; false once superseded.
    bool pump(int sleepMs) {
        if (sleepMs > 0) clock_.sleep(sleepMs);
        host_.pumpMessages();
        return !host_.superseded();
    }

    void begin() {
        // The previous capture's filter and relay end before anything of this one starts: once
        // DelFilter has returned, no chunk of the old stream can reach the new file or socket, and no
        // pending tick of the old relay's supervision is left to close the new one.
        host_.endPreviousStream();
        host_.clearStop();
        stopClicksAtStart_ = host_.stopClicks();
        relay_.stopRecording();
        clock_.sleep(250);
        host_.captureStarting();
        relay_.resetCounters();
        host_.clearStop();
        // TS.ts is made anew for every capture; the programme numbers read from the last one ("Get
        // SID") need not be this stream's (the host forgot them).
        QFile::remove(rq_.tsFileName);
    }

    // The input stream of a multistream carrier.
    bool selectInputStream() {
        if (!rq_.inputStream) {
            host_.noInputStreamChoice();
            return true;
        }
        const int id = *rq_.inputStream;
        if (!tuner_.MISSel(-1, uint8_t(id), 255))
            host_.message(QStringLiteral("MISSel  ") + QString::number(id) + QStringLiteral("  failed !"));
        return pump(250);
    }

    // The UDP client, opened anew (the old one was closed with its filter), then the whole stream
    // filtered into it.
    bool openRelay() {
        host_.clearStop();
        relay_.openSocket(rq_.relayPort);
        clock_.sleep(250);
        if (!relay_.socketOpen()) {
            host_.requestStop();
            relay_.stopRecording();
            result_.end = CaptureEnd::NoRelay;
            setStatus(QStringLiteral(" Not set filter ") + QString::number(rq_.tuneFreqKhz / 1000));
            return false;
        }
        if (!pump(0)) return false;
        StreamRelay::setActive(&relay_);
        int32_t handle = 0;
        if (tuner_.SetFilter(kWholeStreamPid, &StreamRelay::streamCallback, 2, 1, &handle) != 0) {
            host_.filterSet(handle);
            return true;
        }
        result_.end = CaptureEnd::NoFilter;
        // The library delivers no stream without a lock; a scan, registration or search since the last
        // Get Lock may have moved the tuner off the carrier. Say what to do after the library's words.
        setStatus(QStringLiteral("SetFilter(8192) return fails : no locked carrier, press Get Lock first"));
        StreamRelay::setActive(nullptr);
        relay_.closeSocket();
        clock_.sleep(250);
        host_.pumpMessages();
        relay_.stopRecording();
        host_.requestStop();
        return false;
    }

    bool startPlayer() {
        if (!pump(250)) return false;
        host_.startPlayerOnRelay();
        // The start clears the stop flag several times while it processes messages; a "Stop Stream"
        // clicked meanwhile must still end the relay (the next supervision tick) and skip the
        // recording wait.
        if (host_.stopClicks() != stopClicksAtStart_) host_.requestStop();
        if (!pump(250)) return false;
        relay_.resetCounters();
        host_.relayRunning();
        if (!pump(0)) return false;
        clock_.sleep(250);
        host_.endOldPlayers();
        host_.broadcasting();
        return true;
    }

    // Recording: until the limit or a stop. The stream thread writes; this loop only shows progress.
    bool record() {
        if (!result_.recordingStarted) return true;
        int64_t kib = 0;
        do {
            clock_.sleep(2);
            kib = int64_t(relay_.byteTotal() / 1024);
            host_.showRecordingSize(sizeLabel(mibText(kib / 1024.0)));
            if (rq_.messagesWhileRecording) host_.pumpMessages();
            if (host_.superseded()) return false;
        } while (kib <= rq_.limitKib && !host_.stopRequested() && relay_.recording());
        return true;
    }

    // The file is closed; the relay goes on.
    void finish() {
        relay_.stopRecording();
        clock_.sleep(200);
        host_.recordingClosed();
        if (!pump(250)) return;
        result_.end = CaptureEnd::Ended;
        result_.recordedBytes = relay_.recordedBytes();
        const QString size = mibText(result_.recordedBytes / 1048576.0);
        // A write error cut the recording short: the file holds only what was written before it.
        if (!result_.recordingStarted)
            result_.status = QStringLiteral(" TS file not created: ") + relay_.errorText();
        else if (relay_.recordingErrno() != 0)
            result_.status = QStringLiteral(" TS file recording failed: ") + relay_.recordingErrorText() +
                             QStringLiteral(",  ") + size + QStringLiteral(" Mbt written ");
        else
            result_.status = QStringLiteral(" Registred  TS file  ") + size + QStringLiteral(" Mbt");
        host_.recordingEnded(result_.status, sizeLabel(size));
        clock_.sleep(250);
    }

    void setStatus(const QString& text) {
        result_.status = text;
        host_.setStatus(text);
    }

    TunerDevice& tuner_;
    Clock& clock_;
    const CaptureRequest& rq_;
    CaptureHost& host_;
    StreamRelay& relay_;
    uint32_t stopClicksAtStart_ = 0;
    CaptureResult result_;
};
}  // namespace

CaptureResult runCapture(TunerDevice& tuner, Clock& clock, const CaptureRequest& request, CaptureHost& host) {
    return Capture(tuner, clock, request, host).run();
}
