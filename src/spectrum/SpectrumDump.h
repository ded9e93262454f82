// "dump spectrum H|V" for automation: the registered levels of one polarization, one "MHz level" pair
// a line, over the registration range.
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <cstdint>

#include "spectrum/SpectrumArrays.h"

// `args` holds "H" or "V" (also "L" / "R"). Writes SpecBaseMhz + i and SpecPol of that polarization
// (two decimals) for i = firstOffset .. lastOffset; returns an error text, or empty when done.
QString dumpSpectrum(const SpectrumArrays& arrays, int32_t firstOffset, int32_t lastOffset, const QStringList& args,
                     QTextStream& out);
