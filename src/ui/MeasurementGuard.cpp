#include "ui/MeasurementGuard.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QWidget>

namespace ui {

namespace {

const char* const kActsProperty = "actsDuringMeasurement";

class InputDropFilter : public QObject {
public:
    std::function<void()> note;
    int depth = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Input reaches a window first and is then passed on to the control under it: the control
        // decides. Events for windows themselves (close, move, expose) always pass.
        if (!watched->isWidgetType()) return false;
        bool press = false;
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
            press = true;
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
            break;
        default:
            return false;
        }
        if (actsDuringMeasurement(static_cast<QWidget*>(watched))) return false;
        if (press && note) note();
        return true;
    }
};

InputDropFilter* filter() {
    static InputDropFilter* f = nullptr;
    if (!f) f = new InputDropFilter;  // lives as long as the process: guards may outlive an application
    return f;
}

}  // namespace

void setActsDuringMeasurement(QWidget* w) {
    if (w) w->setProperty(kActsProperty, true);
}

bool actsDuringMeasurement(const QWidget* w) {
    const QWidget* window = w ? w->window() : nullptr;
    // A dialog the measurement (or the user's STOP) opened must be answerable.
    if (window && (window->isModal() || qobject_cast<const QDialog*>(window))) return true;
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (p->property(kActsProperty).toBool()) return true;
    return false;
}

MeasurementGuard::MeasurementGuard(std::function<void()> droppedNote) {
    InputDropFilter* f = filter();
    previousNote_ = std::move(f->note);
    f->note = std::move(droppedNote);
    if (f->depth++ == 0 && qApp) qApp->installEventFilter(f);
}

MeasurementGuard::~MeasurementGuard() {
    InputDropFilter* f = filter();
    f->note = std::move(previousNote_);
    if (--f->depth == 0 && qApp) qApp->removeEventFilter(f);
}

bool MeasurementGuard::active() { return filter()->depth > 0; }

}  // namespace ui
