#include "ui/FormBase.h"

#include <QApplication>
#include <QCloseEvent>
#include <optional>
#include <algorithm>
#include <QGuiApplication>
#include <QMargins>
#include <QVariant>
#include <QScreen>

#include "platform/WindowPlace.h"

namespace ui {

void setWindowKind(QWidget* w, WindowKind kind, const QString& caption) {
    Qt::WindowFlags f = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    switch (kind) {
    case WindowKind::Main:
        f |= Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
             Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
        break;
    case WindowKind::Sizeable:
        f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        break;
    case WindowKind::StayOnTop:
        f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint;
        break;
    }
    w->setWindowFlags(f);
    w->setWindowTitle(caption);
}

namespace {
// The window manager's frame around a window's client area. Qt knows it only while the window is
// shown and, after a hide and show, not always again at once; while the window manager frames the
// window anew Qt may also report a frame still being built (frameMarginsAround takes none of it). The
// last frame seen is kept with the window and used while none is known (nothing before the first show).
std::optional<QMargins> knownFrameMargins(const QWidget* w) {
    if (!w || !w->isWindow()) return std::nullopt;
    if (w->isVisible()) {
        if (const std::optional<QMargins> m = frameMarginsAround(w->frameGeometry(), w->geometry())) {
            const_cast<QWidget*>(w)->setProperty("lastFrameMargins", QVariant::fromValue(*m));
            return m;
        }
    }
    const QVariant kept = w->property("lastFrameMargins");
    if (kept.isValid()) return kept.value<QMargins>();
    return std::nullopt;
}

// A window whose frame Qt has not learnt yet (on a loaded machine that can last until it closes) takes
// the frame of another of our windows: the same window manager draws them alike. Storing its client
// as the frame would shrink the window by a title bar at every start.
QMargins frameMargins(const QWidget* w) {
    if (const std::optional<QMargins> m = knownFrameMargins(w)) return *m;
    if (!w || !w->isWindow()) return {};
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != w && (other->windowFlags() & Qt::FramelessWindowHint) == 0)
            if (const std::optional<QMargins> m = knownFrameMargins(other)) return *m;
    return {};
}

QSize frameExtra(const QWidget* w) {
    const QMargins m = frameMargins(w);
    return QSize(m.left() + m.right(), m.top() + m.bottom());
}
}  // namespace

namespace {
// Gives a window its frame's size once the window manager has framed it, for a window placed before
// any frame was known: its client was sized as the whole frame meanwhile.
class FrameSizeOnceFramed : public QObject {
public:
    FrameSizeOnceFramed(QWidget* w, const QRect& frame) : QObject(w), frame_(frame) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* w = static_cast<QWidget*>(watched);
        if (e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::Show) {
            if (const std::optional<QMargins> m = knownFrameMargins(w)) {
                const QSize client = frame_.size().shrunkBy(*m);
                w->removeEventFilter(this);
                deleteLater();
                if (w->size() != client) w->resize(client.expandedTo(QSize(1, 1)));
            }
        }
        return false;
    }

private:
    QRect frame_;
};
}  // namespace

QRect availableArea(const QWidget* w) {
    const QScreen* screen = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
}

QRect freePlaceAmongShownWindows(const QSize& largest, const QWidget* controls, const QList<const QWidget*>& stops) {
    QList<TakenFrame> taken;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
            taken << TakenFrame{storedFrame(w), w == controls ? 4 : 1};
    if (controls && controls->isVisible()) taken << keepClearFrames(stops, controls, storedFrame(controls));
    return freePlaceShrinking(largest, availableArea(controls), taken);
}

void placeFrame(QWidget* w, int64_t left, int64_t top, int64_t width, int64_t height, const QWidget* like) {
    const QRect area = availableArea(w);
    QSize extra = frameExtra(w);
    if (extra.isNull()) extra = frameExtra(like);
    if (height < 0) height = int64_t(w->height()) + extra.height();
    const QRect frame = fitFrameToArea(left, top, width, height, area);
    w->resize(std::max(1, frame.width() - extra.width()), std::max(1, frame.height() - extra.height()));
    w->move(frame.topLeft());  // a top-level window's position is that of its frame
    // The window's own frame not known yet (on a loaded machine the window manager may not have framed
    // it): the size is put right when it has.
    // Another window's frame may differ (a resizable window has a grip at the bottom).
    for (QObject* pending : w->children())
        if (dynamic_cast<FrameSizeOnceFramed*>(pending)) delete pending;
    if (!knownFrameMargins(w) && QGuiApplication::platformName() != QLatin1String("offscreen"))
        new FrameSizeOnceFramed(w, frame);
}

void keepFrameSizeOnceFramed(QWidget* w, const QRect& frame) {
    for (QObject* pending : w->children())
        if (dynamic_cast<FrameSizeOnceFramed*>(pending)) delete pending;
    new FrameSizeOnceFramed(w, frame);
}

QMargins frameMarginsOrTypical(const QWidget* w) {
    const QMargins m = frameMargins(w);
    // A title bar and thin borders; on a full HD screen's 1080 pixels that leaves the spectrum window
    // (at least 410 high) and the main window (614) room above each other.
    return m.isNull() ? QMargins(2, 24, 2, 4) : m;
}

QList<TakenFrame> keepClearFrames(const QList<const QWidget*>& stops, const QWidget* window, const QRect& frame) {
    QList<TakenFrame> kept;
    if (!window) return kept;
    const QMargins m = frameMarginsOrTypical(window);
    const QPoint client = frame.topLeft() + QPoint(m.left(), m.top());
    for (const QWidget* w : stops) {
        if (!w || !w->isVisibleTo(window)) continue;
        // The part the client shows (a scrolled page may hold it outside).
        const QRect r = QRect(w->mapTo(window, QPoint(0, 0)), w->size()).intersected(window->rect());
        if (!r.isEmpty()) kept << TakenFrame{r.translated(client), kKeepClearWeight};
    }
    return kept;
}

QRect storedFrame(const QWidget* w) { return w->geometry().marginsAdded(frameMargins(w)); }

AuxForm::AuxForm(SharedState& state, QWidget* parent) : QWidget(parent), state_(state) {}

void AuxForm::closeEvent(QCloseEvent* e) {
    Q_EMIT closing();
    storePlace();
    // Accepting only hides the window (it is not deleted on close). Ignoring the event would also
    // veto QApplication::quit(), which asks every window to close.
    e->accept();
}

void AuxForm::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    fitToClient();
    Q_EMIT resized();
}

}  // namespace ui
