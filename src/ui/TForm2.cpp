/*
 * Builds the fixed 940 x 620 stay-on-top feed report window: the report picture starts hidden, and
 * the "Auto" box and "Save " button sit in the strip below it.
 */
#include "ui/TForm2.h"

#include "app/SharedState.h"
#include "ui/FormBuild.h"

using namespace ui;

TForm2::TForm2(SharedState& state, QWidget* parent) : AuxForm(state, parent) {
    setObjectName("Form2");
    setWindowKind(this, WindowKind::StayOnTop, "   F E E D     R E P O R T");
    // The whole report picture stays visible, with the command row below it.
    setFixedSize(940, 620);
    Image1 = hidden(make<ImageView>(this, "Image1", 0, 0, 940, 587));
    Image1->setCanvasSize(940, 587);
    CheckBox1 = make<CheckBox>(this, "CheckBox1", 745, 592, 56, 22, "Auto", "Show analysis of I/Q");
    Button12 = make<Button>(this, "Button12", 805, 591, 80, 26, "Save ");
}

void TForm2::storePlace() {
    // Only the position is kept, because the constructor fixes the size.
    state_.Places.TopFeedReport = y();
    state_.Places.LeftFeedReport = x();
}
