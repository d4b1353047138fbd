// SPDX-License-Identifier: MIT
#include "core/Rounding.h"

#include <cmath>
#include <limits>

int32_t RoundHalfEven(double x)
{
    if (std::isnan(x))
        return 0;
    // In the default rounding mode, which the program never changes, rint() rounds halves to
    // the even neighbour.
    const double r = std::rint(x);
    if (r >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}
