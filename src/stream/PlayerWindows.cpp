#include "stream/PlayerWindows.h"

#include <QThread>

#include "platform/Clock.h"
#include "platform/Processes.h"

WindowId waitForWindow(const QString& title, int tries, int gapMs) {
    const WindowSteering& x11 = WindowSteering::instance();
    for (int i = 0; i < tries; ++i) {
        if (const WindowId w = x11.findWindow(title)) return w;
        // The player is a real process: its window takes real time to appear, also when the
        // program's own clock is virtual. No messages meanwhile: the relay's supervision would
        // retitle the window before it is found here.
        QThread::msleep(unsigned(gapMs));
    }
    return 0;
}

void closePlayer(WindowId& window, int64_t& pid, const QString& quitKeys, const QString& executable) {
    const WindowSteering& x11 = WindowSteering::instance();
    if (window) {
        x11.activate(window);
        x11.sendKeys(window, quitKeys);
    }
    for (int i = 0; i < 100 && processRunning(pid); ++i) appClock().sleep(50);
    terminateProcess(pid, 300);
    endStartedProcessesNamed(executable);
    window = 0;
    pid = 0;
}
