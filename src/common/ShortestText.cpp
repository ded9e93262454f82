/*
 * Supplies the point as the decimal separator for every printed number.
 */
#include "common/ShortestText.h"

QChar textDecimalPoint() { return QChar('.'); }
