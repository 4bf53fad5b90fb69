// The stored moment of the last hourly-bonus collection and the countdown arithmetic on it.
//
// "bonusOldTime" holds the decimal text of a signed 64-bit value: the top bit 1 and the next bit
// 0 mark a local time, and the low 62 bits count 100-ns ticks of the UTC moment since
// 0001-01-01 00:00 UTC. Every comparison here is made in UTC, so a daylight-saving switch or a
// zone change between collection and now neither shortens nor lengthens the hour.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/wall_clock.h"

namespace velmora {

// Ticks of 100 ns from 0001-01-01 to 1970-01-01, both UTC.
inline constexpr std::int64_t unixEpochTicks = 621'355'968'000'000'000;
// Time between two collections.
inline constexpr std::int64_t bonusWaitSeconds = 3600;

struct UtcInstant {
  std::int64_t seconds = 0;  // since 1970-01-01 00:00:00 UTC
  std::int32_t nanos = 0;    // 0..999,999,999, whole ticks of 100 ns
};

// The stored value of a moment; nanoseconds are cut to whole ticks. Moments outside the
// 62-bit tick range (before year 1 or after about year 14,600) are clamped to its ends.
std::int64_t encodeBonusTime(const LocalTime& now);
std::string encodeBonusTimeText(const LocalTime& now);
// Strict: an optional '-' and decimal digits only, within int64; anything else is nullopt.
std::optional<std::int64_t> parseBonusTimeText(std::string_view text);
// The UTC moment of a stored value: its low 62 bits as ticks (the two marker bits are ignored).
UtcInstant decodeBonusTime(std::int64_t stored);

// The stored moment lies after now (compared at tick precision, as stored).
bool collectedAfter(std::int64_t stored, const LocalTime& now);
// The bonus is available once a whole hour or more has passed since the stored moment; a clock
// earlier than that (also one set back before the stored moment) keeps it locked.
bool bonusAvailable(std::int64_t stored, const LocalTime& now);
// Whole seconds until the stored moment plus one hour, both cut to whole seconds; 0 once due.
std::int64_t secondsLeft(std::int64_t stored, const LocalTime& now);
// The moment the bonus can next be collected, when that is still to come; empty when it can be
// collected now (also never collected, or a stored value that is not a date value).
std::optional<UtcInstant> nextBonusAt(std::optional<std::int64_t> stored, const LocalTime& now);
// "MM:SS": minutes zero-padded to at least two digits (120:00 is possible), seconds to two.
// A negative count shows as 00:00.
std::string countdownText(std::int64_t secondsLeft);
// The countdown's log line: the local second of the day of the stored moment plus 3600, "<>",
// the local second of the day of now (the sum may pass 86,399). The stored moment's offset comes
// from offsets.offsetAt; now's from its own offsetSeconds.
std::string countdownLogLine(std::int64_t stored, const LocalTime& now, WallClock& offsets);

}  // namespace velmora
