// The dynamic spectrum: "Dynamical" on the main window and the transponders spectrum window (TForm4).
//
// Controls and their handlers:
//   main window (TForm1)
//     Button34 "Dynamical"                  Button34Click (reference reading, window, first "Start")
//   transponders spectrum window (TForm4)
//     Button3 "Start"                       Button3Click
//     Button5 "Start 100"                   Button5Click
//     Button6 "Stop"                        Button6Click
//     Button2 "Save"                        Button2Click
//     Button1 "Axes" (hidden)               Button1Click
//     SpinEdit1 (top), SpinEdit3 (bottom), CheckBox2 "Centre"   SpinEdit1Change
//     the window closing / resized          FormClose / FormResize
//
// The refresh loop is a core session (DynamicLoopSession); this controller is its host.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "spectrum/DynamicPainter.h"

class Clock;
class QTextStream;
class TForm0;
class TForm1;
class TForm4;
class TunerDevice;
struct DynReadOptions;
struct SharedState;
struct SpectrumContext;

class DynamicController : public QObject {
    Q_OBJECT
public:
    struct Links {
        // The meters' timers (Timer2, Timer3) stop: the dynamic spectrum reads the tuner (tuning area).
        std::function<void()> stopMeters;
    };

    // `spectrumWindow`: the window the transponders window keeps on the screen beside (may be null).
    // Connects the controls, and offers "Dynamical" to the spectrum window's popup menu through the
    // spectrum context (StartDynamic).
    DynamicController(TForm1& form, TForm4& window, TForm0* spectrumWindow, SharedState& state, SpectrumContext& spectrum,
                      TunerDevice& tuner, Clock& clock, Links links);
    ~DynamicController() override;

    void Button34Click();     // main window "Dynamical"
    void Button3Click();      // "Start": 6 probes, at most 330 cycles
    void Button5Click();      // "Start 100": 5 probes, at most 1000 cycles
    void Button6Click();      // "Stop"
    void Button2Click();      // "Save"
    void Button1Click();      // axes (hidden button; the others call it)
    void SpinEdit1Change();   // also SpinEdit3 and "Centre"
    void FormResize();
    void FormClose();

    bool loopRunning() const { return loopRunning_; }
    const DynPlot& dynPlot() const { return dynPlot_; }  // plot area and scale of the picture
    // `dump dynamic`: the window's start, the reference, C/N and the cycles of the last loop.
    QString dumpDynamic(const QStringList& args, QTextStream& out);

private:
    class LoopWindow;
    enum class Frame { Intermediate, NewCycle, Redraw };

    void connectControls();
    void runLoop(bool start100);
    // Axes copy, traces and figures; a new frame of the loop also adds its C/N to the history.
    void drawFrame(Frame kind);
    DynAxesInput axesInput() const;
    DynReadOptions readOptions() const;
    // New axes on the scale of the window: the plot, the hidden copy Image2 and the frames start from them.
    QImage drawAxes();

    TForm1& form_;
    TForm4& window_;
    TForm0* spectrumWindow_;
    SharedState& state_;
    SpectrumContext& sp_;
    TunerDevice& tuner_;
    Clock& clock_;
    Links links_;
    DynPlot dynPlot_;
    DynFramePainter frames_;  // frames of the loop over the axes picture Image2
    bool loopRunning_ = false;
    bool resizing_ = false;
};
