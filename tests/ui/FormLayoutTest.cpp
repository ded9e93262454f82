// Layout checks of the six windows: they construct, controls sit inside their parents without
// overlapping, names resolve to exactly one control, design texts are exact, captions fit.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <ostream>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "app/SharedState.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/TForm3.h"
#include "ui/TForm4.h"
#include "ui/TForm6.h"
#include "FakeTunerDevice.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// Lets QString values be streamed straight into failure messages, such as the result of label() in
// the overlap and fit checks.
inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }

namespace {

// state and tuner are declared first, so they are constructed before the forms built from them and
// destroyed after them.
struct Windows {
    SharedState state;
    FakeTunerDevice tuner;
    std::unique_ptr<TForm1> form1 = std::make_unique<TForm1>(state, tuner);
    std::unique_ptr<TForm0> form0 = std::make_unique<TForm0>(state);
    std::unique_ptr<TForm4> form4 = std::make_unique<TForm4>(state);
    std::unique_ptr<TForm3> form3 = std::make_unique<TForm3>(state);
    std::unique_ptr<TForm2> form2 = std::make_unique<TForm2>(state);
    std::unique_ptr<TForm6> form6 = std::make_unique<TForm6>(state);

    // Header of each window's class, for the names of its control members.
    std::vector<std::pair<QWidget*, QString>> all() const {
        // The class name serves three purposes: it labels failures, it is the key into
        // stackingByWindow, and it names the header read by memberNames.
        return {{form1.get(), "TForm1"}, {form0.get(), "TForm0"}, {form4.get(), "TForm4"},
                {form3.get(), "TForm3"}, {form2.get(), "TForm2"}, {form6.get(), "TForm6"}};
    }
};

// One set of windows for all tests, destroyed before the application object goes.
std::unique_ptr<Windows> g_windows;
// TearDown runs once after all tests, so the shared windows live across every test in the program.
class WindowsEnvironment : public ::testing::Environment {
public:
    void TearDown() override { g_windows.reset(); }
};
// gtest takes ownership of the environment; this static initializer registers it before the tests
// run, and the returned pointer is not used otherwise.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new WindowsEnvironment);

// The windows are created lazily on first use rather than at static initialization, so they are
// only built once the application object exists.
Windows& windows() {
    if (!g_windows) g_windows = std::make_unique<Windows>();
    return *g_windows;
}

// Containers whose children are laid out by the form; other widgets' children are their internals.
bool isContainer(const QWidget* w) {
    // Only group boxes and ui::Panel are descended into; a spin box's line edit or a combo box's
    // popup are never checked for bounds or overlap.
    return qobject_cast<const QGroupBox*>(w) || qobject_cast<const ui::Panel*>(w);
}

// Only direct children are returned; non-widget objects such as timers fail the cast, and child
// widgets that are windows of their own are skipped.
std::vector<QWidget*> controlsOf(QWidget* parent) {
    std::vector<QWidget*> out;
    for (QObject* o : parent->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow()) out.push_back(w);
    return out;
}

// Names a widget in failure messages: its object name if it has one, otherwise its label text,
// e.g. <note "Level">; an unnamed non-label shows as <note "">.
QString label(const QWidget* w) {
    return w->objectName().isEmpty() ? QStringLiteral("<note \"%1\">").arg(qobject_cast<const QLabel*>(w)
                                                                            ? qobject_cast<const QLabel*>(w)->text()
                                                                            : QString())
                                     : w->objectName();
}

// Controls designed to lie on each other: a picture that other controls sit on, and stacks like a
// meter's frame, bar, marker and value text.
struct Stacking {
    // A background name may overlap any control; names inside a stack may only overlap names in
    // the same stack.
    std::set<QString> backgrounds;
    std::vector<std::set<QString>> stacks;
    // Symmetric in a and b. For example, in TForm3 Shape1 and Label4 are allowed because they
    // share a stack, while in TForm1 Shape21 and Shape22 are not, because they sit in different
    // stacks.
    bool allowed(const QString& a, const QString& b) const {
        if (backgrounds.count(a) || backgrounds.count(b)) return true;
        for (const auto& s : stacks)
            if (s.count(a) && s.count(b)) return true;
        return false;
    }
};

// Built once on the first call; a window with no entry here is checked with an empty Stacking, so
// none of its controls may overlap.
const std::map<QString, Stacking>& stackingByWindow() {
    static const std::map<QString, Stacking> m{
        {"TForm1", {{}, {{"Shape21", "Shape23", "Shape25"}, {"Shape22", "Shape24", "Shape26"}}}},
        {"TForm0", {{"Image1"}, {}}},
        {"TForm4", {{"Image1"}, {}}},
        {"TForm3", {{}, {{"Shape1", "Shape2", "Shape3", "Label3", "Label4"}}}},
    };
    return m;
}

void checkContainer(QWidget* form, QWidget* parent, const Stacking& stacking) {
    // Child geometry is relative to its parent, so the allowed area starts at 0,0; contains()
    // requires the whole child rectangle, not just part of it, to lie inside.
    const QRect inside(QPoint(0, 0), parent->size());
    const auto children = controlsOf(parent);
    for (QWidget* c : children) {
        EXPECT_TRUE(inside.contains(c->geometry()))
            << label(c) << " " << c->geometry().x() << "," << c->geometry().y() << " " << c->width() << "x"
            << c->height() << " leaves " << label(parent) << " (" << parent->width() << "x" << parent->height() << ")";
        // Nested containers are checked against the same window's Stacking, and overlaps are
        // compared only between siblings of the same parent.
        if (isContainer(c)) checkContainer(form, c, stacking);
    }
    // Every unordered pair of siblings is compared exactly once (j starts after i).
    for (size_t i = 0; i < children.size(); ++i) {
        QWidget* a = children[i];
        // isVisibleTo(form) looks at the hidden flags up to the form and not at whether the window
        // is shown, so this works on windows that are never shown; hidden controls are still
        // bounds-checked but never overlap-checked.
        if (!a->isVisibleTo(form)) continue;
        for (size_t j = i + 1; j < children.size(); ++j) {
            QWidget* b = children[j];
            if (!b->isVisibleTo(form) || stacking.allowed(a->objectName(), b->objectName())) continue;
            EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                << label(a) << " overlaps " << label(b) << " in " << label(parent);
        }
    }
}

TEST(FormLayout, ControlsLieInsideTheirParentsWithoutOverlapping) {
    for (auto [form, cls] : windows().all()) {
        SCOPED_TRACE(cls.toStdString());
        auto it = stackingByWindow().find(cls);
        // The main window's controls lie on its page (shown with scroll bars on a small screen).
        QWidget* root = form == windows().form1.get() ? windows().form1->Page : form;
        checkContainer(form, root, it == stackingByWindow().end() ? Stacking{} : it->second);
    }
    // The capability list is shown as soon as a device has started: it needs its own free place.
    TForm1& main = *windows().form1;
    // ListBox1 is hidden by design, which is checked in DesignStatesOfHiddenAndDisabledControls.
    // It is shown only for this check and hidden again, because every test shares the same
    // windows.
    main.ListBox1->setVisible(true);
    checkContainer(&main, main.Page, stackingByWindow().at("TForm1"));
    main.ListBox1->setVisible(false);
}

// At its default place (Left 0, Top 400 from the settings) the main window, title bar included,
// stays on a 1920 x 1080 screen.
TEST(FormLayout, MainWindowFitsAFullHdScreenAtItsDefaultPlace) {
    // With the default top of 400 and 40 for title and frame, the window height may be at most
    // 1080 − 400 − 40 = 640.
    const QSize s = windows().form1->size();
    constexpr int kDefaultTop = 400, kTitleAndFrame = 40;
    EXPECT_LE(s.width(), 1920);
    EXPECT_LE(kDefaultTop + s.height() + kTitleAndFrame, 1080);
    // The page has a fixed size; the window shows all of it and grows no larger.
    EXPECT_EQ(windows().form1->Page->minimumSize(), windows().form1->Page->maximumSize());
    EXPECT_EQ(windows().form1->maximumSize(), windows().form1->Page->size());
}

TEST(FormLayout, WindowKindsFollowTheDesign) {
    auto& w = windows();
    EXPECT_TRUE(w.form1->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(w.form1->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(w.form1->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(w.form0->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(w.form0->windowFlags() & Qt::WindowMinimizeButtonHint);
    // The spectrum window can be resized, so its minimum and maximum sizes must differ.
    EXPECT_NE(w.form0->minimumSize(), w.form0->maximumSize()) << "spectrum window is sizeable";
    // The four auxiliary windows stay on top, have a close button and have no minimise button.
    for (QWidget* f : std::initializer_list<QWidget*>{w.form4.get(), w.form3.get(), w.form2.get(), w.form6.get()}) {
        EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint) << f->objectName().toStdString();
        EXPECT_FALSE(f->windowFlags() & Qt::WindowMinimizeButtonHint) << f->objectName().toStdString();
        EXPECT_TRUE(f->windowFlags() & Qt::WindowCloseButtonHint) << f->objectName().toStdString();
    }
}

// Names of the control members declared in a form's header ("ui::Edit *Edit1, *Edit2;").
QStringList memberNames(const QString& cls) {
    // SKALVION_SOURCE_DIR must be a string literal so that it can be pasted in front of the path,
    // e.g. …/src/ui/TForm1.h for cls "TForm1".
    QFile f(QStringLiteral(SKALVION_SOURCE_DIR "/src/ui/%1.h").arg(cls));
    // EXPECT rather than ASSERT: if the file cannot be opened, the text is empty, no names are
    // found, and the count check in the caller reports it as well.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    const QString text = QString::fromUtf8(f.readAll());
    QStringList names;
    // Captures everything between "ui::Type *" and the semicolon, e.g. "Edit1, *Edit2" from
    // "ui::Edit *Edit1, *Edit2;". Pointers to non-ui:: types such as QTimer are not matched.
    static const QRegularExpression decl(R"(ui::\w+\s*\*\s*([^;]+);)");
    // Takes the first identifier in each comma-separated part, skipping a leading star: "*Edit2"
    // gives "Edit2".
    static const QRegularExpression name(R"(\*?\s*([A-Za-z]\w*))");
    for (auto m = decl.globalMatch(text); m.hasNext();) {
        const QString list = m.next().captured(1);
        for (const QString& part : list.split(','))
            if (auto n = name.match(part.trimmed()); n.hasMatch()) names << n.captured(1);
    }
    return names;
}

// Zero matches means no control carries the member's name; two or more means the name is
// ambiguous. findChildren searches all descendants, not only direct children.
TEST(FormNames, EveryMemberResolvesToExactlyOneControlOfThatName) {
    for (auto [form, cls] : windows().all()) {
        SCOPED_TRACE(cls.toStdString());
        const QStringList names = memberNames(cls);
        // A minimum of three names guards against the regular expressions quietly matching
        // nothing, which would otherwise let the loop pass without checking anything.
        EXPECT_GE(names.size(), 3) << "member declarations not found";
        for (const QString& n : names) {
            const auto found = form->findChildren<QObject*>(n);
            EXPECT_EQ(found.size(), 1) << n.toStdString();
        }
    }
}

// Objects without a name, and those whose name starts with qt_ (Qt's own internal children), are
// left out of the duplicate check.
TEST(FormNames, NamesAreUniqueWithinAWindow) {
    for (auto [form, cls] : windows().all()) {
        SCOPED_TRACE(cls.toStdString());
        QSet<QString> seen;
        for (QObject* o : form->findChildren<QObject*>()) {
            const QString n = o->objectName();
            if (n.isEmpty() || n.startsWith("qt_")) continue;
            EXPECT_FALSE(seen.contains(n)) << "duplicate " << n.toStdString();
            seen.insert(n);
        }
    }
}

TEST(FormNames, TimersOfTheMainWindowAreStoppedWithTheirIntervals) {
    auto& f = *windows().form1;
    // Intervals are in milliseconds; the last one, 1200000, is 20 minutes.
    const std::pair<QTimer*, int> timers[] = {{f.Timer2, 1000}, {f.Timer3, 500}, {f.Timer4, 100},
                                              {f.Timer5, 200}, {f.Timer6, 1200000}};
    for (auto [t, ms] : timers) {
        EXPECT_FALSE(t->isActive()) << t->objectName().toStdString();
        EXPECT_EQ(t->interval(), ms) << t->objectName().toStdString();
        // The lookup by name must return the member pointer itself, not another timer with the
        // same name.
        EXPECT_EQ(f.findChild<QTimer*>(t->objectName()), t);
    }
    EXPECT_TRUE(f.Timer4->isSingleShot());
}

// The caption is read from whichever property the control shows as its text. A type not listed
// here gives a null string.
QString captionOf(const QObject* o) {
    if (auto* w = qobject_cast<const QLineEdit*>(o)) return w->text();
    if (auto* w = qobject_cast<const QAbstractButton*>(o)) return w->text();
    if (auto* w = qobject_cast<const QLabel*>(o)) return w->text();
    if (auto* w = qobject_cast<const QGroupBox*>(o)) return w->title();
    if (auto* w = qobject_cast<const ui::Panel*>(o)) return w->text();
    if (auto* w = qobject_cast<const QComboBox*>(o)) return w->currentText();
    // A spin box's caption is its value in decimal, so the row "60" matches a value of 60.
    if (auto* w = qobject_cast<const QSpinBox*>(o)) return QString::number(w->value());
    if (auto* w = qobject_cast<const QAction*>(o)) return w->text();
    return {};
}

// A default QString is null while a "" literal is empty but not null, so {} skips the check,
// whereas "" would require an empty text.
struct Expect {
    const char* window;
    const char* name;
    QString caption;  // null: not checked
    QString hint;     // null: not checked
};

// Captions are compared exactly, including leading and trailing blanks, so padding in a design
// text counts as part of the text.
TEST(FormTexts, DesignCaptionsHintsAndValuesAreExact) {
    const Expect table[] = {
        {"TForm1", "Edit17", "  Status line", {}},
        {"TForm1", "GroupBox6", " Frequency, MHz   ", {}},
        {"TForm1", "GroupBox9", " Tuning / Style  ", {}},
        {"TForm1", "GroupBox13", " Style / Tuning  ", {}},
        {"TForm1", "GroupBox10", "    Blind  Scan                    ", {}},
        {"TForm1", "GroupBox8", " Content ", {}},
        {"TForm1", "GroupBox1", " Level, % ", {}},
        {"TForm1", "GroupBox11", " Symbol Rate, kS/s        Auto", {}},
        {"TForm1", "ComboBox7", "Custom ", "   Friquency   Band"},
        {"TForm1", "ComboBox5", "        Seleckt  device  ---> ", "Choose  device"},
        {"TForm1", "Edit23", " 11034000", {}},
        {"TForm1", "Edit9", " 9750000", {}},
        {"TForm1", "Edit2", " Astra 4A  &  SES 5", "SAT name"},
        {"TForm1", "Edit18", " 0.84m  Inverto Black Ultra", {}},
        {"TForm1", "Edit20", " -45.0", {}},
        {"TForm1", "Edit6", " -50.0", {}},
        {"TForm1", "Edit21", " -51.0", {}},
        {"TForm1", "Edit19", " 1.00", {}},
        {"TForm1", "Edit22", " 69.0", "Steps / °"},
        {"TForm1", "Button38", "  Spectrum   ", "Registration of spectrum"},
        {"TForm1", "Button66", "   STOP  ", {}},
        {"TForm1", "Button48", " FineTune ", {}},
        {"TForm1", "Button49", "Beam Pattern",
         QStringLiteral("Constructing an antenna pattern\u00A0 controlled by DiSEqC-1.2 positioner")},
        {"TForm1", "Label10", " LO1                ", "Auto Correction LO1"},
        {"TForm1", "Label29", "LO2                  ", "Auto Correction LO2"},
        {"TForm1", "Label38", QString(24, ' '), {}},
        {"TForm1", "Label39", "TS.ts,  Mbt ", {}},
        {"TForm1", "CheckBox3", "RF threshold               Noise", {}},
        {"TForm1", "CheckBox31", "  MHz x0.1", "Values of band and step are divided on 10"},
        {"TForm1", "CheckBox54", "Expand RX band ", "Expands signal search range by three times"},
        {"TForm1", "CheckBox30", " Continuing 22kHz ", {}},
        {"TForm1", "RadioGroup1", " Frequency step, MHz ",
         "RF spectrum in steps of 1, 3, 6 MHz or HR spectrum in steps of dF kHz"},
        {"TForm1", "RadioGroup2", "  Smoothing, x dF  ", {}},
        {"TForm1", "Edit4", "E0", QStringLiteral("Значение для вывода (hex)")},
        {"TForm1", "SpinEdit1", "1", " Antenna position number ( 0,  1 - 255)"},
        {"TForm1", "SpinEdit3", "60", "Number of  I/Q  points in the constellation"},
        {"TForm1", "SpinEdit21", "60", "Time of regstred / show program"},
        {"TForm1", "SpinEdit20", "84", "Aperture, cm"},
        {"TForm1", "Shape26", {}, "Max RF.  $13 Click to reset"},
        {"TForm1", "Button57", QStringLiteral("Show Program №"), QStringLiteral("Show Program № from TS.ts file")},
        {"TForm1", "Button25", "\"Paper diagram\"", {}},
        {"TForm1", "ComboBox10", " Auto ", {}},
        {"TForm1", "ComboBox3", "0 - No", {}},
        {"TForm0", "Button7", " STOP", {}},
        {"TForm0", "Button5", "Blindscan", {}},
        {"TForm0", "RF", "RF       ", {}},
        {"TForm0", "CheckBox11", "Transp. ", {}},
        {"TForm0", "SpinEdit1", "25", "Move maximum"},
        {"TForm0", "SpinEdit5", "12750", "End of visualization, MHz"},
        {"TForm0", "TrackBar2", {}, "Set threshold of scan"},
        {"TForm0", "StopProces1", "Go to Finish", {}},
        {"TForm4", "CheckBox1", "V+H  ", {}},
        {"TForm4", "SpinEdit3", "55", {}},
        {"TForm4", "Button5", "Start 100", {}},
        {"TForm2", "Button12", "Save ", {}},
        {"TForm2", "CheckBox1", "Auto", "Show analysis of I/Q"},
        {"TForm6", "SpinEdit1", "28", {}},
        {"TForm6", "SpinEdit2", "1", {}},
    };
    // Maps each class name to its window, so that table rows can name their window as a string.
    std::map<QString, QWidget*> byClass;
    for (auto [form, cls] : windows().all()) byClass[cls] = form;
    for (const Expect& e : table) {
        SCOPED_TRACE(std::string(e.window) + "." + e.name);
        // findChild searches the whole window by name; a missing control makes ASSERT return from
        // the test body, so the rows after it are not checked.
        QObject* o = byClass.at(e.window)->findChild<QObject*>(e.name);
        ASSERT_NE(o, nullptr);
        if (!e.caption.isNull()) {
            EXPECT_EQ(captionOf(o), e.caption);
        }
        if (!e.hint.isNull()) {
            // Hints are tooltips, which only widgets carry, so a row with a hint must name a
            // widget and not a QAction.
            auto* w = qobject_cast<QWidget*>(o);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->toolTip(), e.hint);
        }
    }
}

TEST(FormTexts, WindowCaptionsKeepTheirBlanks) {
    auto& w = windows();
    // Titles are compared with every blank, since the blanks space out and position the caption.
    EXPECT_EQ(w.form1->windowTitle(), "   S K A L V I O N  ");
    EXPECT_EQ(w.form0->windowTitle(), "     D V B - S 2      S P E C T R U M ");
    EXPECT_EQ(w.form4->windowTitle(), "T R A N S P O N D E R S     S P E C T R U M ");
    EXPECT_EQ(w.form3->windowTitle(), "  S N R ,  dB         ");
    EXPECT_EQ(w.form2->windowTitle(), "   F E E D     R E P O R T");
    EXPECT_EQ(w.form6->windowTitle(),
              "                                                   B E A M      P A T T E R N");
}

// The transponders window is 480 pixels wide: its caption, without the blanks that centred it on a
// wide title bar, fits beside the window manager's icon and buttons (about 150 pixels) and is not cut.
TEST(FormTexts, NarrowWindowsCaptionFitsItsTitleBar) {
    auto& w = windows();
    const QString title = w.form4->windowTitle();
    EXPECT_FALSE(title.startsWith(QLatin1Char(' ')));
    // The font Qt provides for MDI subwindow title bars is used to measure the text; the window
    // must be wider than text plus 150, e.g. less than 480 − 150 = 330 pixels of text.
    const QFontMetrics titleFont(QApplication::font("QMdiSubWindowTitleBar"));
    EXPECT_LT(titleFont.horizontalAdvance(title) + 150, w.form4->width()) << title.toStdString();
}

TEST(FormTexts, ListsHoldTheirDesignItems) {
    auto& f = *windows().form1;
    // The last item sits at index count − 1: 14 for 15 items, 33 for 34 items.
    EXPECT_EQ(f.ComboBox7->count(), 15);
    EXPECT_EQ(f.ComboBox7->itemText(14), "X ext  7.25-8.45 GHz");
    EXPECT_EQ(f.ComboBox10->count(), 34);
    EXPECT_EQ(f.ComboBox10->itemText(33), " 256APSK_L (DVB-S2X)");
    EXPECT_EQ(f.ComboBox3->count(), 17);
    EXPECT_EQ(f.ComboBox4->count(), 201);
    EXPECT_EQ(f.ComboBox5->count(), 10);
    EXPECT_EQ(f.RadioGroup1->items(), QStringList({"1", "3", "6", "dF"}));
    // Index 2 is "6" in the list above, so the design's step is 6 MHz.
    EXPECT_EQ(f.RadioGroup1->itemIndex(), 2);
    EXPECT_EQ(f.ComboBox9->itemText(3), "None");
    const QStringList popup{"Jump to Frequency", "Feed Report", "Dynamic Spectrum",
                            "Tune to Frequency", "Set Options", "Go to Finish"};
    QStringList actual;
    // Separators are actions too, with empty text; that is where the "" in the expected tail comes
    // from.
    for (QAction* a : windows().form0->PopupMenu1->actions()) actual << a->text();
    // The described items first, in their order; the analyser's after a separator.
    EXPECT_EQ(actual.mid(0, popup.size()), popup);
    EXPECT_EQ(actual.mid(popup.size()), QStringList({"", "Marker here", "Peak", "Next peak left", "Next peak right",
                                                     "Clear markers", "Whole band", "Clear hold", "Save trace"}));
}

TEST(FormTexts, DesignStatesOfHiddenAndDisabledControls) {
    auto& f = *windows().form1;
    // isVisibleTo(&f) is false when the control or any ancestor up to the form has been hidden,
    // which is the design state checked here.
    for (QWidget* w : std::initializer_list<QWidget*>{f.ListBox1, f.Button66, f.Panel2, f.Panel4, f.Image3,
                                                      f.Button34, f.Button67, f.Button68, f.CheckBox18,
                                                      f.CheckBox36, f.CheckBox30, f.Button59, f.Button50,
                                                      f.Button7, f.RadioGroup2, f.Shape9})
        EXPECT_FALSE(w->isVisibleTo(&f)) << w->objectName().toStdString();
    EXPECT_FALSE(f.Button51->isEnabled());
    EXPECT_FALSE(f.ComboBox6->isEnabled());
    EXPECT_TRUE(f.CheckBox15->isChecked());
    EXPECT_TRUE(f.CheckBox5->isChecked());
    EXPECT_TRUE(f.RadioButton2->isChecked());
    auto& s = *windows().form0;
    for (QWidget* w : std::initializer_list<QWidget*>{s.Button7, s.Label1, s.Memo1, s.Memo2, s.Panel1, s.Image2})
        EXPECT_FALSE(w->isVisibleTo(&s)) << w->objectName().toStdString();
    // The threshold slider runs from 250 to 650 and is vertical.
    EXPECT_EQ(s.TrackBar2->minimum(), 250);
    EXPECT_EQ(s.TrackBar2->maximum(), 650);
    EXPECT_EQ(s.TrackBar2->orientation(), Qt::Vertical);
}

// Width the widget needs around its text: check or radio indicator, push-button margins.
int chromeWidth(const QWidget* w) {
    // Pixel metrics are asked with the widget itself, so the result follows that widget's own
    // style.
    const QStyle* st = w->style();
    if (qobject_cast<const QCheckBox*>(w))
        return st->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
               st->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
    if (qobject_cast<const QRadioButton*>(w))
        return st->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w) +
               st->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, w);
    // The button margin is counted once for each side of the text.
    if (qobject_cast<const QPushButton*>(w)) return 2 * st->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w);
    // Labels need no extra space around their text.
    return 0;
}

TEST(FormTexts, CaptionsFitTheirControls) {
    for (auto [form, cls] : windows().all()) {
        SCOPED_TRACE(cls.toStdString());
        for (QWidget* w : form->findChildren<QWidget*>()) {
            QString text;
            // Tool buttons are left out; check boxes and radio buttons pass here as
            // QAbstractButton and get their indicator width from chromeWidth.
            if (auto* b = qobject_cast<QAbstractButton*>(w); b && !qobject_cast<QToolButton*>(w)) {
                text = b->text();
            } else if (auto* l = qobject_cast<QLabel*>(w)) {
                text = l->text();
            } else {
                continue;
            }
            // need = text advance in the widget's own font + chrome; the control must be at least
            // that wide.
            const int need = QFontMetrics(w->font()).horizontalAdvance(text) + chromeWidth(w);
            EXPECT_LE(need, w->width()) << label(w) << " \"" << text << "\"";
        }
    }
}

}  // namespace

namespace {

// Closing an auxiliary window hides it and keeps its place in the shared state; the close is
// accepted so that quitting the application is never vetoed by a hidden window.
TEST(AuxWindows, ClosingHidesTheWindowAndKeepsItsPlace) {
    // Windows local to this test, with their own SharedState, so closing and moving them leaves
    // the shared windows and their state untouched.
    SharedState state;
    TForm0 spectrum(state);
    TForm4 transponders(state);
    TForm3 board(state);
    TForm2 feed(state);
    // setGeometry sets the client area; the platform frame is added around it, which is why the
    // saved sizes below are only required to be at least these values.
    spectrum.setGeometry(110, 120, 900, 500);
    transponders.setGeometry(130, 140, transponders.width(), 640);
    board.setGeometry(150, 160, 800, board.height());
    feed.move(170, 180);
    int closing = 0;
    // Only the spectrum window's closing() is connected, so one close of it gives a count of 1.
    QObject::connect(&spectrum, &ui::AuxForm::closing, [&] { ++closing; });
    // close() returns true when the close was accepted; the window must then be hidden.
    for (QWidget* w : std::initializer_list<QWidget*>{&spectrum, &transponders, &board, &feed}) {
        w->show();
        EXPECT_TRUE(w->close()) << w->objectName().toStdString();
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    }
    // For a top-level widget, x() and y() are the frame's position, so positions and frame sizes
    // in Places all describe the outer frame.
    EXPECT_EQ(state.Places.LeftSpectr, spectrum.x());
    EXPECT_EQ(state.Places.TopSpectr, spectrum.y());
    EXPECT_EQ(closing, 1);
    // Sizes are kept as the whole frame's (the platform's frame adds to the client's 900 x 500).
    EXPECT_EQ(state.Places.WidthSpectr, spectrum.frameGeometry().width());
    EXPECT_EQ(state.Places.HeightSpectr, spectrum.frameGeometry().height());
    // At least 900, because the frame can only add to the client width; without a frame the two
    // would be equal.
    EXPECT_GE(state.Places.WidthSpectr, 900);
    EXPECT_EQ(state.Places.LeftTransponder, transponders.x());
    EXPECT_EQ(state.Places.HeightTransponder, transponders.frameGeometry().height());
    EXPECT_GE(state.Places.HeightTransponder, 640);
    EXPECT_EQ(state.Places.TopTablo, board.y());
    EXPECT_EQ(state.Places.WidthTablo, board.frameGeometry().width());
    EXPECT_GE(state.Places.WidthTablo, 800);
    EXPECT_EQ(state.Places.LeftFeedReport, feed.x());
    EXPECT_EQ(state.Places.TopFeedReport, feed.y());
    // Hidden, not destroyed: the windows can be shown again.
    spectrum.show();
    EXPECT_TRUE(spectrum.isVisible());
}

// The spectrum picture and the browser panel follow the window's client size; resized() follows.
TEST(AuxWindows, SpectrumPictureFillsTheResizedWindow) {
    SharedState state;
    TForm0 spectrum(state);
    int resized = 0;
    QObject::connect(&spectrum, &ui::AuxForm::resized, [&] { ++resized; });
    spectrum.show();
    spectrum.resize(700, 450);
    // Lets pending events from the show and resize be handled before the geometry is read.
    QApplication::processEvents();
    EXPECT_EQ(spectrum.Image1->geometry(), spectrum.rect());
    EXPECT_EQ(spectrum.Panel1->geometry(), spectrum.rect());
    // The view grows and shrinks with the window, but its canvas stays 1920 x 1080 whatever the
    // window size.
    EXPECT_EQ(spectrum.Image1->canvas().size(), QSize(1920, 1080)) << "the painter's bitmap keeps its size";
    // At least once, because both show and resize may report a resize.
    EXPECT_GE(resized, 1);
}

// Radio group: a pick from code is silent, a user's pick reports clicked().
TEST(Controls, RadioGroupReportsOnlyTheUsersPick) {
    ui::RadioGroup group;
    group.setItems({"1", "3", "6", "dF"}, 4);
    int clicks = 0;
    QObject::connect(&group, &ui::RadioGroup::clicked, [&] { ++clicks; });
    // Choosing an item from code changes the index without emitting clicked().
    group.setItemIndex(3);
    EXPECT_EQ(group.itemIndex(), 3);
    EXPECT_EQ(clicks, 0);
    group.button(1)->click();
    EXPECT_EQ(group.itemIndex(), 1);
    EXPECT_EQ(clicks, 1);
    // Clicking the item that is already chosen still reports, so every user click counts, even
    // when it changes nothing.
    group.button(1)->click();  // the chosen item again
    EXPECT_EQ(clicks, 2);
    // -1 leaves no item chosen.
    group.setItemIndex(-1);
    EXPECT_EQ(group.itemIndex(), -1);
}

// Edit: keyPress comes before the key changes the text, keyUp after it.
TEST(Controls, EditReportsKeyPressBeforeAndKeyUpAfterTheChange) {
    ui::Edit edit;
    edit.setText("1103");
    edit.setCursorPosition(4);
    QStringList seen;
    // The handlers read edit.text() when the signal fires, so each record shows the text as it was
    // at that moment.
    QObject::connect(&edit, &ui::Edit::keyPress, [&](int key, const QString& text) {
        seen << QStringLiteral("press %1 %2 %3").arg(key).arg(text, edit.text());
    });
    QObject::connect(&edit, &ui::Edit::keyUp, [&](int key, Qt::KeyboardModifiers m) {
        seen << QStringLiteral("up %1 %2%3").arg(key).arg(edit.text(), m & Qt::KeypadModifier ? " pad" : "");
    });
    // Events are sent straight to the widget, so no focus or shown window is needed.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_4, Qt::NoModifier, "4");
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_4, Qt::NoModifier, "4");
    QApplication::sendEvent(&edit, &press);
    QApplication::sendEvent(&edit, &release);
    QKeyEvent padPress(QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier, "5");
    QKeyEvent padRelease(QEvent::KeyRelease, Qt::Key_5, Qt::KeypadModifier, "5");
    QApplication::sendEvent(&edit, &padPress);
    QApplication::sendEvent(&edit, &padRelease);
    // The press sees "1103" and the release sees "11034"; only the keypad key carries
    // KeypadModifier, so only its release is marked "pad".
    EXPECT_EQ(seen, QStringList({QStringLiteral("press %1 4 1103").arg(int(Qt::Key_4)),
                                 QStringLiteral("up %1 11034").arg(int(Qt::Key_4)),
                                 QStringLiteral("press %1 5 11034").arg(int(Qt::Key_5)),
                                 QStringLiteral("up %1 110345 pad").arg(int(Qt::Key_5))}));
}

// ImageView: the picture is shown 1:1, so mouse positions are picture pixels.
TEST(Controls, ImageViewReportsMousePositionsInPicturePixels) {
    ui::ImageView view;
    view.resize(300, 200);
    // The canvas is much larger than the 300 x 200 view, and positions must come back unscaled.
    view.setCanvasSize(1920, 1080);
    QList<QPoint> clicks, doubles, rights;
    QObject::connect(&view, &ui::ImageView::clicked, [&](int x, int y) { clicks << QPoint(x, y); });
    QObject::connect(&view, &ui::ImageView::doubleClicked, [&](int x, int y) { doubles << QPoint(x, y); });
    QObject::connect(&view, &ui::ImageView::rightClicked, [&](int x, int y) { rights << QPoint(x, y); });
    // On release the button state is NoButton, because the button has already been let go; the
    // global position is mapped from the same local point.
    auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButton b) {
        QMouseEvent e(type, QPointF(p), view.mapToGlobal(QPointF(p)), b, type == QEvent::MouseButtonRelease ? Qt::NoButton : b,
                      Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    };
    send(QEvent::MouseButtonPress, {40, 30}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {40, 30}, Qt::LeftButton);
    // This double click has no press before it, so it reports only doubleClicked, and the single
    // click count stays at the one from the earlier press and release.
    send(QEvent::MouseButtonDblClick, {41, 31}, Qt::LeftButton);
    send(QEvent::MouseButtonPress, {50, 60}, Qt::RightButton);
    send(QEvent::MouseButtonRelease, {50, 60}, Qt::RightButton);
    EXPECT_EQ(clicks, QList<QPoint>({{40, 30}}));
    EXPECT_EQ(doubles, QList<QPoint>({{41, 31}}));
    EXPECT_EQ(rights, QList<QPoint>({{50, 60}}));
    EXPECT_EQ(view.canvas().size(), QSize(1920, 1080));
}

// A double click is one click and one double click: the release that ends it runs no click handler
// (a spectrum double click would jump back to the clicked frequency, a feed report would save twice).
TEST(Controls, ImageViewDoubleClickIsOneClickAndOneDoubleClick) {
    using T = QEvent::Type;
    // The event sequences follow what a double click delivers: press, release, press, double
    // click, release.
    struct Case {
        const char* name;
        std::vector<std::pair<T, QPoint>> events;  // left button
        int clicks, doubles;
    };
    const QPoint a(40, 30), b(41, 31), c(90, 80);
    const std::vector<Case> cases = {
        {"single click", {{T::MouseButtonPress, a}, {T::MouseButtonRelease, a}}, 1, 0},
        {"double click", {{T::MouseButtonPress, a}, {T::MouseButtonRelease, a}, {T::MouseButtonPress, b},
                          {T::MouseButtonDblClick, b}, {T::MouseButtonRelease, b}}, 1, 1},
        {"double click, then a click",
         {{T::MouseButtonPress, a}, {T::MouseButtonRelease, a}, {T::MouseButtonPress, b}, {T::MouseButtonDblClick, b},
          {T::MouseButtonRelease, b}, {T::MouseButtonPress, c}, {T::MouseButtonRelease, c}}, 2, 1},
    };
    for (const Case& k : cases) {
        ui::ImageView view;
        view.resize(300, 200);
        int clicks = 0, doubles = 0;
        QPoint lastClick;
        // The comma operator both counts the click and records where it happened.
        QObject::connect(&view, &ui::ImageView::clicked, [&](int x, int y) { ++clicks, lastClick = QPoint(x, y); });
        QObject::connect(&view, &ui::ImageView::doubleClicked, [&](int, int) { ++doubles; });
        for (const auto& [type, p] : k.events) {
            QMouseEvent e(type, QPointF(p), view.mapToGlobal(QPointF(p)), Qt::LeftButton,
                          type == T::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&view, &e);
        }
        EXPECT_EQ(clicks, k.clicks) << k.name;
        EXPECT_EQ(doubles, k.doubles) << k.name;
        if (clicks > 0) {
            // Seven events is the case with a trailing click, whose last click is at c. Otherwise
            // the only click must be the first one at a, so the release at b that ends a double
            // click reported nothing.
            EXPECT_EQ(lastClick, k.events.size() == 7 ? c : a) << k.name;
        }
    }
}

}  // namespace
