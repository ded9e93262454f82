/*
 * Writes one polarization's registered levels as "MHz level" text lines for an automation command.
 * The first argument selects H/L or V/R, the offsets select the range, and the returned text is
 * empty on success.
 */
#include "spectrum/SpectrumDump.h"

#include <algorithm>

#include "common/NumberText.h"

QString dumpSpectrum(const SpectrumArrays& arrays, int32_t firstOffset, int32_t lastOffset, const QStringList& args,
                     QTextStream& out) {
    const QString which = args.value(0).trimmed().toUpper();
    int32_t polarization = -1;
    if (which == QLatin1String("H") || which == QLatin1String("L")) polarization = 0;
    if (which == QLatin1String("V") || which == QLatin1String("R")) polarization = 1;
    if (polarization < 0) return QStringLiteral("dump spectrum: polarization H or V expected");
    const int32_t offset = polOffsetOf(polarization);
    // Each bound is clamped on its own into 0..kPolHalfPoints. If first ends up above last,
    // nothing is written and the empty text is still returned.
    const int32_t first = std::clamp(firstOffset, 0, kPolHalfPoints);
    const int32_t last = std::clamp(lastOffset, 0, kPolHalfPoints);
    for (int32_t i = first; i <= last; ++i)
        out << (arrays.SpecBaseMhz + i) << ' ' << formatFixed(double(arrays.SpecPol[size_t(offset + i)]), 0, 2)
            << '\n';
    return {};
}
