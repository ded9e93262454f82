// The "shortest" text of a number that status lines, labels and files show: up to 15 significant
// digits, no trailing zeros, the user's decimal separator; scientific ("1.5E-7") below 0.00001 or
// from 1E15 on, with the exponent written without leading zeros or "+".
#pragma once

#include <QChar>
#include <QString>

QChar systemDecimalSeparator();
QString shortestText(double value, QChar decimalSeparator = systemDecimalSeparator());
