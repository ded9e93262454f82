#include "platform/WindowSteering.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

extern "C" {
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
}

namespace {

std::atomic<uint64_t> errorCount{0};

// Every X error is counted and otherwise ignored: Xlib's default handler would end the program
// for a window that another program destroyed a moment ago.
int recordXError(Display*, XErrorEvent*) {
    errorCount.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

// The requests made while it lives: did any of them fail? The handler is (re)installed for its
// span, since a toolkit may have put its own in place meanwhile, and the old one comes back after.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* d) : d_(d) {
        XSync(d_, False);
        previous_ = XSetErrorHandler(&recordXError);
        before_ = errorCount.load();
    }
    ~ErrorTrap() {
        XSync(d_, False);
        XSetErrorHandler(previous_);
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    // Waits for the server's answers to everything sent so far.
    bool failed() const {
        XSync(d_, False);
        return errorCount.load() != before_;
    }

private:
    Display* d_;
    int (*previous_)(Display*, XErrorEvent*) = nullptr;
    uint64_t before_ = 0;
};

Atom atom(Display* d, const char* name) { return XInternAtom(d, name, False); }

// A property's items as bytes (32-bit items as longs, Xlib's format); nothing when the window or
// the property is gone, or the property is of another type.
struct Property {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    std::vector<unsigned char> bytes;
};
std::optional<Property> readProperty(Display* d, Window w, Atom name, Atom type, long maxLongs = 1024) {
    Atom actualType = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(d, w, name, 0, maxLongs, False, type, &actualType, &format, &items, &after, &data);
    if (status != Success || !data || actualType == None || (type != AnyPropertyType && actualType != type)) {
        if (data) XFree(data);
        return std::nullopt;
    }
    Property p;
    p.type = actualType;
    p.format = format;
    p.items = items;
    const size_t itemBytes = format == 8 ? 1 : format == 16 ? sizeof(short) : sizeof(long);
    p.bytes.assign(data, data + items * itemBytes);
    XFree(data);
    return p;
}

std::optional<long> readCardinal(Display* d, Window w, Atom name) {
    const auto p = readProperty(d, w, name, XA_CARDINAL, 1);
    if (!p || p->format != 32 || p->items < 1) return std::nullopt;
    long value = 0;
    std::memcpy(&value, p->bytes.data(), sizeof value);
    return value;
}

std::optional<Window> readWindowProperty(Display* d, Window w, Atom name) {
    const auto p = readProperty(d, w, name, XA_WINDOW, 1);
    if (!p || p->format != 32 || p->items < 1) return std::nullopt;
    long value = 0;
    std::memcpy(&value, p->bytes.data(), sizeof value);
    return Window(value);
}

QString titleOf(Display* d, Window w) {
    const Atom utf8 = atom(d, "UTF8_STRING");
    if (const auto p = readProperty(d, w, atom(d, "_NET_WM_NAME"), utf8); p && p->format == 8 && !p->bytes.empty())
        return QString::fromUtf8(reinterpret_cast<const char*>(p->bytes.data()), qsizetype(p->bytes.size()));
    const auto p = readProperty(d, w, XA_WM_NAME, AnyPropertyType);
    if (!p || p->format != 8) return {};
    const char* text = reinterpret_cast<const char*>(p->bytes.data());
    const auto size = qsizetype(p->bytes.size());
    if (p->type == XA_STRING) return QString::fromLatin1(text, size);
    if (p->type == utf8) return QString::fromUtf8(text, size);
    return QString::fromLocal8Bit(text, size);
}

// The children of w, bottom first; none when w is gone.
std::vector<Window> childrenOf(Display* d, Window w) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> out;
    if (XQueryTree(d, w, &root, &parent, &children, &count) && children) out.assign(children, children + count);
    if (children) XFree(children);
    return out;
}

std::optional<Window> parentOf(Display* d, Window w) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    const Status ok = XQueryTree(d, w, &root, &parent, &children, &count);
    if (children) XFree(children);
    if (!ok) return std::nullopt;
    return parent;
}

// The first window below the root, depth first, that keep accepts; 0 when none. A window that
// goes away during the walk simply has no children.
template <class Keep>
Window firstWindow(Display* d, Keep keep) {
    std::vector<Window> pending{DefaultRootWindow(d)};
    while (!pending.empty()) {
        const Window w = pending.back();
        pending.pop_back();
        if (w != DefaultRootWindow(d) && keep(w)) return w;
        // Topmost children first, the order in which a user sees them.
        for (Window c : childrenOf(d, w)) pending.push_back(c);
    }
    return 0;
}

bool viewable(Display* d, Window w) {
    XWindowAttributes a{};
    return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

// The client of a top-level frame: the window itself or the first below it that carries WM_STATE.
Window clientOf(Display* d, Window top) {
    const Atom wmState = atom(d, "WM_STATE");
    if (readProperty(d, top, wmState, AnyPropertyType, 2)) return top;
    std::vector<Window> level{top};
    while (!level.empty()) {
        std::vector<Window> next;
        for (Window w : level)
            for (Window c : childrenOf(d, w)) {
                if (readProperty(d, c, wmState, AnyPropertyType, 2)) return c;
                next.push_back(c);
            }
        level.swap(next);
    }
    return top;
}

bool managerSupports(Display* d, Atom feature) {
    const auto p = readProperty(d, DefaultRootWindow(d), atom(d, "_NET_SUPPORTED"), XA_ATOM, 4096);
    if (!p || p->format != 32) return false;
    for (unsigned long i = 0; i < p->items; ++i) {
        long a = 0;
        std::memcpy(&a, p->bytes.data() + i * sizeof(long), sizeof a);
        if (Atom(a) == feature) return true;
    }
    return false;
}

void sendRootMessage(Display* d, Window w, Atom type, long a0, long a1, long a2) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = d;
    e.xclient.window = w;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = a0;
    e.xclient.data.l[1] = a1;
    e.xclient.data.l[2] = a2;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

// Is the input focus on w or on a window inside it?
bool focusInside(Display* d, Window w) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    for (int depth = 0; focus != None && focus != PointerRoot && depth < 64; ++depth) {
        if (focus == w) return true;
        const auto parent = parentOf(d, focus);
        if (!parent || *parent == 0 || *parent == focus) return false;
        focus = *parent;
    }
    return false;
}

KeySym keySymOf(const QString& name) {
    static const struct {
        const char* alias;
        const char* keysym;
    } aliases[] = {{"ctrl", "Control_L"}, {"control", "Control_L"}, {"alt", "Alt_L"},
                   {"shift", "Shift_L"},  {"super", "Super_L"},     {"meta", "Meta_L"}};
    for (const auto& a : aliases)
        if (name.compare(QLatin1String(a.alias), Qt::CaseInsensitive) == 0) return XStringToKeysym(a.keysym);
    return XStringToKeysym(name.toLatin1().constData());
}

}  // namespace

uint64_t WindowSteering::errorsRecorded() { return errorCount.load(); }

WindowSteering& WindowSteering::instance() {
    static WindowSteering steering;
    return steering;
}

WindowSteering::WindowSteering() {
    // Only on X11: the offscreen and Wayland platforms have no windows of other programs to steer.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return;
    // Errors that arrive outside a trap are recorded as well.
    XSetErrorHandler(&recordXError);
    display_ = XOpenDisplay(name);
}

WindowSteering::~WindowSteering() {
    if (display_) XCloseDisplay(display_);
}

QString WindowSteering::unavailableText() const {
    return QStringLiteral(" No X11 display: windows of other programs cannot be found or placed ");
}

QString WindowSteering::title(WindowId w) const {
    if (!display_ || !w) return {};
    ErrorTrap trap(display_);
    const QString text = titleOf(display_, w);
    return trap.failed() ? QString() : text;
}

bool WindowSteering::setTitle(WindowId w, const QString& text) const {
    if (!display_ || !w) return false;
    ErrorTrap trap(display_);
    const Atom utf8 = atom(display_, "UTF8_STRING");
    const QByteArray bytes = text.toUtf8();
    XChangeProperty(display_, w, atom(display_, "_NET_WM_NAME"), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
    // The old name property: Latin-1 where the text allows, else UTF-8 (which managers read too).
    const bool latin = QString::fromLatin1(text.toLatin1()) == text;
    const QByteArray old = latin ? text.toLatin1() : bytes;
    XChangeProperty(display_, w, XA_WM_NAME, latin ? XA_STRING : utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(old.constData()), int(old.size()));
    return !trap.failed();
}

WindowId WindowSteering::findWindow(const QString& wanted) const {
    if (!display_) return 0;
    ErrorTrap trap(display_);
    return firstWindow(display_, [&](Window w) { return titleOf(display_, w) == wanted; });
}

WindowId WindowSteering::findWindowOfProcess(int64_t pid) const {
    if (!display_ || pid <= 0) return 0;
    ErrorTrap trap(display_);
    const Atom pidAtom = atom(display_, "_NET_WM_PID");
    return firstWindow(display_, [&](Window w) {
        const auto p = readCardinal(display_, w, pidAtom);
        return p && *p == pid && viewable(display_, w) && !titleOf(display_, w).isEmpty();
    });
}

WindowId WindowSteering::windowAt(int x, int y) const {
    if (!display_) return 0;
    ErrorTrap trap(display_);
    const Window root = DefaultRootWindow(display_);
    XWarpPointer(display_, None, root, 0, 0, 0, 0, x, y);
    XSync(display_, False);
    Window rootReturn = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display_, root, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask) || child == None)
        return 0;
    const Window client = clientOf(display_, child);
    return trap.failed() && !exists(client) ? 0 : client;
}

QRect WindowSteering::geometry(WindowId w) const {
    if (!display_ || !w) return {};
    ErrorTrap trap(display_);
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display_, w, &a)) return {};
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display_, w, a.root, 0, 0, &x, &y, &child)) return {};
    if (trap.failed()) return {};
    return QRect(x, y, a.width, a.height);
}

bool WindowSteering::move(WindowId w, int x, int y) const {
    if (!display_ || !w) return false;
    ErrorTrap trap(display_);
    XMoveWindow(display_, w, x, y);
    return !trap.failed();
}

bool WindowSteering::resize(WindowId w, int width, int height) const {
    if (!display_ || !w || width <= 0 || height <= 0) return false;
    ErrorTrap trap(display_);
    XResizeWindow(display_, w, unsigned(width), unsigned(height));
    return !trap.failed();
}

bool WindowSteering::show(WindowId w) const {
    if (!display_ || !w) return false;
    ErrorTrap trap(display_);
    XMapWindow(display_, w);
    return !trap.failed();
}

bool WindowSteering::hide(WindowId w) const {
    if (!display_ || !w) return false;
    ErrorTrap trap(display_);
    XUnmapWindow(display_, w);
    return !trap.failed();
}

bool WindowSteering::activate(WindowId w) const {
    if (!display_ || !w) return false;
    ErrorTrap trap(display_);
    XMapWindow(display_, w);
    if (trap.failed()) return false;
    const Atom active = atom(display_, "_NET_ACTIVE_WINDOW");
    if (managerSupports(display_, active)) {
        // The manager activates on request (source 2: a pager, which it does not second-guess), also
        // on another desktop; a moment is given for it to do so before keys are typed.
        if (const auto desktop = readCardinal(display_, w, atom(display_, "_NET_WM_DESKTOP")); desktop && *desktop >= 0)
            sendRootMessage(display_, DefaultRootWindow(display_), atom(display_, "_NET_CURRENT_DESKTOP"), *desktop,
                            CurrentTime, 0);
        sendRootMessage(display_, w, active, 2, CurrentTime, 0);
        if (trap.failed()) return false;
        for (int i = 0; i < 25; ++i) {
            const auto now = readWindowProperty(display_, DefaultRootWindow(display_), active);
            if (now && *now == w) return !trap.failed();
            QThread::msleep(10);
        }
        return !trap.failed() && exists(w);
    }
    // Without a manager, raising and focusing does the job. The focus goes only to a window on
    // screen (BadMatch otherwise): a window mapped a moment ago is given up to 250 ms to show.
    XRaiseWindow(display_, w);
    for (int i = 0; i < 25; ++i) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(display_, w, &a) || trap.failed()) return false;
        if (a.map_state == IsViewable) break;
        if (i == 24) return false;
        QThread::msleep(10);
    }
    XSetInputFocus(display_, w, RevertToParent, CurrentTime);
    return !trap.failed();
}

bool WindowSteering::minimize(WindowId w) const {
    if (!display_ || !w) return false;
    ErrorTrap trap(display_);
    // The request goes to the root window: it alone would not notice that w has gone.
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display_, w, &a) || trap.failed()) return false;
    const Status sent = XIconifyWindow(display_, w, DefaultScreen(display_));
    return sent && !trap.failed();
}

bool WindowSteering::sendKeys(WindowId w, const QString& keys) const {
    if (!display_ || !w) return false;
    ErrorTrap trap(display_);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) return false;
    if (!focusInside(display_, w) || trap.failed()) return false;
    // Typed through XTest into the focused window: programs ignore synthetic events sent to them.
    for (const QString& combination : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        std::vector<KeyCode> codes;
        for (const QString& name : combination.split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
            const KeySym sym = keySymOf(name);
            const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
            if (!code) return false;
            codes.push_back(code);
        }
        for (KeyCode c : codes) XTestFakeKeyEvent(display_, c, True, 0);
        for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(display_, *it, False, 0);
        XSync(display_, False);
    }
    return !trap.failed();
}

int64_t WindowSteering::processOf(WindowId w) const {
    if (!display_ || !w) return 0;
    ErrorTrap trap(display_);
    const auto pid = readCardinal(display_, w, atom(display_, "_NET_WM_PID"));
    return pid && !trap.failed() ? int64_t(*pid) : 0;
}

bool WindowSteering::exists(WindowId w) const {
    if (!display_ || !w) return false;
    ErrorTrap trap(display_);
    XWindowAttributes a{};
    const Status ok = XGetWindowAttributes(display_, w, &a);
    return ok && !trap.failed();
}

QImage WindowSteering::grabScreen(const QRect& area) const {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || area.isEmpty()) return {};
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}
