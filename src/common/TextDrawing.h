// Text on the program's pictures. DrawVertText is the one routine that writes text rotated by 90
// degrees, reading upwards: every window that writes vertical text (spectrum, transponders spectrum,
// feed report, beam pattern, the info strips of saved pictures) calls this one.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <vector>

class QPainter;

// Writes `Textv` with the painter's current font, pen and background mode, rotated by 90 degrees so
// that it reads upwards from (Xv, Yv). As with horizontal text placed by its cell's top-left corner,
// the top of the rotated text cell lies on the column Xv and the glyphs occupy Xv .. Xv + line height:
// a label at x - 6 is centred on column x.
void DrawVertText(QPainter& painter, int Xv, int Yv, const QString& Textv);

// Horizontal text placed by the top-left corner of its cell (not by its baseline).
void drawTextAt(QPainter& painter, int x, int y, const QString& text);

// The pictures' type face at a point size.
QFont tahomaFont(int pointSize, bool bold = false);

// The vertical carrier labels written upwards from the bottom of a plot. A label whose cell would
// cross a label already written (carriers closer than a label's width) is staggered: it moves up to
// stand above that label, as long as it stays below `topLimit`; with no room left it keeps its own
// row. The same text at the same column again (a repaint) keeps the place it had. Forgotten when the
// picture is cleared.
class LabelStagger {
public:
    // Yv at which to write `text` (with the painter's font) at column Xv whose own row is `Yv`.
    int place(const QPainter& painter, int Xv, int Yv, int topLimit, const QString& text);
    void clear() { placed_.clear(); }

private:
    struct Placed {
        int x = 0, y = 0;
        QString text;
        QRect cell;
    };
    std::vector<Placed> placed_;
};

// What a picture says: while a recorder lives, every text written by the two routines above on this
// thread is kept with the pixels its cell covers (tests read the drawn texts instead of guessing them).
struct DrawnText {
    QString text;
    QRect cell;          // the text's cell on the picture (a vertical text's cell stands upright)
    bool vertical = false;
};
class DrawnTextRecorder {
public:
    DrawnTextRecorder();
    ~DrawnTextRecorder();
    DrawnTextRecorder(const DrawnTextRecorder&) = delete;
    DrawnTextRecorder& operator=(const DrawnTextRecorder&) = delete;
    const std::vector<DrawnText>& texts() const { return texts_; }
    void clear() { texts_.clear(); }
    void add(DrawnText t) { texts_.push_back(std::move(t)); }

private:
    DrawnTextRecorder* outer_ = nullptr;
    std::vector<DrawnText> texts_;
};
