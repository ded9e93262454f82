// Beam pattern window: the chart picture Image1 (480 x 734; plot 40..440 px, top 30, bottom 35 px
// above its lower edge) with the moving dish picture Image3 and the picture Image4 on it (both
// hidden until a measurement), and below it the title box Edit1 and the row: scale top SpinEdit1,
// scale bottom SpinEdit3, "Auto", "Line  width" SpinEdit2, "Save"; the "Add" box is hidden.
#pragma once

#include <functional>

#include "dish/BeamPattern.h"
#include "ui/FormBase.h"

struct PlotState;

class TForm6 : public ui::AuxForm {
    Q_OBJECT
public:
    explicit TForm6(SharedState& state, QWidget* parent = nullptr);

    ui::ImageView *Image1, *Image3, *Image4;
    ui::Edit* Edit1;
    ui::SpinEdit *SpinEdit1, *SpinEdit3, *SpinEdit2;
    ui::CheckBox *CheckBox1, *CheckBox2;
    ui::Button* Button3;

    // ---- beam pattern and fine tune (src/dish) ----
    // The chart's geometry of the last measurement (fine tune draws on it too) and the last results.
    BeamChartGeometry Chart;
    BeamPatternRun LastBeam;
    FineTuneRun LastFineTune;
    int32_t NoiseNz = 50;               // -round(noise level) of the last beam pattern (polar diagram)
    int32_t ChartPaintPol = 0;          // polarization the chart was measured on
    const PlotState* Style = nullptr;   // the spectrum window's colours (set by connectBeamHandlers)
    std::function<void(const QString&)> Status;  // the main window's status line
    void connectBeamHandlers(const PlotState& style, std::function<void(const QString&)> status);
    void Button3Click();                // "Save"
    void FormResize();
    // ---- end beam pattern

protected:
    void storePlace() override;
};
