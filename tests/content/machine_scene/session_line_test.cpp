// The machine's session line: its text for a time played and a net result, and the line in the
// scene following the bets and pays of a spin and the turn of the minute.
#include <gtest/gtest.h>

#include <string>

#include "game_fixture.h"
#include "shell/session_clock.h"

namespace velmora {
namespace {

using testing::GameFixture;

TEST(SessionLine, TextOfTheTimePlayedAndTheNet) {
  struct Case {
    double seconds;
    std::int64_t net;
    const char* text;
  } cases[] = {
      {0, 0, "Played 0 min, net 0"},
      {-5, 0, "Played 0 min, net 0"},  // a clock behind the start reads as no time
      {59.9, 5, "Played 0 min, net +5"},
      {60, -3, "Played 1 min, net -3"},
      {61, -1234, "Played 1 min, net -1,234"},
      {3599, 1234567, "Played 59 min, net +1,234,567"},
      {3600, 0, "Played 1 h 00 min, net 0"},
      {3600 + 5 * 60, -2147483648LL, "Played 1 h 05 min, net -2,147,483,648"},
      {2 * 3600 + 59 * 60 + 59, 10, "Played 2 h 59 min, net +10"},
      {100 * 3600, 1, "Played 100 h 00 min, net +1"},
  };
  // writeText writes over whatever its string held, a longer text included.
  std::string over = "Played 123 h 45 min, net +9,999,999,999 and more";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(sessionClock::textFor(c.seconds, c.net), c.text);
    sessionClock::writeText(over, c.seconds, c.net);
    EXPECT_EQ(over, c.text);
  }
}

TEST(SessionLine, FollowsTheBetThePayAndTheMinute) {
  // Machine 1: 7, cherry, cherry pays 9 times the bet of 3.
  GameFixture g({0, 0, 0, 12, 12});
  g.open("machine1");
  Object& line = g.find("sessionText");
  EXPECT_EQ(line.text().value, "Played 0 min, net 0");
  g.tap("spinBtn");
  EXPECT_EQ(line.text().value, "Played 0 min, net -3");
  g.t.runUntil([&] { return g.cab().spinBtn->button().interactable; });
  EXPECT_EQ(line.text().value, "Played 0 min, net +24");
  g.t.run(60);
  EXPECT_EQ(line.text().value, "Played 1 min, net +24");
}

}  // namespace
}  // namespace velmora
