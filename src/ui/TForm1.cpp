#include "ui/TForm1.h"

#include "app/SharedState.h"
#include "ui/FormBuild.h"

using namespace ui;

namespace {
constexpr int kClientWidth = 1420, kClientHeight = 770;

QTimer* makeTimer(QObject* owner, const char* name, int intervalMs, bool singleShot = false) {
    auto* t = new QTimer(owner);
    t->setObjectName(QString::fromLatin1(name));
    t->setInterval(intervalMs);
    t->setSingleShot(singleShot);
    return t;
}
}  // namespace

TForm1::TForm1(SharedState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName("Form1");
    setWindowKind(this, WindowKind::Main, "   S K A L V I O N  ");
    setFixedSize(kClientWidth, kClientHeight);

    buildSatellite();
    buildTuning();
    buildOptions();
    buildSpectrum();
    buildDish();
    buildStream();
    buildStatus();

    // All stopped at design; the deferred start-up timer fires once.
    Timer3 = makeTimer(this, "Timer3", 500);
    Timer2 = makeTimer(this, "Timer2", 1000);
    Timer4 = makeTimer(this, "Timer4", 100, true);
    Timer5 = makeTimer(this, "Timer5", 200);
    Timer6 = makeTimer(this, "Timer6", 1200000);
}

void TForm1::buildStatus() {
    Edit17 = make<Edit>(this, "Edit17", 8, 584, kClientWidth - 16, 22, "  Status line");
    Edit17->setReadOnly(true);
    // Capability table; shown once a device has started.
    ListBox1 = hidden(make<ListBox>(this, "ListBox1", 8, 612, kClientWidth - 16, 150, {},
                                    "Click on List to STOP recording TS"));
}
