#include "blindscan/DecimalText.h"

#include <cmath>
#include <cstdio>

QString shortestDecimalText(double value) {
    if (value == 0.0) return QStringLiteral("0");  // also -0.0, which has no sign in these texts
    if (!std::isfinite(value)) return std::isnan(value) ? QStringLiteral("NAN") : value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // 15 significant digits; fixed notation from 1e-5 up to 15 integer digits, otherwise "1.5E-6".
    char mantissa[64];
    const int exponent = int(std::floor(std::log10(std::fabs(value))));
    if (exponent >= -5 && exponent < 15) {
        std::snprintf(mantissa, sizeof mantissa, "%.15g", value);
        QString text = QString::fromLatin1(mantissa);
        if (!text.contains(QLatin1Char('e'))) return text;
        // %g switched to exponent form for small values (below 1e-4): write them out in full.
        std::snprintf(mantissa, sizeof mantissa, "%.*f", 14 - exponent, value);
        text = QString::fromLatin1(mantissa);
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
        return text;
    }
    std::snprintf(mantissa, sizeof mantissa, "%.14e", value);
    QString text = QString::fromLatin1(mantissa);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    QString digits = text.left(e);
    if (digits.contains(QLatin1Char('.'))) {
        while (digits.endsWith(QLatin1Char('0'))) digits.chop(1);
        if (digits.endsWith(QLatin1Char('.'))) digits.chop(1);
    }
    const int exp10 = text.mid(e + 1).toInt();
    return digits + QLatin1Char('E') + (exp10 < 0 ? QStringLiteral("-") : QString()) + QString::number(std::abs(exp10));
}
