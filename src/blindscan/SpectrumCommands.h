// The spectrum window's mouse commands: where the click marker goes, when a feed report's result is
// rejected, and the text written at a feed-report mark.
#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <cstdint>

#include "blindscan/CarrierMark.h"

// Pixel of the click marker for a frequency (kHz) and level (dBm) in the plot.
QPoint clickMarkerPoint(const MarkPlot& plot, int32_t freqKhz, double levelDbm);
// The marker: the pixel in the background colour, its four neighbours in white minus the background.
void paintClickMarker(QImage& image, QPoint p, const QColor& background);
// A feed report result that is no carrier: a symbol rate above 50,005,000 S/s or a validity below 1 %.
bool feedResultRejected(int32_t symbolRateSps, int validity);
// " " + the first 8 characters of (kHz + "   ") + "  V  " / "  H  " + the result text.
QString feedMarkText(int32_t freqKhz, int paintPol, const QString& resultText);
