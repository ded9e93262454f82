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
std::optional<double> parseDecimal(const QString& text);

// parseDecimal, or `def` when the text is not a decimal number.
double decimalOrDefault(const QString& text, double def);

// "fixed w.d": `decimals` decimals with a point, right-aligned in at least `width` characters; halves
// round away from zero.
QString formatFixed(double value, int width, int decimals);
