#include "stream/PlayerWindows.h"

#include "platform/Clock.h"
#include "platform/Processes.h"

WindowId waitForWindow(const QString& title, int tries, int gapMs) {
    const WindowSteering& x11 = WindowSteering::instance();
    for (int i = 0; i < tries; ++i) {
        if (const WindowId w = x11.findWindow(title)) return w;
        appClock().sleepWithMessages(gapMs);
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
    endProcessesNamed(executable);
    window = 0;
    pid = 0;
}
