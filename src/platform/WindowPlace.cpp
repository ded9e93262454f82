#include "platform/WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

QRect fitFrameToArea(int64_t left, int64_t top, int64_t width, int64_t height, const QRect& area,
                     const QSize& minSize) {
    const int64_t areaW = std::max(1, area.width()), areaH = std::max(1, area.height());
    const int64_t w = std::clamp<int64_t>(width, std::min<int64_t>(minSize.width(), areaW), areaW);
    const int64_t h = std::clamp<int64_t>(height, std::min<int64_t>(minSize.height(), areaH), areaH);
    const int64_t x = std::clamp<int64_t>(left, area.left(), int64_t(area.left()) + areaW - w);
    const int64_t y = std::clamp<int64_t>(top, area.top(), int64_t(area.top()) + areaH - h);
    return QRect(int(x), int(y), int(w), int(h));
}

int primaryScreenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 1920;
}
