// Transponders spectrum window (dynamic spectrum). Areas: the picture Image1 at the left (plot
// 40..440 px wide, 8 px per MHz) with its hidden axes copy Image2, and the control column at the
// right: "Start", "Start 100", "Stop", "Save", "V+H  ", "Centre", scale top / bottom and pen width.
#pragma once

#include "ui/FormBase.h"

class TForm4 : public ui::AuxForm {
    Q_OBJECT
public:
    explicit TForm4(SharedState& state, QWidget* parent = nullptr);

    ui::ImageView *Image1, *Image2;
    ui::Button *Button3, *Button5, *Button6, *Button2;
    ui::Button* Button1;  // axes routine; hidden
    ui::CheckBox *CheckBox1, *CheckBox2;
    ui::SpinEdit *SpinEdit1, *SpinEdit3, *SpinEdit2;

    // The scale's bottom spin edit sits this many pixels above the picture's bottom, under the plot.
    static constexpr int kBottomSpinRise = 26;
    // Stores the window's place now (the handlers: spectrum/DynamicController).
    void keepPlace() { storePlace(); }

protected:
    void storePlace() override;
    void fitToClient() override;
};
