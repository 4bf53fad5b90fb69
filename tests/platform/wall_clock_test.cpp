// Tests of the wall clocks: the settable clock's steps and offsets, and the system clock's zone.
#include "platform/wall_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

namespace velmora {
namespace {

// Drives a SettableWallClock through construction, advance, set and changeOffsetAt, reading the
// result back through now() and offsetAt(), then checks the system clock against a fixed zone
// rule. Seconds and nanoseconds are checked apart, so a step back has to borrow: from 1001 s,
// advance(-1.5) gives 999 s and 500,000,000 ns, not a negative fraction. The zone test changes TZ
// for the whole process, so it runs in a fixture that puts it back.
TEST(SettableWallClock, AdvanceCarriesFractionsIntoNanos) {
  SettableWallClock clock(1000, 3600);
  clock.advance(0.25);
  EXPECT_EQ(clock.now().utcSeconds, 1000);
  EXPECT_EQ(clock.now().utcNanos, 250'000'000);
  clock.advance(0.75);
  EXPECT_EQ(clock.now().utcSeconds, 1001);
  EXPECT_EQ(clock.now().utcNanos, 0);
  clock.advance(-1.5);  // a clock set back
  EXPECT_EQ(clock.now().utcSeconds, 999);
  EXPECT_EQ(clock.now().utcNanos, 500'000'000);
  EXPECT_EQ(clock.now().offsetSeconds, 3600);
}

TEST(SettableWallClock, KeepsFractionsOfANanosecond) {
  SettableWallClock clock(0);
  // Each step is below one nanosecond: 0.4 + 0.4 = 0.8 still reads 0, and the third makes 1.2,
  // which reads 1. Rounding every step by itself would lose all three.
  clock.advance(0.4e-9);
  clock.advance(0.4e-9);
  EXPECT_EQ(clock.now().utcNanos, 0);
  clock.advance(0.4e-9);
  EXPECT_EQ(clock.now().utcNanos, 1);
}

TEST(SettableWallClock, ManySmallStepsDoNotDrift) {
  SettableWallClock clock(0);
  // 10,800 steps of a third of a second make 3600 s. Cutting each to whole nanoseconds would lose
  // about 3600 ns in all, far over the 1 ns allowed below.
  for (int frame = 0; frame < 3 * 60 * 60; ++frame) clock.advance(1.0 / 3.0);
  const LocalTime now = clock.now();
  const std::int64_t nanos = now.utcSeconds * 1'000'000'000 + now.utcNanos;
  EXPECT_NEAR(static_cast<double>(nanos), 3600e9, 1.0);
}

TEST(SettableWallClock, IgnoresANonFiniteStep) {
  SettableWallClock clock(50);
  clock.advance(std::numeric_limits<double>::quiet_NaN());
  clock.advance(std::numeric_limits<double>::infinity());
  EXPECT_EQ(clock.now().utcSeconds, 50);
}

TEST(SettableWallClock, OffsetChangesTakeEffectAtTheirMoment) {
  SettableWallClock clock(0, 3600);
  clock.changeOffsetAt(1000, 7200);
  EXPECT_EQ(clock.offsetAt(999), 3600);
  EXPECT_EQ(clock.offsetAt(1000), 7200);
  EXPECT_EQ(clock.now().offsetSeconds, 3600);
  clock.set(5000);
  EXPECT_EQ(clock.now().offsetSeconds, 7200);
}

// Switches the process's zone for one test and restores it.
class ZoneFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string, because a later setenv may overwrite the memory getenv points to.
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
  }
  void TearDown() override {
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  static void useZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(ZoneFixture, SystemOffsetsFollowTheZoneAndItsDaylightSaving) {
  // A POSIX rule needs no zone database: UTC+1, summer UTC+2 from the last Sunday of March.
  useZone("CET-1CEST,M3.5.0,M10.5.0/3");
  SystemWallClock system;
  constexpr std::int64_t winter = 1'704'067'200;  // 2024-01-01 00:00 UTC
  constexpr std::int64_t summer = 1'719'792'000;  // 2024-07-01 00:00 UTC
  EXPECT_EQ(system.offsetAt(winter), 3600);
  EXPECT_EQ(system.offsetAt(summer), 7200);

  // The offset passed here is 0, yet 7200 is read: with true as the last argument the offsets come
  // from the system's zone.
  SettableWallClock fromSystem(summer, 0, true);
  EXPECT_EQ(fromSystem.now().offsetSeconds, 7200);
  EXPECT_EQ(fromSystem.offsetAt(winter), 3600);
}

TEST(SystemWallClock, NowIsTheSystemClock) {
  SystemWallClock system;
  // Read first and cut to whole seconds, so the clock under test cannot be behind it; the 5
  // seconds above leave room for a slow machine.
  const auto before = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  const LocalTime now = system.now();
  EXPECT_GE(now.utcSeconds, before);
  EXPECT_LE(now.utcSeconds, before + 5);
  EXPECT_GE(now.utcNanos, 0);
  EXPECT_LT(now.utcNanos, 1'000'000'000);
  EXPECT_EQ(now.offsetSeconds, system.offsetAt(now.utcSeconds));
}

}  // namespace
}  // namespace velmora
