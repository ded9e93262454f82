// Other programs' windows on an X11 display: found by title or by a point on the screen, titled,
// placed, activated, minimised, sent keystrokes (XTest) and copied from the screen. Without an X11
// display (the offscreen platform, Wayland without XWayland) nothing is available and every call
// answers "no window"; callers then say so in the status line and go on.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>

struct xdo;
using WindowId = unsigned long;  // an X11 window, 0 = none

class WindowSteering {
public:
    // The process-wide connection, opened at first use when the program runs on X11.
    static WindowSteering& instance();
    ~WindowSteering();

    bool available() const { return xdo_ != nullptr; }
    // Why it is not available (for the status line).
    QString unavailableText() const;

    // A top-level window whose title is exactly `title`; 0 when none.
    WindowId findWindow(const QString& title) const;
    // A visible top-level window of the process pid that has a title; 0 when none.
    WindowId findWindowOfProcess(int64_t pid) const;
    // The client window under a point of the screen (the mouse pointer is moved there).
    WindowId windowAt(int x, int y) const;
    QString title(WindowId w) const;
    bool setTitle(WindowId w, const QString& title) const;
    QRect geometry(WindowId w) const;
    bool move(WindowId w, int x, int y) const;
    bool resize(WindowId w, int width, int height) const;
    bool show(WindowId w) const;
    bool hide(WindowId w) const;
    // Brings the window to the front and gives it the focus (restoring it when minimised).
    bool activate(WindowId w) const;
    bool minimize(WindowId w) const;
    // Key sequence as xdotool writes it ("ctrl+h", "Right", "1") to the focused window.
    bool sendKeys(WindowId w, const QString& keys) const;
    int64_t processOf(WindowId w) const;
    // The screen's pixels in a rectangle (for the screenshots).
    QImage grabScreen(const QRect& area) const;
    bool exists(WindowId w) const;

private:
    WindowSteering();
    struct xdo* xdo_ = nullptr;
};
