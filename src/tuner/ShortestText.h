// The "shortest" text of a number in the user's decimal separator (status lines, labels).
#pragma once

#include <QChar>
#include <QString>

#include "config/NumberText.h"

QChar systemDecimalSeparator();
inline QString shortestText(double value, QChar decimalSeparator = systemDecimalSeparator()) {
    return shortestDecimalText(value, decimalSeparator);
}
