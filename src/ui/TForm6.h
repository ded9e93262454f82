// Beam pattern window: the chart picture Image1 (480 x 734; plot 40..440 px, top 30, bottom 35 px
// above its lower edge) with the moving dish picture Image3 and the picture Image4 on it (both
// hidden until a measurement; the dish area's controller fills and moves them), and below it the
// title box Edit1 and the row: scale top SpinEdit1, scale bottom SpinEdit3, "Auto", "Line  width"
// SpinEdit2, "Save"; the "Add" box is hidden.
#pragma once

#include "ui/FormBase.h"

class TForm6 : public ui::AuxForm {
    Q_OBJECT
public:
    explicit TForm6(SharedState& state, QWidget* parent = nullptr);

    ui::ImageView *Image1, *Image3, *Image4;
    ui::Edit* Edit1;
    ui::SpinEdit *SpinEdit1, *SpinEdit3, *SpinEdit2;
    ui::CheckBox *CheckBox1, *CheckBox2;
    ui::Button* Button3;

    // Image4 keeps its place above the lower edge; no control keeps the focus.
    void FormResize();

protected:
    void storePlace() override;
};
