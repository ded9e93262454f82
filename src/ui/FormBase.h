// Common frame of the six windows: window kinds (flags) and the auxiliary windows' close rule.
#pragma once

#include <QWidget>
#include <cstdint>

#include "platform/WindowPlace.h"
#include "ui/Controls.h"

struct SharedState;

namespace ui {

enum class WindowKind {
    Main,        // fixed single border, minimise and maximise
    Sizeable,    // ordinary sizeable window, close button only
    StayOnTop,   // stays on top, close button only
};

// Sets the window flags of the kind and the title (kept exactly, blanks included).
void setWindowKind(QWidget* w, WindowKind kind, const QString& caption);

// Puts a top-level window's whole frame (title bar included) at a stored place, fitted to the
// available area of its screen (huge or negative values included). The client size is the frame
// size less the frame's own size, known once the window (or else `like`, a shown window with the
// same decoration) has been shown under a window manager; a height below 0 keeps the client height.
void placeFrame(QWidget* w, int64_t left, int64_t top, int64_t width, int64_t height, const QWidget* like = nullptr);
// The available area (without panels) of the screen `w` is on, or of the primary screen.
QRect availableArea(const QWidget* w);
// A frame for a new window of size up to `largest` (frame included) among our shown top-level windows,
// on the screen of `controls` (the window of controls, which counts four times, and whose shown `stops`
// are kept clear wherever the screen allows): see freePlaceShrinking.
QRect freePlaceAmongShownWindows(const QSize& largest, const QWidget* controls,
                                 const QList<const QWidget*>& stops = {});
// The screen frames of those of `stops` (controls of the window `window`) that are shown, the window's
// frame being `frame`: the STOP buttons of long measurements, which other windows are to leave
// reachable. Each is weighted kKeepClearWeight, for freePlace.
QList<TakenFrame> keepClearFrames(const QList<const QWidget*>& stops, const QWidget* window, const QRect& frame);
// The place to store: the whole frame, as placeFrame takes it.
QRect storedFrame(const QWidget* w);
// The window manager's frame around `w` (or around another of our windows), or, before any window has
// been framed, that of a usual window manager (a title bar and thin borders).
QMargins frameMarginsOrTypical(const QWidget* w);
// Once the window manager has framed `w`, its client becomes `frame` less the frame's own size (the
// window's maximum size still applies).
void keepFrameSizeOnceFramed(QWidget* w, const QRect& frame);

// An auxiliary window: closing it only hides it and first stores its place into the shared
// state (storePlace), so that the settings file keeps it. The window's own FormClose and
// FormResize handlers connect to closing() and resized().
class AuxForm : public QWidget {
    Q_OBJECT
public:
    AuxForm(SharedState& state, QWidget* parent);
    SharedState& state() { return state_; }
Q_SIGNALS:
    void closing();  // before the place is stored and the window hidden
    void resized();  // after the pictures have been fitted to the new client size
protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    virtual void storePlace() = 0;
    virtual void fitToClient() {}  // keeps client-filling pictures and panels at the client size
    SharedState& state_;
};

}  // namespace ui
