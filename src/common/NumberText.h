// Number <-> text conversions shared by the settings file, the edits and the file writers.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// Integer of an edit's or a file's text, or `def`: leading blanks are skipped, then an optional sign
// and decimal digits up to the end of the text; anything else, an empty text or a value outside
// 32 bits gives `def`. (" 9750000" -> 9750000; "12 " and "12abc" -> def.)
int32_t strToIntDef(const QString& text, int32_t def);

// A decimal text with "." as the decimal point ("-65.0", " 1.00", "1e3"); blanks before and after are
// allowed. No value for anything else (also for "," as the point, "inf", "nan").
std::optional<double> parseDecimal(QStringView text);

// parseDecimal, or `def` when the text is not a decimal number.
double decimalOrDefault(const QString& text, double def);

// "fixed w.d": `decimals` decimals with a point, right-aligned in at least `width` characters; halves
// round away from zero.
QString formatFixed(double value, int width, int decimals);
// formatFixed appended to `out` (for writers of many values: no string of its own per value).
void appendFixed(QString& out, double value, int width, int decimals);

// The "shortest decimal text" of a value, as lists, captions and labels print numbers: the general
// format with up to 15 significant digits, no trailing zeros, a point as decimal separator.
// A 32-bit float is widened before it is printed, so pass double(f): 0.35f prints as
// "0.349999994039536", and texts cut to their first k characters show "0.34". Below 0.00001 and from
// 1E15 on it is scientific ("1.5E-7"), the exponent without leading zeros or "+".
QString shortestDecimalText(double value, QChar decimalSeparator = QChar('.'));
