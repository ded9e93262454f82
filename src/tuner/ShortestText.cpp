/*
 * Gives the system locale's decimal separator, or '.' when the locale gives none.
 */
#include "tuner/ShortestText.h"

#include <QLocale>

QChar systemDecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QChar('.') : point[0];
}
