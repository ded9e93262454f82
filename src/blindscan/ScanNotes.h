// Notes the guided scan writes on the spectrum image beside the carrier marks: the grey label of a
// candidate nothing locked on (or of a carrier gone since the last scan) and the "NEW" tag of a
// carrier the last scan did not have.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include "blindscan/CarrierMark.h"

// Column of a frequency (MHz) on the plot.
int noteColumn(const MarkPlot& plot, double freqMhz);

// `text` written vertically upwards from the plot bottom at the frequency's column, with a short tick,
// as the carrier labels are.
void paintScanNote(QImage& image, const MarkPlot& plot, double freqMhz, const QString& text, const QColor& colour);

// "NEW" written vertically under the ellipse row at the frequency's column.
void paintNewTag(QImage& image, const MarkPlot& plot, double freqMhz, const QColor& colour);

// The grey label of a candidate without lock: " 11265.0  H  ~30.2 MHz  no lock ".
QString unlockedNoteText(double centreMhz, int paintPol, double widthMhz);
// The label of a carrier gone: " 11727.5  H  27500  GONE ".
QString goneNoteText(int32_t freqKhz, int paintPol, int32_t symbolRateKs);
