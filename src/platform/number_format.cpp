// Number texts of the game: "n0" meters, plain digits and shortest decimals, locale-free.
#include "platform/number_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/float_chars.h"

namespace velmora {

namespace {

// |value| as unsigned, so that INT64_MIN has a magnitude too.
std::uint64_t magnitude(std::int64_t value) {
  return value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
}

std::int64_t saturateToInt64(double value) {
  if (std::isnan(value)) return 0;
  // 2^63 is exact in a double; anything at or above it does not fit.
  constexpr double limit = 9223372036854775808.0;
  if (value >= limit) return std::numeric_limits<std::int64_t>::max();
  if (value < -limit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

}  // namespace

// "000" to "999", three characters each: a meter's text is written a group at a time.
constexpr std::array<char, 3000> kGroups = [] {
  std::array<char, 3000> t{};
  for (int i = 0; i < 1000; ++i) {
    t[static_cast<std::size_t>(3 * i)] = static_cast<char>('0' + i / 100);
    t[static_cast<std::size_t>(3 * i + 1)] = static_cast<char>('0' + i / 10 % 10);
    t[static_cast<std::size_t>(3 * i + 2)] = static_cast<char>('0' + i % 10);
  }
  return t;
}();

namespace {
// Writes the "n0" text of `value` so that it ends at `end` (room for 32 characters before it)
// and returns where it begins.
char* writeN0(char* const end, std::int64_t value) {
  // Groups and commas from the last group back.
  char* at = end;
  std::uint64_t rest = magnitude(value);
  while (rest >= 1000) {
    const auto group = static_cast<std::size_t>(rest % 1000);
    rest /= 1000;
    at -= 3;
    std::memcpy(at, &kGroups[3 * group], 3);
    *--at = ',';
  }
  // The leading group without its leading zeros.
  const auto lead = static_cast<std::size_t>(rest);
  // Written whole, then stepped past its zeros: a copy of a fixed length is a plain store.
  at -= 3;
  std::memcpy(at, &kGroups[3 * lead], 3);
  at += lead >= 100 ? 0 : lead >= 10 ? 1 : 2;
  if (value < 0) *--at = '-';
  return at;
}
constexpr std::size_t kN0Room = 32;  // 20 digits, 6 commas and a sign at most
}  // namespace

std::string formatN0(std::int64_t value) {
  // Into a stack buffer, then the text made once at its final length: a meter's text is built
  // on every change, and most fit the string's own room without an allocation.
  char text[kN0Room];
  char* const end = text + sizeof text;
  return std::string(writeN0(end, value), end);
}

void appendN0(std::string& out, std::int64_t value) {
  char text[kN0Room];
  char* const end = text + sizeof text;
  out.append(writeN0(end, value), end);
}

std::string formatN0(double value) { return formatN0(saturateToInt64(std::round(value))); }

std::string formatPlain(std::int64_t value) { return std::to_string(value); }

std::string formatShortest(float value) {
  // Fixed notation without a precision is the shortest fixed text that reads back to the
  // same float; the general form would write 100000 as "1e+05".
  char buffer[128];
  // A whole number below 2^24 is its integer digits (-0 keeps its sign the long way): most of
  // the game's values are, and the integer conversion is several times cheaper.
  constexpr float exact = 16777216.0f;
  if (value > -exact && value < exact && value == static_cast<float>(static_cast<std::int32_t>(value)) &&
      !(value == 0 && std::signbit(value))) {
    const auto whole = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int32_t>(value));
    return std::string(buffer, whole.ptr);
  }
  const auto result = floatToFixedChars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::int32_t saturateToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(value);  // truncates toward zero
}

std::int32_t saturateToInt32(std::int64_t value) {
  if (value < std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::min();
  if (value > std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

std::int32_t floorToInt32(double value) { return saturateToInt32(std::floor(value)); }

}  // namespace velmora
