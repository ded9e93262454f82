/*
 * Converts between numbers and the texts of edits and files. It provides a strict 32-bit integer
 * reader with a fallback, a regular-expression decimal reader with "." as the point, a fixed-width
 * writer that rounds halves away from zero, and a writer of up to 15 significant digits with a
 * chosen separator. The functions share no state; decimalOrDefault only wraps parseDecimal.
 */
#include "config/NumberText.h"

#include <QByteArray>
#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

int32_t strToIntDef(const QString& text, int32_t def) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == QChar(' ')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QChar('+') || text[i] == QChar('-'))) {
        negative = text[i] == QChar('-');
        ++i;
    }
    // A text that is empty, or holds nothing but blanks and a sign, has no digits and gives def.
    if (i == text.size()) return def;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return def;
        value = value * 10 + (c - u'0');
        // Stopping one above INT32_MAX keeps int64 from overflowing on long texts and still lets
        // "-2147483648" through: 2147483648 passes here and is negated to INT32_MIN, while
        // "+2147483648" fails the range check below.
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1) return def;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return def;
    return int32_t(value);
}

std::optional<double> parseDecimal(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*([+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?)\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = m.captured(1).toDouble(&ok);  // QString::toDouble uses the C locale
    if (!ok) return std::nullopt;
    return value;
}

double decimalOrDefault(const QString& text, double def) {
    return parseDecimal(text).value_or(def);
}

QString formatFixed(double value, int width, int decimals) {
    // Non-finite values and decimal counts outside 0..30 go straight to printf, with its own
    // rounding.
    if (!std::isfinite(value) || decimals < 0 || decimals > 30) {
        const int length = std::snprintf(nullptr, 0, "%*.*f", width, decimals, value);
        QByteArray buf(length + 1, '\0');
        std::snprintf(buf.data(), buf.size(), "%*.*f", width, decimals, value);
        buf.chop(1);
        return QString::fromLatin1(buf);
    }
    // Halves round away from zero (5.125 -> "5.13", -7.25 -> "-7.3"), as the program's number texts
    // always have; printf would round an exact half to even. The magnitude is printed with more digits
    // than needed and rounded by hand on its decimal text.
    constexpr int kExtra = 40;
    const int length = std::snprintf(nullptr, 0, "%.*f", decimals + kExtra, std::fabs(value));
    QByteArray digits(length + 1, '\0');
    std::snprintf(digits.data(), digits.size(), "%.*f", decimals + kExtra, std::fabs(value));
    digits.chop(1);
    // With 40 extra decimals, the first dropped digit sits at size - 40. For 5.125 with 2 decimals
    // that digit is '5', so after chopping, "5.12" becomes "5.13".
    const bool roundUp = digits[digits.size() - kExtra] >= '5';
    digits.chop(kExtra);
    // With 0 decimals the kept text ends in "." (for example "7."), which is removed.
    if (digits.endsWith('.')) digits.chop(1);
    // The carry runs from the right and steps over the point: "9.99" becomes "10.00" once every
    // digit has turned to '0' and a '1' is prepended.
    if (roundUp) {
        qsizetype i = digits.size() - 1;
        for (; i >= 0; --i) {
            if (digits[i] == '.') continue;
            if (digits[i] != '9') {
                ++digits[i];
                break;
            }
            digits[i] = '0';
        }
        if (i < 0) digits.prepend('1');
    }
    // The sign comes from the value, so a negative value that rounds to zero keeps its minus:
    // -0.001 with 2 decimals gives "-0.00".
    if (std::signbit(value)) digits.prepend('-');
    QString text = QString::fromLatin1(digits);
    if (text.size() < width) text.prepend(QString(width - text.size(), QChar(' ')));
    return text;
}

QString shortestDecimalText(double value, QChar decimalSeparator) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0) return QStringLiteral("0");   // also -0.0, which has no sign in these texts

    // 15 significant digits: d.dddddddddddddde+x
    char buf[40];
    // The %.14e text has the form "d.dddddddddddddde+XX": buf[0] and buf[2..15] are the 15 digits,
    // and atoi reads the signed exponent from buf[17].
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    QString digits;
    digits += QChar(buf[0]);
    for (int i = 2; i < 16; ++i) digits += QChar(buf[i]);
    const int exponent = std::atoi(buf + 17);
    while (digits.size() > 1 && digits.endsWith(QChar('0'))) digits.chop(1);

    QString text = value < 0 ? QStringLiteral("-") : QString();
    // Exponents below -5 or from 15 up use E form, so 1e-6 gives "1E-6", while 0.00012 (exponent
    // -4) gives "0", the separator, "000" and "12".
    const bool scientific = exponent < -5 || exponent >= 15;
    if (scientific) {
        text += digits[0];
        if (digits.size() > 1) text += decimalSeparator + digits.mid(1);
        text += QStringLiteral("E") + QString::number(exponent);
    } else if (exponent >= 0) {
        // For 1234.5 the digits are "12345" with exponent 3, giving "1234" and fraction "5". For
        // 1e5 the single digit "1" is padded with zeros to "100000".
        const QString whole = digits.left(exponent + 1).leftJustified(exponent + 1, QChar('0'));
        const QString fraction = digits.mid(exponent + 1);
        text += whole;
        if (!fraction.isEmpty()) text += decimalSeparator + fraction;
    } else {
        text += QChar('0') + QString(decimalSeparator) + QString(-exponent - 1, QChar('0')) + digits;
    }
    return text;
}
