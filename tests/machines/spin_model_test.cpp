// The spin model without a scene: draws in, events out, with their waits; the bet ladder; the win.
#include "machines/spin_model.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "machines/rule_sets.h"

namespace velmora {
namespace {

// Hands out the listed draws in order and records the range each was asked in.
class ListedDraws final : public SpinDraws {
 public:
  explicit ListedDraws(std::vector<std::int32_t> values) : values_(std::move(values)) {}
  // The draw ignores the range when answering, so a listed value must already fit it. Past the end
  // of the list it answers 0 and next_ stays put: used() counts listed values consumed, while
  // ranges grows with each call, including those past the end.
  std::int32_t draw(std::int32_t below) override {
    ranges.push_back(below);
    return next_ < values_.size() ? values_[next_++] : 0;
  }
  std::size_t used() const { return next_; }
  std::vector<std::int32_t> ranges;

 private:
  std::vector<std::int32_t> values_;
  std::size_t next_ = 0;
};

// A spin's events as one line each: "wait kind details".
std::vector<std::string> play(int machine, std::vector<std::int32_t> draws) {
  SpinModel spin(ruleSet(machine));
  ListedDraws source(std::move(draws));
  spin.begin(source);
  std::vector<std::string> lines;
  while (spin.running()) {
    // The wait belongs to the event about to be taken, so it is read before next() moves the spin
    // on. Read afterwards, it would be paired with the wrong line.
    const double wait = spin.nextWait();
    const SpinEvent& e = spin.next(source);
    std::ostringstream line;
    // Default stream formatting keeps six significant digits and drops trailing zeros. That is why
    // the tables say 0.7 and 0, and why a tiny rounding error in a wait does not fail a case.
    line << wait << " ";
    switch (e.kind) {
      case SpinEvent::Kind::ReelStopped:
        // Reels count from 0 in the event and from 1 in the text; the stop is printed as the raw
        // half id.
        line << "stop " << e.reel + 1 << "@" << e.stop << (e.jackpot ? " jackpot" : "")
             << (e.fastSpinDue ? " fast-due" : "") << (e.afterFastSpin ? " after-fast" : "");
        break;
      case SpinEvent::Kind::FastSpinBegun:
        line << "fast " << e.stop;
        break;
      case SpinEvent::Kind::Nudged:
        line << "nudge";
        // nudgeCount bounds the loop because the array may hold more slots than this event fills.
        // With a count of 0 the line is a bare "nudge".
        for (int k = 0; k < e.nudgeCount; ++k) {
          const auto& n = e.nudges[static_cast<std::size_t>(k)];
          // Reads as reel:moveY->target+delay. "2:-100->4+0.5" is reel 2 moving by -100 to half id
          // 4 after half a second.
          line << " " << n.reel + 1 << ":" << n.moveY << "->" << n.to << "+" << n.delay;
        }
        break;
      case SpinEvent::Kind::Scored:
        line << "scored " << e.ids[0] << "," << e.ids[1] << "," << e.ids[2];
        break;
    }
    lines.push_back(line.str());
  }
  return lines;
}

struct EventCase {
  const char* why;
  int machine;
  std::vector<std::int32_t> draws;  // odds, symbolOdd, then the stops as half ids
  std::vector<std::string> events;
};

class SpinEvents : public testing::TestWithParam<EventCase> {};

TEST_P(SpinEvents, DrawsGiveTheseEventsInThisOrder) {
  const EventCase& c = GetParam();
  // Comparing whole vectors checks count and order as well as text, so an extra, missing or
  // swapped event fails too.
  EXPECT_EQ(play(c.machine, c.draws), c.events) << c.why;
}

// The wait before scoring is 0.2 plus 0.5 for each nudge of reels 1 and 2: stops 1, 5, 15 nudge
// both and give 1.2, stops 6, 7, 25 nudge one and give 0.7, and a nudge of reel 3 alone leaves
// 0.2. In the draws 0, 0, 16, 0, 3, 19 the 3 only starts the fast spin; 19 is where reel 3 stops,
// and its nudge to 20 is what gets scored.
INSTANTIATE_TEST_SUITE_P(
    Table, SpinEvents,
    testing::Values(
        EventCase{"machine 2 scores at once after its third stop", 2, {5, 6, 2, 4, 6},
                  {"0.7 stop 1@2", "0.3 stop 2@4", "0.3 stop 3@6", "0 scored 2,4,6"}},
        EventCase{"jackpot stops flash their reel's light", 1, {0, 0, 0, 0, 0, 0},
                  {"0.7 stop 1@0 jackpot", "0.3 stop 2@0 jackpot fast-due", "0.3 fast 0", "4 stop 3@0 jackpot after-fast",
                   "0.4 nudge", "0.2 scored 0,0,0"}},
        EventCase{"a fast spin discards reel 3's first draw and draws it again", 1, {0, 0, 16, 0, 3, 19},
                  {"0.7 stop 1@16", "0.3 stop 2@0 jackpot fast-due", "0.3 fast 3", "4 stop 3@19 after-fast",
                   "0.4 nudge 3:100->20+0", "0.2 scored 16,0,20"}},
        EventCase{"nudges of reels 1 and 2 follow each other and hold the scoring back", 1, {0, 0, 1, 5, 15},
                  {"0.7 stop 1@1", "0.3 stop 2@5", "0.3 stop 3@15", "0.4 nudge 1:100->2+0 2:-100->4+0.5",
                   "1.2 scored 2,4,15"}},
        EventCase{"only reel 2 nudged: no delay before it", 1, {0, 0, 6, 7, 25},
                  {"0.7 stop 1@6", "0.3 stop 2@7", "0.3 stop 3@25", "0.4 nudge 2:-100->6+0", "0.7 scored 6,6,25"}},
        EventCase{"a reel-3 nudge does not delay the scoring", 6, {0, 0, 2, 3, 19},
                  {"0.7 stop 1@2", "0.3 stop 2@3", "0.3 stop 3@19", "0.4 nudge 3:100->20+0", "0.2 scored 2,3,20"}},
        EventCase{"the nudge is decided even when nothing moves", 1, {0, 0, 2, 3, 15},
                  {"0.7 stop 1@2", "0.3 stop 2@3", "0.3 stop 3@15", "0.4 nudge", "0.2 scored 2,3,15"}},
        EventCase{"machines that never nudge keep their gaps", 3, {0, 0, 1, 1, 1},
                  {"0.7 stop 1@1", "0.3 stop 2@1", "0.3 stop 3@1", "0 scored 1,1,1"}}));

TEST(SpinModel, AsksForOddsSymbolOddAndEachStopInTheirRanges) {
  SpinModel spin(ruleSet(1));
  ListedDraws source({0, 0, 16, 0, 3, 19});
  spin.begin(source);
  while (spin.running()) spin.next(source);
  // Two draws below 100 for the odds, then four below 26: reel 1, reel 2, reel 3's discarded draw
  // and its second one.
  EXPECT_EQ(source.ranges, (std::vector<std::int32_t>{100, 100, 26, 26, 26, 26}));
  EXPECT_EQ(source.used(), 6u);
  // Given 16 and 0, the stops of the spin above, the list has six draws; with 1 in the first
  // place, or nothing, it has five, the length of a spin without a fast one.
  EXPECT_EQ(spin.drawsAhead(16, 0).size(), 6u) << "the fast spin's second draw is foreseen";
  EXPECT_EQ(spin.drawsAhead(1, 0).size(), 5u);
  EXPECT_EQ(spin.drawsAhead(std::nullopt, 0).size(), 5u);
}

// Every machine's every first and second stop, and every third: the stops' jackpot lights and
// the fast spin as the rule set's own tests give them.
TEST(SpinModel, FlagsEachStopAsTheRuleSetDoes) {
  for (int m = 1; m <= kMachineCount; ++m) {
    const RuleSet& rules = ruleSet(m);
    SpinModel spin(rules);
    for (HalfId a = 0; a < rules.stopCount; ++a)
      for (HalfId b = 0; b < rules.stopCount; ++b) {
        // For a fixed a, letting b run through all stops takes c through all of them as well. With
        // 26 stops, a = 20 and b = 10 give 30 % 26 = 4.
        const HalfId c = (a + b) % rules.stopCount;  // every third stop comes up across the pairs
        // The third stop is listed twice so that reel 3 ends on c either way: a fast spin throws
        // the first away and takes the second, a plain spin leaves the second unused.
        ListedDraws source({0, 0, a, b, c, c});
        // One model serves all pairs of a machine, so begin() must start afresh after a finished
        // spin; state left over from the last pair would show up as a wrong flag here.
        spin.begin(source);
        while (spin.running()) {
          const SpinEvent& e = spin.next(source);
          if (e.kind != SpinEvent::Kind::ReelStopped) continue;
          SCOPED_TRACE("machine" + std::to_string(m) + " " + std::to_string(a) + " " + std::to_string(b));
          // ASSERT leaves the test at the first mismatch; with EXPECT one wrong rule could print a
          // failure for hundreds of pairs.
          ASSERT_EQ(e.jackpot, isJackpotStop(rules, e.reel, e.stop)) << "reel " << e.reel + 1;
          // Reel index 1 is the second reel, the first point at which both stops that decide the
          // fast spin are known.
          if (e.reel == 1) {
            ASSERT_EQ(e.fastSpinDue, fastSpinDue(rules, a, b));
          }
        }
      }
  }
}

TEST(SpinModel, DrawsEachStopOnlyWhenItsEventIsTaken) {
  // The stream is read at the frame each reel stops, as the runtime's other draws interleave.
  SpinModel spin(ruleSet(2));
  ListedDraws source({1, 2, 3, 4, 5});
  spin.begin(source);
  // begin() takes the two odds and nothing else; the first next() then takes exactly one stop.
  // Drawing the stops up front would shift the shared random stream for everything else that reads
  // it.
  EXPECT_EQ(source.used(), 2u);
  spin.next(source);
  EXPECT_EQ(source.used(), 3u);
}

struct BetCase {
  const char* why;
  // Position on the ladder, from 0 for the bet of 3 up to 9 at the top; up and max are the
  // positions expected after each button.
  int index;
  std::int32_t balance;
  int up;
  int max;
};

class BetLadder : public testing::TestWithParam<BetCase> {};

TEST_P(BetLadder, StepsAsTheButtonsDo) {
  const BetCase& c = GetParam();
  EXPECT_EQ(bets::up(c.index, c.balance), c.up) << c.why;
  EXPECT_EQ(bets::max(c.index, c.balance), c.max) << c.why;
}

// At index 1 a balance of 40 pays for the current bet but not the next, so up goes to 0 while max
// settles on 1. When nothing is covered the two differ again: up goes to 0, max stays where it
// was.
INSTANTIATE_TEST_SUITE_P(Cases, BetLadder,
                         testing::Values(BetCase{"the next bet not covered: back to 3", 1, 40, 0, 1},
                                         BetCase{"the top wraps to 3", 9, 1000000, 0, 9},
                                         BetCase{"5,000 covers 1,000 at most", 0, 5000, 1, 6},
                                         BetCase{"a bet equal to the balance is covered", 0, 10000, 1, 7},
                                         BetCase{"nothing covered: MAX BET keeps the bet", 3, 2, 0, 3}));

TEST(BetLadder, StepsDownToTheSmallestAndStays) {
  EXPECT_EQ(bets::down(4), 3);
  EXPECT_EQ(bets::down(0), 0);
  // The lookup wants an exact bet: 10,000 sits at index 7, while 5,000 lies between two steps and
  // gives -1.
  EXPECT_EQ(bets::indexOf(10000), 7);
  EXPECT_EQ(bets::indexOf(5000), -1);
}

TEST(BetLadder, ASpinLowersABetTheBalanceDoesNotCoverAndRefusesBelowTheSmallest) {
  struct Case {
    int index;
    std::int32_t balance;
    bets::Stake expected;
  };
  // Index 3 is covered by 100 but not by 99, which drops it to 2. A balance of 2 is under the
  // smallest bet, so the index stays and both flags are set; a balance of exactly 3 still plays.
  for (const Case& c : {Case{3, 100, {3, false, false}}, Case{3, 99, {2, true, false}}, Case{9, 5000, {6, true, false}},
                        Case{2, 2, {2, true, true}}, Case{0, 3, {0, false, false}}}) {
    const bets::Stake s = bets::stake(c.index, c.balance);
    EXPECT_EQ(s.index, c.expected.index) << c.balance;
    EXPECT_EQ(s.lowered, c.expected.lowered) << c.balance;
    EXPECT_EQ(s.refused, c.expected.refused) << c.balance;
  }
}

TEST(SpinWinOf, DoublesMultipliesAndOpensTheWheelForNothing) {
  const RuleSet& r = ruleSet(1);
  using namespace reel_literals;
  const Outcome three = score(r, HalfIds{1_id, 4_id, 7_id});
  // The line pays 10 times the bet: 3 gives 30, doubling gives 60, and a multiplier of 5 on top
  // gives 300.
  EXPECT_EQ(winOf(three, 3, false, 1).win, 30);
  EXPECT_EQ(winOf(three, 3, true, 1).win, 60);
  const SpinWin both = winOf(three, 3, true, 5);
  EXPECT_EQ(both.win, 300);
  EXPECT_TRUE(both.usesMultiplier());
  const SpinWin wheel = winOf(score(r, HalfIds{9_id, 9_id, 8_id}), 50000, true, 19);
  EXPECT_EQ(wheel.win, 0);
  EXPECT_TRUE(wheel.usesMultiplier()) << "a pending multiplier is used up by the wheel too";
  Outcome top;  // machine 5's top award
  // 7,500 x 50,000 is 375,000,000 and doubled 750,000,000, which still fits 32 bits; times 19 it
  // is 14,250,000,000, so the product has to be formed in a wider type before it is capped.
  top.multiple = 7500;
  EXPECT_EQ(winOf(top, 50000, true, 19).win, INT32_MAX) << "bounded, not wrapped";
}

}  // namespace
}  // namespace velmora
