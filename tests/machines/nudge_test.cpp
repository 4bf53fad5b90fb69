// The nudge: which gaps move, where to, and which machines nudge at all.
#include "machines/nudge.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "machines/rule_sets.h"

namespace velmora {
namespace {

using namespace reel_literals;

// One expectation for a single id. Where moveY is empty, to is a filler 0 that the test does not
// compare.
struct MoveCase {
  HalfId from;
  std::optional<int> moveY;  // none: the reel stays
  HalfId to;
};

class NudgeTable : public testing::TestWithParam<MoveCase> {};

TEST_P(NudgeTable, MovesOnlyTheListedGaps) {
  const MoveCase& c = GetParam();
  const auto move = nudgeFor(c.from);
  // Has to be an ASSERT: it ends the test on a mismatch, so past the early return both optionals
  // hold a value and can be dereferenced.
  ASSERT_EQ(move.has_value(), c.moveY.has_value());
  if (!move) return;
  EXPECT_EQ(move->moveY, *c.moveY);
  EXPECT_EQ(move->to, c.to);
}

// Five gaps move up or down by one half step: 0.5 goes up to 1, 2.5 goes down to 2. The other gaps
// stay, and so do the whole stops 0 and 6.
INSTANTIATE_TEST_SUITE_P(
    Ids, NudgeTable,
    testing::Values(MoveCase{0.5_id, +100, 1_id}, MoveCase{2.5_id, -100, 2_id}, MoveCase{3.5_id, -100, 3_id},
                    MoveCase{4.5_id, -100, 4_id}, MoveCase{9.5_id, +100, 10_id},
                    MoveCase{11.5_id, +100, 12_id}, MoveCase{1.5_id, std::nullopt, 0},
                    MoveCase{5.5_id, std::nullopt, 0}, MoveCase{6.5_id, std::nullopt, 0},
                    MoveCase{7.5_id, std::nullopt, 0}, MoveCase{8.5_id, std::nullopt, 0},
                    MoveCase{10.5_id, std::nullopt, 0}, MoveCase{12.5_id, std::nullopt, 0},
                    MoveCase{0_id, std::nullopt, 0}, MoveCase{6_id, std::nullopt, 0}));

TEST(NudgeTable, NeverEndsOnTheJackpotStop) {
  // Checks the table itself, so a new entry is covered without a new case. Ids count half steps:
  // 0.5 to 1 is 1 to 2, giving +100, and 2.5 to 2 is 5 to 4, giving -100.
  for (const NudgeMove& n : nudgeTable()) {
    EXPECT_NE(n.to, 0_id);
    EXPECT_EQ(n.moveY, (n.to - n.from) * 100) << "a half step is 100 units of local y";
  }
}

struct SpinCase {
  int machine;
  HalfIds stopped;
  HalfIds scored;
};

class Nudged : public testing::TestWithParam<SpinCase> {};

TEST_P(Nudged, GivesTheIdsTheScoringSees) {
  const SpinCase& c = GetParam();
  EXPECT_EQ(nudged(ruleSet(c.machine), c.stopped), c.scored);
}

// Reels are nudged independently: on machine 1, 0.5 and 2.5 become 1 and 2 while 7.5 stays.
// Machines 2, 3, 4, 5, 7 and 8 get ids that would move on machine 1 and must return them
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Spins, Nudged,
    testing::Values(SpinCase{1, {0.5_id, 2.5_id, 7.5_id}, {1_id, 2_id, 7.5_id}},
                    SpinCase{1, {3_id, 3.5_id, 12.5_id}, {3_id, 3_id, 12.5_id}},
                    SpinCase{1, {1_id, 1.5_id, 9.5_id}, {1_id, 1.5_id, 10_id}},
                    SpinCase{1, {4.5_id, 4.5_id, 4.5_id}, {4_id, 4_id, 4_id}},
                    SpinCase{6, {0.5_id, 11.5_id, 4.5_id}, {1_id, 12_id, 4_id}},
                    SpinCase{2, {0.5_id, 2.5_id, 3.5_id}, {0.5_id, 2.5_id, 3.5_id}},
                    SpinCase{3, {4.5_id, 0.5_id, 2.5_id}, {4.5_id, 0.5_id, 2.5_id}},
                    SpinCase{4, {0.5_id, 0.5_id, 0.5_id}, {0.5_id, 0.5_id, 0.5_id}},
                    SpinCase{5, {2.5_id, 3.5_id, 4.5_id}, {2.5_id, 3.5_id, 4.5_id}},
                    SpinCase{7, {0.5_id, 0.5_id, 0.5_id}, {0.5_id, 0.5_id, 0.5_id}},
                    SpinCase{8, {3.5_id, 3.5_id, 3.5_id}, {3.5_id, 3.5_id, 3.5_id}}));

}  // namespace
}  // namespace velmora
