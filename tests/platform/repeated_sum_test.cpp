// Repeated additions in closed form: bit for bit what adding one by one gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

#include "platform/repeated_sum.h"

namespace velmora {
namespace {

double oneByOne(double x, double step, std::uint64_t n) {
  for (std::uint64_t i = 0; i < n; ++i) x = x + step;
  return x;
}

TEST(AddRepeatedly, MatchesAdditionOneByOne) {
  struct Case {
    double x, step;
    std::uint64_t n;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {0, 1.0 / 60, 100000},             // from zero, through many powers of two
      {1.0 / 60 * 7, 1.0 / 60, 5000},    // below 1 at first
      {1, 1.0 / 60, 1},                  // a single frame
      {1023.99, 1.0 / 60, 3000},         // across 1024
      {3600.5, 1.0 / 60 * 0.25, 20000},  // a quarter time scale
      {3600.5, 1.0 / 60 * 3, 20000},     // three times
      {1e15, 1.0 / 60, 1000},            // so large that each addition rounds a lot
      {1e17, 1.0 / 60, 1000},            // so large that each addition leaves it alone
      {2, 0x1p-52, 16},                  // steps that are exact halves of the spacing: ties
      {2, 3 * 0x1p-53, 16},
      {5, 0, 10},                        // no step
      {5, -1.0 / 60, 10},                // a clock set back
      {inf, 1, 3},
      {5, std::numeric_limits<double>::quiet_NaN(), 3},
  };
  for (const Case& c : cases) {
    const double want = oneByOne(c.x, c.step, c.n), got = addRepeatedly(c.x, c.step, c.n);
    if (std::isnan(want))
      EXPECT_TRUE(std::isnan(got)) << c.x << " + " << c.step;
    else
      EXPECT_EQ(got, want) << c.x << " + " << c.step << " x " << c.n;
  }
}

TEST(AddRepeatedly, MatchesOnRandomClocksAndFrameLengths) {
  std::mt19937_64 gen(20261225);
  std::uniform_real_distribution<double> start(0, 200000), length(1e-4, 0.1);
  std::uniform_int_distribution<std::uint64_t> count(0, 5000);
  for (int i = 0; i < 2000; ++i) {
    const double x = start(gen), step = length(gen);
    const std::uint64_t n = count(gen);
    ASSERT_EQ(addRepeatedly(x, step, n), oneByOne(x, step, n)) << x << " + " << step << " x " << n;
  }
}

}  // namespace
}  // namespace velmora
