// The win tiers' lookup and the sentence that announces a spin.
#include "machines/win_tiers.h"

#include <gtest/gtest.h>

#include "machines/rule_sets.h"
#include "machines/spin_announcement.h"

namespace velmora {
namespace {

TEST(WinTiers, ATierStartsAtItsMultipleOfTheBet) {
  struct Case {
    std::int64_t win;
    std::int32_t bet;
    const char* tier;  // nullptr: none
  } cases[] = {
      {44, 3, nullptr},      // 14.67x
      {45, 3, "BIG WIN"},    // exactly 15x
      {149, 3, "BIG WIN"},   // 49.67x
      {150, 3, "MEGA WIN"},  // 50x
      {449, 3, "MEGA WIN"},
      {450, 3, "EPIC WIN"},  // 150x
      {2147483647, 50000, "EPIC WIN"},
      {1, 0, nullptr},  // no bet: no multiple
      {0, 3, nullptr},
  };
  for (const auto& c : cases) {
    const WinTier* t = winTierOf(c.win, c.bet);
    // The null case is checked on its own, and the "none" below keeps a tier that is unexpectedly
    // missing from being dereferenced, so it is reported instead of crashing the test.
    if (!c.tier)
      EXPECT_EQ(t, nullptr) << c.win << " at " << c.bet;
    else
      EXPECT_EQ(t ? t->title : "none", c.tier) << c.win << " at " << c.bet;
  }
}

TEST(WinTiers, HigherTiersAskMoreAndCelebrateLonger) {
  // Starts at 1 to compare each tier with the one before it. Multiples and seconds must rise
  // strictly; coins may stay level.
  for (std::size_t i = 1; i < kWinTiers.size(); ++i) {
    EXPECT_GT(kWinTiers[i].fromMultiple, kWinTiers[i - 1].fromMultiple);
    EXPECT_GT(kWinTiers[i].seconds, kWinTiers[i - 1].seconds);
    EXPECT_GE(kWinTiers[i].coins, kWinTiers[i - 1].coins);
  }
}

TEST(SpinSentence, NamesThePayLineAndThePaidWin) {
  const RuleSet& one = ruleSet(1);
  // Scoring takes reel ids while the sentence takes the half ids themselves, hence the conversion
  // for score() only.
  auto scored = [&](HalfIds ids, std::int32_t bet, bool doubled, std::int32_t multiplier) {
    Outcome out = score(one, reelId(ids[0]), reelId(ids[1]), reelId(ids[2]));
    return spinSentence(one, ids, winOf(out, bet, doubled, multiplier), bet);
  };
  EXPECT_EQ(scored({0, 0, 18}, 3, false, 1), "7, 7, diamond: you win 810 credits, 270 times the bet.");
  // The line pays 9 times the bet: 10 gives 90, doubled 180, times 7 makes 1,260. The "126 times"
  // therefore counts the doubling and the multiplier.
  EXPECT_EQ(scored({0, 12, 12}, 10, true, 7), "7, cherry, cherry: you win 1,260 credits, 126 times the bet, doubled, multiplied by 7.");
  EXPECT_EQ(scored({0, 3, 5}, 3, false, 1), "7, blank, blank: no win.");
  const RuleSet& four = ruleSet(4);
  const HalfIds wheel{2, 4, four.wheelStop};
  Outcome out = score(four, reelId(wheel[0]), reelId(wheel[1]), reelId(wheel[2]));
  // Only the ending is looked for; the symbol names before it are left open.
  EXPECT_NE(spinSentence(four, wheel, winOf(out, 3, false, 1), 3).find(": the bonus wheel opens."), std::string::npos);
}

}  // namespace
}  // namespace velmora
