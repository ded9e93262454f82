// Text on the program's pictures. DrawVertText is the one routine that writes text rotated by 90
// degrees, reading upwards: every window that writes vertical text (spectrum, transponders spectrum,
// feed report, beam pattern, the info strips of saved pictures) calls this one.
#pragma once

#include <QFont>
#include <QString>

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
