/*
 * Draws the text of the pictures: text rotated to read upwards, horizontal text placed by its
 * cell's top, and the Tahoma font they use.
 */
#include "spectrum/TextDrawing.h"

#include <QPainter>

void DrawVertText(QPainter& painter, int Xv, int Yv, const QString& Textv) {
    painter.save();
    painter.translate(Xv, Yv);
    painter.rotate(-90.0);
    // After the -90° rotation the y axis points right, so the ascent offset puts the cell's top on
    // column Xv.
    painter.drawText(0, painter.fontMetrics().ascent(), Textv);
    painter.restore();
}

void drawTextAt(QPainter& painter, int x, int y, const QString& text) {
    painter.drawText(x, y + painter.fontMetrics().ascent(), text);
}

QFont tahomaFont(int pointSize, bool bold) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}
