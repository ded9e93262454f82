// Steering other programs' windows when they go away (run by run_under_wm.sh on a virtual X screen
// with openbox): a window destroyed between being found and being used, and windows that come and
// go while the steering searches the screen, end no call in a crash; each call reports failure and
// the X errors are recorded.
#include <gtest/gtest.h>

#include "QStringPrint.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <unistd.h>
#include <vector>

#include "platform/WindowSteering.h"

extern "C" {
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
}

namespace {

// Another client of the display: its windows are other programs' windows to the steering.
struct OtherClient {
    Display* d = XOpenDisplay(nullptr);
    ~OtherClient() {
        if (d) XCloseDisplay(d);
    }
    Window create(const QString& title, int x = 100, int y = 100) {
        const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, 320, 200, 0, 0, 0xFFFFFF);
        const QByteArray utf8 = title.toUtf8();
        XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()));
        XStoreName(d, w, utf8.constData());
        const long pid = long(::getpid());
        XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
        XMapWindow(d, w);
        XSync(d, False);
        return w;
    }
    void destroy(Window w) {
        XDestroyWindow(d, w);
        XSync(d, False);
    }
};

// Run as a child (SKALVION_WINDOW_CHURN=<seconds>): makes windows appear and vanish at random on
// the display until the time is over, for the steering's searches to meet.
[[maybe_unused]] const bool churnChild = [] {
    const char* seconds = std::getenv("SKALVION_WINDOW_CHURN");
    if (!seconds) return false;
    OtherClient c;
    if (!c.d) std::_Exit(1);
    std::srand(unsigned(::getpid()));
    std::vector<Window> live;
    const time_t end = time(nullptr) + std::atoi(seconds);
    for (int k = 0; time(nullptr) < end; ++k) {
        if (live.size() < 8 || std::rand() % 2) live.push_back(c.create(QStringLiteral("churn %1").arg(k % 4), std::rand() % 600, std::rand() % 400));
        if (live.size() > 3 && std::rand() % 2) {
            const size_t i = size_t(std::rand()) % live.size();
            c.destroy(live[i]);
            live.erase(live.begin() + long(i));
        }
    }
    std::_Exit(0);
}();

}  // namespace

TEST(WindowSteering, EveryCallSurvivesAWindowGoneBetweenSearchAndUse) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const WindowSteering& x11 = WindowSteering::instance();
    ASSERT_TRUE(x11.available());
    OtherClient other;
    ASSERT_NE(other.d, nullptr);
    const QString title = QStringLiteral("Steering probe %1").arg(QCoreApplication::applicationPid());
    const Window created = other.create(title);
    WindowId found = 0;
    for (int i = 0; i < 250 && !found; ++i) {
        found = x11.findWindow(title);
        if (!found) QTest::qWait(20);
    }
    ASSERT_EQ(found, WindowId(created));
    // While it is there every call works: the checks below can fail.
    EXPECT_EQ(x11.title(found), title);
    EXPECT_EQ(x11.processOf(found), QCoreApplication::applicationPid());
    EXPECT_TRUE(x11.exists(found));
    EXPECT_FALSE(x11.geometry(found).isEmpty());
    EXPECT_TRUE(x11.activate(found));
    EXPECT_TRUE(x11.setTitle(found, title));

    other.destroy(created);
    const uint64_t errorsBefore = WindowSteering::errorsRecorded();
    struct Call {
        const char* name;
        std::function<bool()> failedAsItShould;
    };
    const Call calls[] = {
        {"activate", [&] { return !x11.activate(found); }},
        {"title", [&] { return x11.title(found).isEmpty(); }},
        {"setTitle", [&] { return !x11.setTitle(found, "gone"); }},
        {"geometry", [&] { return x11.geometry(found).isEmpty(); }},
        {"move", [&] { return !x11.move(found, 10, 10); }},
        {"resize", [&] { return !x11.resize(found, 50, 50); }},
        {"show", [&] { return !x11.show(found); }},
        {"hide", [&] { return !x11.hide(found); }},
        {"minimize", [&] { return !x11.minimize(found); }},
        {"sendKeys", [&] { return !x11.sendKeys(found, "ctrl+q"); }},
        {"processOf", [&] { return x11.processOf(found) == 0; }},
        {"exists", [&] { return !x11.exists(found); }},
        {"findWindow", [&] { return x11.findWindow(title) == 0; }},
    };
    for (const Call& c : calls) EXPECT_TRUE(c.failedAsItShould()) << c.name;
    EXPECT_GT(WindowSteering::errorsRecorded(), errorsBefore) << "no X error was recorded";
}

// Windows of another client appear and vanish (a child process) while the steering searches by
// title and by process, looks under the pointer and uses what it found.
TEST(WindowSteering, SearchesSurviveWindowsComingAndGoingMeanwhile) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const WindowSteering& x11 = WindowSteering::instance();
    ASSERT_TRUE(x11.available());
    QProcess churn;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SKALVION_WINDOW_CHURN", "3");
    churn.setProcessEnvironment(env);
    churn.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(churn.waitForStarted());
    int found = 0, rounds = 0;
    QElapsedTimer running;
    running.start();
    // While the child churns (3 s from its start; at most 30 s on a loaded machine).
    while (!churn.waitForFinished(0) && running.elapsed() < 30000) {
        ++rounds;
        const WindowId w = x11.findWindow(QStringLiteral("churn %1").arg(rounds % 4));
        const WindowId under = x11.windowAt(150 + rounds % 400, 150 + rounds % 300);
        for (const WindowId id : {w, under, x11.findWindowOfProcess(churn.processId())}) {
            if (!id) continue;
            ++found;
            x11.title(id);
            x11.geometry(id);
            x11.processOf(id);
            x11.setTitle(id, "used");
            x11.move(id, 20, 20);
            x11.activate(id);
        }
    }
    ASSERT_EQ(churn.state(), QProcess::NotRunning) << "the other client did not end";
    EXPECT_EQ(churn.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(churn.exitCode(), 0);
    EXPECT_GT(found, 0) << "no window of the other client was ever found";
}
