// "Set Filters": the whole transport stream of the locked carrier is recorded to TS.ts (about 16 s
// of it) and relayed over UDP to 127.0.0.1:2103 until "Stop Stream"; Timer5 supervises the relay.
#include <QFile>

#include "app/SharedState.h"
#include "common/NumberText.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Processes.h"
#include "platform/WindowSteering.h"
#include "stream/StreamRelay.h"
#include "StreamReaderCaps.h"
#include "stream/PlayerLaunch.h"
#include "tuner/TunerDevice.h"
#include "ui/BusyCursor.h"
#include "ui/FormBuild.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"

namespace {
constexpr int32_t kWholeStreamPid = 8192;

// The first five characters of a MiB figure, as the progress texts show it.
QString mibText(double mib) { return shortestDecimalText(mib).left(5); }
}  // namespace

QString TForm1::currentFreqTag(const QLineEdit* frequencyEdit, const QComboBox* polarizationBox) const {
    const int32_t khz = strToIntDef(frequencyEdit->text(), 0);
    return QString::number(int32_t(std::nearbyint(khz / 1000.0))) +
           (polarizationBox->currentIndex() != 0 ? QStringLiteral("_V") : QStringLiteral("_H"));
}

void TForm1::Button55Click() {
    SharedState& s = state_;
    Clock& clock = appClock();
    BusyCursor busy;
    // A "Set Filters" clicked while this one processes messages starts a capture of its own inside
    // this one and ends this one's filter, relay and file: this one then leaves everything to it.
    const uint32_t capture = ++CaptureStarts;
    const auto superseded = [&] { return CaptureStarts != capture; };
    Button12Click();
    // The previous capture's filter and relay end before anything of this one starts: once DelFilter
    // has returned, no chunk of the old stream can reach the new file or socket, and no pending tick
    // of the old relay's supervision is left to close the new one.
    endRelay();
    s.StopFlag = 0;
    const uint32_t stopClicksAtStart = StopStreamClicks;
    Relay.stopRecording();
    clock.sleep(250);
    Timer2->stop();
    Timer3->stop();
    Shape17->setBrushColor(Qt::white);
    Shape17->show();

    // About 16 s of the stream's useful bit rate.
    RecordingLimitKib = recordingLimitKib(s.SignalInfo.BitRate);
    Relay.resetCounters();
    s.StopFlag = 0;

    // TS.ts is made anew for every capture; the programme numbers read from the last one ("Get  SID")
    // need not be this stream's.
    QFile::remove(s.TsFileName);
    ProgrammeCount = 0;
    clock.sleep(250);
    pumpMessages();
    if (superseded()) return;
    setStatus(QStringLiteral(" Create TS File, please  wait"));
    repaint();
    clock.sleep(2500);
    // The recording wait ends once the total passes the limit; the file holds at most that much.
    const bool recording = Relay.startRecording(s.TsFileName, (uint64_t(RecordingLimitKib) + 1) * 1024);
    repaint();
    clock.sleep(250);
    pumpMessages();
    if (superseded()) return;

    // The input stream of a multistream carrier.
    if ((s.DeviceCaps & kCapMisSel) && ComboBox13->isEnabled()) {
        const int id = strToIntDef(ComboBox13->currentText(), 0);
        if (!Tuner.MISSel(-1, uint8_t(id), 255))
            appDialogs().message(this, QString(), QStringLiteral("MISSel  ") + QString::number(id) + QStringLiteral("  failed !"),
                                 Dialogs::Buttons::Ok);
        clock.sleep(250);
        pumpMessages();
        if (superseded()) return;
    } else {
        ComboBox13->setEnabled(false);
    }

    // The UDP client, opened anew (the old one was closed with its filter above).
    s.StopFlag = 0;
    Relay.openSocket(RelayPort);
    clock.sleep(250);
    if (!Relay.socketOpen()) {
        s.StopFlag = 1;
        Relay.stopRecording();
        setStatus(QStringLiteral(" Not set filter ") + QString::number(s.TuneFreqKhz / 1000));
        return;
    }

    pumpMessages();
    if (superseded()) return;
    StreamRelay::setActive(&Relay);
    FilterSet = Tuner.SetFilter(kWholeStreamPid, &StreamRelay::streamCallback, 2, 1, &FilterHandle) != 0;
    if (!FilterSet) {
        setStatus(QStringLiteral("SetFilter(8192) return fails "));
        StreamRelay::setActive(nullptr);
        Relay.closeSocket();
        clock.sleep(250);
        pumpMessages();
        Relay.stopRecording();
        s.StopFlag = 1;
        return;
    }

    clock.sleep(250);
    pumpMessages();
    if (superseded()) return;
    IdUDPClient1Connected();
    // The start clears the stop flag several times while it processes messages; a "Stop Stream"
    // clicked meanwhile must still end the relay (the next Timer5 tick) and skip the recording wait.
    if (StopStreamClicks != stopClicksAtStart) s.StopFlag = 1;
    clock.sleep(250);
    pumpMessages();
    if (superseded()) return;

    Shape10->setBrushColor(ui::kSkyBlue);
    Shape10->setGeometry(7, Shape10->y(), 20, Shape10->height());
    IndicatorStep = 1;
    Relay.resetCounters();
    Timer5->start();
    BusyCursor playerStart;

    s.FreqTag = currentFreqTag(Edit23, ComboBox1);
    pumpMessages();
    if (superseded()) return;
    clock.sleep(250);

    // A player left from before is ended; the player buttons appear when their programs exist.
    if (PlayerPid) terminateProcess(PlayerPid);
    clock.sleep(250);
    endStartedProcessesNamed(playerExecutableName(toolPath(ParserTool::VLC)));
    clock.sleep(250);
    endStartedProcessesNamed(playerExecutableName(toolPath(ParserTool::VLC)));
    clock.sleep(250);
    PlayerWindow = 0;
    PlayerPid = 0;
    Button41->setVisible(QFile::exists(toolPath(ParserTool::VLC)));
    Button44->setVisible(QFile::exists(toolPath(ParserTool::MPCBE)));
    clock.sleep(500);
    Button41->setFocus();
    playerStart.release();
    Shape9->hide();

    setStatus(QStringLiteral(" Broadcasting Transport Stream to  U D P port ") + QString::number(RelayPort) +
              QStringLiteral("   ") + s.SatFolder +
              QStringLiteral("  Transponder  ") + s.FreqTag);
    repaint();
    Timer5->start();

    // Recording: until the limit or a stop. The stream thread writes; this loop only shows progress.
    if (recording) {
        int64_t kib = 0;
        do {
            clock.sleep(2);
            kib = int64_t(Relay.byteTotal() / 1024);
            Label39->setText(QStringLiteral("TS file  ") + mibText(kib / 1024.0) + QStringLiteral(" Mbt"));
            if (CheckBox41->isChecked()) pumpMessages();
            if (superseded()) return;
        } while (kib <= RecordingLimitKib && s.StopFlag == 0 && Relay.recording());
    }

    // The file is closed; the relay goes on.
    Relay.stopRecording();
    clock.sleep(200);
    Button59->hide();
    clock.sleep(250);
    pumpMessages();
    if (superseded()) return;
    ComboBox6->setEditText(QStringLiteral(" "));
    const QString size = mibText(Relay.recordedBytes() / 1048576.0);
    // A write error cut the recording short: the file holds only what was written before it.
    if (!recording)
        setStatus(QStringLiteral(" TS file not created: ") + Relay.errorText());
    else if (Relay.recordingErrno() != 0)
        setStatus(QStringLiteral(" TS file recording failed: ") + Relay.recordingErrorText() + QStringLiteral(",  ") +
                  size + QStringLiteral(" Mbt written "));
    else
        setStatus(QStringLiteral(" Registred  TS file  ") + size + QStringLiteral(" Mbt"));
    Label39->setText(QStringLiteral("TS file  ") + size + QStringLiteral(" Mbt"));
    Shape18->setBrushColor(Qt::white);
    Shape18->show();
    repaint();
    clock.sleep(250);
}

void TForm1::IdUDPClient1Connected() {
    if (!Relay.socketOpen()) return;
    SharedState& s = state_;
    Clock& clock = appClock();
    const WindowSteering& x11 = WindowSteering::instance();
    BusyCursor busy;
    s.StopFlag = 0;
    const QString vlc = toolPath(ParserTool::VLC);
    if (PlayerWindow) {
        terminateProcess(PlayerPid);
        endStartedProcessesNamed(playerExecutableName(vlc));
        clock.sleep(2500);
        PlayerWindow = 0;
        PlayerPid = 0;
    }
    // The player needs a display to show anything: without X11 it is not started.
    if (!x11.available()) {
        setStatus(x11.unavailableText());
        return;
    }
    // VLC on the relay's own port, where the stream arrives.
    const int64_t pid = launchProgram(vlc, vlcRelayArguments(RelayPort, QStringList{QStringLiteral("--video-on-top")}), s.ProgramDir, true);
    if (pid) {
        pumpMessages();
        clock.sleep(2000);
        const WindowId w = x11.findWindow(vlcRelayTitle(RelayPort));
        clock.sleep(2000);
        if (w) {
            x11.activate(w);
            x11.sendKeys(w, QStringLiteral("ctrl+h"));
            clock.sleep(25);
            x11.setTitle(w, QStringLiteral("VLC  for  Skalvion      Program ") + QString::number(SpinEdit2->value()) +
                                QStringLiteral("      ") + ComboBox6->currentText() + QStringLiteral("   "));
            if (Form0) x11.move(w, Form0->x(), Form0->y());
            x11.activate(w);
            PlayerWindow = w;
        }
        PlayerPid = pid;
    }
}

void TForm1::Timer5Timer() {
    SharedState& s = state_;
    const WindowSteering& x11 = WindowSteering::instance();
    if (s.StopFlag == 0 && Relay.socketOpen()) {
        if (x11.available()) {
            const WindowId w = x11.findWindow(vlcRelayTitle(RelayPort));
            pumpMessages();
            appClock().sleep(100);
            if (w) {
                PlayerWindow = w;
                x11.setTitle(w, QStringLiteral("   ") + ProgrammeTitle + QStringLiteral("   from  Skalvion"));
            }
            // The player names the programme it plays in its title, before " - " (mpv: the name
            // it was started with, or the relay's address when none was chosen).
            const WindowId player = PlayerWindow ? PlayerWindow : MpcWindow;
            const QString title = x11.title(player).left(255);
            const int dash = title.indexOf(QStringLiteral(" - "));
            const QString part = dash >= 0 ? title.left(dash) : QString();
            if (part.size() > 2) ProgrammeTitle = part;
            const bool address = part == vlcRelayName(RelayPort) || part == relayAddress(RelayPort);
            const QString name = address ? QString() : ProgrammeTitle;
            Label38->setText(!name.isEmpty() && player ? QStringLiteral(" Сurrent  program  ") + name
                                                       : QStringLiteral(" "));
            if (PlayerWindow)
                x11.setTitle(PlayerWindow, QStringLiteral("   ") + ProgrammeTitle + QStringLiteral("   from  Skalvion"));
        }
        // The moving indicator and the lamp's colour from its place.
        Shape10->show();
        Shape10->move(Shape10->x() + IndicatorStep, Shape10->y());
        const int b = std::clamp(Shape10->x() / 2, 1, 254);
        Shape17->setBrushColor(QColor(255, b, 255 - b));
        if (Shape10->x() < 8 || Shape10->x() > 406) IndicatorStep = -IndicatorStep;
        return;
    }
    // A stop was asked for: the relay ends and the filter is removed.
    stopBroadcast();
}

void TForm1::endRelay() {
    Timer5->stop();
    // The library's delivery thread has returned from its last chunk once DelFilter returns; the
    // relay is then left by every callback before its socket closes.
    if (FilterSet) Tuner.DelFilter(FilterHandle);
    FilterSet = false;
    StreamRelay::setActive(nullptr);
    Relay.closeSocket();
}

void TForm1::stopBroadcast() {
    endRelay();
    setStatus(QStringLiteral(" Broadcast  was  stoped  "));
    Shape10->hide();
    Timer5->stop();
    Label36->setText(QStringLiteral(" "));
    Label38->setText(QStringLiteral(" "));
    Label39->setText(QStringLiteral(" "));
}

void TForm1::Button12Click() {
    SharedState& s = state_;
    BusyCursor busy;
    s.StopFlag = 1;
    ++StopStreamClicks;
    // A recording in progress closes at once with what it holds: the recording wait of "Set Filters"
    // sees the stop only at its next turn, and the stream keeps writing until then.
    // The wait lets the stream's last delivery end; with no stream there is nothing to wait for.
    const bool streaming = FilterSet || Relay.recording() || Relay.socketOpen();
    Relay.stopRecording();
    if (streaming) appClock().sleep(250);
    ProgrammeTitle = QStringLiteral(" ");
    Shape17->setBrushColor(Qt::white);
    Shape18->setBrushColor(Qt::white);
    if (PlayerWindow || PlayerPid) {
        terminateProcess(PlayerPid);
        endStartedProcessesNamed(playerExecutableName(toolPath(ParserTool::VLC)));
        PlayerWindow = 0;
        PlayerPid = 0;
    }
    if (TsrWindow || TsrPid) {
        terminateProcess(TsrPid);
        endStartedProcessesNamed(playerExecutableName(toolPath(ParserTool::TSR)));
        TsrWindow = 0;
        TsrPid = 0;
    }
    if (AnalyserWindow || AnalyserPid) {
        terminateProcess(AnalyserPid);
        appClock().sleep(250);
        endStartedProcessesNamed(playerExecutableName(toolPath(ParserTool::ContentAnalyser4T2)));
        appClock().sleep(250);
        AnalyserWindow = 0;
        AnalyserPid = 0;
    }
    Label36->setText(QStringLiteral(" "));
    Label38->setText(QStringLiteral(" "));
    Label39->setText(QStringLiteral(" "));
    Shape10->hide();
    Button41->hide();
    Button42->hide();
}
