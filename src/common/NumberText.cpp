#include "common/NumberText.h"

#include <QByteArray>
#include <algorithm>
#include <charconv>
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

namespace {

// The blanks allowed around a decimal text: space, tab, line feed, vertical tab, form feed, return.
bool isBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

std::optional<double> parseDecimal(QStringView text) {
    // Accepted: blanks, [+-], digits with an optional point (or a point and digits), an optional
    // exponent [eE][+-]digits, blanks. Scanned by hand: the settings and .rfs readers call this for
    // every one of 5000 spectrum values.
    const char16_t* c = text.utf16();
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(c[i])) ++i;
    const qsizetype start = i;
    if (i < n && (c[i] == u'+' || c[i] == u'-')) ++i;
    qsizetype intDigits = 0, fracDigits = 0;
    while (i < n && isDigit(c[i])) ++i, ++intDigits;
    if (i < n && c[i] == u'.') {
        ++i;
        while (i < n && isDigit(c[i])) ++i, ++fracDigits;
    }
    if (intDigits == 0 && fracDigits == 0) return std::nullopt;
    bool exponent = false;
    if (i < n && (c[i] == u'e' || c[i] == u'E')) {
        ++i;
        if (i < n && (c[i] == u'+' || c[i] == u'-')) ++i;
        qsizetype expDigits = 0;
        while (i < n && isDigit(c[i])) ++i, ++expDigits;
        if (expDigits == 0) return std::nullopt;
        exponent = true;
    }
    const qsizetype end = i;
    while (i < n && isBlank(c[i])) ++i;
    if (i != n) return std::nullopt;

    // A short text without exponent can neither overflow nor underflow: read it directly (correctly
    // rounded, as QString::toDouble is). Anything else goes through QString::toDouble (C locale),
    // which refuses values outside the range of a double.
    constexpr qsizetype kShort = 40;
    if (!exponent && end - start <= kShort) {
        char ascii[kShort];
        qsizetype k = 0;
        for (qsizetype j = c[start] == u'+' ? start + 1 : start; j < end; ++j) ascii[k++] = char(c[j]);
        double value = 0;
        const std::from_chars_result r = std::from_chars(ascii, ascii + k, value, std::chars_format::fixed);
        if (r.ec == std::errc() && r.ptr == ascii + k) return value;
    }
    bool ok = false;
    const double value = text.mid(start, end - start).toDouble(&ok);
    if (!ok) return std::nullopt;
    return value;
}

double decimalOrDefault(const QString& text, double def) {
    return parseDecimal(text).value_or(def);
}

namespace {

// The decimal text of `magnitude` (>= 0) cut after `decimals` decimals, into `text` (at least 48
// characters), and whether the part cut off is at least one half; computed exactly in integers:
// magnitude = m * 2^e with a 53-bit m, so magnitude * 10^decimals = m * 10^decimals * 2^e. Returns
// the text's length, or 0 when that does not fit 128 bits (very large or very small magnitudes,
// more than 18 decimals).
int exactFixedDigits(double magnitude, int decimals, char* text, bool& roundUp) {
    __extension__ using U128 = unsigned __int128;
    if (decimals > 18) return 0;
    uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    U128 whole = 0;
    roundUp = false;
    if (magnitude != 0) {
        int exponent = 0;
        const double fraction = std::frexp(magnitude, &exponent);  // magnitude = fraction * 2^exponent
        const uint64_t m = uint64_t(std::ldexp(fraction, 53));      // exact: at most 53 significant bits
        const int e = exponent - 53;
        const U128 scaled = U128(m) * scale;                          // below 2^113
        if (e >= 0) {
            if (e > 14) return 0;
            whole = scaled << e;
        } else {
            const int k = -e;
            if (k > 120) return 0;
            whole = scaled >> k;
            const U128 rest = scaled & ((U128(1) << k) - 1);
            roundUp = rest >= (U128(1) << (k - 1));
        }
    }
    // At most 39 digits and the point, written from the right.
    char reversed[48];
    int n = 0;
    do {
        if (n == decimals && decimals > 0) reversed[n++] = '.';
        reversed[n++] = char('0' + int(whole % 10));
        whole /= 10;
    } while (whole != 0 || n <= decimals + (decimals > 0 ? 1 : 0));
    for (int i = 0; i < n; ++i) text[i] = reversed[n - 1 - i];
    return n;
}

}  // namespace

void appendFixed(QString& out, double value, int width, int decimals) {
    if (!std::isfinite(value) || decimals < 0 || decimals > 30) {
        const int length = std::snprintf(nullptr, 0, "%*.*f", width, decimals, value);
        QByteArray buf(length + 1, '\0');
        std::snprintf(buf.data(), buf.size(), "%*.*f", width, decimals, value);
        buf.chop(1);
        out += QLatin1String(buf);
        return;
    }
    // Halves round away from zero (5.125 -> "5.13", -7.25 -> "-7.3"), as the program's number texts
    // always have; printf would round an exact half to even. The magnitude's decimal text is cut after
    // `decimals` decimals and rounded by hand.
    char exact[48];
    QByteArray printed;
    bool roundUp = false;
    char* digits = exact;
    qsizetype n = exactFixedDigits(std::fabs(value), decimals, exact, roundUp);
    if (n == 0) {
        // Printed with 40 more decimals than needed; the first of them decides the rounding.
        constexpr int kExtra = 40;
        const int length = std::snprintf(nullptr, 0, "%.*f", decimals + kExtra, std::fabs(value));
        printed = QByteArray(length + 1, '\0');
        std::snprintf(printed.data(), printed.size(), "%.*f", decimals + kExtra, std::fabs(value));
        printed.chop(1);
        roundUp = printed[printed.size() - kExtra] >= '5';
        printed.chop(kExtra);
        if (printed.endsWith('.')) printed.chop(1);
        digits = printed.data();
        n = printed.size();
    }
    bool carry = false;  // 9.99 rounded up: a leading 1
    if (roundUp) {
        qsizetype i = n - 1;
        for (; i >= 0; --i) {
            if (digits[i] == '.') continue;
            if (digits[i] != '9') {
                ++digits[i];
                break;
            }
            digits[i] = '0';
        }
        carry = i < 0;
    }
    // Sign, carry and digits, right-aligned in `width` characters, written in place.
    const bool negative = std::signbit(value);
    const qsizetype length = n + (carry ? 1 : 0) + (negative ? 1 : 0);
    const qsizetype start = out.size();
    out.resize(start + std::max<qsizetype>(width, length), QChar(' '));
    QChar* at = out.data() + (out.size() - length);
    if (negative) *at++ = QChar('-');
    if (carry) *at++ = QChar('1');
    for (qsizetype i = 0; i < n; ++i) *at++ = QLatin1Char(digits[i]);
}

QString formatFixed(double value, int width, int decimals) {
    QString text;
    appendFixed(text, value, width, decimals);
    return text;
}

QString shortestDecimalText(double value, QChar decimalSeparator) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0) return QStringLiteral("0");   // also -0.0, which has no sign in these texts

    // 15 significant digits: d.dddddddddddddde+x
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
