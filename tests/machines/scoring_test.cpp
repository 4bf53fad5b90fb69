// Scoring of the eight machines: worked spins per machine family, highlight arguments, win amount.
#include "machines/scoring.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "machines/rule_sets.h"

namespace velmora {
namespace {

using Flags = std::array<bool, 3>;
using Numbers = std::array<int, 3>;

// Names for the bare flags in the case tables below, where fields are given by position.
constexpr bool kCoin = true;
constexpr bool kWheel = true;
constexpr Flags kAll = {true, true, true};

// One spin as checkPayout sees it (after any nudge) and what it must give.
struct Case {
  // Fields after multiple have defaults, so a plain win needs only machine, ids and multiple. An
  // empty highlight or active means the case does not check it, not that nothing is highlighted.
  int machine;
  std::array<float, 3> ids;
  int multiple;
  bool coin = false;
  bool wheel = false;
  std::optional<Numbers> highlight = std::nullopt;
  std::optional<Flags> active = std::nullopt;
};

// GoogleTest accepts only letters, digits and underscores in these names, so the decimal point
// cannot appear. The cast drops the half, which the suffix then puts back.
std::string idText(float id) {
  std::string s = std::to_string(static_cast<int>(id));
  if (id != std::floor(id)) s += "h5";  // "h5" for the half: 3.5 reads 3h5
  return s;
}

// Built from machine and ids alone, and names must be unique within an instantiation: two cases in
// one table with the same machine and ids would clash, even if they expect different results.
std::string caseName(const testing::TestParamInfo<Case>& info) {
  const Case& c = info.param;
  return "m" + std::to_string(c.machine) + "_" + idText(c.ids[0]) + "_" + idText(c.ids[1]) + "_" +
         idText(c.ids[2]);
}

// GoogleTest finds this by argument-dependent lookup and prints it on failure instead of the raw
// bytes of the struct, so it must stay in the namespace of Case.
void PrintTo(const Case& c, std::ostream* os) {
  *os << "machine" << c.machine << " ids " << c.ids[0] << ", " << c.ids[1] << ", " << c.ids[2];
}

class Spin : public testing::TestWithParam<Case> {};

// One body serves all the machine tables below. The ids go straight to score() with no nudge, so a
// gap such as 0.5 on machine 1 is scored as a gap here.
TEST_P(Spin, ScoresAsTheMachineReadsIt) {
  const Case& c = GetParam();
  const Outcome o = score(ruleSet(c.machine), c.ids[0], c.ids[1], c.ids[2]);
  EXPECT_EQ(o.multiple, c.multiple);
  EXPECT_EQ(o.coin, c.coin);
  EXPECT_EQ(o.wheel, c.wheel);
  if (c.wheel) {
    EXPECT_EQ(o.row, -1) << "the wheel stop wins nothing else";
  }
  if (c.highlight) {
    EXPECT_EQ(o.highlight, *c.highlight);
  }
  if (c.active) {
    EXPECT_EQ(o.active, *c.active);
  }
}

// Machines 1 and 6: raw ids highlighted, limited by class 6.
const std::vector<Case> kMachines1And6 = {
    {1, {4, 7, 1}, 10},
    {1, {8, 5, 12}, 6},  // 8 reads 3 on reels 1 and 2
    {1, {0, 0, 9}, 270, kCoin},
    {1, {0, 6, 0.5}, 6, false, false, Numbers{0, 6, 0}, Flags{true, true, false}},
    {1, {2, 3, 1}, 1, false, false, std::nullopt, kAll},
    {1, {6, 3.5, 9}, 1, false, false, Numbers{6, 3, 9}, Flags{true, false, false}},
    {1, {0, 0, 8}, 0, false, kWheel},
    {1, {0, 0, 0}, 100, kCoin},
    {1, {0, 0, 0.5}, 0},
    {1, {0, 0.5, 0.5}, 0},
    {1, {9, 9, 8}, 0, false, kWheel},
    {1, {6, 6, 2}, 2, false, false, Numbers{6, 6, 2}, Flags{true, true, false}},
    {1, {1, 2, 3}, 1, false, false, std::nullopt, kAll},
    {1, {1, 1, 2}, 0},                         // the group pays three different members only
    {1, {6, 6, 6}, 3, false, false, std::nullopt, kAll},  // all equal: the 6 does not limit
    {1, {8, 8, 3}, 6},                         // only reel 3 reads 8 as the wheel
    {1, {0, 9, 9}, 90, kCoin},
    {1, {0, 6, 6}, 9},                         // "both 6" comes before "at least one 6"
    {1, {0, 1, 3}, 3},
    {1, {0, 0, 1.5}, 0},                       // two 0 beside a gap
    {1, {9, 9, 9}, 30, kCoin},
    {6, {0, 0, 9}, 120, kCoin},
    {6, {0, 9, 9}, 60, kCoin},
    {6, {0, 6, 0.5}, 4, false, false, Numbers{0, 6, 0}, Flags{true, true, false}},
    {6, {0, 2, 3}, 2},
    {6, {4, 7, 1}, 10},
};
INSTANTIATE_TEST_SUITE_P(Machines1And6, Spin, testing::ValuesIn(kMachines1And6), caseName);

// Machines 2 and 5, at a bet of 1: class 6 stands only on reel 3.
const std::vector<Case> kMachines2And5 = {
    {2, {0, 1, 6}, 3750, kCoin},
    {5, {0, 1, 6}, 7500, kCoin},
    {2, {1, 0, 6}, 3750, kCoin},
    {2, {6, 6, 6}, 300},  // reads 4, 4 and the special
    {5, {6, 6, 6}, 600},
    {2, {7, 2, 2}, 4},
    {2, {7, 7, 7}, 0, false, kWheel},
    {2, {3, 0.5, 6}, 100, false, false, Numbers{3, 0, 6}, Flags{true, false, true}},
    {2, {3, 5, 0.5}, 1, false, false, Numbers{3, 5, 0}, Flags{true, false, false}},
    {2, {0, 0, 6}, 100, kCoin},
    {2, {0, 0, 1}, 225, kCoin},
    {5, {0, 0, 1}, 225},  // no coin effect in machine5
    {5, {0, 0.5, 6}, 0},
    {2, {1, 1, 1}, 25, kCoin},
    {5, {1, 1, 1}, 25},
    {2, {0, 1, 1}, 75, kCoin},
    {2, {2, 4, 6}, 50},
    {5, {2, 4, 6}, 100},
    {2, {1, 1, 6}, 1250, kCoin},
    {2, {2, 4, 5}, 1},
    {2, {6, 7, 4}, 0},  // 4, 2, 4: not three different members of the group
    {2, {0, 3, 4}, 6},
};
// Machine 5 doubles some of machine 2's rows but not others: 0, 1, 6 goes from 3750 to 7500, while
// 0, 0, 1 stays at 225 and loses only the coin. A 7 is the wheel on reel 3 and reads 2 on reel 2.
INSTANTIATE_TEST_SUITE_P(Machines2And5, Spin, testing::ValuesIn(kMachines2And5), caseName);

// Machines 3 and 8: class 6 on every reel beside class 0.
const std::vector<Case> kMachines3And8 = {
    {3, {0, 0, 0}, 120, kCoin},
    {3, {6, 6, 6}, 40},
    {3, {0, 6, 3}, 450},
    {3, {0, 0, 3}, 432},
    {3, {6, 0, 6}, 20},
    {3, {6, 6, 0}, 20},
    {3, {7, 7, 3}, 1, false, false, Numbers{2, 2, 3}, Flags{false, false, true}},
    {3, {0, 0, 1}, 2160},
    {3, {7, 7, 7}, 0, false, kWheel},
    {8, {6, 0, 6}, 0},
    {8, {6, 6, 0}, 0},
    {8, {0, 6, 6}, 50},
    {8, {6, 6, 6}, 80, kCoin},
    {8, {0, 6, 5}, 36},
    {8, {0, 0, 1}, 270, kCoin},
    {8, {6, 1, 1}, 60, kCoin},
    {8, {6, 6, 0.5}, 0},
};
// The machines differ in more than amounts: 6, 0, 6 pays 20 on machine 3 and nothing on machine 8,
// and 6, 6, 6 has the coin only on machine 8. In 7, 7, 3 the highlight numbers are the classes
// read, 2, 2, 3, not the raw ids.
INSTANTIATE_TEST_SUITE_P(Machines3And8, Spin, testing::ValuesIn(kMachines3And8), caseName);

// Machine 7: reel 2 and reel 3 each have a 6 of their own.
const std::vector<Case> kMachine7 = {
    {7, {0, 6, 6}, 120},
    {7, {1, 6, 6}, 120},
    {7, {0, 0, 6}, 70, kCoin},
    {7, {0, 6, 0}, 50, kCoin},
    {7, {6, 6, 0}, 24},  // reads 4, the reel-2 6 and 0
    {7, {3, 6, 3}, 9, false, false, Numbers{3, 6, 3}, Flags{true, false, true}},
    {7, {6, 6, 6}, 48},  // reel 1 reads 6 as 4 beside both specials
    {7, {0, 1, 6}, 80, kCoin},
    {7, {1, 6, 0}, 60, kCoin},
    {7, {7, 7, 7}, 0, false, kWheel},
};
// The reel a 6 stands on decides the win: 0, 0, 6 pays 70 but 0, 6, 0 pays 50. In 3, 6, 3 the two
// 3s win and the 6 between them stays inactive.
INSTANTIATE_TEST_SUITE_P(Machine7, Spin, testing::ValuesIn(kMachine7), caseName);

// Machine 4: class 0 only on reels 1 and 3, three specials on reel 2, three mixed groups.
const std::vector<Case> kMachine4 = {
    {4, {0, 0, 0}, 100, kCoin, false, Numbers{0, 10, 0}},
    {4, {0, 8, 0}, 20, kCoin, false, Numbers{0, 9, 0}},
    {4, {0, 6, 0}, 40, kCoin},
    {4, {0, 1, 0}, 60},
    {4, {0, 6, 1}, 300, kCoin},
    {4, {1, 0, 1}, 375, kCoin},
    {4, {1, 7, 1}, 8},  // every class in the 1-7 group, repeats allowed
    {4, {8, 2, 7}, 2},  // reads 2, 2, 7
    {4, {6, 4, 6}, 4},  // reads 4, 4, 4
    {4, {7, 8, 2}, 10},
    {4, {0, 2, 7}, 2},  // a 2-7 pair beside one 0 pays as the big group
    {4, {0, 3, 5}, 4},
    {4, {3, 6, 5}, 20, false, false, Numbers{3, 6, 5}, Flags{true, true, false}},
    {4, {3, 0, 5}, 50, false, false, Numbers{3, 10, 5}, Flags{true, true, false}},
    {4, {1, 1, 8}, 0, false, kWheel},
    {4, {2, 2, 7}, 2},  // the 2-7 group comes before the big group's 1
    {4, {0, 6, 0.5}, 0},
};
// Reel 2 has highlight numbers of its own for its specials: id 0 gives 10 and id 8 gives 9, so 0,
// 0, 0 is highlighted as 0, 10, 0. It is not three of a kind either, as class 0 does not stand on
// reel 2. An 8 is the wheel on reel 3 but reads 2 on reel 1.
INSTANTIATE_TEST_SUITE_P(Machine4, Spin, testing::ValuesIn(kMachine4), caseName);

// The outcome carries indexes into the machine's paytable, so they mean something only with the
// same rule set that was scored.
TEST(Outcome, NamesTheSectionAndRowThatPaid) {
  const RuleSet& m1 = ruleSet(1);
  const Outcome o = score(m1, 0, 0, 9);
  // ASSERT, because the row is dereferenced just below.
  ASSERT_NE(matchedRow(m1, o), nullptr);
  EXPECT_EQ(m1.paytable[static_cast<std::size_t>(o.section)].label, "exactly two 0");
  EXPECT_EQ(matchedRow(m1, o)->label, "two 0 + 9");

  const RuleSet& m4 = ruleSet(4);
  // Machine 4's row has several columns, and the 6 on reel 2 picks which multiple applies.
  const Outcome col = score(m4, 0, 6, 1);
  ASSERT_NE(matchedRow(m4, col), nullptr);
  EXPECT_EQ(matchedRow(m4, col)->label, "0 + special + 1");
  EXPECT_EQ(m4.paytable[static_cast<std::size_t>(col.section)].columns[static_cast<std::size_t>(col.column)].label,
            "reel 2 on 6");

  // A wheel spin belongs to no section. Its index is -1, so callers must check it before indexing
  // the paytable; matchedRow() answers null instead.
  const Outcome wheel = score(m1, 9, 9, 8);
  EXPECT_EQ(wheel.section, -1);
  EXPECT_EQ(matchedRow(m1, wheel), nullptr);
}

// 0.5 is half step 1. If it were cut down to 0, this spin would read as three 0s and pay 100; as a
// gap it matches a row that pays 0.
TEST(Outcome, ReadsGapsAsTheirOwnValue) {
  const Outcome o = score(ruleSet(1), 0, 0, 0.5f);
  EXPECT_EQ(o.classes[2], SymbolClass::gap(1));
  EXPECT_NE(o.classes[2], SymbolClass::whole(0));
  EXPECT_EQ(matchedRow(ruleSet(1), o)->label, "two 0 + a gap");
}

// Two kinds of error: a proper half step that the machine lacks is out_of_range, while a value
// that is no half step at all, such as 0.25 or NaN, is invalid_argument.
TEST(Score, RejectsIdsThatAreNotStops) {
  EXPECT_THROW(score(ruleSet(2), 7.5f, 0, 0), std::out_of_range);  // machine2 stops at 7
  EXPECT_THROW(score(ruleSet(4), 0, 8.5f, 0), std::out_of_range);
  EXPECT_THROW(score(ruleSet(1), 0.25f, 0, 0), std::invalid_argument);
  EXPECT_THROW(score(ruleSet(1), std::nanf(""), 0, 0), std::invalid_argument);
  // HalfIds skips the conversion from float, so a negative id is caught as out of range rather
  // than as an invalid number.
  EXPECT_THROW(score(ruleSet(1), HalfIds{0, -1, 0}), std::out_of_range);
  EXPECT_NO_THROW(score(ruleSet(6), 12.5f, 12.5f, 12.5f));
  // Machine 4 ends at 8, so 8 and the gap 7.5 are still stops, while 8.5 above is not.
  EXPECT_NO_THROW(score(ruleSet(4), 8, 8, 7.5f));
}

// The classes read once give every machine's every stop combination the outcome score() gives.
TEST(StopClasses, ScoreEveryCombinationAsScoreDoes) {
  for (int m = 1; m <= kMachineCount; ++m) {
    const RuleSet& rules = ruleSet(m);
    // Built once per machine and reused for all its combinations. With stops up to 12.5 that is 26
    // per reel, or 17,576 spins.
    const StopClasses table(rules);
    for (HalfId a = 0; a < rules.stopCount; ++a)
      for (HalfId b = 0; b < rules.stopCount; ++b)
        for (HalfId c = 0; c < rules.stopCount; ++c)
          ASSERT_EQ(table.score({a, b, c}), score(rules, HalfIds{a, b, c})) << "machine" << m << " " << a << " " << b << " " << c;
    // One past the last stop and one before the first, on different reels, so the table must check
    // its index rather than read beside its data.
    EXPECT_THROW(table.score({0, rules.stopCount, 0}), std::out_of_range);
    EXPECT_THROW(table.score({0, 0, -1}), std::out_of_range);
  }
}

// Halves are exact in binary floating point, so plain equality is enough here. 2.3 would double to
// 4.6 and must be refused, not rounded to a nearby stop.
TEST(HalfSteps, ConvertsExactHalfStepsOnly) {
  EXPECT_EQ(halfSteps(0.0f), 0);
  EXPECT_EQ(halfSteps(2.5f), 5);
  EXPECT_EQ(halfSteps(12.5f), 25);
  EXPECT_EQ(reelId(5), 2.5f);
  EXPECT_THROW(halfSteps(2.3f), std::invalid_argument);
  EXPECT_THROW(halfSteps(-0.5f), std::invalid_argument);
  EXPECT_THROW(halfSteps(INFINITY), std::invalid_argument);
}

// The pictures animateReels shows for the numbers passed.
struct PictureCase {
  // number is what the outcome's highlight holds for the reel, and reelIndex counts from 0. An
  // empty picture means there is nothing to show for that number.
  int machine;
  int reelIndex;
  int number;
  std::optional<int> picture;
};

class HighlightPicture : public testing::TestWithParam<PictureCase> {};

TEST_P(HighlightPicture, FollowsTheMachinesPictureRules) {
  const PictureCase& c = GetParam();
  EXPECT_EQ(highlightPicture(ruleSet(c.machine), c.reelIndex, c.number), c.picture);
}

// The same number can differ by reel: on machine 1, 8 has a picture on reel 2 but none on reel 3,
// and on machine 7, 6 maps to picture 7 on reel 2 but to 6 on reels 1 and 3. The last two cases,
// -1 and 7 on machine 3, give no picture instead of throwing.
INSTANTIATE_TEST_SUITE_P(Machines, HighlightPicture,
                         testing::Values(PictureCase{1, 2, 8, std::nullopt},  // reel 3 of 8.5 passes 8
                                         PictureCase{1, 1, 8, 8}, PictureCase{1, 0, 12, 12},
                                         PictureCase{2, 2, 7, std::nullopt}, PictureCase{2, 2, 6, 6},
                                         PictureCase{4, 2, 7, std::nullopt}, PictureCase{4, 1, 10, 10},
                                         PictureCase{7, 1, 6, 7}, PictureCase{7, 0, 6, 6},
                                         PictureCase{7, 2, 6, 6}, PictureCase{3, 0, -1, std::nullopt},
                                         PictureCase{3, 0, 7, std::nullopt}));

// doubled multiplies the win by 2, and pending multiplies it again only when it is above 1.
struct WinCase {
  int multiple;
  int bet;
  bool doubled;
  int pending;
  std::int32_t win;
};

class WinAmount : public testing::TestWithParam<WinCase> {};

TEST_P(WinAmount, MultipliesAndBoundsAt32Bits) {
  const WinCase& c = GetParam();
  EXPECT_EQ(winAmount(c.multiple, c.bet, c.doubled, c.pending), c.win);
}

// With 50000, doubled and 19, each unit of multiple is worth 1,900,000: 1130 gives 2,147,000,000,
// just under INT32_MAX, and 1131 gives 2,148,900,000, which is capped. The last case overflows
// even a 64-bit product, so the bound has to be applied along the way and not only at the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, WinAmount,
    testing::Values(WinCase{10, 3, true, 1, 60},    // machine1 1, 4, 7 at a bet of 3, timer shown
                    WinCase{10, 3, false, 5, 150},  // pending 5, no timer
                    WinCase{10, 3, true, 5, 300},   // both
                    WinCase{10, 3, false, 0, 30},   // 1 or less: nothing pending
                    WinCase{10, 3, false, -7, 30},
                    WinCase{0, 50000, true, 19, 0},
                    WinCase{270, 50000, true, 19, 513'000'000},   // machine1's largest win fits
                    WinCase{1130, 50000, true, 19, 2'147'000'000},  // the largest multiple that fits
                    WinCase{1131, 50000, true, 19, INT32_MAX},
                    WinCase{3750, 50000, true, 19, INT32_MAX},  // machine2's 0 + 6 + 1
                    WinCase{INT_MAX, INT_MAX, true, INT_MAX, INT32_MAX}));

// Negative multiples and bets throw, unlike a negative pending, which counts as nothing pending.
TEST(WinAmount, RejectsNegativeMultipleOrBet) {
  EXPECT_THROW(winAmount(-1, 3, false, 1), std::invalid_argument);
  EXPECT_THROW(winAmount(10, -3, false, 1), std::invalid_argument);
}

// id is written as a reel id and turned into half steps in the test; reelIndex counts from 0.
struct JackpotCase {
  int machine;
  int reelIndex;
  float id;
  bool jackpot;
};

class JackpotStop : public testing::TestWithParam<JackpotCase> {};

TEST_P(JackpotStop, LightsOnTheMachinesStops) {
  const JackpotCase& c = GetParam();
  EXPECT_EQ(isJackpotStop(ruleSet(c.machine), c.reelIndex, halfSteps(c.id)), c.jackpot);
}

// The stops are listed per reel: 6 counts on machine 2's reel 3 but not its reel 1, and 8 on
// machine 4's reel 2 but not its reel 1. The gap 0.5 does not count.
INSTANTIATE_TEST_SUITE_P(Machines, JackpotStop,
                         testing::Values(JackpotCase{3, 0, 6, true}, JackpotCase{2, 0, 6, false},
                                         JackpotCase{2, 2, 6, true}, JackpotCase{1, 0, 0, true},
                                         JackpotCase{1, 2, 0.5, false}, JackpotCase{4, 1, 8, true},
                                         JackpotCase{4, 0, 8, false}, JackpotCase{4, 2, 6, true},
                                         JackpotCase{7, 0, 6, false}, JackpotCase{7, 1, 6, true},
                                         JackpotCase{8, 2, 6, true}, JackpotCase{6, 1, 8, false}));

// Only the stops of reels 1 and 2 enter the decision; reel 3 has no part in it.
struct FastSpinCase {
  int machine;
  float id1;
  float id2;
  bool due;
};

class FastSpin : public testing::TestWithParam<FastSpinCase> {};

TEST_P(FastSpin, IsDueOnTheMachinesStopPairs) {
  const FastSpinCase& c = GetParam();
  EXPECT_EQ(fastSpinDue(ruleSet(c.machine), halfSteps(c.id1), halfSteps(c.id2)), c.due);
}

// Both stops must qualify, each on its own reel, so order matters: on machine 4 the pair 0, 8 is
// due but 8, 0 is not.
INSTANTIATE_TEST_SUITE_P(Machines, FastSpin,
                         testing::Values(FastSpinCase{4, 0, 8, true}, FastSpinCase{4, 1, 0, false},
                                         FastSpinCase{4, 8, 0, false}, FastSpinCase{4, 0, 6, true},
                                         FastSpinCase{1, 8, 0, true}, FastSpinCase{1, 0, 0.5, false},
                                         FastSpinCase{6, 8, 8, true}, FastSpinCase{3, 6, 0, true},
                                         FastSpinCase{2, 1, 1, true}, FastSpinCase{2, 6, 0, false},
                                         FastSpinCase{7, 0, 6, false}));

// These helpers take half steps: 15 is 7.5, past machine 2's last stop 7, and 17 is 8.5, past
// machine 4's 8. Reel indexes run from 0 to 2.
TEST(Helpers, RejectReelsAndIdsOutsideTheMachine) {
  EXPECT_THROW(isJackpotStop(ruleSet(1), 3, 0), std::out_of_range);
  EXPECT_THROW(isJackpotStop(ruleSet(2), 0, 15), std::out_of_range);
  EXPECT_THROW(fastSpinDue(ruleSet(4), 0, 17), std::out_of_range);
  // Index 2 is a real reel, but fast spin looks only at the first two, so it is refused here.
  EXPECT_THROW(isFastSpinStop(ruleSet(4), 2, 0), std::out_of_range);
  EXPECT_THROW(isFastSpinStop(ruleSet(4), 1, 17), std::out_of_range);
  EXPECT_THROW(classOf(ruleSet(1), -1, 0), std::out_of_range);
  EXPECT_THROW(highlightPicture(ruleSet(1), 3, 0), std::out_of_range);
}

}  // namespace
}  // namespace velmora
