// Window places under a real window manager (run by run_under_wm.sh on a virtual X screen with
// openbox): the settings keep each window's whole frame, title bar included, and the program puts the
// frame back there, inside the screen, without creeping at close and reopen.
#include <gtest/gtest.h>

#include <QScreen>

#include "ProgramRun.h"
#include "config/FrequencyPlanController.h"
#include "config/IniFile.h"
#include "report/SignalLogController.h"
#include "ui/SignalLogWindow.h"

namespace {

// The window manager frames a window some time after it is mapped.
bool waitForFrame(QWidget* w) {
    if (!QTest::qWaitForWindowExposed(w, 5000)) return false;
    for (int i = 0; i < 250; ++i) {
        if (w->frameGeometry().height() > w->height()) return true;
        QTest::qWait(20);
    }
    return false;
}

// Settles the window manager's moves after a show.
void settle() { QTest::qWait(300); }

// On a loaded machine the window manager may still be framing or moving a window after settle():
// waits up to 5 s for the frame's top left to become `want` (the caller's check then reports what it is).
void waitForFrameAt(QWidget& w, const QPoint& want) {
    (void)QTest::qWaitFor([&] { return w.frameGeometry().topLeft() == want; }, 5000);
}

QString place(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

TEST(WindowPlaceUnderAWindowManager, FramesGoWhereStoredAndStayOverCloseAndReopen) {
    ProgramDir dir;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    IniFile ini;
    ini.writeInteger("FORM", "Top", 60);
    ini.writeInteger("FORM", "Left", 0);
    ini.writeInteger("FORM", "TopSpectr", 0);
    ini.writeInteger("FORM", "LeftSpectr", 10);
    ini.writeInteger("FORM", "WidthSpectr", std::min(900, area.width()));
    ini.writeInteger("FORM", "TopTablo", 0);
    ini.writeInteger("FORM", "LeftTablo", 100);
    ini.writeInteger("FORM", "WidthTablo", 600);
    ini.save(dir.ini());
    QRect firstSpectrum, firstMain;
    for (int run = 0; run < 2; ++run) {
        ProgramRun program(dir);
        TForm0& spectrum = program.program->form0;
        ASSERT_TRUE(waitForFrame(&program.f())) << "no window manager frames the windows";
        ASSERT_TRUE(waitForFrame(&spectrum));
        settle();
        waitForFrameAt(spectrum, QPoint(10, 0));
        waitForFrameAt(program.f(), QPoint(0, 60));
        // The stored place is the frame's: before, the client went there and the title bar above it,
        // off the screen at top 0, and every run moved the window down by a title bar.
        EXPECT_EQ(spectrum.frameGeometry().topLeft(), QPoint(10, 0)) << run << ": " << place(spectrum.frameGeometry()).toStdString();
        EXPECT_EQ(program.f().frameGeometry().topLeft(), QPoint(0, 60)) << run;
        // The second run puts every window where the first left it. Its clients are compared: Qt does
        // not always learn a frame again on a loaded machine, while the client's place tells the same.
        if (run == 0) {
            firstSpectrum = spectrum.geometry();
            firstMain = program.f().geometry();
        } else {
            (void)QTest::qWaitFor([&] { return spectrum.geometry() == firstSpectrum && program.f().geometry() == firstMain; }, 5000);
            EXPECT_EQ(spectrum.geometry(), firstSpectrum) << place(spectrum.geometry()).toStdString();
            EXPECT_EQ(program.f().geometry(), firstMain) << place(program.f().geometry()).toStdString();
        }

        // The SNR board, closed and opened three times, comes back at the same place. (Qt may not learn
        // the frame again after a re-show; the client's place then tells the same.)
        TForm3& board = program.program->form3;
        QPoint firstClient;
        for (int i = 0; i < 3; ++i) {
            program.f().Button36->click();
            ASSERT_TRUE(i == 0 ? waitForFrame(&board) : QTest::qWaitForWindowExposed(&board, 5000)) << run << "/" << i;
            settle();
            if (i == 0) waitForFrameAt(board, QPoint(100, 0));
            if (i == 0) {
                EXPECT_EQ(board.frameGeometry().topLeft(), QPoint(100, 0)) << run << ": " << place(board.frameGeometry()).toStdString();
                firstClient = board.geometry().topLeft();
            } else {
                EXPECT_EQ(board.geometry().topLeft(), firstClient) << run << "/" << i;
            }
            board.close();
            QTest::qWait(50);
        }
    }
}

TEST(WindowPlaceUnderAWindowManager, EveryTitleBarStaysOnTheScreenWhateverTheSettings) {
    ProgramDir dir;
    IniFile ini;
    ini.writeInteger("FORM", "Top", 5000);
    ini.writeInteger("FORM", "Left", -3000);
    ini.writeInteger("FORM", "TopSpectr", -200);
    ini.writeInteger("FORM", "HeightSpectr", 5000);
    ini.writeInteger("FORM", "WidthSpectr", 9000);
    ini.writeInteger("FORM", "TopTablo", -100);
    ini.writeInteger("FORM", "LeftTablo", 99999);
    ini.save(dir.ini());
    ProgramRun run(dir);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    run.f().Button36->click();
    for (QWidget* w : QList<QWidget*>{&run.f(), &run.program->form0, &run.program->form3}) {
        ASSERT_TRUE(waitForFrame(w)) << w->objectName().toStdString();
        settle();
        const QRect frame = w->frameGeometry();
        // The title bar (the frame's top strip down to the client) lies inside the available area.
        const QRect titleBar(frame.topLeft(), QSize(frame.width(), w->geometry().top() - frame.top()));
        const std::string where = w->objectName().toStdString() + " frame " + place(frame).toStdString() + " area " +
                                  place(area).toStdString();
        EXPECT_TRUE(area.contains(titleBar.topLeft())) << where;
        // The whole bar where the window fits the screen (the main window has a fixed size of 1420
        // pixels and is wider than a 1366-pixel screen).
        if (frame.width() <= area.width()) {
            EXPECT_TRUE(area.contains(titleBar.topRight())) << where;
        }
    }
}

// A first start (no settings file) on either screen: the spectrum window above the main window, the
// two not overlapping; choosing a band and "Apply" leave the main window's controls in view; the
// auxiliary windows open inside the screen, each at a place of its own. Before, the spectrum window
// (top 0, 450 high) reached over the main window (top 400), "Apply" raised it over the main window's
// top row, and the other windows all opened at the top-left corner.
TEST(WindowPlaceUnderAWindowManager, AFirstStartLaysTheWindowsOutWithoutOverlap) {
    ProgramDir dir;
    ProgramRun run(dir);
    TForm1& main = run.f();
    TForm0& spectrum = run.program->form0;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_TRUE(waitForFrame(&main));
    ASSERT_TRUE(waitForFrame(&spectrum));
    settle();
    // On a loaded machine the window manager may still be moving the frames after settle().
    (void)QTest::qWaitFor([&] {
        return !spectrum.frameGeometry().intersects(main.frameGeometry()) && area.contains(spectrum.frameGeometry()) &&
               area.contains(main.frameGeometry());
    }, 5000);
    EXPECT_FALSE(spectrum.frameGeometry().intersects(main.frameGeometry()))
        << "spectrum " << place(spectrum.frameGeometry()).toStdString() << " main " << place(main.frameGeometry()).toStdString();
    // On a full HD screen the main window shows its whole page (no scroll bars).
    if (area.height() >= 1080) {
        (void)QTest::qWaitFor([&] { return main.size() == main.Page->size(); }, 5000);
        EXPECT_EQ(main.size(), main.Page->size()) << place(main.geometry()).toStdString();
    }
    for (QWidget* w : QList<QWidget*>{&main, &spectrum})
        EXPECT_TRUE(area.contains(w->frameGeometry())) << w->objectName().toStdString() << " " << place(w->frameGeometry()).toStdString();

    auto shown = [](QWindow* w) { return w ? w->objectName().toStdString() : std::string("a frame"); };
    const QPoint row = main.Page->mapToGlobal(QPoint(40, 20));  // the satellite row, top left
    for (int step = 0; step < 2; ++step) {
        if (step == 0) {
            main.ComboBox7->setCurrentIndex(1);  // a band, as the user picks it
            run.program->frequencyPlan->ComboBox7Click();
        } else {
            main.Button45->click();  // "Apply"
        }
        settle();
        EXPECT_EQ(QGuiApplication::topLevelAt(row), main.windowHandle()) << step << ": " << shown(QGuiApplication::topLevelAt(row));
    }

    // The auxiliary windows from the "Windows" menu.
    main.ShowSnrBoard->trigger();
    main.ShowFeedReportWindow->trigger();
    main.ShowBeamPatternWindow->trigger();
    main.ShowTranspondersWindow->trigger();
    QList<QWidget*> aux{&run.program->form3, &run.program->form2, &run.program->form6, &run.program->form4};
    for (QWidget* w : aux) ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 5000)) << w->objectName().toStdString();
    settle();
    QList<QPoint> corners;
    for (QWidget* w : aux) {
        const QRect f = w->frameGeometry();
        EXPECT_TRUE(area.contains(f.topLeft()) && area.contains(f.topRight())) << w->objectName().toStdString() << " " << place(f).toStdString();
        EXPECT_FALSE(corners.contains(f.topLeft())) << w->objectName().toStdString() << " opened over another at " << place(f).toStdString();
        corners << f.topLeft();
    }
    // On a full HD screen no first place covers the main window's positioner STOP (it ends a beam pattern
    // or a fine tune): the feed report leaves the dish column free. A smaller screen has no such place
    // for the feed report.
    for (QWidget* stop : area.height() >= 1080 ? QList<QWidget*>{main.Button8} : QList<QWidget*>{}) {
        const QRect button(stop->mapToGlobal(QPoint(0, 0)), stop->size());
        for (QWidget* w : aux)
            EXPECT_FALSE(w->frameGeometry().intersects(button))
                << w->objectName().toStdString() << " " << place(w->frameGeometry()).toStdString() << " covers "
                << stop->objectName().toStdString() << " " << place(button).toStdString();
    }
    // Where the screen leaves room beside the main window, the SNR board opens there.
    const QRect board = run.program->form3.frameGeometry();
    if (area.width() - main.frameGeometry().width() >= board.width()) {
        EXPECT_FALSE(board.intersects(main.frameGeometry())) << place(board).toStdString();
    }

    // The signal log's chart, opened last, covers none of the main window's controls (beside it where
    // there is room, else over the spectrum picture).
    main.ShowSignalLogWindow->trigger();
    QWidget* log = run.program->signalLog->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(log, 5000));
    settle();
    (void)QTest::qWaitFor([&] { return !log->frameGeometry().intersects(main.frameGeometry()); }, 5000);
    EXPECT_FALSE(log->frameGeometry().intersects(main.frameGeometry()))
        << place(log->frameGeometry()).toStdString() << " main " << place(main.frameGeometry()).toStdString();
    EXPECT_TRUE(area.contains(log->frameGeometry())) << place(log->frameGeometry()).toStdString();
}

}  // namespace
