/*
 * Helpers for the spectrum window's mouse commands: the pixel and painting of the click marker,
 * the rejection test for feed-report results, and the text written at a feed-report mark.
 */
#include "blindscan/SpectrumCommands.h"

#include "common/Rounding.h"

QPoint clickMarkerPoint(const MarkPlot& plot, int32_t freqKhz, double levelDbm) {
    // kHz becomes a column as (freqKhz − start·1000) / mpp / 1000, rounded half to even. Example:
    // start 10700, 0.5 MHz per pixel, 10750000 kHz gives 100 + plotLeft.
    const int x = roundHalfEven((freqKhz - plot.paintStartMhz * 1000.0) / plot.mhzPerPixel / 1000.0) + plot.plotLeft;
    return {x, plot.rowOfLevel(levelDbm)};
}

void paintClickMarker(QImage& image, QPoint p, const QColor& background) {
    const QRgb back = background.rgb();
    const QRgb inverse = qRgb(255 - qRed(back), 255 - qGreen(back), 255 - qBlue(back));
    auto set = [&image](int x, int y, QRgb c) {
        // Pixels outside the image are skipped, so a marker at the edge is clipped instead of
        // written out of range.
        if (image.rect().contains(x, y)) image.setPixel(x, y, c);
    };
    set(p.x(), p.y(), back);
    set(p.x() + 1, p.y(), inverse);
    set(p.x() - 1, p.y(), inverse);
    set(p.x(), p.y() + 1, inverse);
    set(p.x(), p.y() - 1, inverse);
}

// Exactly 50,005,000 S/s is still accepted, and a validity of 1 passes.
bool feedResultRejected(int32_t symbolRateSps, int validity) { return symbolRateSps > 50005000 || validity < 1; }

QString feedMarkText(int32_t freqKhz, int paintPol, const QString& resultText) {
    // The padding and cut give exactly 8 characters: 950000 becomes "950000  ", 11727500 stays
    // whole, and a nine-digit value loses its last digit.
    return " " + (QString::number(freqKhz) + "   ").left(8) + (paintPol == 1 ? "  V  " : "  H  ") + resultText;
}
