// Other programs' windows on an X11 display: found by title, by process or by a point on the
// screen, titled, placed, activated, minimised, sent keystrokes (XTest) and copied from the screen.
// Without an X11 display (the offscreen platform, Wayland without XWayland) nothing is available
// and every call answers "no window"; callers then say so in the status line and go on.
//
// Another program's window can be destroyed at any moment, also between finding it and using it.
// Every call checks each Xlib answer and reports failure (false, 0, an empty text or rectangle)
// instead of passing an absent answer on; X errors are recorded, never fatal.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>

struct _XDisplay;
using WindowId = unsigned long;  // an X11 window, 0 = none

class WindowSteering {
public:
    // The process-wide connection, opened at first use when the program runs on X11.
    static WindowSteering& instance();
    ~WindowSteering();
    WindowSteering(const WindowSteering&) = delete;
    WindowSteering& operator=(const WindowSteering&) = delete;

    bool available() const { return display_ != nullptr; }
    // Why it is not available (for the status line).
    QString unavailableText() const;

    // A window whose title is exactly `title` (at any depth below the root); 0 when none.
    WindowId findWindow(const QString& title) const;
    // A viewable window of the process pid that has a title; 0 when none.
    WindowId findWindowOfProcess(int64_t pid) const;
    // The client window under a point of the screen (the mouse pointer is moved there).
    WindowId windowAt(int x, int y) const;
    QString title(WindowId w) const;
    bool setTitle(WindowId w, const QString& title) const;
    // The window's inside on the screen (its origin in root coordinates, its size); empty when gone.
    QRect geometry(WindowId w) const;
    bool move(WindowId w, int x, int y) const;
    bool resize(WindowId w, int width, int height) const;
    bool show(WindowId w) const;
    bool hide(WindowId w) const;
    // Brings the window to the front and gives it the focus (restoring it when minimised); with a
    // window manager it waits a moment for the manager to do so.
    bool activate(WindowId w) const;
    bool minimize(WindowId w) const;
    // Key sequence as xdotool writes it ("ctrl+h", "Right", "1"; blanks separate keys), typed
    // through XTest. Only while the focus is inside w: keys meant for a window that has gone would
    // reach whatever has the focus instead.
    bool sendKeys(WindowId w, const QString& keys) const;
    int64_t processOf(WindowId w) const;
    // The screen's pixels in a rectangle (for the screenshots).
    QImage grabScreen(const QRect& area) const;
    bool exists(WindowId w) const;

    // X errors recorded so far (a window gone under a request, for instance).
    static uint64_t errorsRecorded();

private:
    WindowSteering();
    _XDisplay* display_ = nullptr;
};
