#include "ui/TForm1.h"

#include <QCloseEvent>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/SharedState.h"
#include "spectrum/SpectrumContext.h"
#include "ui/FormBuild.h"
#include "ui/MeasurementGuard.h"
#include "ui/StylePictures.h"

using namespace ui;

namespace {
// The settings place the window at Top 400 by default: with its title bar it must still end on a
// 1080-pixel screen.
constexpr int kClientWidth = 1420, kClientHeight = 614;

QTimer* makeTimer(QObject* owner, const char* name, int intervalMs, bool singleShot = false) {
    auto* t = new QTimer(owner);
    t->setObjectName(QString::fromLatin1(name));
    t->setInterval(intervalMs);
    t->setSingleShot(singleShot);
    return t;
}
}  // namespace

TForm1::TForm1(SharedState& state, TunerDevice& tuner, QWidget* parent)
    : QWidget(parent),
      Tuner(tuner),
      spectrumData_(std::make_unique<SpectrumContext>()),
      SpectrumData(*spectrumData_),
      state_(state) {
    setObjectName("Form1");
    // The group boxes' frame, read before the first of them is painted.
    preloadGroupBoxFrame();
    setWindowKind(this, WindowKind::Main, "   S K A L V I O N  ");
    Page = new QWidget;
    Page->setObjectName("MainPage");
    Page->setFixedSize(kClientWidth, kClientHeight);

    buildSatellite();
    buildTuning();
    buildOptions();
    buildSpectrum();
    buildDish();
    buildStream();
    buildStatus();
    // The option panel and the feed picture cover the controls beneath them when shown.
    Panel2->raise();
    Panel4->raise();
    Image3->raise();
    buildWindowsMenu();
    PageScroll = new QScrollArea(this);
    PageScroll->setObjectName("PageScroll");
    PageScroll->setFrameShape(QFrame::NoFrame);
    PageScroll->setWidget(Page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageScroll);
    // The whole page and no more; less where the screen is smaller.
    setMaximumSize(kClientWidth, kClientHeight);
    resize(kClientWidth, kClientHeight);
    // The stops of the registration, of a lock search and of the positioner act while a measurement runs.
    for (QWidget* stop : {static_cast<QWidget*>(Button66), static_cast<QWidget*>(Button63), static_cast<QWidget*>(Button8)})
        setActsDuringMeasurement(stop);

    // All stopped at design; the deferred start-up timer fires once.
    Timer3 = makeTimer(this, "Timer3", 500);
    Timer2 = makeTimer(this, "Timer2", 1000);
    Timer4 = makeTimer(this, "Timer4", 100, true);
    Timer5 = makeTimer(this, "Timer5", 200);
    Timer6 = makeTimer(this, "Timer6", 1200000);
}

// The relay's stream thread, the spectrum's data and the board's window end with the window.
TForm1::~TForm1() = default;

QString TForm1::programFile(const QString& name) const { return state_.Paths.ProgramDir + "/" + name; }

void TForm1::setStatus(const QString& text) {
    state_.Device.StatusLine = text;
    Edit17->setText(text);
}

void TForm1::noteDroppedInput() {
    setStatus(QStringLiteral(" A measurement is running: only STOP acts now, the click was not taken "));
}

void TForm1::buildStatus() {
    Edit17 = make<Edit>(Page, "Edit17", 8, 584, kClientWidth - 16, 22, "  Status line");
    // Capability table, below the meters; shown once a device has started.
    ListBox1 = hidden(make<ListBox>(Page, "ListBox1", 634, 326, 440, 250, {}, "Click on List to STOP recording TS"));
}

void TForm1::buildWindowsMenu() {
    // At the right end of the status line's row: the status line is shortened by the button's width.
    Edit17->resize(Edit17->width() - 104, Edit17->height());
    WindowsMenu = new QToolButton(Page);
    WindowsMenu->setObjectName("WindowsMenu");
    WindowsMenu->setText("Windows");
    WindowsMenu->setToolTip("Open or bring forward a window");
    WindowsMenu->setPopupMode(QToolButton::InstantPopup);
    WindowsMenu->setGeometry(kClientWidth - 104, 584, 96, 22);
    auto* menu = new QMenu(WindowsMenu);
    menu->setObjectName("WindowsMenuList");
    ShowSpectrumWindow = addMenuItem(menu, "ShowSpectrumWindow", "Spectrum");
    ShowSnrBoard = addMenuItem(menu, "ShowSnrBoard", "SNR board");
    ShowFeedReportWindow = addMenuItem(menu, "ShowFeedReportWindow", "Feed report");
    ShowBeamPatternWindow = addMenuItem(menu, "ShowBeamPatternWindow", "Beam pattern");
    ShowTranspondersWindow = addMenuItem(menu, "ShowTranspondersWindow", "Transponders spectrum");
    ShowSignalLogWindow = addMenuItem(menu, "ShowSignalLogWindow", "Signal log");
    WindowsMenu->setMenu(menu);
}

void TForm1::closeEvent(QCloseEvent* e) {
    Q_EMIT closing();
    e->accept();
}
