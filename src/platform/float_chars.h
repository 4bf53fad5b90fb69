// Floating-point std::from_chars / std::to_chars, or a stand-in where the library lacks them.
//
// g++ 12's library has them; the web build's libc++ 13 has only the integer forms. The stand-in
// reads what std::from_chars reads (no leading space or '+', no hex) and writes the
// fewest decimals that read back to the same float, which is the same text for every value below
// 2^24 (beyond it std::to_chars may round the digits further).
#pragma once

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace velmora {

#if defined(__cpp_lib_to_chars)

inline std::from_chars_result doubleFromChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}

inline std::to_chars_result floatToFixedChars(char* first, char* last, float value) {
  return std::to_chars(first, last, value, std::chars_format::fixed);
}

#else

inline std::from_chars_result doubleFromChars(const char* first, const char* last, double& value) {
  const std::size_t n = static_cast<std::size_t>(last - first);
  char text[64];
  bool plain = n > 0 && n < sizeof text && (*first == '-' || *first == '.' || (*first >= '0' && *first <= '9') ||
                                            *first == 'i' || *first == 'I' || *first == 'n' || *first == 'N');
  for (std::size_t i = 0; plain && i < n; ++i) plain = first[i] != 'x' && first[i] != 'X';
  if (!plain) return {first, std::errc::invalid_argument};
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

#endif

}  // namespace velmora
