// The controller's wiring, "Set Filters" (through the capture session) with the relay's supervision,
// "Stop Stream", closing, the outside tools' presence and the automation's dumps.
#include "stream/StreamController.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "app/SharedState.h"
#include "common/NumberText.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Processes.h"
#include "StreamReaderCaps.h"
#include "stream/CaptureSession.h"
#include "stream/ProgrammeList.h"
#include "stream/StreamRelay.h"
#include "tuner/TunerDevice.h"
#include "ui/BusyCursor.h"
#include "ui/FormBuild.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"

StreamController::StreamController(TForm1& form, TForm0& spectrumWindow, SharedState& state, TunerDevice& tuner,
                                   Clock& clock, Links links)
    : f_(form),
      f0_(spectrumWindow),
      s_(state),
      tuner_(tuner),
      clock_(clock),
      links_(std::move(links)),
      relay_(std::make_unique<StreamRelay>()),
      relayPort_(kRelayPort) {
    connectControls();
}

StreamController::~StreamController() = default;

void StreamController::connectControls() {
    TForm1& f = f_;
    connect(f.Button55, &QPushButton::clicked, this, [this] { Button55Click(); });
    connect(f.Button12, &QPushButton::clicked, this, [this] { Button12Click(); });
    connect(f.Timer5, &QTimer::timeout, this, [this] { Timer5Timer(); });
    connect(f.Timer6, &QTimer::timeout, this, [this] { Timer6Timer(); });
    connect(f.Button56, &QPushButton::clicked, this, [this] { Button56Click(); });
    connect(f.Button59, &QPushButton::clicked, this, [this] { Button59Click(); });
    connect(f.Button51, &QPushButton::clicked, this, [this] { Button51Click(); });
    connect(f.ComboBox6, &QComboBox::activated, this, [this] { ComboBox6Click(); });
    connect(f.Button57, &QPushButton::clicked, this, [this] { Button57Click(); });
    connect(f.Button53, &QPushButton::clicked, this, [this] { Button53Click(); });
    connect(f.Button54, &QPushButton::clicked, this, [this] { Button54Click(); });
    connect(f.Button43, &QPushButton::clicked, this, [this] { Button43Click(); });
    connect(f.Button52, &QPushButton::clicked, this, [this] { Button52Click(); });
    connect(f.Button58, &QPushButton::clicked, this, [this] { Button58Click(); });
    connect(f.Button64, &QPushButton::clicked, this, [this] { Button64Click(); });
    connect(f.Button46, &QPushButton::clicked, this, [this] { Button46Click(); });
    connect(f.Button41, &QPushButton::clicked, this, [this] { Button41Click(); });
    connect(f.Button44, &QPushButton::clicked, this, [this] { Button44Click(); });
    connect(f.Button47, &QPushButton::clicked, this, [this] { Button47Click(); });
    connect(f.Button39, &QPushButton::clicked, this, [this] { Button39Click(); });
    connect(f.Button65, &QPushButton::clicked, this, [this] { Button65Click(); });
    connect(f.Button50, &QPushButton::clicked, this, [this] { Button50Click(); });
    connect(f.SpeedButton2, &QToolButton::clicked, this, [this] { Button50Click(); });
    connect(f.Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    connect(f.Button61, &QPushButton::clicked, this, [this] { Button61Click(); });
    connect(f.Button42, &QPushButton::clicked, this, [this] { Button42Click(); });
}

QString StreamController::toolPath(ParserTool tool) const {
    const QString path = f_.settings.ToolPaths[int(tool)];
    if (path.isEmpty() || !QFileInfo(path).isRelative()) return path;
    return s_.Paths.ProgramDir + QLatin1Char('/') + path;
}

QString StreamController::currentFreqTag(const QLineEdit* frequencyEdit, const QComboBox* polarizationBox) const {
    const int32_t khz = strToIntDef(frequencyEdit->text(), 0);
    return QString::number(int32_t(std::nearbyint(khz / 1000.0))) +
           (polarizationBox->currentIndex() != 0 ? QStringLiteral("_V") : QStringLiteral("_H"));
}

// The window's side of one "Set Filters".
class StreamController::CaptureView final : public CaptureHost {
public:
    CaptureView(StreamController& c, uint32_t capture) : c_(c), f_(c.f_), capture_(capture) {}

    StreamRelay& relay() override { return *c_.relay_; }
    void endPreviousStream() override {
        c_.Button12Click();
        c_.endRelay();
    }
    void clearStop() override { c_.s_.Stops.StopFlag = 0; }
    void requestStop() override { c_.s_.Stops.StopFlag = 1; }
    bool stopRequested() override { return c_.s_.Stops.StopFlag != 0; }
    uint32_t stopClicks() override { return c_.stopStreamClicks_; }
    bool superseded() override { return c_.captureStarts_ != capture_; }
    void pumpMessages() override { ::pumpMessages(); }
    void repaint() override { f_.repaint(); }
    void setStatus(const QString& text) override { f_.setStatus(text); }
    void message(const QString& text) override {
        appDialogs().message(&f_, QString(), text, Dialogs::Buttons::Ok);
    }
    void captureStarting() override {
        if (c_.links_.stopMeters) c_.links_.stopMeters();
        f_.Shape17->setBrushColor(Qt::white);
        f_.Shape17->show();
        c_.programmeCount_ = 0;
    }
    void noInputStreamChoice() override { f_.ComboBox13->setEnabled(false); }
    void filterSet(int32_t handle) override {
        c_.filterHandle_ = handle;
        c_.filterSet_ = true;
    }
    void startPlayerOnRelay() override { c_.IdUDPClient1Connected(); }
    void relayRunning() override {
        f_.Shape10->setBrushColor(ui::kSkyBlue);
        f_.Shape10->setGeometry(7, f_.Shape10->y(), 20, f_.Shape10->height());
        c_.indicatorStep_ = 1;
        f_.Timer5->start();
        playerStart_.emplace();
        c_.s_.Tuning.FreqTag = c_.currentFreqTag(f_.Edit23, f_.ComboBox1);
    }
    void endOldPlayers() override {
        // A player left from before is ended; the player buttons appear when their programs exist.
        Clock& clock = c_.clock_;
        OutsidePrograms& o = c_.outside_;
        const QString vlc = c_.toolPath(ParserTool::VLC);
        if (o.PlayerPid) terminateProcess(o.PlayerPid);
        clock.sleep(250);
        endStartedProcessesNamed(playerExecutableName(vlc));
        clock.sleep(250);
        endStartedProcessesNamed(playerExecutableName(vlc));
        clock.sleep(250);
        o.PlayerWindow = 0;
        o.PlayerPid = 0;
        // Not after "Stop Stream" was clicked meanwhile: the relay ends at the next tick.
        const bool relayGoesOn = c_.s_.Stops.StopFlag == 0;
        f_.Button41->setVisible(relayGoesOn && QFile::exists(vlc));
        f_.Button44->setVisible(relayGoesOn && QFile::exists(c_.toolPath(ParserTool::MPCBE)));
        clock.sleep(500);
        f_.Button41->setFocus();
        playerStart_.reset();
    }
    void broadcasting() override {
        f_.Shape9->hide();
        const SharedState& s = c_.s_;
        f_.setStatus(QStringLiteral(" Broadcasting Transport Stream to  U D P port ") + QString::number(c_.relayPort_) +
                     QStringLiteral("   ") + s.Site.SatFolder + QStringLiteral("  Transponder  ") + s.Tuning.FreqTag);
        f_.repaint();
        f_.Timer5->start();
    }
    void showRecordingSize(const QString& label) override { f_.Label39->setText(label); }
    void recordingClosed() override { f_.Button59->hide(); }
    void recordingEnded(const QString& status, const QString& label) override {
        f_.ComboBox6->setEditText(QStringLiteral(" "));
        f_.setStatus(status);
        f_.Label39->setText(label);
        f_.Shape18->setBrushColor(Qt::white);
        f_.Shape18->show();
        f_.repaint();
    }

private:
    StreamController& c_;
    TForm1& f_;
    const uint32_t capture_;
    std::optional<BusyCursor> playerStart_;  // from the relay's start until the player buttons show
};

void StreamController::Button55Click() {
    BusyCursor busy;
    // A "Set Filters" clicked while this one processes messages starts a capture of its own inside
    // this one and ends this one's filter, relay and file: this one then leaves everything to it.
    CaptureView view(*this, ++captureStarts_);
    CaptureRequest rq;
    rq.tsFileName = s_.Paths.TsFileName;
    // About 16 s of the stream's useful bit rate.
    recordingLimitKib_ = ::recordingLimitKib(s_.Tuning.SignalInfo.BitRate);
    rq.limitKib = recordingLimitKib_;
    if ((s_.Device.DeviceCaps & kCapMisSel) && f_.ComboBox13->isEnabled())
        rq.inputStream = strToIntDef(f_.ComboBox13->currentText(), 0);
    rq.relayPort = relayPort_;
    rq.tuneFreqKhz = s_.Tuning.TuneFreqKhz;
    rq.messagesWhileRecording = f_.CheckBox41->isChecked();
    runCapture(tuner_, clock_, rq, view);
}

void StreamController::IdUDPClient1Connected() {
    if (!relay_->socketOpen()) return;
    const WindowSteering& x11 = WindowSteering::instance();
    BusyCursor busy;
    s_.Stops.StopFlag = 0;
    const QString vlc = toolPath(ParserTool::VLC);
    if (outside_.PlayerWindow) {
        terminateProcess(outside_.PlayerPid);
        endStartedProcessesNamed(playerExecutableName(vlc));
        clock_.sleep(2500);
        outside_.PlayerWindow = 0;
        outside_.PlayerPid = 0;
    }
    // The player needs a display to show anything: without X11 it is not started.
    if (!x11.available()) {
        f_.setStatus(x11.unavailableText());
        return;
    }
    // VLC on the relay's own port, where the stream arrives.
    const int64_t pid =
        launchProgram(vlc, vlcRelayArguments(relayPort_, QStringList{QStringLiteral("--video-on-top")}), s_.Paths.ProgramDir, true);
    if (!pid) return;
    pumpMessages();
    clock_.sleep(2000);
    const WindowId w = x11.findWindow(vlcRelayTitle(relayPort_));
    clock_.sleep(2000);
    if (w) {
        x11.activate(w);
        x11.sendKeys(w, QStringLiteral("ctrl+h"));
        clock_.sleep(25);
        x11.setTitle(w, QStringLiteral("VLC  for  Skalvion      Program ") + QString::number(f_.SpinEdit2->value()) +
                            QStringLiteral("      ") + f_.ComboBox6->currentText() + QStringLiteral("   "));
        x11.move(w, f0_.x(), f0_.y());
        x11.activate(w);
        outside_.PlayerWindow = w;
    }
    outside_.PlayerPid = pid;
}

void StreamController::Timer5Timer() {
    const WindowSteering& x11 = WindowSteering::instance();
    if (s_.Stops.StopFlag != 0 || !relay_->socketOpen()) {
        // A stop was asked for: the relay ends and the filter is removed.
        stopBroadcast();
        return;
    }
    if (x11.available()) {
        const WindowId w = x11.findWindow(vlcRelayTitle(relayPort_));
        pumpMessages();
        clock_.sleep(100);
        if (w) {
            outside_.PlayerWindow = w;
            x11.setTitle(w, QStringLiteral("   ") + programmeTitle_ + QStringLiteral("   from  Skalvion"));
        }
        // The player names the programme it plays in its title, before " - " (mpv: the name it was
        // started with, or the relay's address when none was chosen).
        const WindowId player = outside_.PlayerWindow ? outside_.PlayerWindow : outside_.MpcWindow;
        const QString title = x11.title(player).left(255);
        const int dash = title.indexOf(QStringLiteral(" - "));
        const QString part = dash >= 0 ? title.left(dash) : QString();
        if (part.size() > 2) programmeTitle_ = part;
        const bool address = part == vlcRelayName(relayPort_) || part == relayAddress(relayPort_);
        const QString name = address ? QString() : programmeTitle_;
        f_.Label38->setText(!name.isEmpty() && player ? QStringLiteral(" Сurrent  program  ") + name : QStringLiteral(" "));
        if (outside_.PlayerWindow)
            x11.setTitle(outside_.PlayerWindow, QStringLiteral("   ") + programmeTitle_ + QStringLiteral("   from  Skalvion"));
    }
    // The moving indicator and the lamp's colour from its place.
    ui::Shape* indicator = f_.Shape10;
    indicator->show();
    indicator->move(indicator->x() + indicatorStep_, indicator->y());
    const int b = std::clamp(indicator->x() / 2, 1, 254);
    f_.Shape17->setBrushColor(QColor(255, b, 255 - b));
    if (indicator->x() < 8 || indicator->x() > 406) indicatorStep_ = -indicatorStep_;
}

void StreamController::endSupervision() {
    f_.Timer5->stop();
    f_.Timer6->stop();
}

void StreamController::endRelay() {
    f_.Timer5->stop();
    // The library's delivery thread has returned from its last chunk once DelFilter returns; the
    // relay is then left by every callback before its socket closes.
    if (filterSet_) tuner_.DelFilter(filterHandle_);
    filterSet_ = false;
    StreamRelay::setActive(nullptr);
    relay_->closeSocket();
}

void StreamController::stopBroadcast() {
    endRelay();
    f_.setStatus(QStringLiteral(" Broadcast  was  stoped  "));
    f_.Shape10->hide();
    f_.Timer5->stop();
    f_.Label36->setText(QStringLiteral(" "));
    f_.Label38->setText(QStringLiteral(" "));
    f_.Label39->setText(QStringLiteral(" "));
}

void StreamController::Button12Click() {
    BusyCursor busy;
    s_.Stops.StopFlag = 1;
    ++stopStreamClicks_;
    // A recording in progress closes at once with what it holds: the recording wait of "Set Filters"
    // sees the stop only at its next turn, and the stream keeps writing until then.
    // The wait lets the stream's last delivery end; with no stream there is nothing to wait for.
    const bool streaming = filterSet_ || relay_->recording() || relay_->socketOpen();
    relay_->stopRecording();
    if (streaming) clock_.sleep(250);
    programmeTitle_ = QStringLiteral(" ");
    f_.Shape17->setBrushColor(Qt::white);
    f_.Shape18->setBrushColor(Qt::white);
    // The players and the analysers that follow the stream end with it.
    struct Follower {
        WindowId& window;
        int64_t& pid;
        ParserTool tool;
        int waitMs;
    };
    const Follower followers[] = {{outside_.PlayerWindow, outside_.PlayerPid, ParserTool::VLC, 0},
                                  {outside_.TsrWindow, outside_.TsrPid, ParserTool::TSR, 0},
                                  {outside_.AnalyserWindow, outside_.AnalyserPid, ParserTool::ContentAnalyser4T2, 250}};
    for (const Follower& p : followers) {
        if (!p.window && !p.pid) continue;
        terminateProcess(p.pid);
        if (p.waitMs) clock_.sleep(p.waitMs);
        endStartedProcessesNamed(playerExecutableName(toolPath(p.tool)));
        if (p.waitMs) clock_.sleep(p.waitMs);
        p.window = 0;
        p.pid = 0;
    }
    f_.Label36->setText(QStringLiteral(" "));
    f_.Label38->setText(QStringLiteral(" "));
    f_.Label39->setText(QStringLiteral(" "));
    f_.Shape10->hide();
    // Neither player is offered without a relay: one started then would show a black window.
    f_.Button41->hide();
    f_.Button44->hide();
    f_.Button42->hide();
}

void StreamController::stopStreamAndRelay() {
    stopBroadcast();
    Button12Click();
}

bool StreamController::recording() const { return relay_->recording(); }

void StreamController::closeDown() {
    stopOutsideTools();
    Button12Click();
    // The relay's supervision would remove the filter at its next tick; closing gives it no next tick.
    if (f_.Timer5->isActive()) Timer5Timer();
}

ParserToolPresence StreamController::checkOutsideTools(const std::array<QString, kParserToolCount>& paths) {
    ParserToolPresence present;
    present.fill(true);
    auto exists = [this](const QString& path) {
        return QFileInfo(QFileInfo(path).isRelative() ? s_.Paths.ProgramDir + QLatin1Char('/') + path : path).isFile();
    };
    struct Tool {
        ParserTool tool;
        std::initializer_list<QWidget*> buttons;
    };
    // Checked in this order; VLC has two buttons.
    const Tool tools[] = {
        {ParserTool::ContentAnalyser4T2, {f_.Button46}}, {ParserTool::Java, {f_.Button52}},
        {ParserTool::TSRLite, {f_.Button51}},            {ParserTool::TSR, {f_.Button58}},
        {ParserTool::TrEdit, {f_.Button64}},             {ParserTool::VLC, {f_.Button41, f_.Button57}},
        {ParserTool::MPCBE, {f_.Button44}},
    };
    for (const Tool& t : tools) {
        if (exists(paths[int(t.tool)])) continue;
        present[int(t.tool)] = false;
        for (QWidget* b : t.buttons) b->setEnabled(false);
    }
    // The players' buttons appear when a capture starts.
    f_.Button41->hide();
    f_.Button44->hide();
    const bool analyser = exists(paths[int(ParserTool::ContentAnalyser4T2)]);
    present[int(ParserTool::ContentAnalyser4T2)] = analyser;
    f_.Button46->setEnabled(analyser);
    f_.Button46->setVisible(analyser);
    toolsPresent_ = present;
    return present;
}

QString StreamController::dumpProgrammes(const QStringList&, QTextStream& out) {
    const QStringList memo = f_.Memo1->toPlainText().split(QLatin1Char('\n'));
    for (int i = 0; i < f_.ComboBox6->count(); ++i) {
        const QString item = f_.ComboBox6->itemText(i);
        const int number = programmeNumberOfItem(item);
        // The full name from the memo line (the box item cuts it to 15 characters).
        QString name = programmeTitleOfItem(item).trimmed();
        if (i < memo.size()) {
            const QString prefix = memo[i].section(QStringLiteral("   "), 0, 1) + QStringLiteral("   ");
            name = memo[i].mid(prefix.size()).trimmed();
        }
        out << "PROGRAMME " << (i + 1) << ' ' << number << ' ' << name << '\n';
    }
    return QString();
}

QString StreamController::dumpStream(const QStringList&, QTextStream& out) {
    const StreamRelay& r = *relay_;
    out << "STREAM bytes " << r.byteTotal() << " limit_kib " << recordingLimitKib_ << " recorded " << r.recordedBytes()
        << " file_open " << (r.recording() ? 1 : 0) << " relay " << (r.socketOpen() ? 1 : 0) << " datagrams "
        << r.datagramsSent() << '\n';
    return QString();
}
