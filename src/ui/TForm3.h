// SNR board: a large SNR number Label1 with the frequency and polarization Label2 to its right, and
// below them the level bar: frame Shape1, bar Shape2, value Label3, marker Shape3 (hidden) and the
// average RF text Label4. The board's FormResize (tuner code) scales fonts and places everything
// from the window width; the design below is its layout for the design width.
#pragma once

#include "ui/FormBase.h"

class TForm3 : public ui::AuxForm {
    Q_OBJECT
public:
    explicit TForm3(SharedState& state, QWidget* parent = nullptr);

    ui::Label *Label1, *Label2, *Label3, *Label4;
    ui::Shape *Shape1, *Shape2, *Shape3;

protected:
    void storePlace() override;
};
