// Feed report window: the report picture Image1 (940 x 587, hidden until the first result; a click
// saves it, a double click saves it under a chosen name) and, below it, "Auto" and "Save ".
#pragma once

#include "ui/FormBase.h"

class TForm1;

class TForm2 : public ui::AuxForm {
    Q_OBJECT
public:
    explicit TForm2(SharedState& state, QWidget* parent = nullptr);

    ui::ImageView* Image1;
    ui::CheckBox* CheckBox1;
    ui::Button* Button12;

    // --- feed report: saving the report picture (defined in src/feedreport/TForm2_feedreport.cpp)
    TForm1* Form1 = nullptr;               // the main window: device name, input point, DVB-S2X setting
    void connectFeedReportHandlers(TForm1* mainWindow);
    void Image1Click();                    // also "Save ": saves without asking
    void Image1DblClick();                 // save as
    // --- end feed report

protected:
    void storePlace() override;
};
