/*
 * Finds the plot column of a frequency and paints notes there on the spectrum image: vertical text
 * with a tick at the plot bottom, or a "NEW" tag near the top. The two text builders produce the
 * labels these notes carry. Each painter opens its own QPainter on the image, which ends when the
 * call returns.
 */
#include "blindscan/ScanNotes.h"

#include <QPainter>
#include <cmath>

#include "common/NumberText.h"
#include "common/TextDrawing.h"

namespace {
// Two spaces on each side keep the polarization at a fixed width inside the label.
QString polText(int pol) { return pol == 1 ? QStringLiteral("  V  ") : QStringLiteral("  H  "); }
}  // namespace

int noteColumn(const MarkPlot& plot, double freqMhz) {
    // A zero, negative or NaN scale fails this test, so the note goes to the plot's left edge
    // instead of dividing by it.
    if (!(plot.mhzPerPixel > 0)) return plot.plotLeft;
    // Example: start 10700 MHz, 0.5 MHz per pixel, 10750 MHz: (50 / 0.5) = 100, then plotLeft is
    // added.
    return int(std::lround((freqMhz - plot.paintStartMhz) / plot.mhzPerPixel)) + plot.plotLeft;
}

void paintScanNote(QImage& image, const MarkPlot& plot, double freqMhz, const QString& text, const QColor& colour) {
    const int x0 = noteColumn(plot, freqMhz);
    QPainter p(&image);
    QFont f = tahomaFont(7);
    f.setStyleHint(QFont::SansSerif);
    p.setFont(f);
    p.setBackgroundMode(Qt::TransparentMode);
    p.setPen(colour);
    // The text starts 3 px above the plot bottom and 6 px left of the column. The tick runs from 3
    // px above the bottom to 6 px below it.
    DrawVertText(p, x0 - 6, plot.plotBottom - 3, text);
    p.drawLine(x0, plot.plotBottom - 3, x0, plot.plotBottom + 6);
}

void paintNewTag(QImage& image, const MarkPlot& plot, double freqMhz, const QColor& colour) {
    const int x0 = noteColumn(plot, freqMhz);
    QPainter p(&image);
    p.setFont(tahomaFont(7, true));
    p.setBackgroundMode(Qt::TransparentMode);
    p.setPen(colour);
    // The tag sits 52 px below the plot top, in bold.
    DrawVertText(p, x0 - 6, plot.plotTop + 52, QStringLiteral(" NEW"));
}

QString unlockedNoteText(double centreMhz, int paintPol, double widthMhz) {
    return QStringLiteral(" ") + formatFixed(centreMhz, 0, 1) + polText(paintPol) + QStringLiteral("~") +
           formatFixed(widthMhz, 0, 1) + QStringLiteral(" MHz  no lock ");
}

QString goneNoteText(int32_t freqKhz, int paintPol, int32_t symbolRateKs) {
    return QStringLiteral(" ") + formatFixed(freqKhz / 1000.0, 0, 1) + polText(paintPol) + QString::number(symbolRateKs) +
           QStringLiteral("  GONE ");
}
