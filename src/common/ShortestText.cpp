#include "tuner/ShortestText.h"

QChar textDecimalPoint() { return QChar('.'); }
