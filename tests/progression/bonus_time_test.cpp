// Tests of the stored hourly-bonus moment and the countdown computed from it.
#include "progression/bonus_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace velmora {
namespace {

constexpr std::int32_t east = 5 * 3600 + 30 * 60;  // +05:30
constexpr std::int32_t west = -8 * 3600;           // -08:00

// A local wall-clock reading and the zone's offset at that moment.
struct Wall {
  int year;
  unsigned month, day;
  int hour, minute, second;
};

std::int64_t utcOf(const Wall& w, std::int32_t offset) {
  using namespace std::chrono;
  const std::int64_t days =
      sys_days(year{w.year} / month{w.month} / day{w.day}).time_since_epoch().count();
  return days * 86'400 + w.hour * 3600 + w.minute * 60 + w.second - offset;
}

LocalTime at(const Wall& w, std::int32_t offset, std::int32_t nanos = 0) {
  return LocalTime{utcOf(w, offset), nanos, offset};
}

TEST(BonusTimeEncoding, FirstOfJanuary2020Utc) {
  constexpr std::int64_t expected = -8'586'237'700'854'775'808LL;
  // Computed rather than copied: marker bit 63 over the ticks since year 1.
  constexpr std::int64_t ticks = 1'577'836'800LL * 10'000'000 + unixEpochTicks;
  static_assert(static_cast<std::int64_t>(static_cast<std::uint64_t>(ticks) |
                                          (std::uint64_t{1} << 63)) == expected);

  EXPECT_EQ(encodeBonusTime(at({2020, 1, 1, 0, 0, 0}, 0)), expected);
  EXPECT_EQ(encodeBonusTimeText(at({2020, 1, 1, 0, 0, 0}, 0)), "-8586237700854775808");
  // The same moment read on a clock at +05:30 is stored the same.
  EXPECT_EQ(encodeBonusTime(at({2020, 1, 1, 5, 30, 0}, east)), expected);

  const auto parsed = parseBonusTimeText("-8586237700854775808");
  ASSERT_TRUE(parsed.has_value());
  const UtcInstant back = decodeBonusTime(*parsed);
  EXPECT_EQ(back.seconds, 1'577'836'800);
  EXPECT_EQ(back.nanos, 0);
}

TEST(BonusTimeEncoding, RoundTripsToWholeTicks) {
  struct Case {
    LocalTime time;
    std::int32_t decodedNanos;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0}, 0},
      {{0, 123'456'789, 3600}, 123'456'700},
      {{-1, 500'000'000, 0}, 500'000'000},                  // before 1970
      {{-62'135'596'800, 0, 0}, 0},                         // 0001-01-01, tick 0
      {{253'402'300'799, 999'999'999, west}, 999'999'900},  // 9999-12-31 23:59:59 UTC
      {{1'711'846'800, 42, east}, 0},
  };
  for (const auto& c : cases) {
    const std::int64_t stored = encodeBonusTime(c.time);
    EXPECT_LT(stored, 0) << "marked as a local time";
    EXPECT_EQ(stored & (std::int64_t{1} << 62), 0);
    EXPECT_EQ(parseBonusTimeText(encodeBonusTimeText(c.time)), stored);
    const UtcInstant back = decodeBonusTime(stored);
    EXPECT_EQ(back.seconds, c.time.utcSeconds);
    EXPECT_EQ(back.nanos, c.decodedNanos);
  }
}

TEST(BonusTimeEncoding, ClampsMomentsOutsideTheTickRange) {
  const std::int64_t lowest = encodeBonusTime({std::numeric_limits<std::int64_t>::min(), 0, 0});
  EXPECT_EQ(decodeBonusTime(lowest).seconds, -62'135'596'800);
  const std::int64_t highest = encodeBonusTime({std::numeric_limits<std::int64_t>::max(), 0, 0});
  EXPECT_EQ(highest, std::numeric_limits<std::int64_t>::min() + ((std::int64_t{1} << 62) - 1));
}

TEST(BonusTimeText, ParsesOnlySigned64BitDecimals) {
  struct Good {
    std::string text;
    std::int64_t value;
  };
  const std::vector<Good> good = {
      {"0", 0},
      {"-1", -1},
      {"123", 123},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
  };
  for (const auto& g : good) EXPECT_EQ(parseBonusTimeText(g.text), g.value) << g.text;

  for (const std::string bad : {"", "abc", "12x", "99999999999999999999", "-9223372036854775809",
                                "+5", " 5", "5 ", "-", "--5", "nothing", "1e5", "0x10", "5.0"}) {
    EXPECT_EQ(parseBonusTimeText(bad), std::nullopt) << '"' << bad << '"';
  }
}

TEST(CountdownText, MinutesAndSeconds) {
  struct Case {
    std::int64_t seconds;
    std::string text;
  };
  const std::vector<Case> cases = {
      {3599, "59:59"}, {425, "07:05"},   {0, "00:00"},     {59, "00:59"},
      {60, "01:00"},   {7200, "120:00"}, {6000, "100:00"}, {-5, "00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(countdownText(c.seconds), c.text) << c.seconds;
}

// Collections and later clock readings, each checked on a clock at UTC, +05:30 and -08:00:
// the answers are the same in every zone.
struct CountdownCase {
  const char* name;
  Wall collected;
  Wall now;
  bool available;
  std::int64_t left;
  const char* text;
  const char* log;
};

TEST(HourlyBonusCountdown, FromCollectionToAvailability) {
  // clang-format off
  const std::vector<CountdownCase> cases = {
      {"half an hour in", {2024, 3, 5, 10, 0, 0}, {2024, 3, 5, 10, 30, 0},
       false, 1800, "30:00", "39600<>37800"},
      {"across midnight", {2024, 3, 5, 23, 30, 0}, {2024, 3, 6, 0, 10, 0},
       false, 1200, "20:00", "88200<>600"},
      {"one second short", {2024, 3, 5, 10, 0, 0}, {2024, 3, 5, 10, 59, 59},
       false, 1, "00:01", "39600<>39599"},
      {"exactly one hour", {2024, 3, 5, 10, 0, 0}, {2024, 3, 5, 11, 0, 0},
       true, 0, "00:00", "39600<>39600"},
      // A whole day on does not lock it again for an hour.
      {"a day and ten minutes", {2024, 3, 5, 10, 0, 0}, {2024, 3, 6, 10, 10, 0},
       true, 0, "00:00", "39600<>36600"},
      {"yesterday's collection", {2024, 3, 4, 10, 0, 0}, {2024, 3, 5, 10, 30, 0},
       true, 0, "00:00", "39600<>37800"},
      // The countdown runs to the stored moment plus one hour, however far the clock went back.
      {"clock set back an hour", {2024, 3, 5, 10, 0, 0}, {2024, 3, 5, 9, 0, 0},
       false, 7200, "120:00", "39600<>32400"},
      {"clock set back a day", {2024, 3, 5, 10, 0, 0}, {2024, 3, 4, 10, 0, 0},
       false, 90000, "1500:00", "39600<>36000"},
  };
  // clang-format on
  for (const std::int32_t offset : {0, east, west}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at offset " + std::to_string(offset));
      SettableWallClock clock(utcOf(c.collected, offset), offset);
      const std::int64_t stored = encodeBonusTime(clock.now());
      clock.set(utcOf(c.now, offset));
      const LocalTime now = clock.now();
      EXPECT_EQ(bonusAvailable(stored, now), c.available);
      EXPECT_EQ(secondsLeft(stored, now), c.left);
      EXPECT_EQ(countdownText(secondsLeft(stored, now)), c.text);
      EXPECT_EQ(countdownLogLine(stored, now, clock), c.log);
    }
  }
}

// A zone with UTC+1 in winter and UTC+2 in summer, switching at 01:00 UTC on the last Sunday of
// March and of October 2024. The hour is measured in UTC, not on the local dial.
class DaylightSavingFixture : public ::testing::Test {
 protected:
  DaylightSavingFixture() {
    clock_.changeOffsetAt(utcOf({2024, 3, 31, 1, 0, 0}, 0), 7200);
    clock_.changeOffsetAt(utcOf({2024, 10, 27, 1, 0, 0}, 0), 3600);
  }
  void collectAt(const Wall& local, std::int32_t offset) {
    clock_.set(utcOf(local, offset));
    ASSERT_EQ(clock_.now().offsetSeconds, offset);
    stored_ = encodeBonusTime(clock_.now());
  }
  LocalTime readAt(const Wall& local, std::int32_t offset) {
    clock_.set(utcOf(local, offset));
    EXPECT_EQ(clock_.now().offsetSeconds, offset);
    return clock_.now();
  }

  SettableWallClock clock_{0, 3600};
  std::int64_t stored_ = 0;
};

TEST_F(DaylightSavingFixture, SpringForwardDoesNotShortenTheHour) {
  collectAt({2024, 3, 31, 1, 30, 0}, 3600);
  // 03:00 summer time is 90 minutes later on the dial but only 30 minutes later in fact.
  const LocalTime halfHour = readAt({2024, 3, 31, 3, 0, 0}, 7200);
  EXPECT_FALSE(bonusAvailable(stored_, halfHour));
  EXPECT_EQ(countdownText(secondsLeft(stored_, halfHour)), "30:00");
  EXPECT_EQ(countdownLogLine(stored_, halfHour, clock_), "9000<>10800");

  const LocalTime hour = readAt({2024, 3, 31, 3, 30, 0}, 7200);
  EXPECT_TRUE(bonusAvailable(stored_, hour));
  EXPECT_EQ(secondsLeft(stored_, hour), 0);
  EXPECT_EQ(countdownLogLine(stored_, hour, clock_), "9000<>12600");
}

TEST_F(DaylightSavingFixture, FallBackDoesNotLengthenTheHour) {
  collectAt({2024, 10, 27, 2, 30, 0}, 7200);
  // 02:10 winter time reads earlier on the dial yet is 40 minutes later.
  const LocalTime fortyMinutes = readAt({2024, 10, 27, 2, 10, 0}, 3600);
  EXPECT_FALSE(bonusAvailable(stored_, fortyMinutes));
  EXPECT_EQ(countdownText(secondsLeft(stored_, fortyMinutes)), "20:00");
  EXPECT_EQ(countdownLogLine(stored_, fortyMinutes, clock_), "12600<>7800");

  const LocalTime hour = readAt({2024, 10, 27, 2, 30, 0}, 3600);
  EXPECT_TRUE(bonusAvailable(stored_, hour));
  EXPECT_EQ(countdownText(secondsLeft(stored_, hour)), "00:00");
}

TEST(HourlyBonusCountdown, AvailabilityKeepsTickPrecisionWhileTheCountdownShowsWholeSeconds) {
  const Wall collected{2024, 3, 5, 10, 0, 0};
  const std::int64_t stored = encodeBonusTime(at(collected, 0, 700'000'000));
  // Half a second short of the hour: still locked, though the cut seconds already read 00:00.
  const LocalTime almost = at({2024, 3, 5, 11, 0, 0}, 0, 200'000'000);
  EXPECT_FALSE(bonusAvailable(stored, almost));
  EXPECT_EQ(countdownText(secondsLeft(stored, almost)), "00:00");
  EXPECT_TRUE(bonusAvailable(stored, at({2024, 3, 5, 11, 0, 0}, 0, 700'000'000)));
}

}  // namespace
}  // namespace velmora
