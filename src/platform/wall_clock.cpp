// The system's local wall clock and a settable one for tests and scripts.
#include "platform/wall_clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <iterator>
#include <limits>

namespace velmora {

namespace {

constexpr std::int64_t nanosPerSecond = 1'000'000'000;

// The offset of the process's zone (TZ) at a UTC moment; 0 when the moment is out of reach.
std::int32_t systemOffsetAt(std::int64_t utcSeconds) {
  tzset();  // picks up a changed TZ; cheap when nothing changed
  const auto moment = static_cast<std::time_t>(utcSeconds);
  std::tm local{};
  if (localtime_r(&moment, &local) == nullptr) return 0;
  return static_cast<std::int32_t>(local.tm_gmtoff);
}

}  // namespace

LocalTime SystemWallClock::now() {
  const auto sinceEpoch = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
  LocalTime time;
  time.utcSeconds = sinceEpoch / nanosPerSecond;
  std::int64_t nanos = sinceEpoch % nanosPerSecond;
  if (nanos < 0) {  // before 1970: keep nanos in 0..999,999,999
    nanos += nanosPerSecond;
    --time.utcSeconds;
  }
  time.utcNanos = static_cast<std::int32_t>(nanos);
  time.offsetSeconds = systemOffsetAt(time.utcSeconds);
  return time;
}

std::int32_t SystemWallClock::offsetAt(std::int64_t utcSeconds) {
  return systemOffsetAt(utcSeconds);
}

SettableWallClock::SettableWallClock(std::int64_t utcSeconds, std::int32_t offsetSeconds,
                                     bool zoneFromSystem)
    : seconds_(utcSeconds), offset_(offsetSeconds), zoneFromSystem_(zoneFromSystem) {}

LocalTime SettableWallClock::now() {
  LocalTime time;
  time.utcSeconds = seconds_;
  time.utcNanos = nanos_;
  time.offsetSeconds = offsetAt(seconds_);
  return time;
}

std::int32_t SettableWallClock::offsetAt(std::int64_t utcSeconds) {
  if (zoneFromSystem_) return systemOffsetAt(utcSeconds);
  auto after = changes_.upper_bound(utcSeconds);
  if (after == changes_.begin()) return offset_;
  return std::prev(after)->second;
}

void SettableWallClock::changeOffsetAt(std::int64_t fromUtcSeconds, std::int32_t offsetSeconds) {
  changes_[fromUtcSeconds] = offsetSeconds;
}

namespace {
// floor() of a value well inside int64 by an integer conversion: a simulated run advances the
// clock once a frame, and the library's floor() is a call.
double floorWithin(double x) {
  const double t = static_cast<double>(static_cast<std::int64_t>(x));
  return t > x ? t - 1 : t;
}
}  // namespace

void SettableWallClock::advance(double seconds) {
  if (!std::isfinite(seconds)) return;  // no moment to move to
  constexpr double reach = 9.0e18;  // well inside int64; a double this large is whole already
  if (std::fabs(seconds) >= reach) return;
  const double whole = floorWithin(seconds);
  const double nanos = (seconds - whole) * static_cast<double>(nanosPerSecond) + carry_;
  const double wholeNanos = floorWithin(nanos);
  carry_ = nanos - wholeNanos;

  std::int64_t total = static_cast<std::int64_t>(nanos_) + static_cast<std::int64_t>(wholeNanos);
  std::int64_t secs = seconds_ + static_cast<std::int64_t>(whole);
  if (total >= 0 && total < 2 * std::int64_t{nanosPerSecond}) {
    // A step forward (every frame's): at most one second carries, without a division.
    if (total >= nanosPerSecond) {
      total -= nanosPerSecond;
      ++secs;
    }
    seconds_ = secs;
    nanos_ = static_cast<std::int32_t>(total);
    return;
  }
  secs += total / nanosPerSecond;
  total %= nanosPerSecond;
  if (total < 0) {
    total += nanosPerSecond;
    --secs;
  }
  seconds_ = secs;
  nanos_ = static_cast<std::int32_t>(total);
}

}  // namespace velmora
