// Number texts of the game: "n0" meters, plain digits and shortest decimals, locale-free.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// "n0": thousands separated by ",", no decimals. 1234567 -> "1,234,567"; -5000 -> "-5,000".
std::string formatN0(std::int64_t value);
// The same appended to `out`: a text rebuilt in a string that keeps its room allocates nothing.
void appendN0(std::string& out, std::int64_t value);
// "n0" of a float: its exact value rounded half away from zero (never to seven digits).
std::string formatN0(double value);
// Plain decimal digits: 10000 -> "10000".
std::string formatPlain(std::int64_t value);
// Shortest decimal form that reads back to the same float: 0.5f -> "0.5", 60.0f -> "60".
std::string formatShortest(float value);

// Float running values to credits, saturating at the 32-bit bounds (NaN gives 0).
std::int32_t saturateToInt32(double value);
std::int32_t saturateToInt32(std::int64_t value);
// floor() then saturate.
std::int32_t floorToInt32(double value);

}  // namespace velmora
