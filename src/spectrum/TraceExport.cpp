/*
 * Builds the CSV text row by row: a header line, then the column names with one column per hold
 * trace, then one row per point of the curve with its frequency to three decimals and its dBm to
 * two.
 */
#include "spectrum/TraceExport.h"

#include <cmath>

#include "common/NumberText.h"

QString traceCsvText(const TraceCsvHeader& h, const Trace& curve, const std::vector<std::pair<QString, Trace>>& holds) {
    QString out;
    out += QStringLiteral("# Satellite %1; Polarization %2; LNB %3; Time %4\r\n")
               .arg(h.Satellite.trimmed(), h.Polarization == 1 ? QStringLiteral("V/R") : QStringLiteral("H/L"), h.Lnb,
                    h.Time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    out += QStringLiteral("MHz,dBm");
    for (const auto& [name, trace] : holds) out += QStringLiteral(",") + name;
    out += QStringLiteral("\r\n");
    for (size_t i = 0; i < curve.Dbm.size(); ++i) {
        appendFixed(out, curve.frequencyOf(int(i)), 0, 3);
        out += QLatin1Char(',');
        appendFixed(out, double(curve.Dbm[i]), 0, 2);
        for (const auto& [name, trace] : holds) {
            out += QLatin1Char(',');
            // A hold trace shorter than the curve gives NaN here. A NaN writes nothing, but its
            // comma still keeps the later columns in place.
            const float v = i < trace.Dbm.size() ? trace.Dbm[i] : std::nanf("");
            if (!std::isnan(v)) appendFixed(out, double(v), 0, 2);
        }
        out += QStringLiteral("\r\n");
    }
    return out;
}
