// Adding one step to a clock many times, exactly as that many additions one by one would.
#pragma once

#include <cstdint>

namespace velmora {

// The value of `x` after `n` times `x = x + step` in double arithmetic, bit for bit. Far fewer
// operations than n: within one power of two the rounding of each addition is the same, so a
// run of additions there is one multiplication and one addition. Falls back to single
// additions where that does not hold (ties in the rounding, values below 1, non-finite ones).
double addRepeatedly(double x, double step, std::uint64_t n);

}  // namespace velmora
