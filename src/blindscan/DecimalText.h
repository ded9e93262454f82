// The "shortest decimal text" of a value, as lists, captions and labels print numbers: the general
// format with up to 15 significant digits, no trailing zeros, a point as decimal separator.
// A 32-bit float is widened before it is printed, so pass double(f): 0.35f prints as
// "0.349999994039536", and texts cut to their first k characters show "0.34".
#pragma once

#include <QString>

QString shortestDecimalText(double value);

// The first `count` characters of `text` (the whole text when it is shorter).
inline QString firstChars(const QString& text, int count) { return text.left(count); }
