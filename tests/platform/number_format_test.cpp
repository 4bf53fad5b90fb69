// Tests of the game's number texts: "n0", plain digits, shortest floats and saturation.
#include "platform/number_format.h"
#include "platform/float_chars.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Pins the number formatting and int32 clamping functions with tables: each row pairs an input
// with the exact result, and a loop runs the function over the rows. The checks are EXPECTs with
// the value in the message, so one bad row neither hides the rows after it nor stays unnamed.
// Float formatting is also checked by reading the text back and by comparing it with the fixed
// conversion.
TEST(FormatN0, IntegersGetThousandsSeparators) {
  struct Case {
    std::int64_t value;
    std::string text;
  };
  const std::vector<Case> cases = {
      {0, "0"},
      {7, "7"},
      {100, "100"},
      {999, "999"},
      {1000, "1,000"},
      {10203040, "10,203,040"},
      {-999, "-999"},
      {-5000, "-5,000"},
      {50000, "50,000"},
      {1234567, "1,234,567"},
      {2147483647, "2,147,483,647"},
      {-2147483648LL, "-2,147,483,648"},
      {std::numeric_limits<std::int64_t>::max(), "9,223,372,036,854,775,807"},
      {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatN0(c.value), c.text) << c.value;
    // The append form must keep what the string already holds, so it starts non-empty: 1000 has to
    // give "net 1,000".
    std::string appended = "net ";
    appendN0(appended, c.value);
    EXPECT_EQ(appended, "net " + c.text) << c.value;
  }
}

TEST(FormatN0, FloatsShowTheirExactValueRoundedHalfAwayFromZero) {
  struct Case {
    double value;
    std::string text;
  };
  // 0.49999999999999994 rules out rounding by adding 0.5 and flooring, since that sum is 1.0 in
  // double arithmetic. -0.2 rounds to zero and must lose its sign. Values past the int64 range
  // stop at its bounds.
  const std::vector<Case> cases = {
      // A float running value above 2^24: every digit of the float, not seven significant ones.
      {static_cast<double>(140624992.0f), "140,624,992"},
      {0.5, "1"},
      {-0.5, "-1"},
      {2.5, "3"},
      {-2.5, "-3"},
      {0.49999999999999994, "0"},
      {5499.5, "5,500"},
      {-0.2, "0"},
      {1e30, "9,223,372,036,854,775,807"},
      {-1e30, "-9,223,372,036,854,775,808"},
      {std::numeric_limits<double>::infinity(), "9,223,372,036,854,775,807"},
      {std::nan(""), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatN0(c.value), c.text) << c.value;
}

// No separators here: 10000 stays "10000" where formatN0 writes "10,000".
TEST(FormatPlain, WritesBareDigits) {
  EXPECT_EQ(formatPlain(10000), "10000");
  EXPECT_EQ(formatPlain(0), "0");
  EXPECT_EQ(formatPlain(-42), "-42");
}

TEST(FormatShortest, WritesTheShortestTextThatReadsBack) {
  struct Case {
    float value;
    std::string text;
  };
  // Whole values are spelled out without an exponent, so 1e30f takes all 31 digits of the value
  // the float really holds. Unlike formatN0, negative zero keeps its sign.
  const std::vector<Case> cases = {
      {0.5f, "0.5"},
      {12.5f, "12.5"},
      {60.0f, "60"},
      {7.0f, "7"},
      {0.0f, "0"},
      {0.1f, "0.1"},
      {-1.5f, "-1.5"},
      {0.7f, "0.7"},
      {1.3f, "1.3"},
      {100000.0f, "100000"},  // never "1e+05"
      {9999999.0f, "9999999"},
      {16777216.0f, "16777216"},
      {16777215.0f, "16777215"},
      {-16777215.0f, "-16777215"},
      {-7.0f, "-7"},
      {-0.0f, "-0"},
      {1e30f, "1000000015047466219876688855040"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatShortest(c.value), c.text);
    const std::string text = formatShortest(c.value);
    float back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    // This compares values, and -0.0f equals 0.0f, so only the text check above sees the sign of
    // zero.
    EXPECT_EQ(back, c.value) << text;
  }
}

// Whole numbers take a shorter way than fractions; both give the library's text.
TEST(FormatShortest, WholeNumbersReadAsTheFixedConversionWrites) {
  // The values sit around 2^23, from where floats have no fraction bits, and 2^24, after which the
  // next float is 16777218. 2.5 and -0.25 cover the fractions.
  for (float v : {1.0f, -1.0f, 255.0f, 1024.0f, 65535.0f, 8388607.0f, 8388608.0f, 16777214.0f, 16777215.0f,
                  16777216.0f, 16777218.0f, -16777216.0f, 3.0e9f, 2.5f, -0.25f}) {
    char buffer[128];
    const auto r = floatToFixedChars(buffer, buffer + sizeof buffer, v);
    // r.ptr is the end of the written characters, so the string is built from the range and needs
    // no terminator.
    EXPECT_EQ(formatShortest(v), std::string(buffer, r.ptr)) << v;
  }
}

TEST(Saturation, ClampsToTheInt32BoundsAndTruncatesTowardZero) {
  constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();
  struct Case {
    double value;
    std::int32_t truncated;
    std::int32_t floored;
  };
  // The two functions differ only on negative fractions: -2.9 truncates to -2 and floors to -3. A
  // plain cast of an out-of-range double or a NaN would be undefined behaviour, hence the rows
  // with 1e20, the infinities and NaN.
  const std::vector<Case> cases = {
      {0.0, 0, 0},
      {2.9, 2, 2},
      {-2.9, -2, -3},
      {-0.5, 0, -1},
      {2147483647.0, hi, hi},
      {2147483647.5, hi, hi},
      {2147483648.0, hi, hi},
      {1e20, hi, hi},
      {-2147483648.0, lo, lo},
      {-2147483648.5, lo, lo},
      {-1e20, lo, lo},
      {std::numeric_limits<double>::infinity(), hi, hi},
      {-std::numeric_limits<double>::infinity(), lo, lo},
      {std::nan(""), 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(saturateToInt32(c.value), c.truncated) << c.value;
    EXPECT_EQ(floorToInt32(c.value), c.floored) << c.value;
  }
}

// The inputs lie one past each bound and at the far end. Plain narrowing would typically keep the
// low 32 bits, turning 2147483648 into the minimum and the int64 minimum into 0.
TEST(Saturation, ClampsWideIntegers) {
  EXPECT_EQ(saturateToInt32(std::int64_t{5000}), 5000);
  EXPECT_EQ(saturateToInt32(std::int64_t{2147483648LL}), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(saturateToInt32(std::int64_t{-2147483649LL}), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(saturateToInt32(std::numeric_limits<std::int64_t>::min()),
            std::numeric_limits<std::int32_t>::min());
}

}  // namespace
}  // namespace velmora
