#include "platform/WindowSteering.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <cstdlib>
#include <thread>

extern "C" {
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xdo.h>
}

namespace {
// Keeps a window search from hanging on a broken window (an error reply aborts the program by
// default under Xlib).
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }
}  // namespace

WindowSteering& WindowSteering::instance() {
    static WindowSteering steering;
    return steering;
}

WindowSteering::WindowSteering() {
    // Only on X11: the offscreen and Wayland platforms have no windows of other programs to steer.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return;
    XSetErrorHandler(&ignoreXErrors);
    xdo_ = xdo_new(display);
}

WindowSteering::~WindowSteering() {
    if (xdo_) xdo_free(xdo_);
}

QString WindowSteering::unavailableText() const {
    return QStringLiteral(" No X11 display: windows of other programs cannot be found or placed ");
}

QString WindowSteering::title(WindowId w) const {
    if (!xdo_ || !w) return {};
    Display* d = xdo_->xdpy;
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    QString out;
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &items, &after, &data) == Success &&
        data && type == utf8) {
        out = QString::fromUtf8(reinterpret_cast<const char*>(data), int(items));
    }
    if (data) XFree(data);
    if (!out.isEmpty()) return out;
    XTextProperty prop{};
    if (XGetWMName(d, w, &prop) && prop.value) {
        out = QString::fromLocal8Bit(reinterpret_cast<const char*>(prop.value), int(prop.nitems));
        XFree(prop.value);
    }
    return out;
}

bool WindowSteering::setTitle(WindowId w, const QString& text) const {
    if (!xdo_ || !w) return false;
    Display* d = xdo_->xdpy;
    const QByteArray utf8 = text.toUtf8();
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()));
    const QByteArray latin = text.toLatin1();
    XStoreName(d, w, latin.constData());
    XFlush(d);
    return true;
}

namespace {
// The first window of an xdo search (at any depth) that keep accepts; 0 when none.
template <class Keep>
WindowId firstFound(xdo* x, xdo_search_t& search, Keep keep) {
    search.max_depth = -1;
    Window* found = nullptr;
    unsigned int count = 0;
    WindowId result = 0;
    if (xdo_search_windows(x, &search, &found, &count) == XDO_SUCCESS) {
        for (unsigned int i = 0; i < count && !result; ++i)
            if (keep(found[i])) result = found[i];
    }
    if (found) free(found);
    return result;
}
}  // namespace

WindowId WindowSteering::findWindow(const QString& wanted) const {
    if (!xdo_) return 0;
    xdo_search_t search{};
    const QByteArray pattern = ('^' + QRegularExpression::escape(wanted) + '$').toUtf8();
    search.winname = pattern.constData();
    search.searchmask = SEARCH_NAME;
    search.require = xdo_search::SEARCH_ANY;
    return firstFound(xdo_, search, [&](Window w) { return title(w) == wanted; });
}

WindowId WindowSteering::findWindowOfProcess(int64_t pid) const {
    if (!xdo_ || pid <= 0) return 0;
    xdo_search_t search{};
    search.pid = int(pid);
    search.searchmask = SEARCH_PID | SEARCH_ONLYVISIBLE;
    search.require = xdo_search::SEARCH_ALL;
    return firstFound(xdo_, search, [&](Window w) { return !title(w).isEmpty(); });
}

WindowId WindowSteering::windowAt(int x, int y) const {
    if (!xdo_) return 0;
    xdo_move_mouse(xdo_, x, y, 0);
    XSync(xdo_->xdpy, False);
    Window w = 0;
    if (xdo_get_window_at_mouse(xdo_, &w) != XDO_SUCCESS) return 0;
    return w;
}

QRect WindowSteering::geometry(WindowId w) const {
    if (!xdo_ || !w) return {};
    int x = 0, y = 0;
    unsigned int width = 0, height = 0;
    if (xdo_get_window_location(xdo_, w, &x, &y, nullptr) != XDO_SUCCESS) return {};
    if (xdo_get_window_size(xdo_, w, &width, &height) != XDO_SUCCESS) return {};
    return QRect(x, y, int(width), int(height));
}

bool WindowSteering::move(WindowId w, int x, int y) const {
    return xdo_ && w && xdo_move_window(xdo_, w, x, y) == XDO_SUCCESS;
}

bool WindowSteering::resize(WindowId w, int width, int height) const {
    return xdo_ && w && width > 0 && height > 0 && xdo_set_window_size(xdo_, w, width, height, 0) == XDO_SUCCESS;
}

bool WindowSteering::show(WindowId w) const { return xdo_ && w && xdo_map_window(xdo_, w) == XDO_SUCCESS; }
bool WindowSteering::hide(WindowId w) const { return xdo_ && w && xdo_unmap_window(xdo_, w) == XDO_SUCCESS; }

bool WindowSteering::activate(WindowId w) const {
    if (!xdo_ || !w) return false;
    xdo_map_window(xdo_, w);
    // _NET_ACTIVE_WINDOW needs a window manager; without one, raising and focusing does the job.
    if (xdo_activate_window(xdo_, w) == XDO_SUCCESS) return true;
    xdo_raise_window(xdo_, w);
    return xdo_focus_window(xdo_, w) == XDO_SUCCESS;
}

bool WindowSteering::minimize(WindowId w) const { return xdo_ && w && xdo_minimize_window(xdo_, w) == XDO_SUCCESS; }

bool WindowSteering::sendKeys(WindowId w, const QString& keys) const {
    if (!xdo_ || !w) return false;
    // Typed through XTest into the focused window: programs ignore synthetic events sent to them.
    return xdo_send_keysequence_window(xdo_, CURRENTWINDOW, keys.toLatin1().constData(), 12000) == XDO_SUCCESS;
}

int64_t WindowSteering::processOf(WindowId w) const { return xdo_ && w ? xdo_get_pid_window(xdo_, w) : 0; }

bool WindowSteering::exists(WindowId w) const {
    if (!xdo_ || !w) return false;
    XWindowAttributes a{};
    return XGetWindowAttributes(xdo_->xdpy, w, &a) != 0;
}

QImage WindowSteering::grabScreen(const QRect& area) const {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || area.isEmpty()) return {};
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}
