/*
 * Builds the SNR board, a stay-on-top window with a pale yellow background. A large navy SNR label
 * and a smaller green label sit above a level bar. The bar is a grey-framed white rectangle
 * holding a thin red bar, a value label, a hidden red marker and a red text label at its right
 * end. Everything is placed for a 680-pixel width. storePlace saves the stored frame's position
 * and width.
 */
#include "ui/TForm3.h"

#include "app/SharedState.h"
#include "ui/FormBuild.h"

using namespace ui;

namespace {
// Design width: the bar frame, the marker and the right-hand label are placed from it.
constexpr int kWidth = 680;
}

TForm3::TForm3(SharedState& state, QWidget* parent) : AuxForm(state, parent) {
    setObjectName("Form3");
    setWindowKind(this, WindowKind::StayOnTop, "  S N R ,  dB         ");
    setMinimumWidth(220);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, rgb(250, 250, 230));
    setPalette(pal);

    const QColor text = rgb(0, 128, 0);
    Label1 = make<Label>(this, "Label1", 4, 0, 470, 200, " ");
    Label1->setFont([] {
        QFont f("Arial");
        f.setPixelSize(160);
        return f;
    }());
    setTextColor(Label1, QColor(0, 0, 128));
    Label2 = make<Label>(this, "Label2", 480, 120, 196, 64, " ");
    Label2->setFont([] {
        QFont f("Arial");
        f.setPixelSize(40);
        return f;
    }());
    setTextColor(Label2, text);

    Shape1 = makeShape(this, "Shape1", 2, 204, kWidth - 10, 40, Shape::Rectangle, Qt::white, Qt::gray);
    // The bar starts 2 pixels wide, 4 pixels inside the frame's left and top edges (6 vs 2, 208 vs
    // 204).
    Shape2 = makeShape(this, "Shape2", 6, 208, 2, 32, Shape::Rectangle, rgb(255, 0, 5), rgb(255, 0, 5));
    Label3 = make<Label>(this, "Label3", 14, 209, 60, 30, " ");
    // The marker's right edge is at 664 + 4 = 668, 4 pixels inside the frame's right edge at 2 +
    // 670 = 672.
    Shape3 = hidden(makeShape(this, "Shape3", kWidth - 16, 208, 4, 32, Shape::Rectangle, Qt::red, Qt::red));
    Label4 = make<Label>(this, "Label4", kWidth - 90, 209, 76, 30, " ");
    setTextColor(Label4, Qt::red);
    resize(kWidth, 204 + 66);  // height follows the bar: frame top + 66
}

void TForm3::storePlace() {
    state_.Places.TopTablo = storedFrame(this).y();
    state_.Places.LeftTablo = storedFrame(this).x();
    state_.Places.WidthTablo = storedFrame(this).width();
}
