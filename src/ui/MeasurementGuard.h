// While a long measurement runs on the GUI thread (registration, HR walk, blind scan, feed report, beam
// pattern, fine tune), it pumps the event queue so that its STOP and the window close act. Every
// other click or key is dropped at once instead of being queued until the measurement has ended, when
// it would start something the user no longer meant.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace ui {

// Marks a control (and what it holds) as one that acts while a measurement runs: the STOP buttons.
void setActsDuringMeasurement(QWidget* w);

// Drops user input (mouse buttons, wheel, keys, context menus) aimed at any control that is not marked,
// for the guard's lifetime. Dialogs (message boxes, file dialogs) and their controls always act. Guards
// nest; the innermost guard's note runs once for each dropped click or key press.
class MeasurementGuard {
public:
    explicit MeasurementGuard(std::function<void()> droppedNote);
    ~MeasurementGuard();
    MeasurementGuard(const MeasurementGuard&) = delete;
    MeasurementGuard& operator=(const MeasurementGuard&) = delete;
    // Whether a guard is active (a measurement runs).
    static bool active();

private:
    std::function<void()> previousNote_;
};

// Whether user input aimed at `w` acts while a measurement runs.
bool actsDuringMeasurement(const QWidget* w);

}  // namespace ui
