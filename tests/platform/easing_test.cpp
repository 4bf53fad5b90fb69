// Tests of the easing curves: known points, clamping, and the wheel's overshoot.
#include "platform/easing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace velmora {
namespace {

struct Point {
  Ease ease;
  double overshoot;
  double x;
  double expected;
};

TEST(Easing, KnownPoints) {
  // OutQuad is 1 - (1 - x)^2, so 0.25 gives 1 - 0.5625 = 0.4375. OutBack is (x - 1)^2 * ((s + 1)(x
  // - 1) + s) + 1; with s = 0.3 and x = 0.5 that is 0.25 * -0.35 + 1 = 0.9125.
  const std::vector<Point> cases = {
      {Ease::Linear, 1.70158, 0.0, 0.0},    {Ease::Linear, 1.70158, 0.5, 0.5},
      {Ease::Linear, 1.70158, 1.0, 1.0},    {Ease::OutQuad, 1.70158, 0.0, 0.0},
      {Ease::OutQuad, 1.70158, 0.5, 0.75},  {Ease::OutQuad, 1.70158, 0.25, 0.4375},
      {Ease::OutQuad, 1.70158, 1.0, 1.0},   {Ease::OutBack, 0.3, 0.0, 0.0},
      {Ease::OutBack, 0.3, 1.0, 1.0},       {Ease::OutBack, 0.3, 0.5, 0.25 * (1.3 * -0.5 + 0.3) + 1},
      {Ease::OutBack, 1.70158, 0.0, 0.0},   {Ease::OutBack, 1.70158, 1.0, 1.0},
      {Ease::OutBack, 1.70158, 0.5, 0.25 * (2.70158 * -0.5 + 1.70158) + 1},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(ease(c.ease, c.x, c.overshoot), c.expected, 1e-12)
        << "ease " << static_cast<int>(c.ease) << " s=" << c.overshoot << " x=" << c.x;
}

TEST(Easing, EndsAreExact) {
  // A tween's last value must be its end value, not one rounding step off.
  for (Ease e : {Ease::Linear, Ease::OutQuad, Ease::OutBack}) {
    EXPECT_EQ(ease(e, 0.0, 0.3), 0.0);
    EXPECT_EQ(ease(e, 1.0, 0.3), 1.0);
  }
}

TEST(Easing, FractionsOutsideTheDurationAreClamped) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (Ease e : {Ease::Linear, Ease::OutQuad, Ease::OutBack}) {
    EXPECT_EQ(ease(e, -0.5, 0.3), 0.0);
    EXPECT_EQ(ease(e, 1.5, 0.3), 1.0);
    // NaN fails every ordered comparison, so a plain pair of range checks would let it through; it
    // has to count as the start.
    EXPECT_EQ(ease(e, nan, 0.3), 0.0);
  }
}

TEST(Easing, UnknownCurveMovesLinearly) {
  // 42 names no curve; the fraction must come back unchanged.
  EXPECT_DOUBLE_EQ(ease(static_cast<Ease>(42), 0.3, 1.70158), 0.3);
}

TEST(Easing, WheelOutBackOvershootsByAboutAQuarterPercent) {
  double peak = 0;
  // With s = 0.3 the curve peaks near x = 0.846 at about 1.00237. The fine steps get close enough
  // to that top for the narrow bounds below.
  for (int i = 0; i <= 100000; ++i) peak = std::max(peak, ease(Ease::OutBack, i / 100000.0, 0.3) - 1);
  EXPECT_GT(peak, 0.002);
  EXPECT_LT(peak, 0.003);
}

}  // namespace
}  // namespace velmora
