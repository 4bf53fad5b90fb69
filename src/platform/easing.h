// Easing curves: an enum mapped to pure functions of the covered fraction.
#pragma once

namespace velmora {

enum class Ease : unsigned char { Linear, OutQuad, OutBack };

namespace curves {
constexpr double linear(double x, double) { return x; }
constexpr double outQuad(double x, double) { return 1 - (1 - x) * (1 - x); }
constexpr double outBack(double x, double s) {
  const double u = x - 1;
  return u * u * ((s + 1) * u + s) + 1;
}
}  // namespace curves

// The curve at a fraction x already within 0..1. Inline, so that the tween engine's step
// compiles the curve in rather than calling through a table of pointers.
inline double easeWithin(Ease e, double x, double overshoot) {
  switch (e) {
    case Ease::Linear: return curves::linear(x, overshoot);
    case Ease::OutQuad: return curves::outQuad(x, overshoot);
    case Ease::OutBack: return curves::outBack(x, overshoot);
  }
  // An unknown value (a cast from bad data) moves linearly rather than not at all.
  return x;
}

// Fraction of the change covered after a fraction x (0..1) of the duration.
// OutQuad: 1 - (1 - x)^2. OutBack with overshoot s: u = x - 1, u^2 ((s + 1) u + s) + 1.
inline double ease(Ease e, double x, double overshoot) {
  // Outside 0..1 (or NaN) the fraction is clamped, so a caller's rounding never runs a curve off its ends.
  if (!(x > 0)) x = 0;
  if (x > 1) x = 1;
  return easeWithin(e, x, overshoot);
}

}  // namespace velmora
