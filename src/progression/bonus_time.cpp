// The "bonusOldTime" encoding and the hourly-bonus countdown as pure functions.
#include "progression/bonus_time.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <system_error>

namespace velmora {

namespace {

constexpr std::int64_t ticksPerSecond = 10'000'000;
constexpr std::int64_t nanosPerTick = 100;
constexpr std::uint64_t localKindBit = std::uint64_t{1} << 63;
constexpr std::int64_t tickMask = (std::int64_t{1} << 62) - 1;

// C++ `%` takes the sign of the dividend, so a negative remainder is lifted into 0..divisor-1: -1
// against 86,400 gives 86,399. The divisor must be positive.
std::int64_t floorMod(std::int64_t value, std::int64_t divisor) {
  const std::int64_t rest = value % divisor;
  return rest < 0 ? rest + divisor : rest;
}

// The local second of the day of a UTC second under an offset.
std::int64_t secondOfDay(std::int64_t utcSeconds, std::int32_t offsetSeconds) {
  // Reducing before the offset is added keeps the sum from overflowing near the int64 ends. The
  // outer reduction wraps across midnight: second 1,000 with offset -3,600 gives -2,600, then
  // 83,800.
  return floorMod(floorMod(utcSeconds, 86'400) + offsetSeconds, 86'400);
}

}  // namespace

std::int64_t encodeBonusTime(const LocalTime& now) {
  // 128 bits so that any LocalTime converts before the clamp.
  const __int128 ticks = static_cast<__int128>(now.utcSeconds) * ticksPerSecond +
                         now.utcNanos / nanosPerTick + unixEpochTicks;
  // Clamping comes before the marker is set, so an out-of-range tick count cannot spill into the
  // top two bits.
  const std::int64_t clamped = ticks < 0          ? 0
                               : ticks > tickMask ? tickMask
                                                  : static_cast<std::int64_t>(ticks);
  // With the top bit set the result is negative, which is why the stored text starts with '-' and
  // the parser must accept one.
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(clamped) | localKindBit);
}

std::string encodeBonusTimeText(const LocalTime& now) {
  return std::to_string(encodeBonusTime(now));
}

std::optional<std::int64_t> parseBonusTimeText(std::string_view text) {
  // from_chars reads only an optional '-' and digits: no '+', blanks or base prefix.
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // A number followed by other characters parses without an error, so the end position is checked
  // too; empty or out-of-range text fails through the error code.
  if (error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

UtcInstant decodeBonusTime(std::int64_t stored) {
  const std::int64_t sinceEpoch = (stored & tickMask) - unixEpochTicks;
  const std::int64_t rest = floorMod(sinceEpoch, ticksPerSecond);
  // Taking the remainder off first makes the division exact before 1970 as well: -1 tick becomes
  // second -1 with 999,999,900 ns.
  return UtcInstant{(sinceEpoch - rest) / ticksPerSecond,
                    static_cast<std::int32_t>(rest * nanosPerTick)};
}

bool collectedAfter(std::int64_t stored, const LocalTime& now) {
  const UtcInstant at = decodeBonusTime(stored);
  if (now.utcSeconds != at.seconds) return at.seconds > now.utcSeconds;
  return at.nanos > now.utcNanos / nanosPerTick * nanosPerTick;
}

bool bonusAvailable(std::int64_t stored, const LocalTime& now) {
  // Compare at tick precision, as stored: now >= stored + 1 h.
  const UtcInstant due = decodeBonusTime(stored);
  // Cannot overflow, since 62 bits of ticks decode to fewer than 10^12 seconds.
  const std::int64_t dueSeconds = due.seconds + bonusWaitSeconds;
  if (now.utcSeconds != dueSeconds) return now.utcSeconds > dueSeconds;
  return now.utcNanos / nanosPerTick * nanosPerTick >= due.nanos;
}

std::optional<UtcInstant> nextBonusAt(std::optional<std::int64_t> stored, const LocalTime& now) {
  if (!stored || bonusAvailable(*stored, now)) return std::nullopt;
  UtcInstant due = decodeBonusTime(*stored);
  due.seconds += bonusWaitSeconds;
  return due;
}

std::int64_t secondsLeft(std::int64_t stored, const LocalTime& now) {
  const std::int64_t dueSeconds = decodeBonusTime(stored).seconds + bonusWaitSeconds;
  // Fractions are ignored, so 0 can come up to a second before bonusAvailable agrees: stored at
  // 10.5 s, this gives 0 at 3,610.2 s.
  if (now.utcSeconds >= dueSeconds) return 0;
  std::int64_t left = 0;
  // A clock extremely far in the negative range would overflow the difference, so the result
  // saturates.
  if (__builtin_sub_overflow(dueSeconds, now.utcSeconds, &left)) {
    return std::numeric_limits<std::int64_t>::max();
  }
  return left;
}

std::string countdownText(std::int64_t secondsLeft) {
  const std::int64_t left = secondsLeft < 0 ? 0 : secondsLeft;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(left / 60), static_cast<long long>(left % 60));
  return text;
}

std::string countdownLogLine(std::int64_t stored, const LocalTime& now, WallClock& offsets) {
  const std::int64_t storedSeconds = decodeBonusTime(stored).seconds;
  // Left unwrapped past midnight: a local second of 86,000 gives 89,600.
  const std::int64_t dueOfDay =
      secondOfDay(storedSeconds, offsets.offsetAt(storedSeconds)) + bonusWaitSeconds;
  return std::to_string(dueOfDay) + "<>" +
         std::to_string(secondOfDay(now.utcSeconds, now.offsetSeconds));
}

}  // namespace velmora
