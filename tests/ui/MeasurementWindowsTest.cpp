// The whole program under virtual time: what a long measurement does to the other controls (clicks
// dropped, only STOP acts, the meters run again afterwards) and how a closed window comes back.
#include <gtest/gtest.h>

#include <QAction>
#include <QMouseEvent>
#include <QTest>

#include "FastProgram.h"
#include "report/SignalLogController.h"
#include "ui/SignalLogWindow.h"
#include "QStringPrint.h"
#include "app/SharedState.h"
#include "ui/MeasurementGuard.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/TForm3.h"
#include "ui/TForm4.h"
#include "ui/TForm6.h"
#include "spectrum/RegistrationController.h"

namespace {

// A user's click as the window system delivers it: queued, handled when the program next looks at its
// events (a measurement does so at its steps).
void postClick(QWidget* w) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            w, new QMouseEvent(type, at, w->mapToGlobal(at), Qt::LeftButton,
                               type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
}

TEST(MeasurementRuns, TheMetersRunAgainAfterEachMeasurement) {
    struct Case {
        const char* button;
        bool getLockFirst;  // Get Lock stops the meter timers; "Show" asks for them
    };
    const Case cases[] = {
        {"Button32", false},  // Feed Report: before, the meters stayed stopped
        {"Button49", false},  // Beam Pattern
        {"Button48", false},  // FineTune
        {"Button49", true},   // before: stopped at the start, so not started again
    };
    FastProgram p;
    TForm1& f = p.program->form1;
    for (const Case& c : cases) {
        f.Button13->click();  // Set Channel starts the meters
        f.CheckBox50->setChecked(true);
        if (!f.Timer2->isActive()) f.Button36->click();  // the SNR board and its timer
        if (c.getLockFirst) f.Button62->click();
        ASSERT_EQ(f.Timer2->isActive(), !c.getLockFirst) << c.button;
        f.findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
        EXPECT_TRUE(f.Timer3->isActive()) << c.button;
        EXPECT_TRUE(f.Timer2->isActive()) << c.button;
    }
}

TEST(MeasurementRuns, OnlyStopActsWhileARegistrationRunsAndOtherClicksAreDroppedWithANote) {
    FastProgram p;
    TForm1& f = p.program->form1;
    SharedState& s = p.program->state;
    f.RadioGroup1->setItemIndex(2);  // 6 MHz steps
    p.program->registration->RadioGroup1Click();
    QStringList lines;
    QObject::connect(f.Edit17, &QLineEdit::textChanged, [&lines](const QString& t) { lines << t; });
    // A click on "Set Channel" while the registration runs: before, it ran in the middle of it.
    const int32_t tunedBefore = s.Tuning.TunedFreq;
    s.Tuning.TunedFreq = -1;
    postClick(f.Button13);
    f.Button38->click();
    EXPECT_EQ(s.Tuning.TunedFreq, -1) << "Set Channel ran during the registration";
    EXPECT_TRUE(lines.contains(QStringLiteral(" A measurement is running: only STOP acts now, the click was not taken ")))
        << lines.join('|').toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(s.Tuning.TunedFreq, -1) << "the click was queued and ran afterwards";
    s.Tuning.TunedFreq = tunedBefore;

    // STOP still acts: the registration ends at once.
    postClick(f.Button66);
    f.Button38->click();
    EXPECT_EQ(s.Stops.StopFlag, 1);
    // After the measurement a click acts again.
    f.Button13->click();
    EXPECT_EQ(s.Tuning.TunedFreq, s.Tuning.TransponderFreqKhz / 1000);
}

// A running blind scan or HR walk is steered from the spectrum window: the popup (jump, "Go to Finish"),
// a click on the plot and the threshold slider act like its STOP; its other buttons wait.
TEST(MeasurementRuns, ThePlotItsPopupAndTheThresholdSliderSteerARunningScan) {
    FastProgram p;
    TForm0& f0 = p.program->form0;
    const QWidget* acting[] = {f0.PopupMenu1, f0.Image1, f0.TrackBar2, f0.Button7};
    for (const QWidget* w : acting) EXPECT_TRUE(ui::actsDuringMeasurement(w)) << w->objectName().toStdString();
    EXPECT_FALSE(ui::actsDuringMeasurement(f0.Button12));  // "Autosize"
    EXPECT_FALSE(ui::actsDuringMeasurement(f0.Button5));   // "Blindscan"
}

TEST(WindowsMenu, EachClosedWindowComesBack) {
    FastProgram p;
    Program& pr = *p.program;
    TForm1& f = pr.form1;
    struct Case {
        QAction* action;
        QWidget* window;
    };
    const Case cases[] = {
        {f.ShowSpectrumWindow, &pr.form0},     {f.ShowSnrBoard, &pr.form3},
        {f.ShowFeedReportWindow, &pr.form2},   {f.ShowBeamPatternWindow, &pr.form6},
        {f.ShowTranspondersWindow, &pr.form4}, {f.ShowSignalLogWindow, pr.signalLog->window()},
    };
    for (const Case& c : cases) {
        c.window->close();
        ASSERT_FALSE(c.window->isVisible()) << c.window->objectName().toStdString();
        c.action->trigger();
        EXPECT_TRUE(c.window->isVisible()) << c.window->objectName().toStdString();
    }
    EXPECT_TRUE(f.Timer2->isActive());  // the board shows its meter
    EXPECT_EQ(f.WindowsMenu->objectName(), QStringLiteral("WindowsMenu"));
}

// "Spectrum", "Paint" and "Standard" show their result: before, they drew into the closed window.
TEST(WindowsMenu, ACommandThatDrawsOnTheSpectrumShowsItsWindow) {
    FastProgram p;
    TForm1& f = p.program->form1;
    TForm0& spectrum = p.program->form0;
    f.RadioGroup1->setItemIndex(2);
    p.program->registration->RadioGroup1Click();
    for (const char* button : {"Button38", "Button15", "Button17"}) {
        spectrum.close();
        f.findChild<QPushButton*>(QString::fromLatin1(button))->click();
        EXPECT_TRUE(spectrum.isVisible()) << button;
    }
}

}  // namespace
