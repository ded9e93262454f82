// The "shortest" text of a number (status lines, labels).
#pragma once

#include <QChar>
#include <QString>

#include "common/NumberText.h"

// The decimal separator of every number the program writes, on screen as in its files: a point,
// whatever the locale. The files (.trs lists, receiver tables, .rfs) must read back in the program
// and in the receivers under any locale, and a status line then shows the same digits as the file
// it reports on. (The meters' texts such as "51,2" are fixed formats with their own comma.)
QChar textDecimalPoint();
inline QString shortestText(double value, QChar decimalSeparator = textDecimalPoint()) {
    return shortestDecimalText(value, decimalSeparator);
}
