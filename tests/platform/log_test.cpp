// Tests of the debug log: the sink, capture and the game-time stamp.
#include "platform/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

TEST(Log, PassesEachLineToTheSinkAndKeepsItOnlyWhileCapturing) {
  Log log;
  std::vector<std::string> seen;
  log.setSink([&](const LogLine& line) { seen.push_back(Log::stamp(line)); });
  log.write(0.5, "before capture");
  log.setCapture(true);
  log.write(1.25, "1<>2<>3");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].gameTime, 1.25);
  EXPECT_EQ(log.lines()[0].text, "1<>2<>3");
  EXPECT_EQ(seen, (std::vector<std::string>{"[0.500] before capture", "[1.250] 1<>2<>3"}));
  log.clear();
  EXPECT_TRUE(log.lines().empty());
}

TEST(Log, WritesWithoutASink) {
  Log log;
  log.setCapture(true);
  log.write(2, "finishedLoading");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text, "finishedLoading");
}

TEST(LogStamp, ShowsGameSecondsWithThreeDecimalsRoundedHalfAwayFromZero) {
  struct Case {
    double gameTime;
    std::string text;
  };
  const std::vector<Case> cases = {
      {0, "[0.000] x"},       {1.3166, "[1.317] x"},   {1.3164, "[1.316] x"},
      {0.0625, "[0.063] x"},  {3, "[3.000] x"},        {59.9996, "[60.000] x"},
      {-0.0001, "[0.000] x"}, {-0.0625, "[-0.063] x"}, {12345.678, "[12345.678] x"},
  };
  for (const auto& c : cases) EXPECT_EQ(Log::stamp({c.gameTime, "x"}), c.text) << c.gameTime;
}

}  // namespace
}  // namespace velmora
