#include "ui/TForm4.h"

#include "app/SharedState.h"
#include "ui/FormBuild.h"

using namespace ui;

namespace {
constexpr int kImageWidth = 480, kColumnX = 488, kColumnWidth = 100;
constexpr int kWidth = kColumnX + kColumnWidth + 8;  // fixed width
constexpr int kDesignHeight = 700;
}  // namespace

TForm4::TForm4(SharedState& state, QWidget* parent) : AuxForm(state, parent) {
    setObjectName("Form4");
    setWindowKind(this, WindowKind::StayOnTop,
                  "                                T R A N S P O N D E R S     S P E C T R U M ");
    setFixedWidth(kWidth);
    setMinimumHeight(300);

    Image1 = make<ImageView>(this, "Image1", 0, 0, kImageWidth, kDesignHeight);
    Image1->setCanvasSize(kImageWidth, kDesignHeight);
    Image2 = hidden(make<ImageView>(this, "Image2", 0, 0, kImageWidth, kDesignHeight));
    Image2->setCanvasSize(kImageWidth, kDesignHeight);

    const int x = kColumnX, w = kColumnWidth;
    Button3 = make<Button>(this, "Button3", x, 30, w, 26, "Start");
    Button5 = make<Button>(this, "Button5", x, 60, w, 26, "Start 100");
    Button6 = make<Button>(this, "Button6", x, 90, w, 26, "Stop");
    Button2 = make<Button>(this, "Button2", x, 120, w, 26, "Save");
    Button1 = hidden(make<Button>(this, "Button1", x, 400, w, 26, "Axes"));
    CheckBox1 = make<CheckBox>(this, "CheckBox1", x, 156, w, 22, "V+H  ");
    CheckBox2 = checked(make<CheckBox>(this, "CheckBox2", x, 182, w, 22, "Centre"));
    note(this, "Top, -dBm", x, 216, w);
    SpinEdit1 = makeSpin(this, "SpinEdit1", x, 236, 60, 22, -60, 60, 25);
    note(this, "Bottom, -dBm", x, 266, w);
    SpinEdit3 = makeSpin(this, "SpinEdit3", x, 286, 60, 22, -10, 100, 55);
    note(this, "Line width", x, 316, w);
    SpinEdit2 = makeSpin(this, "SpinEdit2", x, 336, 60, 22, 1, 10, 3);
    resize(kWidth, kDesignHeight);  // last: resizing fits the pictures, which must exist
}

void TForm4::fitToClient() {
    // The picture keeps the window's height.
    Image1->resize(kImageWidth, height());
    Image2->resize(kImageWidth, height());
}

void TForm4::storePlace() {
    // The whole frame, as placeFrame takes it back: the window opens where it was closed.
    const QRect frame = storedFrame(this);
    state_.TopTransponder = frame.y();
    state_.LeftTransponder = frame.x();
    state_.HeightTransponder = frame.height();
}
