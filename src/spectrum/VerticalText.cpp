/*
 * Writes text rotated to read upwards, with the top of its cell on column Xv.
 */
#include "spectrum/VerticalText.h"

#include <QPainter>

void DrawVertText(QPainter& painter, int Xv, int Yv, const QString& Textv) {
    painter.save();
    painter.translate(Xv, Yv);
    painter.rotate(-90.0);
    painter.drawText(0, painter.fontMetrics().ascent(), Textv);
    painter.restore();
}
