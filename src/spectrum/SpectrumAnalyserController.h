// The spectrum window as an installer's analyser: markers, hold traces, zoom and pan, the live sweep
// and the trace export. Owns their state and handlers; the window (TForm0) only holds the controls
// and paints what this controller hands its picture as an overlay.
//
// Controls and events -> handlers:
//   Image1  Ctrl + left click          -> Image1MarkerClick      (a marker at the frequency)
//   Image1  middle drag, Shift + drag  -> Image1Drag...          (a span to zoom into)
//   Image1  wheel                      -> Image1Wheel            (zoom around the cursor)
//   Home key in the window             -> WholeBand1Click
//   MaxHold, MinHold, AvgHold          -> HoldClick              (show / hide a hold trace)
//   AvgSweeps                          -> AvgSweepsChange
//   Live                               -> LiveClick              (the live sweep)
//   PopupMenu1: MarkerHere1 -> MarkerHere1Click, Peak1 -> Peak1Click, NextPeakLeft1 / NextPeakRight1 ->
//   NextPeakClick, ClearMarkers1 -> ClearMarkers1Click, WholeBand1 -> WholeBand1Click,
//   ClearHold1 -> ClearHold1Click, SaveTrace1 -> SaveTrace1Click
// Automation: `marker`, `zoom`, `dump markers`, `dump trace`, `dump view` (attach()).
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <array>
#include <optional>

#include "spectrum/AnalyserOverlay.h"
#include "spectrum/HoldTraces.h"
#include "spectrum/Markers.h"
#include "spectrum/ViewSpan.h"

class TForm0;
class TForm1;
class TunerDevice;
class Clock;
class Automation;
class SpectrumWindowOperations;
struct SharedState;
struct SpectrumContext;

class SpectrumAnalyserController : public QObject {
    Q_OBJECT
public:
    // `painting`: the spectrum window's painting (a zoom repaints the frame and the curves).
    SpectrumAnalyserController(TForm0& form0, TForm1& form1, SharedState& state, SpectrumContext& spectrum,
                               SpectrumWindowOperations& painting, TunerDevice& tuner, Clock& clock);
    ~SpectrumAnalyserController() override;

    // The script commands and dumps of the analyser.
    void attach(Automation& automation);

    // Handlers.
    void Image1MarkerClick(int x);              // Ctrl + click: "Marker here" at the click
    void Image1DragStart(int x);                // middle button or Shift + left button pressed
    void Image1DragMove(int x, int y);
    void Image1DragEnd(int x);
    void Image1Wheel(int x, int angleDelta);
    void HoldClick();                           // "Max", "Min", "Avg"
    void AvgSweepsChange();
    void LiveClick();                           // "Live"
    void MarkerHere1Click();                    // "Marker here"
    void Peak1Click();                          // "Peak"
    void NextPeakClick(int direction);          // "Next peak left" (-1), "Next peak right" (+1)
    void ClearMarkers1Click();                  // "Clear markers"
    void WholeBand1Click();                     // "Whole band"
    void ClearHold1Click();                     // "Clear hold"
    void SaveTrace1Click();                     // "Save trace"

    // Named operations (scripts, tests).
    QString placeMarker(int number, double freqMhz);  // as a click would; error text or empty
    QString markerToPeak(int number);
    QString markerToNextPeak(int number, int direction);
    QString zoomTo(ViewSpan span);
    ViewSpan view() const;
    ViewSpan band() const;
    MarkerReadout readout() const;
    const HoldTraces& holdTraces() const { return hold_; }
    bool liveRunning() const { return liveRunning_; }
    // What paints over the picture now.
    AnalyserOverlay overlay() const;

private:
    QString dumpMarkers(const QStringList& args, QTextStream& out) const;
    QString dumpTrace(const QStringList& args, QTextStream& out) const;
    QString dumpView(const QStringList& args, QTextStream& out) const;
    QString markerCommand(const QStringList& w);
    QString zoomCommand(const QStringList& w);

    // The registered curve of a polarization over the registration range.
    Trace curve(int polarization) const;
    std::array<Trace, 2> curves() const;
    // A hold trace of a polarization over the registration range (NaN where none).
    Trace holdTrace(HoldKind kind, int polarization) const;
    int shownPolarization() const;         // the curve markers are placed on
    bool plotted(int x) const;             // the image column lies on the plot
    double mhzAtColumn(int x) const;
    void refreshOverlay();
    void repaint();                        // the spectrum for the current span, then the overlay
    void status(const QString& text);
    void paintOverlay(QPainter& p) const;

    SpectrumWindowOperations& painting_;
    TForm0& f0_;
    TForm1& f1_;
    SharedState& state_;
    SpectrumContext& sp_;
    TunerDevice& tuner_;
    Clock& clock_;
    MarkerSet markers_;
    HoldTraces hold_;
    std::optional<int> dragFromX_;
    std::optional<QRect> dragBand_;
    QPoint popupAt_;           // where the popup menu was opened (image pixels)
    bool liveRunning_ = false;
};
