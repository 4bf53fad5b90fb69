// The floating-point charconv stand-in (the web build's) gives the standard library's answers.
#include "platform/float_chars.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace velmora {
namespace {

TEST(FloatCharsStandIn, ReadsWhatFromCharsReads) {
  // Whole and partial numbers, the forms from_chars refuses, and the ends it stops at.
  for (const char* text : {"0", "1.5", "0.25", "10000000", "1e3", "2.5e-2", ".5", "5.", "-3", "007", "1.5s",
                           "1e", "inf", "nan", " 1", "+1", "0x10", "x", "", "-", "."}) {
    SCOPED_TRACE(std::string("\"") + text + "\"");
    const char* end = text + std::strlen(text);
    double expected = -7, got = -7;
    const auto want = std::from_chars(text, end, expected);
    const auto have = standin::doubleFromChars(text, end, got);
    EXPECT_EQ(have.ec, want.ec);
    if (want.ec == std::errc()) {
      EXPECT_EQ(have.ptr - text, want.ptr - text);
      if (expected == expected) {
        EXPECT_EQ(got, expected);
      }
    } else {
      EXPECT_EQ(got, -7) << "a refused text leaves the value alone";
    }
  }
}

std::string standard(float value) {
  char buffer[128];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr);
}

std::string standIn(float value) {
  char buffer[128];
  return std::string(buffer, standin::floatToFixedChars(buffer, buffer + sizeof buffer, value).ptr);
}

TEST(FloatCharsStandIn, WritesTheShortestFixedTextBelowTwoToThe24) {
  // Every reel id the game logs, and values whose shortest text is not their first few digits.
  for (float id = 0; id <= 12.5f; id += 0.5f) EXPECT_EQ(standIn(id), standard(id));
  for (float v : {0.1f, 0.3f, 1.3f, 2.675f, 1e-3f, 1e-7f, 123456.78f, 16777215.f, -0.5f, -0.f})
    EXPECT_EQ(standIn(v), standard(v)) << v;
  std::mt19937 gen(5);
  std::uniform_real_distribution<float> any(0.f, 16777216.f), small(0.f, 1.f);
  for (int i = 0; i < 20000; ++i) {
    const float a = any(gen), b = small(gen);
    ASSERT_EQ(standIn(a), standard(a));
    ASSERT_EQ(standIn(b), standard(b));
  }
}

TEST(FloatCharsStandIn, SaysWhenTheBufferIsTooSmall) {
  char buffer[3];
  EXPECT_EQ(standin::floatToFixedChars(buffer, buffer + sizeof buffer, 12.25f).ec, std::errc::value_too_large);
}

}  // namespace
}  // namespace velmora
