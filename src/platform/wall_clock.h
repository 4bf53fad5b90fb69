// Local wall-clock time with its UTC offset: from the system, or set by tests and scripts.
#pragma once

#include <cstdint>
#include <map>

namespace velmora {

struct LocalTime {
  std::int64_t utcSeconds = 0;     // seconds since 1970-01-01 00:00:00 UTC
  std::int32_t utcNanos = 0;       // 0..999,999,999
  std::int32_t offsetSeconds = 0;  // local = UTC + offset, at that moment
};

class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual LocalTime now() = 0;
  // The UTC offset of the local zone at a given UTC moment.
  virtual std::int32_t offsetAt(std::int64_t utcSeconds) = 0;
};

// The system clock in the process's zone (TZ).
class SystemWallClock final : public WallClock {
 public:
  LocalTime now() override;
  std::int32_t offsetAt(std::int64_t utcSeconds) override;
};

// Starts at a given UTC moment and advances only when told; uses a fixed offset, or the
// process's zone when zoneFromSystem is set.
class SettableWallClock final : public WallClock {
 public:
  explicit SettableWallClock(std::int64_t utcSeconds = 0, std::int32_t offsetSeconds = 0,
                             bool zoneFromSystem = false);
  LocalTime now() override;
  std::int32_t offsetAt(std::int64_t utcSeconds) override;
  void set(std::int64_t utcSeconds, std::int32_t nanos = 0) {
    seconds_ = utcSeconds;
    nanos_ = nanos;
  }
  void setOffset(std::int32_t offsetSeconds) { offset_ = offsetSeconds; }
  // A zone change, such as a daylight-saving switch: from the UTC moment fromUtcSeconds on the
  // offset is offsetSeconds; moments before the first change keep the offset of setOffset.
  void changeOffsetAt(std::int64_t fromUtcSeconds, std::int32_t offsetSeconds);
  // Moves by a number of seconds (negative sets it back); fractions below a nanosecond are
  // kept and carried into later calls, so many small steps do not drift.
  void advance(double seconds);

 private:
  std::int64_t seconds_;
  std::int32_t nanos_ = 0;
  std::int32_t offset_;
  bool zoneFromSystem_;
  double carry_ = 0;
  std::map<std::int64_t, std::int32_t> changes_;
};

}  // namespace velmora
