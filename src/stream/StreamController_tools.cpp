// Outside analysers and players: their starts on TS.ts or on the relay, their windows, and their ends.
#include "stream/StreamController.h"

#include <QFile>
#include <QFileInfo>

#include "app/SharedState.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Processes.h"
#include "platform/WindowSteering.h"
#include "stream/PlayerLaunch.h"
#include "stream/PlayerWindows.h"
#include "stream/ProgrammeList.h"
#include "ui/FormBase.h"
#include "ui/BusyCursor.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"

namespace {
// End a tool: its process, then every process of its name that this program started, its window
// forgotten.
void endTool(Clock& clock, int64_t& pid, WindowId& window, const QString& executable, bool waits) {
    // The pid and window are the caller's fields, taken by reference, so afterwards both read zero
    // and the tool counts as ended; the name sweep also ends any other process of that executable
    // this program started.
    terminateProcess(pid, 300);
    // The 250 ms pauses, only when waits is set, give the process time to go before the name sweep
    // and before the caller goes on.
    if (waits) clock.sleep(250);
    endStartedProcessesNamed(executable);
    if (waits) clock.sleep(250);
    pid = 0;
    window = 0;
}
}  // namespace

void StreamController::stopOutsideTools() {
    // Each tool's executable name is derived from its configured path, the name that the sweep in
    // endTool matches.
    const auto name = [this](ParserTool t) { return playerExecutableName(toolPath(t)); };
    // A tool is ended only when it is present and its window is known; the MPCBE player also by
    // its pid alone, and the TSR and TrEdit tools without pauses.
    if (toolsPresent_[int(ParserTool::ContentAnalyser4T2)] && outside_.AnalyserWindow)
        endTool(clock_, outside_.AnalyserPid, outside_.AnalyserWindow, name(ParserTool::ContentAnalyser4T2), true);
    if (toolsPresent_[int(ParserTool::Java)] && outside_.InspectorWindow) endTool(clock_, outside_.InspectorPid, outside_.InspectorWindow, name(ParserTool::Java), true);
    if (toolsPresent_[int(ParserTool::MPCBE)] && (outside_.MpcWindow || outside_.MpcPid)) endTool(clock_, outside_.MpcPid, outside_.MpcWindow, name(ParserTool::MPCBE), true);
    if (toolsPresent_[int(ParserTool::TSR)] && outside_.TsrWindow) endTool(clock_, outside_.TsrPid, outside_.TsrWindow, name(ParserTool::TSR), false);
    if (toolsPresent_[int(ParserTool::TrEdit)] && outside_.TransEditWindow) endTool(clock_, outside_.TransEditPid, outside_.TransEditWindow, name(ParserTool::TrEdit), false);
}

void StreamController::Button52Click() {
    SharedState& s = s_;
    Clock& clock = clock_;
    const WindowSteering& x11 = WindowSteering::instance();
    // The busy cursor lasts until the method returns, through the whole wait for the window.
    BusyCursor busy;
    s.Stops.StopFlag = 0;
    f_.setStatus(QStringLiteral(" Parsing  ") + s.Site.SatFolder + QStringLiteral("  Transponder ") + s.Tuning.FreqTag +
              QStringLiteral("  with  DVB Inspector "));
    // The analyser's jar lies in the program directory; without it Java has nothing to run.
    const QString jar = s.Paths.ProgramDir + QStringLiteral("/DVBinspector-1.10.0.jar");
    // When both checks fail, the display's unavailability is reported rather than the missing jar.
    if (!QFileInfo(jar).isFile() || !x11.available()) {
        f_.setStatus(!x11.available() ? x11.unavailableText() : QStringLiteral(" DVB Inspector not found: ") + jar);
        return;
    }
    // The analyser is given the recording file from the shared paths, not the relay; a zero pid
    // skips straight to the CheckBox40 step.
    const int64_t pid = launchProgram(toolPath(ParserTool::Java), {QStringLiteral("-jar"), jar, s.Paths.TsFileName}, s.Paths.ProgramDir);
    if (pid) {
        outside_.InspectorPid = pid;
        clock.sleepWithMessages(500);
        f_.setStatus(QStringLiteral("SEInfo.hProcess = ") + QString::number(pid));
        WindowId w = 0;
        // Up to 100 polls of 500 ms each, about 50 seconds, look for the window by its title, with
        // messages pumped between; the status counts the attempts except on the last one.
        for (int i = 1; i <= 100 && !w; ++i) {
            pumpMessages();
            clock.sleep(500);
            w = x11.findWindow(QStringLiteral("DVB Inspector"));
            if (!w && i < 100) f_.setStatus(QStringLiteral(" DVB Inspector for Skalvion  is starting.  Attempt ") + QString::number(i));
        }
        if (!w) {
            // Returns at once after the message, past the CheckBox40 step below.
            appDialogs().message(&f_, QString(), QStringLiteral(" DVB Inspector not started"), Dialogs::Buttons::Ok);
            return;
        }
        // Memo1's first line becomes the tail of the analyser capture in Button7Click, so it
        // starts empty.
        f0_.Memo1->clear();
        // The title is changed, the window moved to x 10 and sized 1280 by 732, with pauses
        // between so each request is acted on in turn.
        x11.setTitle(w, QStringLiteral("DVB Inspector  for  Skalvion"));
        clock.sleepWithMessages(250);
        x11.move(w, 10, 0);
        x11.resize(w, 1280, 732);
        clock.sleepWithMessages(250);
        x11.activate(w);
        clock.sleepWithMessages(250);
        outside_.InspectorWindow = w;
        f_.setStatus(QStringLiteral(" DVB Inspector  for  Skalvion  loaded. Please wait about 10 sec "));
        // Button50 closes the analyser; the capture button Button7 is offered only when CheckBox40
        // keeps tools running.
        f_.Button50->show();
        if (f_.CheckBox40->isChecked()) f_.Button7->show();
    }
    // Without CheckBox40 the analyser does not stay: its process is ended at once, even when the
    // launch gave no pid, and its ids are cleared.
    if (!f_.CheckBox40->isChecked()) {
        terminateProcess(outside_.InspectorPid, 0);
        outside_.InspectorPid = 0;
        outside_.InspectorWindow = 0;
    }
    clock.sleep(200);
}

// The analysers found through a point on the screen after their start.
struct StreamController::ProbedTool {
    ParserTool tool;
    QString waitingText, relayParameters, fileParameters;
    int startDelayMs;
    QString loadedText, titlePrefix, titleSuffix;
    QRect placement;
    QString notFound, launchFailure;
};

void StreamController::startProbedTool(const ProbedTool& t, int64_t& pid, WindowId& window, QWidget* closeButton) {
    SharedState& s = s_;
    Clock& clock = clock_;
    const WindowSteering& x11 = WindowSteering::instance();
    if (!x11.available()) {
        f_.setStatus(x11.unavailableText());
        return;
    }
    BusyCursor busy;
    s.Stops.StopFlag = 0;
    programmeTitle_ = QStringLiteral(" ");
    // The point near the screen's top left where the new window is expected to appear.
    const QPoint probe(70, 15);
    // The window already at the probe point is noted, so that after the start only a different
    // window counts as the tool's.
    const WindowId before = x11.windowAt(probe.x(), probe.y());
    if (before && x11.activate(before)) f_.setStatus(t.waitingText);
    // A running Timer5 means the relay is supervised, so the tool reads the relay; otherwise it
    // reads the recorded file.
    const QString parameters = f_.Timer5->isActive() ? t.relayParameters : t.fileParameters;
    // The pid goes straight into the caller's field, so it is kept even when no window is found
    // later.
    pid = launchProgram(toolPath(t.tool), splitParameters(parameters), s.Paths.ProgramDir);
    if (!pid) {
        appDialogs().message(&f_, QString(), t.launchFailure, Dialogs::Buttons::Ok);
        return;
    }
    clock.sleepWithMessages(t.startDelayMs);
    clock.sleep(250);
    f_.setStatus(t.loadedText + QString::number(pid));
    clock.sleep(250);
    const WindowId w = x11.windowAt(probe.x(), probe.y());
    clock.sleep(250);
    // No window, or the same one as before the start, means the tool's window did not come to the
    // probe point; the window field is then left as it was.
    if (w && w != before) {
        x11.setTitle(w, t.titlePrefix + s.Site.SatFolder + QStringLiteral("    ") + s.Tuning.LockText + t.titleSuffix);
        x11.move(w, t.placement.x(), t.placement.y());
        x11.resize(w, t.placement.width(), t.placement.height());
        x11.show(w);
        window = w;
    } else {
        appDialogs().message(&f_, QString(), t.notFound, Dialogs::Buttons::Ok);
    }
    clock.sleep(250);
    // The close button is shown on every path past the launch, including when the window was not
    // found.
    closeButton->show();
}

void StreamController::Button58Click() {
    // The fields follow ProbedTool's order: waiting text, relay arguments with the relay port,
    // file arguments, a 13.5 s start wait, loaded text, title prefix and suffix, placement, then
    // the not-found and launch-failure texts.
    const ProbedTool t{ParserTool::TSR,
                       QStringLiteral(" TSReader  is loaded. Please wait about 15 sec "),
                       QStringLiteral(" -s TSReader_UDPUnicast ") + QString::number(relayPort_),
                       QStringLiteral(" -s TSReader_File TS.ts"),
                       13500,
                       QStringLiteral("  TSReader  for  Skalvion  loaded       HWND = "),
                       QStringLiteral(" TSReader  for  Skalvion    "),
                       QString(),
                       QRect(0, 0, 1280, 865),
                       QStringLiteral(" Not found Analyser - restart, pls "),
                       QStringLiteral(" Error  TSReader ")};
    // Our analyser has no window of its own: it writes the report that "Get  PSI" shows.
    if (playerExecutableName(toolPath(ParserTool::TSR)) == QLatin1String("tsreport")) {
        // No window is probed for in that case and no close button is shown.
        Button56Click();
        return;
    }
    startProbedTool(t, outside_.TsrPid, outside_.TsrWindow, f_.Button47);
}

void StreamController::Button64Click() {
    // The relay is named by the player's relay name for the port, the file by its path in double
    // quotes; the window sits 10 pixels left of the screen edge, 1285 by 586.
    const ProbedTool t{ParserTool::TrEdit,
                       QStringLiteral(" TransEdit is loaded.  Please wait "),
                       QLatin1Char(' ') + vlcRelayName(relayPort_),
                       QLatin1Char('"') + s_.Paths.TsFileName + QLatin1Char('"'),
                       500,
                       QStringLiteral("  TransEdit  for  Skalvion  loaded       HWND = "),
                       QStringLiteral(" TransEdit  for  Skalvion    "),
                       QStringLiteral("         F12 - select window "),
                       QRect(-10, 0, 1285, 586),
                       QStringLiteral(" Not found TransEdit Analyser - restart, pls "),
                       QStringLiteral(" Error  TransEdit Analyzer ")};
    startProbedTool(t, outside_.TransEditPid, outside_.TransEditWindow, f_.Button65);
}

void StreamController::Button46Click() {
    SharedState& s = s_;
    Clock& clock = clock_;
    const WindowSteering& x11 = WindowSteering::instance();
    BusyCursor busy;
    s.Stops.StopFlag = 0;
    f_.setStatus(QStringLiteral(" 4Т2 Analyser is starting. Please wait about 15 sec "));
    f0_.setWindowTitle(QStringLiteral("  Parsing  ") + s.Site.SatFolder + QStringLiteral("  Transponder ") + s.Tuning.FreqTag);
    // The analyser starts only when it is present and steering works; when it is absent and
    // steering works no error is shown.
    if (toolsPresent_[int(ParserTool::ContentAnalyser4T2)] && x11.available()) {
        // Started with no arguments, so it is pointed at neither the relay nor the file.
        outside_.AnalyserPid = launchProgram(toolPath(ParserTool::ContentAnalyser4T2), {}, s.Paths.ProgramDir);
        if (!outside_.AnalyserPid) {
            f_.setStatus(QStringLiteral(" Error  parser "));
        } else {
            // After 13.5 s with messages pumped, the window at (150, 15) is taken as the
            // analyser's without comparing it to what was there before, and stored even when none
            // is found.
            clock.sleepWithMessages(13500);
            clock.sleep(250);
            f_.setStatus(QStringLiteral("  ABC 4T2 Content Analyser  for  Skalvion  loading       HWND = ") +
                      QString::number(outside_.AnalyserPid));
            clock.sleep(250);
            const WindowId w = x11.windowAt(150, 15);
            clock.sleep(250);
            outside_.AnalyserWindow = w;
            x11.setTitle(w, QStringLiteral(" 4T2 Content Analyser  for  Skalvion    ") + s.Site.SatFolder + QStringLiteral("    ") +
                                s.Tuning.LockText);
            x11.move(w, 0, 0);
            x11.resize(w, 1280, 865);
            x11.show(w);
            clock.sleep(250);
            f_.setStatus(QStringLiteral(" ABC 4T2 Content Analyser  for  Skalvion  loaded "));
            f_.Button39->show();
            // Without CheckBox40 the analyser is ended right after being placed, which also clears
            // its stored window; Button39 stays shown.
            if (!f_.CheckBox40->isChecked())
                endTool(clock_, outside_.AnalyserPid, outside_.AnalyserWindow, playerExecutableName(toolPath(ParserTool::ContentAnalyser4T2)), true);
        }
    } else if (!x11.available()) {
        f_.setStatus(x11.unavailableText());
    }
}

void StreamController::closeToolButton(QWidget* button) {
    // Shared ending for the close buttons: the status and the spectrum window's title, which a
    // tool start may have changed, are reset.
    button->hide();
    f_.setStatus(QStringLiteral("  "));
    f0_.setWindowTitle(QStringLiteral(" Skalvion     RF Spectrum "));
}

void StreamController::Button47Click() {
    // Each close button ends its tool with pauses before hiding itself.
    endTool(clock_, outside_.TsrPid, outside_.TsrWindow, playerExecutableName(toolPath(ParserTool::TSR)), true);
    closeToolButton(f_.Button47);
}

void StreamController::Button39Click() {
    endTool(clock_, outside_.AnalyserPid, outside_.AnalyserWindow, playerExecutableName(toolPath(ParserTool::ContentAnalyser4T2)), true);
    closeToolButton(f_.Button39);
}

void StreamController::Button65Click() {
    endTool(clock_, outside_.TransEditPid, outside_.TransEditWindow, playerExecutableName(toolPath(ParserTool::TrEdit)), true);
    closeToolButton(f_.Button65);
}

void StreamController::Button50Click() {
    BusyCursor busy;
    const WindowSteering& x11 = WindowSteering::instance();
    // DVB Inspector's window is closed (Ctrl+W), then its Java process ended.
    if (outside_.InspectorWindow) {
        x11.activate(outside_.InspectorWindow);
        x11.sendKeys(outside_.InspectorWindow, QStringLiteral("ctrl+w"));
        clock_.sleep(250);
        x11.minimize(outside_.InspectorWindow);
    }
    terminateProcess(outside_.InspectorPid, 300);
    outside_.InspectorPid = 0;
    outside_.InspectorWindow = 0;
    f_.Button50->hide();
    f_.Label36->setText(QStringLiteral("  "));
    f_.setStatus(QStringLiteral("  "));
    f0_.setWindowTitle(QStringLiteral(" Skalvion     RF Spectrum "));
}

// The player's place: beside a known analyser window, else at the right edge of the spectrum window.
void StreamController::placePlayer(WindowId w) {
    const WindowSteering& x11 = WindowSteering::instance();
    // The TSR window lies at 0, 0 sized 1280 by 865; the player covers its right part from x 634,
    // 666 by 730.
    if (outside_.TsrWindow) {
        x11.move(w, 634, 0);
        x11.resize(w, 666, 730);
        x11.show(w);
    } else {
        // Beside our windows where there is room (the picture shrinks to half its size before it
        // covers one), else over the spectrum rather than over the controls.
        const QRect r = ui::freePlaceAmongShownWindows(kPlayerFrame, &f_, f_.stopsOfLongMeasurements());
        x11.move(w, r.x(), r.y());
        x11.resize(w, r.width(), r.height());
        x11.show(w);
    }
    // The TSR window is raised first, so the player, raised last, is in front of it.
    if (outside_.TsrWindow) x11.activate(outside_.TsrWindow);
    x11.activate(w);
}

void StreamController::Button41Click() {
    SharedState& s = s_;
    Clock& clock = clock_;
    const WindowSteering& x11 = WindowSteering::instance();
    BusyCursor busy;
    if (!prepareVlcStart()) return;
    const QStringList look = vlcPreviewLook();
    // The chosen programme once "Get  SID" has listed the stream's programmes; before that the
    // number beside "Show Program №" names none of them and VLC plays the first programme.
    const QStringList programme = programmeCount_ > 0
                                      ? QStringList{QStringLiteral("--program"), QString::number(f_.SpinEdit2->value())}
                                      : QStringList{};
    // Up to 201 tries for the window with the relay title; zero means no start or no window, and
    // startVlcWindow has already reported which.
    const WindowId w = startVlcWindow(vlcRelayArguments(relayPort_, look, programme), vlcRelayTitle(relayPort_), 201);
    if (!w) return;
    // Button41 stays disabled until about ten seconds later (41 waits of 250 ms), so a second
    // click cannot start another player meanwhile.
    f_.Button41->setEnabled(false);
    placePlayer(w);
    outside_.PlayerWindow = w;
    clock.sleep(1000);
    x11.activate(w);
    x11.sendKeys(w, QStringLiteral("Right"));
    clock.sleep(25);
    // The busy cursor ends here, before the long wait, since the method does not return until a
    // stop is asked for.
    busy.release();
    f_.Button42->show();
    for (int i = 0; i < 41; ++i) clock.sleepWithMessages(250);
    f_.Button41->setEnabled(true);
    x11.activate(w);
    // The player runs until a stop is asked for.
    while (s.Stops.StopFlag == 0) clock.sleepWithMessages(150);
    // closeVlc hands closePlayer the stored window and pid, Ctrl+Q and the player's executable
    // name.
    closeVlc();
    clock.sleep(150);
    f_.Button42->show();
}

bool StreamController::prepareVlcStart() {
    // The stop flag is cleared before Button43Click and before the waits that loop on it.
    s_.Stops.StopFlag = 0;
    Button43Click();
    const WindowSteering& x11 = WindowSteering::instance();
    if (x11.available()) return true;
    f_.setStatus(x11.unavailableText());
    return false;
}

WindowId StreamController::startVlcWindow(const QStringList& args, const QString& title, int tries) {
    const QString vlc = toolPath(ParserTool::VLC);
    // The pid is stored before the check, so a zero from a failed launch is stored too.
    outside_.PlayerPid = launchProgram(vlc, args, s_.Paths.ProgramDir, true);
    if (!outside_.PlayerPid) {
        f_.setStatus(QStringLiteral(" VLC not started: ") + vlc);
        return 0;
    }
    const WindowId w = waitForWindow(title, tries);
    if (!w) {
        // A window that never appears leads to Button43Click, the same call made before the start.
        Button43Click();
        f_.setStatus(QStringLiteral(" The launch of the VLС failed. Try again  "));
        return 0;
    }
    const WindowSteering& x11 = WindowSteering::instance();
    x11.activate(w);
    // Ctrl+H is sent only after the window is activated, so the key reaches it; the 25 ms pause
    // comes before the window is handed back.
    x11.sendKeys(w, QStringLiteral("ctrl+h"));
    clock_.sleep(25);
    return w;
}

void StreamController::closeVlc() {
    closePlayer(outside_.PlayerWindow, outside_.PlayerPid, QStringLiteral("ctrl+q"), playerExecutableName(toolPath(ParserTool::VLC)));
}

// The programme a player on the relay is to show: the number beside "Show Program №" once "Get  SID"
// has listed the stream's programmes, its name and PIDs from the report page; none before that.
MpvProgramme StreamController::chosenProgramme() const {
    // scriptPath is set on every path, so even an empty result names the script.
    MpvProgramme p;
    p.scriptPath = s_.Paths.ProgramDir + QLatin1Char('/') + kMpvProgrammeScript;
    // No programme count, or a report page that cannot be opened, gives no name and no PIDs.
    if (programmeCount_ <= 0) return p;
    QFile page(reportPath_);
    if (!page.open(QIODevice::ReadOnly | QIODevice::Text)) return p;
    const QStringList lines = QString::fromUtf8(page.readAll()).split(QLatin1Char('\n'));
    const QString number = QString::number(f_.SpinEdit2->value());
    // The loop does not stop at a match, so with two entries of one number the last name wins.
    for (const ProgrammeEntry& e : rewriteReport(lines).programmes)
        if (e.number == number) p.name = e.name.trimmed();
    // The PIDs come from the raw lines and the spin box value, whether or not a name was found.
    p.pids = programmePids(lines, f_.SpinEdit2->value());
    // Without its PIDs the programme cannot be chosen: the title then names none.
    if (p.pids.isEmpty()) p.name.clear();
    return p;
}

void StreamController::Button44Click() {
    SharedState& s = s_;
    Clock& clock = clock_;
    const WindowSteering& x11 = WindowSteering::instance();
    BusyCursor busy;
    s.Stops.StopFlag = 0;
    const QString mpv = playerExecutableName(toolPath(ParserTool::MPCBE));
    // Both players are ended, by pid and then by executable name, and all four ids cleared, so
    // only the new player will run on the relay.
    terminateProcess(outside_.PlayerPid, 300);
    terminateProcess(outside_.MpcPid, 300);
    clock.sleep(500);
    endStartedProcessesNamed(playerExecutableName(toolPath(ParserTool::VLC)));
    endStartedProcessesNamed(mpv);
    outside_.PlayerWindow = outside_.MpcWindow = 0;
    outside_.PlayerPid = outside_.MpcPid = 0;
    // The old players end even when steering is unavailable; only the new start is skipped.
    if (!x11.available()) {
        f_.setStatus(x11.unavailableText());
        return;
    }
    // The programme chosen in the programme box, once "Get  SID" has listed the stream's programmes.
    const MpvProgramme programme = chosenProgramme();
    // The client's place: the free frame less the window manager's frame.
    const QRect frame = ui::freePlaceAmongShownWindows(kPlayerFrame, &f_, f_.stopsOfLongMeasurements());
    // For example a free frame at (100, 100) of 640 by 360 with margins 2, 30, 2, 2 gives a client
    // at (102, 130) of 636 by 328.
    const QRect client = frame.marginsRemoved(ui::frameMarginsOrTypical(&f_));
    outside_.MpcPid = launchProgram(toolPath(ParserTool::MPCBE), mpvRelayArguments(relayPort_, programme, client), s.Paths.ProgramDir);
    if (!outside_.MpcPid) {
        f_.setStatus(QStringLiteral(" Player not started: ") + toolPath(ParserTool::MPCBE));
        return;
    }
    // The window is found by a title that includes the programme name, empty when none was chosen.
    const WindowId w = waitForWindow(mpvRelayTitle(relayPort_, programme.name), 201);
    if (!w) {
        busy.release();
        // On failure the cursor is released first, then Button43Click runs and the player's
        // process is ended.
        Button43Click();
        terminateProcess(outside_.MpcPid, 300);
        outside_.MpcPid = 0;
        f_.setStatus(QStringLiteral(" The launch of the MPС-BE failed. Try again  "));
        return;
    }
    x11.activate(w);
    clock.sleep(250);
    // mpv took its free place from its arguments; beside a running TSReader it goes where that leaves room.
    if (outside_.TsrWindow) placePlayer(w);
    outside_.MpcWindow = w;
    // The screenshot tail uses programmeTitle_, which keeps its old value when no programme was
    // named.
    if (!programme.name.isEmpty()) programmeTitle_ = programme.name;
    busy.release();
    f_.Button42->show();
    while (s.Stops.StopFlag == 0) clock.sleepWithMessages(150);
    closePlayer(outside_.MpcWindow, outside_.MpcPid, QStringLiteral("q"), mpv);  // mpv ends on "q"
    clock.sleep(150);
}
