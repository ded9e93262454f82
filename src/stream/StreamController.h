// The transport-stream area of the main window (group " Content "): capture, recording and UDP
// relay, the PSI/SI report and programme lists, players and outside analysers, screenshots.
//
// Controls and their handlers (main window TForm1 unless said otherwise):
//   Button55 "Set Filters"          Button55Click   (the capture: runCapture in CaptureSession.h)
//   Button12 "Stop Stream"          Button12Click
//   Timer5   relay supervision      Timer5Timer     Timer6 preview length   Timer6Timer
//   Button56 "Get  PSI"             Button56Click   Button59 "Get  SID"     Button59Click
//   Button51 "TSReader Lite"        Button51Click   ComboBox6 programme box ComboBox6Click
//   Button57 "Show Program №"       Button57Click   Button43 "Stop  VLC"    Button43Click
//   Button53 "View Content"         Button53Click   Button54 "Close View"   Button54Click
//   Button41 "Start  VLC"           Button41Click   Button44 "Start  MPC-BE" Button44Click
//   Button52 "DVB Inspector"        Button52Click   Button50, SpeedButton2 close it  Button50Click
//   Button58 " TSReader"            Button58Click   Button47 close it       Button47Click
//   Button64 "TransEdit"            Button64Click   Button65 close it       Button65Click
//   Button46 "ABC 4T2"              Button46Click   Button39 close it       Button39Click
//   Button7  "Screen Shot" (tool)   Button7Click    Button61 "Screen Shot" (spectrum window) Button61Click
//   Button42 "Screen Shot" (player) Button42Click
// Named operations: for other areas StreamOperations (stop, record, report, programme list, content),
// for the program checkOutsideTools (end of start-up), closeDown (closing) and the automation's
// dumpProgrammes / dumpStream.
#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

#include "config/Settings.h"
#include "platform/WindowSteering.h"
#include "stream/PlayerLaunch.h"
#include "stream/StreamOperations.h"

// The players' largest window on the relay or the file, frame included (pixels): about 16:9.
inline constexpr QSize kPlayerFrame(965, 543);

class Clock;
class QComboBox;
class QLineEdit;
class QTextStream;
class StreamRelay;
class TForm0;
class TForm1;
class TunerDevice;
struct SharedState;

class StreamController : public QObject, public StreamOperations {
    Q_OBJECT
public:
    // What the area needs of other areas, handed in by the program.
    struct Links {
        std::function<void()> stopMeters;  // the level and SNR-board timers stop (a capture starts)
        std::function<void()> browse;      // the spectrum window's browser goes to its address box ("GO")
    };
    StreamController(TForm1& form, TForm0& spectrumWindow, SharedState& state, TunerDevice& tuner, Clock& clock,
                     Links links);
    ~StreamController() override;

    // Outside processes this program started and their windows (0: none).
    struct OutsidePrograms {
        WindowId PlayerWindow = 0, MpcWindow = 0, TsrWindow = 0, InspectorWindow = 0, AnalyserWindow = 0,
                 TransEditWindow = 0;
        int64_t PlayerPid = 0, MpcPid = 0, TsrPid = 0, InspectorPid = 0, AnalyserPid = 0, TransEditPid = 0;
    };

    // ---- Named operations for other areas and the program
    // Which outside tools are installed (their buttons disabled when not); the settings file writes
    // the PARSER keys of the present ones.
    ParserToolPresence checkOutsideTools(const std::array<QString, kParserToolCount>& paths);
    void stopStream() override { Button12Click(); }
    void stopStreamAndRelay() override;
    void recordStream() override { Button55Click(); }
    bool recording() const override;
    void makeReport() override { Button56Click(); }
    void listProgrammes() override { Button59Click(); }
    void showContent() override { Button53Click(); }
    void endSupervision() override;
    // Closing: the outside tools end, the stream stops and its filter goes before the tuner stops.
    void closeDown();
    // `dump programmes` and `dump stream` of the automation.
    QString dumpProgrammes(const QStringList& args, QTextStream& out);
    QString dumpStream(const QStringList& args, QTextStream& out);

    // ---- Handlers
    void Button55Click();  // "Set Filters"
    void Button12Click();  // "Stop Stream"
    void Timer5Timer();    // relay supervision: the player's title, the moving indicator; ends a stopped relay
    void Timer6Timer();    // the preview's time is up
    void Button56Click();  // "Get  PSI"
    void Button59Click();  // "Get  SID"
    void Button51Click();  // "TSReader Lite"
    void ComboBox6Click(); // programme chosen for preview
    void Button57Click();  // "Show Program №"
    void Button53Click();  // "View Content"
    void Button54Click();  // "Close View"
    void Button43Click();  // "Stop  VLC"
    void Button52Click();  // "DVB Inspector"
    void Button58Click();  // " TSReader"
    void Button64Click();  // "TransEdit"
    void Button46Click();  // "ABC 4T2"
    void Button41Click();  // "Start  VLC"
    void Button44Click();  // "Start  MPC-BE"
    void Button47Click();  // "X": close TSReader
    void Button39Click();  // "X": close ABC 4T2
    void Button65Click();  // "X": close TransEdit
    void Button50Click();  // "X" (and SpeedButton2): close DVB Inspector
    void Button7Click();   // "Screen Shot" of an outside tool
    void Button61Click();  // "Screen Shot" of the spectrum window
    void Button42Click();  // "Screen Shot" of the player

    // ---- State, read by tests (and the relay port set by them)
    StreamRelay& relay() { return *relay_; }
    uint16_t relayPort() const { return relayPort_; }
    void setRelayPort(uint16_t port) { relayPort_ = port; }
    int32_t recordingLimitKib() const { return recordingLimitKib_; }
    const QString& reportPath() const { return reportPath_; }
    int programmeCount() const { return programmeCount_; }
    OutsidePrograms& outside() { return outside_; }
    // A tool's configured path; a relative one lies in the program directory (the report tool's).
    QString toolPath(ParserTool tool) const;
    // The file-name tag of a frequency edit (kHz) and a polarization box: "10971_H".
    QString currentFreqTag(const QLineEdit* frequencyEdit, const QComboBox* polarizationBox) const;

private:
    class CaptureView;
    struct ProbedTool;
    struct ShotPlan;
    void connectControls();
    void IdUDPClient1Connected();  // the player on the relay once the relay is open
    void stopBroadcast();          // relay closed, filter removed, the stream's labels cleared
    void endRelay();               // filter removed (its deliveries over), relay closed, Timer5 off
    void stopOutsideTools();
    QString buildReportPath();     // builds the report path afresh, creating its folder
    void showInBrowser(const QString& path);  // the page in the spectrum window's browser panel
    // VLC started with args, its window (titled title) found and its controls hidden; 0 when it did
    // not start or no window appeared (said in the status line, VLC ended).
    WindowId startVlcWindow(const QStringList& args, const QString& title, int tries);
    // Before a VLC start: the stop flag cleared and the previous VLC ended; false (the status line
    // says why) when there is no display to show a player on.
    bool prepareVlcStart();
    void closeVlc();  // quits the player of PlayerPid / PlayerWindow
    void startProbedTool(const ProbedTool& t, int64_t& pid, WindowId& window, QWidget* closeButton);
    void closeToolButton(QWidget* button);
    void placePlayer(WindowId w);
    MpvProgramme chosenProgramme() const;
    QString saveShot(const ShotPlan& plan, const QString& freqTag, const QDateTime& stamp);
    void finishShot(const QString& file);

    TForm1& f_;
    TForm0& f0_;
    SharedState& s_;
    TunerDevice& tuner_;
    Clock& clock_;
    Links links_;

    std::unique_ptr<StreamRelay> relay_;  // recording file and UDP relay, shared with the stream thread
    uint16_t relayPort_;                  // the relay's UDP port on 127.0.0.1 (2103; a test gives its own)
    int32_t recordingLimitKib_ = 500;
    int32_t filterHandle_ = 0;
    bool filterSet_ = false;
    uint32_t stopStreamClicks_ = 0;  // "Stop Stream" clicks so far: a start sees the ones during it
    uint32_t captureStarts_ = 0;     // "Set Filters" starts so far: a start sees one begun inside it
    OutsidePrograms outside_;
    QString programmeTitle_ = QStringLiteral(" ");
    QString reportPath_;             // the current PSI/SI report
    int programmeCount_ = 0;
    int indicatorStep_ = 1;
    ParserToolPresence toolsPresent_{};
};
