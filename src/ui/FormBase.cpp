#include "ui/FormBase.h"

#include <QCloseEvent>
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
// shown and, after a hide and show, not always again at once: the last frame seen is kept with the
// window and used while none is known (nothing before the first show).
QMargins frameMargins(const QWidget* w) {
    if (!w || !w->isWindow()) return {};
    const QRect f = w->frameGeometry(), g = w->geometry();
    if (w->isVisible() && f.contains(g) && f != g) {
        const QMargins m(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
        const_cast<QWidget*>(w)->setProperty("lastFrameMargins", QVariant::fromValue(m));
        return m;
    }
    const QVariant kept = w->property("lastFrameMargins");
    return kept.isValid() ? kept.value<QMargins>() : QMargins();
}

QSize frameExtra(const QWidget* w) {
    const QMargins m = frameMargins(w);
    return QSize(m.left() + m.right(), m.top() + m.bottom());
}
}  // namespace

void placeFrame(QWidget* w, int64_t left, int64_t top, int64_t width, int64_t height, const QWidget* like) {
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    QSize extra = frameExtra(w);
    if (extra.isNull()) extra = frameExtra(like);
    if (height < 0) height = int64_t(w->height()) + extra.height();
    const QRect frame = fitFrameToArea(left, top, width, height, area);
    w->resize(std::max(1, frame.width() - extra.width()), std::max(1, frame.height() - extra.height()));
    w->move(frame.topLeft());  // a top-level window's position is that of its frame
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
