// Window places as the settings store them: left, top, width and height of the whole window, frame
// and title bar included, in screen pixels.
#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <optional>
#include <cstdint>

// The stored frame fitted to the screen's available area `area`: the size at most the area's (and at
// least `minSize`), the frame wholly inside, so that the title bar can always be reached. Any int32
// values are taken (huge, negative) without overflow.
QRect fitFrameToArea(int64_t left, int64_t top, int64_t width, int64_t height, const QRect& area,
                     const QSize& minSize = QSize(100, 40));

// The window manager's frame around a client, from the frame and client rectangles the platform
// reports: none when the frame does not enclose the client or is the client itself (not framed, or
// the frame forgotten after a re-show), and none for a frame that is larger but shares the client's
// top left corner: the window manager is still building it (it puts the client at the frame's corner
// before it moves it below the title bar), and a place stored with it would be a title bar too low.
std::optional<QMargins> frameMarginsAround(const QRect& frame, const QRect& client);

// Width of the primary screen in pixels (1920 without a screen): the default width of the windows
// that span the screen.
int primaryScreenWidth();

// A place for a window of frame size `size` (fitted to `area`) inside `area`, covering as little as
// possible of the frames already taken, each weighted (a window of controls counts more than a
// picture): the area's corners and the places beside each taken frame are tried; the least weighted
// covered area wins, then the highest place, then the leftmost; a place at another frame's top left
// only when there is no other.
struct TakenFrame {
    QRect frame;
    int weight = 1;
};
// The weight of a control that must stay reachable (a STOP that acts while a measurement runs):
// covering one pixel of it weighs more than covering a whole screen of controls (up to 8192 x 8192
// pixels at weight 4), so another window covers it only where no place leaves it free.
constexpr int kKeepClearWeight = 1 << 28;
QRect freePlace(const QSize& size, const QRect& area, const QList<TakenFrame>& taken);
// A place for a window that may be smaller than `largest` (a player's picture): the largest of
// `largest` scaled by 1, 3/4, 5/8 and 1/2 (its aspect kept) that fits in `area` without covering any
// taken frame; where none fits, freePlace of `largest` (covering least).
QRect freePlaceShrinking(const QSize& largest, const QRect& area, const QList<TakenFrame>& taken);

// The first start's places of the main window (frame size `mainFrame`) and the spectrum window (frame at
// least `spectrumMinFrame` high): the spectrum window spans the top of the area, the main window lies
// under it at the left, so that neither covers the other. Where the area is too small for both, the
// main window gets what the spectrum window leaves (its page then scrolls).
struct FirstStartPlaces {
    QRect main, spectrum;
};
FirstStartPlaces firstStartPlaces(const QRect& area, const QSize& mainFrame, int spectrumMinFrameHeight);
