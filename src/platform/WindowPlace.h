// Window places as the settings store them: left, top, width and height of the whole window, frame
// and title bar included, in screen pixels.
#pragma once

#include <QRect>
#include <cstdint>

// The stored frame fitted to the screen's available area `area`: the size at most the area's (and at
// least `minSize`), the frame wholly inside, so that the title bar can always be reached. Any int32
// values are taken (huge, negative) without overflow.
QRect fitFrameToArea(int64_t left, int64_t top, int64_t width, int64_t height, const QRect& area,
                     const QSize& minSize = QSize(100, 40));

// Width of the primary screen in pixels (1920 without a screen): the default width of the windows
// that span the screen.
int primaryScreenWidth();
