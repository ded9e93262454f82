/*
 * Builds the beam pattern window, a fixed stay-on-top form 480 pixels wide. The 480 x 734 chart
 * picture fills the top, with two small hidden pictures over it. A 58-pixel strip below holds the
 * title box and one row of spin edits, check boxes and the Save button. Each resized signal runs
 * FormResize, which keeps Image4 at the same distance above the chart's lower edge and takes the
 * keyboard focus off any control. storePlace stores nothing.
 */
#include "ui/TForm6.h"

#include "ui/FormBuild.h"

using namespace ui;

namespace {
constexpr int kChartWidth = 480, kChartHeight = 734;
}

TForm6::TForm6(SharedState& state, QWidget* parent) : AuxForm(state, parent) {
    setObjectName("Form6");
    setWindowKind(this, WindowKind::StayOnTop,
                  "                                                   B E A M      P A T T E R N");
    setFixedSize(kChartWidth, kChartHeight + 58);

    Image1 = make<ImageView>(this, "Image1", 0, 0, kChartWidth, kChartHeight);
    Image1->setCanvasSize(kChartWidth, kChartHeight);
    Image3 = hidden(make<ImageView>(this, "Image3", 200, 400, 64, 48));
    Image3->setCanvasSize(64, 48);
    // y = 734 - 35 - 60 = 639. FormResize recomputes this from the canvas height in the same way.
    Image4 = hidden(make<ImageView>(this, "Image4", 8, kChartHeight - 35 - 60, 42, 35));
    Image4->setCanvasSize(42, 35);

    const int y = kChartHeight + 4;
    Edit1 = make<Edit>(this, "Edit1", 4, y, kChartWidth - 8, 22);
    SpinEdit1 = makeSpin(this, "SpinEdit1", 4, y + 28, 54, 22, 0, 0, 28);
    SpinEdit3 = makeSpin(this, "SpinEdit3", 62, y + 28, 54, 22, 0, 0, 50);
    CheckBox1 = checked(make<CheckBox>(this, "CheckBox1", 122, y + 28, 60, 22, "Auto"));
    note(this, "Line  width", 188, y + 30, 74);
    SpinEdit2 = makeSpin(this, "SpinEdit2", 264, y + 28, 46, 22, 1, 7, 1);
    CheckBox2 = hidden(make<CheckBox>(this, "CheckBox2", 316, y + 28, 56, 22, "Add"));
    Button3 = make<Button>(this, "Button3", kChartWidth - 84, y + 27, 80, 24, "Save");
    connect(this, &AuxForm::resized, this, [this] { FormResize(); });
}

void TForm6::FormResize() {
    // Uses the canvas height rather than the widget height, so it matches the constructor's
    // placement.
    Image4->move(Image4->x(), Image1->canvas().height() - 35 - 60);
    if (QWidget* f = focusWidget()) f->clearFocus();
}

void TForm6::storePlace() {
    // The settings keep no place for this window: Timer4 places it at each start.
}
