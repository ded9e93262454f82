#include "ui/TForm0.h"

#include "app/SharedState.h"
#include "feedreport/FeedPainter.h"
#include "ui/FormBuild.h"
#include "ui/MeasurementGuard.h"

using namespace ui;

namespace {
// Design client area and the plot margins the painter uses.
constexpr int kWidth = 1462, kHeight = 599;
constexpr int kPlotLeft = 40, kPlotTop = 30, kPlotRight = kWidth - 45, kPlotBottom = kHeight - 37;
}  // namespace

TForm0::~TForm0() = default;

TForm0::TForm0(SharedState& state, QWidget* parent) : AuxForm(state, parent) {
    setObjectName("Form0");
    setWindowKind(this, WindowKind::Sizeable, "     D V B - S 2      S P E C T R U M ");
    setMinimumSize(590, 410);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // The picture (1920 x 1080) fills the client area; the overlay lies on it while a scan runs.
    Image1 = make<ImageView>(this, "Image1", 0, 0, kWidth, kHeight);
    Image1->setCanvasSize(1920, 1080);
    Image1->setContextMenuPolicy(Qt::CustomContextMenu);
    Image2 = hidden(make<ImageView>(this, "Image2", 0, 0, kWidth, kHeight));
    Image2->setCanvasSize(1920, 1080);
    Image3 = hidden(make<ImageView>(this, "Image3", 4, 4, 20, 40));
    Image3->setCanvasSize(20, 40);
    Image4 = hidden(make<ImageView>(this, "Image4", 28, 4, 42, 35));
    Image4->setCanvasSize(42, 35);
    // The small pictures the feed report draws beside its header and its title.
    paintHeaderIcon(Image4->canvas());
    paintTitleIcon(Image3->canvas());

    buildTopMargin();
    buildScaleAndThreshold();

    // Text panes and the browser panel, hidden until used.
    Memo1 = hidden(make<Memo>(this, "Memo1", kPlotLeft, kPlotTop, 500, kPlotBottom - kPlotTop));
    Memo2 = hidden(make<Memo>(this, "Memo2", kPlotLeft + 510, kPlotTop, 700, kPlotBottom - kPlotTop));
    Panel1 = hidden(make<Panel>(this, "Panel1", 0, 0, kWidth, kHeight));
    Edit22 = make<Edit>(Panel1, "Edit22", 4, 4, kWidth - 80, 22, "https://www.openstreetmap.org/");
    Button47 = make<Button>(Panel1, "Button47", kWidth - 72, 3, 66, 24, "GO");
    WebBrowser1 = make<WebBrowser>(Panel1, "WebBrowser1", 0, 30, kWidth, kHeight - 30);

    // Painting helpers: hidden buttons, and the hidden controls whose events repaint.
    Button1 = hidden(make<Button>(this, "Button1", kPlotLeft + 100, kPlotTop + 4, 60, 24, "Clean"));
    Button4 = hidden(make<Button>(this, "Button4", kPlotLeft + 164, kPlotTop + 4, 60, 24, "Paint"));
    ComboBox1 = hidden(makeCombo(this, "ComboBox1", kPlotLeft + 228, kPlotTop + 4, 80, 22, {}, -1));
    CheckBox2 = hidden(make<CheckBox>(this, "CheckBox2", kPlotLeft + 312, kPlotTop + 4, 24, 22));
    CheckBox3 = hidden(make<CheckBox>(this, "CheckBox3", kPlotLeft + 340, kPlotTop + 4, 24, 22));
    CheckBox4 = hidden(make<CheckBox>(this, "CheckBox4", kPlotLeft + 368, kPlotTop + 4, 24, 22));
    CheckBox6 = hidden(make<CheckBox>(this, "CheckBox6", kPlotLeft + 396, kPlotTop + 4, 24, 22));
    SpinEdit2 = hidden(makeSpin(this, "SpinEdit2", kPlotLeft + 424, kPlotTop + 4, 50, 22, 0, 5, 1));

    buildPopupMenu();
    resize(kWidth, kHeight);  // last: resizing fits the pictures, which must exist
}

// The top margin: scan and scale commands, the analyser's controls, caption and "Save" with its options.
void TForm0::buildTopMargin() {
    // Top margin, left part: scan and scale commands.
    Button5 = make<Button>(this, "Button5", kPlotLeft, 3, 84, 24, "Blindscan");
    Button7 = hidden(make<Button>(this, "Button7", kPlotLeft, 3, 84, 24, " STOP"));
    setTextColor(Button7, Qt::red);
    setActsDuringMeasurement(Button7);  // the scan's STOP acts while it runs
    Button12 = make<Button>(this, "Button12", kPlotLeft + 88, 3, 80, 24, "Autosize");
    CheckBox1 = make<CheckBox>(this, "CheckBox1", kPlotLeft + 172, 4, 60, 22, "Auto", "Auto scale");
    // Guided scan: candidates from the registered curve instead of the sweep; the settings file
    // checks it (on when the file has no value yet).
    FromSpectrum = make<CheckBox>(this, "FromSpectrum", kPlotLeft + 236, 4, 118, 22, "From spectrum",
                                  "Search each carrier the registered spectrum shows, once");
    Label2 = make<Label>(this, "Label2", kPlotLeft + 358, 6, 90, 18, " K=0");

    // Top margin, middle: the analyser's hold traces and live sweep.
    const int holdX = kPlotLeft + 450;
    MaxHold = make<CheckBox>(this, "MaxHold", holdX, 4, 46, 22, "Max", "Max-hold trace");
    MinHold = make<CheckBox>(this, "MinHold", holdX + 46, 4, 44, 22, "Min", "Min-hold trace");
    AvgHold = make<CheckBox>(this, "AvgHold", holdX + 90, 4, 44, 22, "Avg", "Average of the last sweeps");
    AvgSweeps = makeSpin(this, "AvgSweeps", holdX + 134, 4, 40, 22, 2, 64, 8, "Sweeps the average is taken over");
    Live = make<CheckBox>(this, "Live", holdX + 180, 4, 46, 22, "Live", "Register the visible span again and again");
    LiveSweeps = makeSpin(this, "LiveSweeps", holdX + 226, 4, 48, 22, 0, 9999, 0,
                          "Sweeps of the live sweep (0 = until unchecked)");
    setActsDuringMeasurement(Live);  // unchecking it ends the live sweep
    for (QWidget* w : std::initializer_list<QWidget*>{MaxHold, MinHold, AvgHold}) setActsDuringMeasurement(w);

    // Top margin, right part: caption and the save command with its options.
    const int saveX = kWidth - 600;
    Edit1 = make<Edit>(this, "Edit1", holdX + 280, 4, saveX - holdX - 284, 22, {}, "Caption of spectrum");
    Button3 = make<Button>(this, "Button3", saveX, 3, 56, 24, "Save", "Save in JPG-file");
    CheckBox8 = checked(make<CheckBox>(this, "CheckBox8", saveX + 60, 4, 64, 22, "Terms"));
    CheckBox10 = checked(make<CheckBox>(this, "CheckBox10", saveX + 126, 4, 68, 22, "Spectr"));
    RF = checked(make<CheckBox>(this, "RF", saveX + 196, 4, 80, 22, "RF       "));
    CheckBox11 = make<CheckBox>(this, "CheckBox11", saveX + 278, 4, 76, 22, "Transp. ");
    CheckBox12 = make<CheckBox>(this, "CheckBox12", saveX + 356, 4, 64, 22, "Clean");
    CheckBox13 = checked(make<CheckBox>(this, "CheckBox13", saveX + 422, 4, 52, 22, "JPG"));
    Button2 = make<Button>(this, "Button2", saveX + 476, 3, 92, 24, "CleanTransp");
}

// The level and frequency scales and the threshold slider with its line.
void TForm0::buildScaleAndThreshold() {
    // Scale: top and bottom level (dB below 0 dBm) at the left, view range and step below the plot.
    SpinEdit1 = makeSpin(this, "SpinEdit1", 0, kPlotTop - 3, 40, 22, 0, 0, 25, "Move maximum");
    SpinEdit3 = makeSpin(this, "SpinEdit3", 0, kPlotBottom - 30, 40, 22, 0, 0, 65, "Move minimum");
    SpinEdit4 = makeSpin(this, "SpinEdit4", kPlotLeft, kPlotBottom + 12, 70, 22, 0, 0, 10700,
                         "Start of visualization, MHz");
    SpinEdit6 = makeSpin(this, "SpinEdit6", kWidth / 2 - 130, kPlotBottom + 12, 64, 22, 0, 0, 1000,
                         "Frequency step, kHz");
    SpinEdit5 = makeSpin(this, "SpinEdit5", kPlotRight - 70, kPlotBottom + 12, 70, 22, 0, 0, 12750,
                         "End of visualization, MHz");

    // Threshold: vertical slider at the right (position = 10 x dB below 0 dBm) and its line.
    TrackBar2 = make<TrackBar>(this, "TrackBar2", kPlotRight + 26, kPlotTop - 10, 18, kPlotBottom - kPlotTop + 20,
                               {}, "Set threshold of scan");
    TrackBar2->setOrientation(Qt::Vertical);
    TrackBar2->setTickPosition(QSlider::NoTicks);
    TrackBar2->setInvertedAppearance(true);  // larger value = lower level = further down
    TrackBar2->setRange(250, 650);
    TrackBar2->setValue(450);
    Shape2 = makeShape(this, "Shape2", kPlotLeft, 296, kPlotRight - kPlotLeft - 12, 1, Shape::Rectangle,
                       QColor(255, 0, 255), QColor(255, 0, 255), "Threshold of Blindscan, dBm");
    Shape2->setPenWidth(0);
    Shape2->setBrushStyle(Qt::Dense4Pattern);
    Shape3 = hidden(makeShape(this, "Shape3", kPlotLeft, kPlotTop + 1, 2, kPlotBottom - kPlotTop, Shape::Rectangle,
                              QColor(230, 230, 210), QColor(230, 230, 210), "Band of analysis"));
    Shape1 = hidden(makeShape(this, "Shape1", kPlotLeft, kPlotTop, 22, 2, Shape::Rectangle, Qt::blue, Qt::blue));
    Label1 = hidden(make<Label>(this, "Label1", kPlotLeft + 10, kPlotTop + 10, 110, 30));
    setFontOf(Label1, "Tahoma", 7);
}

// PopupMenu1 on the plot: the spectrum commands, then the analyser's items.
void TForm0::buildPopupMenu() {
    PopupMenu1 = new QMenu(this);
    // A running blind scan or HR walk is steered from the plot: the popup's jump and "Go to Finish",
    // a click on the plot and the threshold slider act while it runs.
    setActsDuringMeasurement(PopupMenu1);
    setActsDuringMeasurement(Image1);
    setActsDuringMeasurement(TrackBar2);
    PopupMenu1->setObjectName("PopupMenu1");
    JumptoFrequency1 = addMenuItem(PopupMenu1, "JumptoFrequency1", "Jump to Frequency");
    FeedReport1 = addMenuItem(PopupMenu1, "FeedReport1", "Feed Report");
    DynamicSpectrum1 = addMenuItem(PopupMenu1, "DynamicSpectrum1", "Dynamic Spectrum");
    TunetoFrequency1 = addMenuItem(PopupMenu1, "TunetoFrequency1", "Tune to Frequency");
    SetOptions1 = addMenuItem(PopupMenu1, "SetOptions1", "Set Options");
    StopProces1 = addMenuItem(PopupMenu1, "StopProces1", "Go to Finish");
    PopupMenu1->addSeparator();
    MarkerHere1 = addMenuItem(PopupMenu1, "MarkerHere1", "Marker here");
    Peak1 = addMenuItem(PopupMenu1, "Peak1", "Peak");
    NextPeakLeft1 = addMenuItem(PopupMenu1, "NextPeakLeft1", "Next peak left");
    NextPeakRight1 = addMenuItem(PopupMenu1, "NextPeakRight1", "Next peak right");
    ClearMarkers1 = addMenuItem(PopupMenu1, "ClearMarkers1", "Clear markers");
    WholeBand1 = addMenuItem(PopupMenu1, "WholeBand1", "Whole band");
    ClearHold1 = addMenuItem(PopupMenu1, "ClearHold1", "Clear hold");
    SaveTrace1 = addMenuItem(PopupMenu1, "SaveTrace1", "Save trace");
}

void TForm0::fitToClient() {
    // The picture widgets and the browser panel fill the client area; the painter's bitmap keeps
    // its own size (1920 x 1080), so the controls over the margins are placed by FormResize.
    Image1->setGeometry(rect());
    Image2->setGeometry(rect());
    Panel1->setGeometry(rect());
    Edit22->setGeometry(4, 4, width() - 80, 22);
    Button47->setGeometry(width() - 72, 3, 66, 24);
    WebBrowser1->setGeometry(0, 30, width(), height() - 30);
}

void TForm0::storePlace() {
    state_.Places.TopSpectr = storedFrame(this).y();
    state_.Places.LeftSpectr = storedFrame(this).x();
    state_.Places.HeightSpectr = storedFrame(this).height();
    state_.Places.WidthSpectr = storedFrame(this).width();
}

void TForm0::showScale(int32_t topDb, int32_t bottomDb, int32_t stepKhz) {
    const QSignalBlocker b1(SpinEdit1), b3(SpinEdit3);
    SpinEdit1->setValue(topDb);
    SpinEdit3->setValue(bottomDb);
    showStep(stepKhz);
}

void TForm0::showStep(int32_t stepKhz) {
    const QSignalBlocker block(SpinEdit6);
    SpinEdit6->setValue(stepKhz);
}

void TForm0::showThresholdRange(int minimum, int maximum) {
    const QSignalBlocker block(TrackBar2);
    TrackBar2->setRange(minimum, maximum);
}

void TForm0::placeScaleControls(int plotLeft, int plotTop, int plotRight, int plotBottom, int clientWidth) {
    SpinEdit1->move(SpinEdit1->x(), plotTop - 3);
    SpinEdit3->move(SpinEdit3->x(), plotBottom - 10);
    SpinEdit4->move(plotLeft, plotBottom + 12);
    SpinEdit6->move(clientWidth / 2 - 130, plotBottom + 12);
    SpinEdit5->move(plotRight - 70, plotBottom + 12);
    TrackBar2->setGeometry(plotRight + 28, plotTop - 10, TrackBar2->width(), plotBottom - plotTop + 20);
    Shape2->resize(plotRight - plotLeft + 35, Shape2->height());
}

void TForm0::showCursorReadout(const QString& text, int x, int y, const QColor& background, bool leftOfMouse) {
    QPalette pal = Label1->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, QColor(255 - background.red(), 255 - background.green(), 255 - background.blue()));
    Label1->setAutoFillBackground(true);
    Label1->setPalette(pal);
    QFont font = Label1->font();
    font.setPointSize(7);
    Label1->setFont(font);
    Label1->setText(text);
    Label1->adjustSize();
    Label1->move(leftOfMouse ? x - Label1->width() - 4 : x + 4, y - 35);
    Label1->show();
    Label1->raise();
}
