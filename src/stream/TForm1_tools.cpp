// Outside analysers and players: which are installed (checked once at the deferred start-up), their
// starts on TS.ts or on the relay, their windows, and their ends.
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
#include "ui/BusyCursor.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"

// A relative configured path is resolved against the program directory, for example "tools/vlc"
// becomes ProgramDir + "/tools/vlc". Empty and absolute paths are returned unchanged.
QString TForm1::toolPath(ParserTool tool) const {
    const QString path = settings.ToolPaths[int(tool)];
    if (path.isEmpty() || !QFileInfo(path).isRelative()) return path;
    return state_.ProgramDir + QLatin1Char('/') + path;
}

// Every entry starts as present and is cleared only for a table tool whose file is missing, which
// also disables that tool's buttons. Tools not listed in the table stay true. The paths come from
// the argument, not from settings.
ParserToolPresence TForm1::checkOutsideTools(const std::array<QString, kParserToolCount>& paths) {
    ParserToolPresence present;
    present.fill(true);
    // Relative paths are resolved the same way toolPath resolves them. isFile is false for a
    // directory and for a missing path, so both count as absent.
    auto exists = [this](const QString& path) {
        return QFileInfo(QFileInfo(path).isRelative() ? state_.ProgramDir + QLatin1Char('/') + path : path).isFile();
    };
    struct Tool {
        ParserTool tool;
        std::initializer_list<QWidget*> buttons;
    };
    // Checked in this order; VLC has two buttons.
    const Tool tools[] = {
        {ParserTool::ContentAnalyser4T2, {Button46}}, {ParserTool::Java, {Button52}},
        {ParserTool::TSRLite, {Button51}},            {ParserTool::TSR, {Button58}},
        {ParserTool::TrEdit, {Button64}},             {ParserTool::VLC, {Button41, Button57}},
        {ParserTool::MPCBE, {Button44}},
    };
    for (const Tool& t : tools) {
        if (exists(paths[int(t.tool)])) continue;
        present[int(t.tool)] = false;
        // A missing VLC disables both of its buttons.
        for (QWidget* b : t.buttons) b->setEnabled(false);
    }
    // The players' buttons appear when a capture starts.
    Button41->hide();
    // Both player buttons are hidden whether or not their players exist.
    Button44->hide();
    // The 4T2 analyser is treated unlike the other tools: its button is shown only when the file
    // exists, whereas the other missing tools stay visible but disabled.
    const bool analyser = exists(paths[int(ParserTool::ContentAnalyser4T2)]);
    present[int(ParserTool::ContentAnalyser4T2)] = analyser;
    Button46->setEnabled(analyser);
    Button46->setVisible(analyser);
    return present;
}

namespace {
// End a tool: its process, then every process of its name that this program started, its window
// forgotten.
void endTool(int64_t& pid, WindowId& window, const QString& executable, bool waits) {
    // Both pauses add 500 ms between the steps when waits is set. The pid and window are zeroed
    // whatever the ends achieved, so afterwards the tool counts as closed.
    terminateProcess(pid, 300);
    if (waits) appClock().sleep(250);
    endStartedProcessesNamed(executable);
    if (waits) appClock().sleep(250);
    pid = 0;
    window = 0;
}
}  // namespace

// A tool is ended only when it is marked present and its window is known; mpv is also ended when
// only its pid is known. TSReader and TransEdit are ended without the pauses. VLC is not handled
// here.
void TForm1::stopOutsideTools() {
    const auto name = [this](ParserTool t) { return playerExecutableName(toolPath(t)); };
    if (toolsPresent[int(ParserTool::ContentAnalyser4T2)] && AnalyserWindow)
        endTool(AnalyserPid, AnalyserWindow, name(ParserTool::ContentAnalyser4T2), true);
    if (toolsPresent[int(ParserTool::Java)] && InspectorWindow) endTool(InspectorPid, InspectorWindow, name(ParserTool::Java), true);
    if (toolsPresent[int(ParserTool::MPCBE)] && (MpcWindow || MpcPid)) endTool(MpcPid, MpcWindow, name(ParserTool::MPCBE), true);
    if (toolsPresent[int(ParserTool::TSR)] && TsrWindow) endTool(TsrPid, TsrWindow, name(ParserTool::TSR), false);
    if (toolsPresent[int(ParserTool::TrEdit)] && TransEditWindow) endTool(TransEditPid, TransEditWindow, name(ParserTool::TrEdit), false);
}

// Starts Java on the DVB Inspector jar with the TS file, then polls for a window titled "DVB
// Inspector". Once found, the window is retitled and set to 1280×732 at (10,0), and the close
// button appears.
void TForm1::Button52Click() {
    SharedState& s = state_;
    Clock& clock = appClock();
    const WindowSteering& x11 = WindowSteering::instance();
    BusyCursor busy;
    s.StopFlag = 0;
    setStatus(QStringLiteral(" Parsing  ") + s.SatFolder + QStringLiteral("  Transponder ") + s.FreqTag +
              QStringLiteral("  with  DVB Inspector "));
    // The analyser's jar lies in the program directory; without it Java has nothing to run.
    const QString jar = s.ProgramDir + QStringLiteral("/DVBinspector-1.10.0.jar");
    // When window steering is unavailable, that is reported in preference to a missing jar.
    if (!QFileInfo(jar).isFile() || !x11.available()) {
        setStatus(!x11.available() ? x11.unavailableText() : QStringLiteral(" DVB Inspector not found: ") + jar);
        return;
    }
    const int64_t pid = launchProgram(toolPath(ParserTool::Java), {QStringLiteral("-jar"), jar, s.TsFileName}, s.ProgramDir);
    if (pid) {
        InspectorPid = pid;
        clock.sleepWithMessages(500);
        setStatus(QStringLiteral("SEInfo.hProcess = ") + QString::number(pid));
        WindowId w = 0;
        // Polls up to 100 times at about 500 ms each, so the wait gives up after roughly 50
        // seconds.
        for (int i = 1; i <= 100 && !w; ++i) {
            pumpMessages();
            clock.sleep(500);
            w = x11.findWindow(QStringLiteral("DVB Inspector"));
            if (!w && i < 100) setStatus(QStringLiteral(" DVB Inspector for Skalvion  is starting.  Attempt ") + QString::number(i));
        }
        // Returning here also skips the CheckBox40 step below.
        if (!w) {
            appDialogs().message(this, QString(), QStringLiteral(" DVB Inspector not started"), Dialogs::Buttons::Ok);
            return;
        }
        if (Form0) Form0->Memo1->clear();
        x11.setTitle(w, QStringLiteral("DVB Inspector  for  Skalvion"));
        clock.sleepWithMessages(250);
        x11.move(w, 10, 0);
        x11.resize(w, 1280, 732);
        clock.sleepWithMessages(250);
        x11.activate(w);
        clock.sleepWithMessages(250);
        InspectorWindow = w;
        setStatus(QStringLiteral(" DVB Inspector  for  Skalvion  loaded. Please wait about 10 sec "));
        Button50->show();
        if (CheckBox40->isChecked()) Button7->show();
    }
    // With CheckBox40 unchecked the inspector does not stay open: its process is ended and both
    // ids are forgotten. This also happens after a failed launch.
    if (!CheckBox40->isChecked()) {
        terminateProcess(InspectorPid, 0);
        InspectorPid = 0;
        InspectorWindow = 0;
    }
    clock.sleep(200);
}

namespace {
// The analysers found through a point on the screen after their start.
struct ProbedTool {
    // waitingText is shown if a window already covers the probe point before launch.
    // relayParameters are used while Timer5 runs, otherwise fileParameters. loadedText is followed
    // by the pid. The two title parts frame the satellite folder and the lock text. placement
    // gives the window's position and size. notFound and launchFailure are the two dialog texts.
    ParserTool tool;
    QString waitingText, relayParameters, fileParameters;
    int startDelayMs;
    QString loadedText, titlePrefix, titleSuffix;
    QRect placement;
    QString notFound, launchFailure;
};
}  // namespace

// The tool's window is taken to be whatever covers screen point (70,15) once the start delay is
// over, provided it differs from the window there before launch. If the same window, or none, is
// still there, the not-found dialog is shown.
static void startProbedTool(TForm1& f, const ProbedTool& t, int64_t& pid, WindowId& window, QWidget* closeButton) {
    SharedState& s = f.state();
    Clock& clock = appClock();
    const WindowSteering& x11 = WindowSteering::instance();
    if (!x11.available()) {
        f.setStatus(x11.unavailableText());
        return;
    }
    BusyCursor busy;
    s.StopFlag = 0;
    f.ProgrammeTitle = QStringLiteral(" ");
    const QPoint probe(70, 15);
    const WindowId before = x11.windowAt(probe.x(), probe.y());
    if (before && x11.activate(before)) f.setStatus(t.waitingText);
    // A running Timer5 selects the relay arguments; otherwise the tool reads the file.
    const QString parameters = f.Timer5->isActive() ? t.relayParameters : t.fileParameters;
    pid = launchProgram(f.toolPath(t.tool), splitParameters(parameters), s.ProgramDir);
    // On a failed launch pid is 0, and the close button stays hidden.
    if (!pid) {
        appDialogs().message(&f, QString(), t.launchFailure, Dialogs::Buttons::Ok);
        return;
    }
    clock.sleepWithMessages(t.startDelayMs);
    // The probe comes startDelayMs + 500 ms after launch; for TSReader that is 13500 + 500 = 14000
    // ms.
    clock.sleep(250);
    f.setStatus(t.loadedText + QString::number(pid));
    clock.sleep(250);
    const WindowId w = x11.windowAt(probe.x(), probe.y());
    clock.sleep(250);
    if (w && w != before) {
        x11.setTitle(w, t.titlePrefix + s.SatFolder + QStringLiteral("    ") + s.LockText + t.titleSuffix);
        x11.move(w, t.placement.x(), t.placement.y());
        x11.resize(w, t.placement.width(), t.placement.height());
        x11.show(w);
        window = w;
    } else {
        appDialogs().message(&f, QString(), t.notFound, Dialogs::Buttons::Ok);
    }
    clock.sleep(250);
    // The close button is shown even when no window was found, so the started process can still be
    // ended.
    closeButton->show();
}

void TForm1::Button58Click() {
    // The relay port 2103 here is the same port that TransEdit's UDP address uses.
    const ProbedTool t{ParserTool::TSR,
                       QStringLiteral(" TSReader  is loaded. Please wait about 15 sec "),
                       QStringLiteral(" -s TSReader_UDPUnicast 2103"),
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
        // When the configured executable is named "tsreport", the "Get  PSI" handler runs instead,
        // and no process or window is probed.
        Button56Click();
        return;
    }
    startProbedTool(*this, t, TsrPid, TsrWindow, Button47);
}

void TForm1::Button64Click() {
    const ProbedTool t{ParserTool::TrEdit,
                       QStringLiteral(" TransEdit is loaded.  Please wait "),
                       QStringLiteral(" udp://127.0.0.1:2103"),
                       QLatin1Char('"') + state_.TsFileName + QLatin1Char('"'),
                       500,
                       QStringLiteral("  TransEdit  for  Skalvion  loaded       HWND = "),
                       QStringLiteral(" TransEdit  for  Skalvion    "),
                       QStringLiteral("         F12 - select window "),
                       QRect(-10, 0, 1285, 586),
                       QStringLiteral(" Not found TransEdit Analyser - restart, pls "),
                       QStringLiteral(" Error  TransEdit Analyzer ")};
    startProbedTool(*this, t, TransEditPid, TransEditWindow, Button65);
}

// Starts the 4T2 analyser with no arguments and waits a fixed 13.5 s. It then takes the window at
// (150,15) without comparing it with an earlier one, and places it at 1280×865 from (0,0).
void TForm1::Button46Click() {
    SharedState& s = state_;
    Clock& clock = appClock();
    const WindowSteering& x11 = WindowSteering::instance();
    BusyCursor busy;
    s.StopFlag = 0;
    setStatus(QStringLiteral(" 4Т2 Analyser is starting. Please wait about 15 sec "));
    if (Form0) Form0->setWindowTitle(QStringLiteral("  Parsing  ") + s.SatFolder + QStringLiteral("  Transponder ") + s.FreqTag);
    // If the tool is absent while window steering works, only the starting text stays in the
    // status line.
    if (toolsPresent[int(ParserTool::ContentAnalyser4T2)] && x11.available()) {
        AnalyserPid = launchProgram(toolPath(ParserTool::ContentAnalyser4T2), {}, s.ProgramDir);
        if (!AnalyserPid) {
            setStatus(QStringLiteral(" Error  parser "));
        } else {
            clock.sleepWithMessages(13500);
            clock.sleep(250);
            setStatus(QStringLiteral("  ABC 4T2 Content Analyser  for  Skalvion  loading       HWND = ") +
                      QString::number(AnalyserPid));
            clock.sleep(250);
            const WindowId w = x11.windowAt(150, 15);
            clock.sleep(250);
            AnalyserWindow = w;
            x11.setTitle(w, QStringLiteral(" 4T2 Content Analyser  for  Skalvion    ") + s.SatFolder + QStringLiteral("    ") +
                                s.LockText);
            x11.move(w, 0, 0);
            x11.resize(w, 1280, 865);
            x11.show(w);
            clock.sleep(250);
            setStatus(QStringLiteral(" ABC 4T2 Content Analyser  for  Skalvion  loaded "));
            Button39->show();
            // With CheckBox40 unchecked, the analyser is ended right after being placed, as DVB
            // Inspector is.
            if (!CheckBox40->isChecked())
                endTool(AnalyserPid, AnalyserWindow, playerExecutableName(toolPath(ParserTool::ContentAnalyser4T2)), true);
        }
    } else if (!x11.available()) {
        setStatus(x11.unavailableText());
    }
}

namespace {
// Shared end of the close buttons: the button hides itself, the status line is blanked and the
// spectrum window gets its plain title back.
void closeToolButton(TForm1& f, QWidget* button) {
    button->hide();
    f.setStatus(QStringLiteral("  "));
    if (f.Form0) f.Form0->setWindowTitle(QStringLiteral(" Skalvion     RF Spectrum "));
}
}  // namespace

void TForm1::Button47Click() {
    // TSReader is ended here with the pauses, unlike in stopOutsideTools.
    endTool(TsrPid, TsrWindow, playerExecutableName(toolPath(ParserTool::TSR)), true);
    closeToolButton(*this, Button47);
}

void TForm1::Button39Click() {
    endTool(AnalyserPid, AnalyserWindow, playerExecutableName(toolPath(ParserTool::ContentAnalyser4T2)), true);
    closeToolButton(*this, Button39);
}

void TForm1::Button65Click() {
    endTool(TransEditPid, TransEditWindow, playerExecutableName(toolPath(ParserTool::TrEdit)), true);
    closeToolButton(*this, Button65);
}

// The inspector's window is closed by key first, and only then is its Java process ended.
void TForm1::Button50Click() {
    BusyCursor busy;
    const WindowSteering& x11 = WindowSteering::instance();
    // DVB Inspector's window is closed (Ctrl+W), then its Java process ended.
    if (InspectorWindow) {
        x11.activate(InspectorWindow);
        x11.sendKeys(InspectorWindow, QStringLiteral("ctrl+w"));
        appClock().sleep(250);
        x11.minimize(InspectorWindow);
    }
    // The process is ended even when no window is known, so a launched inspector whose window
    // never appeared is stopped too.
    terminateProcess(InspectorPid, 300);
    InspectorPid = 0;
    InspectorWindow = 0;
    Button50->hide();
    Label36->setText(QStringLiteral("  "));
    setStatus(QStringLiteral("  "));
    if (Form0) Form0->setWindowTitle(QStringLiteral(" Skalvion     RF Spectrum "));
}

namespace {
// The player's place: beside a known analyser window, else at the right edge of the spectrum window.
void placePlayer(TForm1& f, WindowId w) {
    // Beside TSReader the player gets 666×730 at (634,0). Otherwise its right edge is aligned with
    // the spectrum window's: for a frame at x 0 and 1280 wide, the player sits at x 315. With
    // neither window known, it is only activated.
    const WindowSteering& x11 = WindowSteering::instance();
    if (f.TsrWindow) {
        x11.move(w, 634, 0);
        x11.resize(w, 666, 730);
        x11.show(w);
    } else if (f.Form0) {
        const QRect g = f.Form0->frameGeometry();
        x11.move(w, g.x() + g.width() - 965, g.y());
        x11.resize(w, 965, 965);
        appClock().sleep(25);
        x11.resize(w, 965, f.Form0->height());
        x11.show(w);
    }
    // TSReader is raised first so the player ends up on top.
    if (f.TsrWindow) x11.activate(f.TsrWindow);
    x11.activate(w);
}
}  // namespace

// Plays the relay in VLC and then blocks inside this handler, pumping messages, until StopFlag
// turns non-zero, and closes VLC afterwards.
void TForm1::Button41Click() {
    SharedState& s = state_;
    Clock& clock = appClock();
    const WindowSteering& x11 = WindowSteering::instance();
    BusyCursor busy;
    if (!prepareVlcStart()) return;
    const QStringList look = vlcPreviewLook();
    // The chosen programme once "Get  SID" has listed the stream's programmes; before that the
    // number beside "Show Program №" names none of them and VLC plays the first programme.
    const QStringList programme = ProgrammeCount > 0
                                      ? QStringList{QStringLiteral("--program"), QString::number(SpinEdit2->value())}
                                      : QStringList{};
    const WindowId w = startVlcWindow(vlcRelayArguments(RelayPort, look, programme), vlcRelayTitle(RelayPort), 201);
    if (!w) return;
    Button41->setEnabled(false);
    placePlayer(*this, w);
    PlayerWindow = w;
    clock.sleep(1000);
    x11.activate(w);
    x11.sendKeys(w, QStringLiteral("Right"));
    clock.sleep(25);
    busy.release();
    Button42->show();
    // Button41 stays disabled for 41 × 250 ms, about 10 s, which blocks a second start in that
    // time.
    for (int i = 0; i < 41; ++i) clock.sleepWithMessages(250);
    Button41->setEnabled(true);
    x11.activate(w);
    // The player runs until a stop is asked for.
    while (s.StopFlag == 0) clock.sleepWithMessages(150);
    closeVlc();
    clock.sleep(150);
    Button42->show();
}

bool TForm1::prepareVlcStart() {
    // StopFlag is reset and Button43Click runs before the check, so both happen even when false is
    // returned.
    state_.StopFlag = 0;
    Button43Click();
    const WindowSteering& x11 = WindowSteering::instance();
    if (x11.available()) return true;
    setStatus(x11.unavailableText());
    return false;
}

// Returns 0 if launching fails or no window with the title appears within the tries; in the second
// case Button43Click runs. PlayerPid keeps the launched pid when no window is found.
WindowId TForm1::startVlcWindow(const QStringList& args, const QString& title, int tries) {
    const QString vlc = toolPath(ParserTool::VLC);
    PlayerPid = launchProgram(vlc, args, state_.ProgramDir, true);
    if (!PlayerPid) {
        setStatus(QStringLiteral(" VLC not started: ") + vlc);
        return 0;
    }
    const WindowId w = waitForWindow(title, tries);
    if (!w) {
        Button43Click();
        setStatus(QStringLiteral(" The launch of the VLС failed. Try again  "));
        return 0;
    }
    const WindowSteering& x11 = WindowSteering::instance();
    x11.activate(w);
    x11.sendKeys(w, QStringLiteral("ctrl+h"));
    appClock().sleep(25);
    return w;
}

void TForm1::closeVlc() {
    closePlayer(PlayerWindow, PlayerPid, QStringLiteral("ctrl+q"), playerExecutableName(toolPath(ParserTool::VLC)));
}

namespace {
// The programme a player on the relay is to show: the number beside "Show Program №" once "Get  SID"
// has listed the stream's programmes, its name and PIDs from the report page; none before that.
MpvProgramme chosenProgramme(TForm1& f) {
    // scriptPath is always set. The name and PIDs are filled only when programmes have been listed
    // and the report page can be read.
    MpvProgramme p;
    p.scriptPath = f.state().ProgramDir + QLatin1Char('/') + kMpvProgrammeScript;
    if (f.ProgrammeCount <= 0) return p;
    QFile page(f.ReportPath);
    if (!page.open(QIODevice::ReadOnly | QIODevice::Text)) return p;
    const QStringList lines = QString::fromUtf8(page.readAll()).split(QLatin1Char('\n'));
    const QString number = QString::number(f.SpinEdit2->value());
    // Numbers are compared as text, and if several entries share a number, the last one's name is
    // kept.
    for (const ProgrammeEntry& e : rewriteReport(lines).programmes)
        if (e.number == number) p.name = e.name.trimmed();
    p.pids = programmePids(lines, f.SpinEdit2->value());
    // Without its PIDs the programme cannot be chosen: the title then names none.
    if (p.pids.isEmpty()) p.name.clear();
    return p;
}
}  // namespace

// Plays the relay in mpv. Both players are ended first and their ids cleared before the
// window-steering check, so even a failed start leaves no player known. The handler then blocks
// until StopFlag turns non-zero.
void TForm1::Button44Click() {
    SharedState& s = state_;
    Clock& clock = appClock();
    const WindowSteering& x11 = WindowSteering::instance();
    BusyCursor busy;
    s.StopFlag = 0;
    const QString mpv = playerExecutableName(toolPath(ParserTool::MPCBE));
    terminateProcess(PlayerPid, 300);
    terminateProcess(MpcPid, 300);
    clock.sleep(500);
    endStartedProcessesNamed(playerExecutableName(toolPath(ParserTool::VLC)));
    endStartedProcessesNamed(mpv);
    PlayerWindow = MpcWindow = 0;
    PlayerPid = MpcPid = 0;
    if (!x11.available()) {
        setStatus(x11.unavailableText());
        return;
    }
    // The programme chosen in the programme box, once "Get  SID" has listed the stream's programmes.
    const MpvProgramme programme = chosenProgramme(*this);
    MpcPid = launchProgram(toolPath(ParserTool::MPCBE), mpvRelayArguments(RelayPort, programme), s.ProgramDir);
    if (!MpcPid) {
        setStatus(QStringLiteral(" Player not started: ") + toolPath(ParserTool::MPCBE));
        return;
    }
    // The expected title includes the programme name, so it must match what mpvRelayTitle built
    // for the launch arguments.
    const WindowId w = waitForWindow(mpvRelayTitle(RelayPort, programme.name), 201);
    if (!w) {
        busy.release();
        Button43Click();
        terminateProcess(MpcPid, 300);
        MpcPid = 0;
        setStatus(QStringLiteral(" The launch of the MPС-BE failed. Try again  "));
        return;
    }
    x11.activate(w);
    clock.sleep(250);
    placePlayer(*this, w);
    MpcWindow = w;
    // ProgrammeTitle, which the player screenshot writes into its caption, is replaced only when a
    // programme name was found.
    if (!programme.name.isEmpty()) ProgrammeTitle = programme.name;
    busy.release();
    Button42->show();
    while (s.StopFlag == 0) clock.sleepWithMessages(150);
    closePlayer(MpcWindow, MpcPid, QStringLiteral("q"), mpv);  // mpv ends on "q"
    clock.sleep(150);
}
