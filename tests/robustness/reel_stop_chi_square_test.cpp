// Reel stops are uniform: a chi-square test per machine over 1.2 million draws of the game's random source.
//
// Each machine's stop is drawn as range(0, stopCount) of the seeded source, as the cabinet does.
// Eight tests at an overall significance of 0.001 (Bonferroni): each is rejected only when its
// p-value is below 0.001 / 8. The range reduction itself is proven unbiased by exhaustion on
// narrow generators in tests/platform/random_test.cpp (every range of an 8-bit generator).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "machines/rule_sets.h"
#include "platform/random.h"

namespace velmora {
namespace {

// Upper tail of the regularized incomplete gamma function, Q(a, x): series below a + 1,
// continued fraction above (Lentz's method).
double upperGamma(double a, double x) {
  if (x <= 0) return 1;
  const double logPrefix = -x + a * std::log(x) - std::lgamma(a);
  if (x < a + 1) {
    double term = 1 / a, sum = term;
    for (int n = 1; n < 10000 && std::fabs(term) > std::fabs(sum) * 1e-16; ++n) {
      term *= x / (a + n);
      sum += term;
    }
    return 1 - sum * std::exp(logPrefix);
  }
  constexpr double tiny = 1e-300;
  double b = x + 1 - a, c = 1 / tiny, d = 1 / b, h = d;
  for (int i = 1; i < 10000; ++i) {
    const double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (std::fabs(d) < tiny) d = tiny;
    c = b + an / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1 / d;
    const double delta = d * c;
    h *= delta;
    if (std::fabs(delta - 1) < 1e-16) break;
  }
  return std::exp(logPrefix) * h;
}

// P(X >= statistic) for a chi-square variable with `df` degrees of freedom.
double chiSquareTail(double statistic, int df) { return upperGamma(df / 2.0, statistic / 2.0); }

TEST(ChiSquareTail, MatchesKnownValues) {
  // Two degrees of freedom: the tail is exactly exp(-x / 2).
  for (double x : {0.5, 2.0, 13.815510557964274, 40.0}) EXPECT_NEAR(chiSquareTail(x, 2), std::exp(-x / 2), 1e-12) << x;
  // Tabulated 0.001 critical values.
  EXPECT_NEAR(chiSquareTail(36.123, 14), 0.001, 2e-6);
  EXPECT_NEAR(chiSquareTail(39.252, 16), 0.001, 2e-6);
  EXPECT_NEAR(chiSquareTail(52.620, 25), 0.001, 2e-6);
}

// The statistic over `draws` values of draw() in [0, stops).
template <class Draw>
double chiSquareOf(int stops, long draws, Draw&& draw) {
  std::vector<long> hits(static_cast<std::size_t>(stops), 0);
  for (long i = 0; i < draws; ++i) ++hits[static_cast<std::size_t>(draw())];
  const double expected = static_cast<double>(draws) / stops;
  double statistic = 0;
  for (long h : hits) statistic += (h - expected) * (h - expected) / expected;
  return statistic;
}

TEST(ChiSquareTail, RejectsTheBiasOfAPlainModulo) {
  // 32 values folded onto 26 stops: stops 0 to 5 come twice as often.
  SeededRandom random(1);
  const double statistic = chiSquareOf(26, 100'000, [&] { return static_cast<int>((random.next() >> 59) % 26); });
  EXPECT_LT(chiSquareTail(statistic, 25), 1e-12);
}

TEST(ReelStops, EveryMachineDrawsItsStopsUniformly) {
  constexpr int kMachines = 8;
  constexpr long kDraws = 1'200'000;
  constexpr double kAlpha = 0.001 / kMachines;
  for (int m = 1; m <= kMachines; ++m) {
    const int stops = ruleSet(m).stopCount;
    SeededRandom random(0x5eed0000u + static_cast<std::uint64_t>(m));
    bool inRange = true;
    const double statistic = chiSquareOf(stops, kDraws, [&] {
      const std::int32_t s = random.range(0, stops);
      inRange = inRange && s >= 0 && s < stops;
      return inRange ? s : 0;
    });
    ASSERT_TRUE(inRange) << "machine" << m;
    const double p = chiSquareTail(statistic, stops - 1);
    RecordProperty("machine" + std::to_string(m) + "_p", std::to_string(p));
    EXPECT_GT(p, kAlpha) << "machine" << m << ": chi-square " << statistic << " on " << stops - 1
                         << " degrees of freedom";
  }
}

}  // namespace
}  // namespace velmora
