// The one routine that writes text rotated by 90 degrees, reading upwards. Every window that writes
// vertical text (spectrum, transponders spectrum, feed report, beam pattern, picture info strips)
// calls this one.
#pragma once

#include <QString>

class QPainter;

// Writes `Textv` with the painter's current font, pen and background mode, rotated by 90 degrees so
// that it reads upwards from (Xv, Yv). As with horizontal text placed by its cell's top-left corner,
// the top of the rotated text cell lies on the column Xv and the glyphs occupy Xv .. Xv + line height:
// a label at x - 6 is centred on column x.
void DrawVertText(QPainter& painter, int Xv, int Yv, const QString& Textv);
