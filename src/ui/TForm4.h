// Transponders spectrum window (dynamic spectrum). Areas: the picture Image1 at the left (plot
// 40..440 px wide, 8 px per MHz) with its hidden axes copy Image2, and the control column at the
// right: "Start", "Start 100", "Stop", "Save", "V+H  ", "Centre", scale top / bottom and pen width.
#pragma once

#include "spectrum/DynamicPainter.h"
#include "ui/FormBase.h"

struct SpectrumContext;
class TForm1;

class TForm4 : public ui::AuxForm {
    Q_OBJECT
public:
    explicit TForm4(SharedState& state, QWidget* parent = nullptr);

    ui::ImageView *Image1, *Image2;
    ui::Button *Button3, *Button5, *Button6, *Button2;
    ui::Button* Button1;  // axes routine; hidden
    ui::CheckBox *CheckBox1, *CheckBox2;
    ui::SpinEdit *SpinEdit1, *SpinEdit3, *SpinEdit2;

    // --- dynamic spectrum (defined in src/spectrum/TForm4_dynamic.cpp)
    TForm1* Form1 = nullptr;            // the main window; set before connectDynamicHandlers()
    SpectrumContext* Spectrum = nullptr;
    void connectDynamicHandlers();
    void Button3Click();                // "Start": 6 probes, at most 330 cycles
    void Button5Click();                // "Start 100": 5 probes, at most 1000 cycles
    void Button6Click();                // "Stop"
    void Button2Click();                // "Save"
    void Button1Click();                // axes (hidden button; the others call it)
    void FormResize();
    void FormClose();
    void SpinEdit1Change();             // also SpinEdit3 and "Centre"
    bool loopRunning() const { return loopRunning_; }
    DynPlot dynPlot;                    // plot area and scale of the picture
    // The scale's bottom spin edit sits this many pixels above the picture's bottom, under the plot.
    static constexpr int kBottomSpinRise = 26;
    // --- end dynamic spectrum

protected:
    void storePlace() override;
    void fitToClient() override;

private:
    void runLoop(bool start100);
    // Axes copy, traces and figures; a new frame of the loop also adds its C/N to the history.
    enum class Frame { Intermediate, NewCycle, Redraw };
    void drawFrame(Frame kind);
    DynAxesInput axesInput() const;
    bool loopRunning_ = false;
    bool resizing_ = false;
    DynFramePainter frames_;            // frames of the loop over the axes picture Image2
};
