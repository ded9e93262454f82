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

namespace {
int64_t coveredWeight(const QRect& r, const QList<TakenFrame>& taken) {
    int64_t sum = 0;
    for (const TakenFrame& t : taken) {
        const QRect common = r.intersected(t.frame);
        if (!common.isEmpty()) sum += int64_t(common.width()) * common.height() * t.weight;
    }
    return sum;
}
}  // namespace

QRect freePlace(const QSize& size, const QRect& area, const QList<TakenFrame>& taken) {
    const QSize s = size.boundedTo(area.size()).expandedTo(QSize(1, 1));
    // Candidate corners, in 64 bits: a frame stored far outside every screen (a corner near the int
    // limits) must not overflow beside it; fitFrameToArea brings each candidate onto the area.
    QList<int64_t> xs{area.left(), int64_t(area.left()) + area.width() - s.width()};
    QList<int64_t> ys{area.top(), int64_t(area.top()) + area.height() - s.height()};
    for (const TakenFrame& t : taken) {
        const int64_t left = t.frame.left(), top = t.frame.top();
        xs << left + t.frame.width() << left - s.width() << left;
        ys << top + t.frame.height() << top - s.height() << top;
    }
    QRect best;
    int64_t bestWeight = -1;
    for (int64_t y : ys) {
        for (int64_t x : xs) {
            const QRect r = fitFrameToArea(x, y, s.width(), s.height(), area);
            // A window opened exactly over another hides it whole: such a place comes last.
            const bool stacked = std::any_of(taken.begin(), taken.end(),
                                             [&r](const TakenFrame& t) { return t.frame.topLeft() == r.topLeft(); });
            const int64_t w = coveredWeight(r, taken) + (stacked ? int64_t(1) << 50 : 0);
            const bool better = bestWeight < 0 || w < bestWeight ||
                                (w == bestWeight && (r.top() < best.top() || (r.top() == best.top() && r.left() < best.left())));
            if (better) {
                best = r;
                bestWeight = w;
            }
        }
    }
    return best;
}

QRect freePlaceShrinking(const QSize& largest, const QRect& area, const QList<TakenFrame>& taken) {
    // Eighths of the largest size: 8/8, 6/8, 5/8, 4/8.
    for (int eighths : {8, 6, 5, 4}) {
        const QSize s(largest.width() * eighths / 8, largest.height() * eighths / 8);
        const QRect r = freePlace(s, area, taken);
        if (r.size() == s && coveredWeight(r, taken) == 0) return r;
    }
    return freePlace(largest, area, taken);
}

FirstStartPlaces firstStartPlaces(const QRect& area, const QSize& mainFrame, int spectrumMinFrameHeight) {
    FirstStartPlaces p;
    const int spectrumHeight = std::min(area.height(), std::max(spectrumMinFrameHeight, area.height() - mainFrame.height()));
    const int mainHeight = std::max(1, area.height() - spectrumHeight);
    p.spectrum = QRect(area.left(), area.top(), area.width(), spectrumHeight);
    p.main = QRect(area.left(), area.top() + spectrumHeight, std::min(mainFrame.width(), area.width()), mainHeight);
    return p;
}

std::optional<QMargins> frameMarginsAround(const QRect& frame, const QRect& client) {
    if (!frame.contains(client) || frame == client || frame.topLeft() == client.topLeft()) return std::nullopt;
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}
