// Rounding as every computation of the program does it.
#pragma once

#include <cstdint>

// round(x) of the program: nearest integer, halves to even; 0 for NaN and infinities, clamped to the
// int32 range.
int32_t roundHalfEven(double x);
