#include "common/Rounding.h"

#include <cmath>
#include <limits>

int32_t roundHalfEven(double x) {
    if (!std::isfinite(x)) return 0;
    // std::nearbyint follows the rounding mode, which is to-nearest-even unless someone changed it.
    const double r = std::nearbyint(x);
    if (r >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (r <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int32_t(r);
}
