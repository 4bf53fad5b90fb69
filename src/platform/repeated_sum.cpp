// Repeated additions in closed form, binade by binade.
#include "platform/repeated_sum.h"

#include <cmath>
#include <cstring>

namespace velmora {

double addRepeatedly(double x, double step, std::uint64_t n) {
  while (n > 0) {
    // Only where every value stays a normal double of at least 1 and the step is positive and
    // finite: the argument below then holds without exception.
    if (!(x >= 1) || !(step > 0) || !std::isfinite(x) || !std::isfinite(step)) {
      x = x + step;
      --n;
      continue;
    }
    // The power of two at or below x, from its bits: x in [low, 2 * low).
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);  // std::bit_cast is missing from the browser build's library
    bits &= 0xfff0000000000000ull;
    double low;
    std::memcpy(&low, &bits, sizeof low);
    const double top = 2 * low;
    const double ulp = low * 0x1p-52;
    // x is a multiple of ulp; while x + step stays below top, x + step rounds to x plus step
    // rounded to a multiple of ulp, the same every time, unless step falls halfway between two
    // multiples (then the rounding depends on x).
    const double units = step / ulp;  // exact: a power of two apart
    const double below = std::floor(units);
    const double fraction = units - below;
    if (fraction == 0.5 || !(units < 0x1p52)) {
      x = x + step;
      --n;
      continue;
    }
    const double quantum = (fraction > 0.5 ? below + 1 : below) * ulp;
    if (quantum == 0) return x;  // each addition leaves x where it is
    // Additions whose exact sums stay below top: the k-th adds to x + (k-1) * quantum. One less
    // than the estimate, which the division may round up.
    const double room = std::floor((top - x - step) / quantum);
    if (!(room >= 2)) {
      x = x + step;
      --n;
      continue;
    }
    const double fit = room - 1;
    const std::uint64_t k = fit < static_cast<double>(n) ? static_cast<std::uint64_t>(fit) : n;
    x = x + static_cast<double>(k) * quantum;  // both exact: multiples of ulp below top
    n -= k;
  }
  return x;
}

}  // namespace velmora
