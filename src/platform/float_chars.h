// Floating-point std::from_chars / std::to_chars, or a stand-in where the library lacks them.
//
// g++ 12's library has them; the web build's libc++ 13 has only the integer forms. The stand-in
// reads what std::from_chars reads (up to 63 characters; no leading space, '+' or hex) and writes the
// fewest decimals that read back to the same float, which is the same text for every value below
// 2^24 (beyond it std::to_chars may round the digits further).
#pragma once

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace velmora {

// Compiled everywhere, so that the tests hold it to the standard library's answers.
namespace standin {
inline std::from_chars_result doubleFromChars(const char* first, const char* last, double& value) {
  // strtod would also take leading space, '+' and hex ("0x10"), where from_chars stops at the x.
  std::size_t n = 0;
  while (first + n != last && first[n] != 'x' && first[n] != 'X') ++n;
  char text[64];
  const bool starts = n > 0 && (*first == '-' || *first == '.' || (*first >= '0' && *first <= '9') ||
                                *first == 'i' || *first == 'I' || *first == 'n' || *first == 'N');
  if (!starts || n >= sizeof text) return {first, std::errc::invalid_argument};
  for (std::size_t i = 0; i < n; ++i) text[i] = first[i];
  text[n] = '\0';
  char* end = nullptr;
  const double parsed = std::strtod(text, &end);
  if (end == text) return {first, std::errc::invalid_argument};
  value = parsed;
  return {first + (end - text), std::errc()};
}

inline std::to_chars_result floatToFixedChars(char* first, char* last, float value) {
  char text[64];
  int n = 0;
  for (int decimals = 0; decimals <= 60; ++decimals) {
    n = std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
    if (n < 0 || n >= static_cast<int>(sizeof text)) return {last, std::errc::value_too_large};
    if (std::strtof(text, nullptr) == value || value != value) break;
  }
  if (n > last - first) return {last, std::errc::value_too_large};
  for (int i = 0; i < n; ++i) first[i] = text[i];
  return {first + n, std::errc()};
}

}  // namespace standin

#if defined(__cpp_lib_to_chars)

inline std::from_chars_result doubleFromChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}

inline std::to_chars_result floatToFixedChars(char* first, char* last, float value) {
  return std::to_chars(first, last, value, std::chars_format::fixed);
}

#else

inline std::from_chars_result doubleFromChars(const char* first, const char* last, double& value) {
  return standin::doubleFromChars(first, last, value);
}

inline std::to_chars_result floatToFixedChars(char* first, char* last, float value) {
  return standin::floatToFixedChars(first, last, value);
}

#endif

}  // namespace velmora
