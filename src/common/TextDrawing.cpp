/*
 * Draws upright and horizontal text with a QPainter and, while a DrawnTextRecorder lives on the
 * calling thread, records each text with its cell. Recorders nest through a thread-local pointer:
 * the newest one gets the texts, and its destructor restores the previous one, so recorders must
 * end in reverse order of creation. LabelStagger remembers the labels placed since its last
 * clear().
 */
#include "common/TextDrawing.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {
thread_local DrawnTextRecorder* t_recorder = nullptr;
}  // namespace

DrawnTextRecorder::DrawnTextRecorder() : outer_(t_recorder) { t_recorder = this; }
DrawnTextRecorder::~DrawnTextRecorder() { t_recorder = outer_; }

void DrawVertText(QPainter& painter, int Xv, int Yv, const QString& Textv) {
    if (t_recorder) {
        const QFontMetrics m = painter.fontMetrics();
        const int length = m.horizontalAdvance(Textv);
        // The upright cell runs from Yv minus the text's advance up to Yv, and is one line height
        // wide to the right of Xv.
        t_recorder->add({Textv, QRect(Xv, Yv - length, m.height(), length), true});
    }
    painter.save();
    painter.translate(Xv, Yv);
    // After the rotation the x axis points up the screen and y points right, so drawing at y =
    // ascent puts the glyphs between Xv and Xv + height.
    painter.rotate(-90.0);
    painter.drawText(0, painter.fontMetrics().ascent(), Textv);
    painter.restore();
}

void drawTextAt(QPainter& painter, int x, int y, const QString& text) {
    if (t_recorder) {
        const QFontMetrics m = painter.fontMetrics();
        t_recorder->add({text, QRect(x, y, m.horizontalAdvance(text), m.height()), false});
    }
    // Adding the ascent turns the cell's top into the baseline that drawText expects.
    painter.drawText(x, y + painter.fontMetrics().ascent(), text);
}

QFont tahomaFont(int pointSize, bool bold) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

int LabelStagger::place(const QPainter& painter, int Xv, int Yv, int topLimit, const QString& text) {
    for (const Placed& l : placed_)
        if (l.x == Xv && l.text == text) return l.y;
    const QFontMetrics m = painter.fontMetrics();
    const int length = m.horizontalAdvance(text), width = m.height();
    int y = Yv;
    // Each try jumps above one label that is in the way, and size() + 1 tries bound the loop.
    // Example: a 40 px label at Yv 300 that hits a cell with top 260 moves to y 256 (cell
    // 216..256); with topLimit 230 it falls back to 300.
    for (size_t tries = 0; tries <= placed_.size(); ++tries) {
        const QRect cell(Xv, y - length, width, length);
        const auto hit = std::find_if(placed_.begin(), placed_.end(), [&](const Placed& l) { return l.cell.intersects(cell); });
        if (hit == placed_.end()) break;
        y = hit->cell.top() - 4;  // above the label in the way, with a small gap
        if (y - length < topLimit) {
            y = Yv;
            break;
        }
    }
    placed_.push_back({Xv, y, text, QRect(Xv, y - length, width, length)});
    return y;
}
