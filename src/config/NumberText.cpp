#include "config/NumberText.h"

#include <QByteArray>
#include <QRegularExpression>
#include <cstdio>
#include <limits>

int32_t strToIntDef(const QString& text, int32_t def) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == QChar(' ')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QChar('+') || text[i] == QChar('-'))) {
        negative = text[i] == QChar('-');
        ++i;
    }
    if (i == text.size()) return def;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return def;
        value = value * 10 + (c - u'0');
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
    const int length = std::snprintf(nullptr, 0, "%*.*f", width, decimals, value);
    QByteArray buf(length + 1, '\0');
    std::snprintf(buf.data(), buf.size(), "%*.*f", width, decimals, value);
    buf.chop(1);
    return QString::fromLatin1(buf);
}
