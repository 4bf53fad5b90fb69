// Easing curves: one pure function per curve, looked up by the enum in a table.
#include "platform/easing.h"

#include <cmath>
#include <cstddef>
#include <iterator>

namespace velmora {

namespace {

double linear(double x, double) { return x; }

double outQuad(double x, double) { return 1 - (1 - x) * (1 - x); }

double outBack(double x, double s) {
  const double u = x - 1;
  return u * u * ((s + 1) * u + s) + 1;
}

using Curve = double (*)(double, double);

// In the order of the enum.
constexpr Curve kCurves[] = {linear, outQuad, outBack};
static_assert(std::size(kCurves) == static_cast<std::size_t>(Ease::OutBack) + 1);

}  // namespace

double ease(Ease e, double x, double overshoot) {
  // Outside 0..1 (or NaN) the fraction is clamped, so a caller's rounding never runs a curve off its ends.
  if (!(x > 0)) x = 0;
  if (x > 1) x = 1;
  const auto i = static_cast<std::size_t>(e);
  // An unknown value (a cast from bad data) moves linearly rather than not at all.
  return i < std::size(kCurves) ? kCurves[i](x, overshoot) : x;
}

}  // namespace velmora
