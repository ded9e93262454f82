#include "ui/TForm4.h"

#include "app/SharedState.h"
#include "ui/FormBuild.h"

using namespace ui;

namespace {
// The picture fills the client, 480 pixels wide (a 496-pixel window with its frame); the controls
// sit on it: the buttons in the strip above the plot (which starts 30 pixels down), the scale's top
// and bottom at the picture's left corners, as on the spectrum window.
constexpr int kImageWidth = 480;
constexpr int kDesignHeight = 700;
constexpr int kStripY = 3, kStripH = 24;
}  // namespace

TForm4::TForm4(SharedState& state, QWidget* parent) : AuxForm(state, parent) {
    setObjectName("Form4");
    // The caption's leading blanks centred it in a wide title bar; on this 496-pixel window the window
    // manager cut the caption with them to "TRAN...NDERS SPECTRUM", so the title starts at its text.
    setWindowKind(this, WindowKind::StayOnTop, "T R A N S P O N D E R S     S P E C T R U M ");
    setFixedWidth(kImageWidth);
    setMinimumHeight(300);

    Image1 = make<ImageView>(this, "Image1", 0, 0, kImageWidth, kDesignHeight);
    Image1->setCanvasSize(kImageWidth, kDesignHeight);
    Image2 = hidden(make<ImageView>(this, "Image2", 0, 0, kImageWidth, kDesignHeight));
    Image2->setCanvasSize(kImageWidth, kDesignHeight);

    const int y = kStripY, h = kStripH;
    SpinEdit1 = makeSpin(this, "SpinEdit1", 0, y, 38, h, -60, 60, 25);
    SpinEdit1->setToolTip(QStringLiteral("Top, -dBm"));
    Button3 = make<Button>(this, "Button3", 42, y, 48, h, "Start");
    Button5 = make<Button>(this, "Button5", 92, y, 72, h, "Start 100");
    Button6 = make<Button>(this, "Button6", 166, y, 44, h, "Stop");
    Button2 = make<Button>(this, "Button2", 212, y, 44, h, "Save");
    Button1 = hidden(make<Button>(this, "Button1", 212, y, 44, h, "Axes"));
    CheckBox1 = make<CheckBox>(this, "CheckBox1", 260, y, 58, h, "V+H  ");
    CheckBox2 = checked(make<CheckBox>(this, "CheckBox2", 320, y, 68, h, "Centre"));
    SpinEdit2 = makeSpin(this, "SpinEdit2", 392, y, 44, h, 1, 10, 3);
    SpinEdit2->setToolTip(QStringLiteral("Line width"));
    SpinEdit3 = makeSpin(this, "SpinEdit3", 0, kDesignHeight - kBottomSpinRise, 38, h, -10, 100, 55);
    SpinEdit3->setToolTip(QStringLiteral("Bottom, -dBm"));
    resize(kImageWidth, kDesignHeight);  // last: resizing fits the pictures, which must exist
}

void TForm4::fitToClient() {
    // The picture keeps the window's height.
    Image1->resize(kImageWidth, height());
    Image2->resize(kImageWidth, height());
    SpinEdit3->move(0, height() - kBottomSpinRise);
}

void TForm4::storePlace() {
    // The whole frame, as placeFrame takes it back: the window opens where it was closed.
    const QRect frame = storedFrame(this);
    state_.Places.TopTransponder = frame.y();
    state_.Places.LeftTransponder = frame.x();
    state_.Places.HeightTransponder = frame.height();
}
