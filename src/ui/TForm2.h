// Feed report window: the report picture Image1 (940 x 587, hidden until the first result; a click
// saves it, a double click saves it under a chosen name) and, below it, "Auto" and "Save ". Its
// handlers are the feed report controller's (feedreport/FeedReportController.h).
#pragma once

#include "ui/FormBase.h"

class TForm2 : public ui::AuxForm {
    Q_OBJECT
public:
    explicit TForm2(SharedState& state, QWidget* parent = nullptr);

    ui::ImageView* Image1;
    ui::CheckBox* CheckBox1;
    ui::Button* Button12;

protected:
    void storePlace() override;
};
