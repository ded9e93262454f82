// The feed report area: the main window's "Feed Report" and small feed picture, and the feed report
// window.
//
// Controls and their handlers:
//   main window (TForm1)
//     Button32 "Feed Report"                Constelation1Click
//     Image1 (small feed picture), Image4   click: Image1Click (save)
//     Image1                                double click: Image1DblClick (save as)
//     read by the run: Edit23 (frequency), ComboBox1 (polarization), SpinEdit18 (input point),
//     SpinEdit3 (points), SpinEdit17 (steps), SpinEdit19, CheckBox29 "TBS-6983", CheckBox49 (DVB-S2X),
//     CheckBox20 (HQ), SpinEdit23 / ComboBox9 (PLS), Edit2 (satellite), Edit3 / Edit7 (site),
//     Edit18 (antenna), ComboBox5 (device, on the saved pictures)
//   feed report window (TForm2)
//     Image1 (the report)                   click: Form2Image1Click (save); double click: Form2Image1DblClick
//     Button12 "Save "                      Form2Image1Click
//     CheckBox1 "Auto"                      read at the end of a run: the report is saved then
//
// The run is the core session runFeedReport (feedreport/FeedReportSession.h); this controller is its
// host. The tuning area's actions it needs (Stop Search, Get Lock, the meters paused for the run) and
// the stream's stop come in at construction.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "feedreport/FeedReportData.h"

class Clock;
class QImage;
class QWidget;
class QTextStream;
class StreamOperations;
class TForm0;
class TForm1;
class TForm2;
class TunerDevice;
struct FeedReportRequest;
struct PlotState;
struct SharedState;

class FeedReportController : public QObject {
    Q_OBJECT
public:
    // What the feed report asks of the tuning area.
    struct Tuning {
        std::function<void()> stopSearch;  // "Stop Search"
        std::function<void()> getLock;     // "Get Lock" at the frequency its box holds
        // The meters paused while the returned token lives (they run again afterwards).
        std::function<std::shared_ptr<void>()> pauseMeters;
    };

    // `spectrumWindow` may be null (its pictures are then missing from the report). `plot`: the
    // spectrum's colours and scale. Connects the controls.
    FeedReportController(TForm1& form, TForm2& window, TForm0* spectrumWindow, SharedState& state, TunerDevice& tuner,
                         Clock& clock, StreamOperations& stream, const PlotState& plot, Tuning tuning);
    ~FeedReportController() override;

    void Constelation1Click();     // "Feed Report"
    void Image1Click();            // the small feed picture: save
    void Image1DblClick();         // the small feed picture: save as
    void Form2Image1Click();       // feed report window: the report (and "Save "): save
    void Form2Image1DblClick();    // feed report window: the report: save as

    // Named operations for the other areas.
    // The whole run at the tuning box's frequency (the spectrum window's double click); refused with a
    // status line while a run is in progress.
    void runReport();
    // The IQ geometry table and sample buffer (the HR walk analyses its carriers on them).
    IqWorkspace iqWorkspace() { return data_.workspace(); }
    // The figures of the last run (not present before the first).
    const FeedFigures& lastRun() const { return data_.last; }
    // `dump feed`: the figures of the last run, one NAME=value a line.
    QString dumpFeed(const QStringList& args, QTextStream& out) const;

private:
    class RunHost;

    void connectControls();
    void run();
    FeedReportRequest request();
    // Writes `picture` as JPEG to `path`: the status line names the file, or a message box (over
    // `parent`) says why it could not be written.
    void savePicture(const QImage& picture, const QString& path, QWidget* parent);

    TForm1& form_;
    TForm2& window_;
    TForm0* spectrumWindow_;
    SharedState& state_;
    TunerDevice& tuner_;
    Clock& clock_;
    StreamOperations& stream_;
    const PlotState& plot_;
    Tuning tuning_;
    FeedReportData data_;
};
