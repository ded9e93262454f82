#include "tuner/ShortestText.h"

#include <QLocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

QChar systemDecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QChar('.') : point[0];
}

QString shortestText(double value, QChar decimalSeparator) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0) return QStringLiteral("0");

    // 15 significant digits: d.dddddddddddddde±x
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    QString digits;
    digits += QChar(buf[0]);
    for (int i = 2; i < 16; ++i) digits += QChar(buf[i]);
    const int exponent = std::atoi(buf + 17);
    while (digits.size() > 1 && digits.endsWith(QChar('0'))) digits.chop(1);

    QString text = value < 0 ? QStringLiteral("-") : QString();
    const bool scientific = exponent < -5 || exponent >= 15;
    if (scientific) {
        text += digits[0];
        if (digits.size() > 1) text += decimalSeparator + digits.mid(1);
        text += QStringLiteral("E") + QString::number(exponent);
    } else if (exponent >= 0) {
        const QString whole = digits.left(exponent + 1).leftJustified(exponent + 1, QChar('0'));
        const QString fraction = digits.mid(exponent + 1);
        text += whole;
        if (!fraction.isEmpty()) text += decimalSeparator + fraction;
    } else {
        text += QChar('0') + QString(decimalSeparator) + QString(-exponent - 1, QChar('0')) + digits;
    }
    return text;
}
