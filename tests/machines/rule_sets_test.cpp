// The rule-set tables as data: lookup, stops, consistency checks, and that sections partition the stops.
#include "machines/rule_sets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machines/nudge.h"
#include "machines/par_sheet.h"
#include "machines/scoring.h"

namespace velmora {
namespace {

using namespace reel_literals;

TEST(RuleSet, LooksUpMachinesOneToEight) {
  for (int m = 1; m <= kMachineCount; ++m) EXPECT_EQ(ruleSet(m).machine, m);
  EXPECT_THROW(ruleSet(0), std::out_of_range);
  EXPECT_THROW(ruleSet(9), std::out_of_range);
  EXPECT_THROW(ruleSet(-1), std::out_of_range);
}

struct StopCase {
  int machine;
  HalfId lastStop;
};

class Stops : public testing::TestWithParam<StopCase> {};

TEST_P(Stops, EndAtTheMachinesLastReelId) {
  const RuleSet& rules = ruleSet(GetParam().machine);
  const HalfId last = GetParam().lastStop;
  for (int reel = 0; reel < kReels; ++reel) {
    EXPECT_NO_THROW(classOf(rules, reel, last));
    EXPECT_THROW(classOf(rules, reel, last + 1), std::out_of_range);
  }
}

INSTANTIATE_TEST_SUITE_P(Machines, Stops,
                         testing::Values(StopCase{1, 12.5_id}, StopCase{6, 12.5_id}, StopCase{4, 8_id},
                                         StopCase{2, 7_id}, StopCase{3, 7_id}, StopCase{5, 7_id},
                                         StopCase{7, 7_id}, StopCase{8, 7_id}));

class EveryMachine : public testing::TestWithParam<int> {
 protected:
  const RuleSet& rules() const { return ruleSet(GetParam()); }
};

std::string machineName(const testing::TestParamInfo<int>& info) {
  return "machine" + std::to_string(info.param);
}

// Every stop combination, nudged or not, falls into exactly one section, so the order of the
// sections never decides a spin.
TEST_P(EveryMachine, SectionsPartitionEveryStopCombination) {
  const RuleSet& r = rules();
  for (HalfId a = 0; a < r.stopCount; ++a)
    for (HalfId b = 0; b < r.stopCount; ++b)
      for (HalfId c = 0; c < r.stopCount; ++c) {
        const std::array<SymbolClass, 3> classes = {classOf(r, 0, a), classOf(r, 1, b), classOf(r, 2, c)};
        int holding = 0;
        for (const Section& s : r.paytable) holding += sectionApplies(r, s, classes);
        ASSERT_EQ(holding, 1) << "ids " << reelId(a) << ", " << reelId(b) << ", " << reelId(c);
      }
}

// Every row either pays on some reachable combination or is listed here as unreachable.
TEST_P(EveryMachine, EveryRowIsReachableOrKnownUnreachable) {
  const RuleSet& r = rules();
  // Machine4's three-of-a-kind section lists "anything else", but every class that can stand on
  // all three of its reels (1, 2, 3, 4, 5, 7) has its own row before it.
  const std::vector<std::string> known = r.machine == 4 ? std::vector<std::string>{"three of anything else"}
                                                        : std::vector<std::string>{};
  const ParSheet sheet = parSheet(r);
  std::vector<std::string> unreachable;
  for (std::size_t s = 0; s < r.paytable.size(); ++s)
    for (std::size_t i = 0; i < r.paytable[s].rows.size(); ++i)
      for (std::size_t col = 0; col < sheet.sections[s].rowHits[i].size(); ++col)
        if (sheet.sections[s].rowHits[i][col] == 0) {
          std::string name = r.paytable[s].rows[i].label;
          if (!r.paytable[s].columns.empty()) name += " / " + r.paytable[s].columns[col].label;
          unreachable.push_back(name);
        }
  EXPECT_EQ(unreachable, known);
}

// The highlight picture list is exactly as long as the winning spins need.
TEST_P(EveryMachine, WinningHighlightsUseThePictureList) {
  const RuleSet& r = rules();
  int highest = -1;
  for (HalfId a = 0; a < r.stopCount; ++a)
    for (HalfId b = 0; b < r.stopCount; ++b)
      for (HalfId c = 0; c < r.stopCount; ++c) {
        const Outcome o = score(r, nudged(r, {a, b, c}));
        if (o.multiple < 1) continue;
        for (int reel = 0; reel < kReels; ++reel) {
          if (!o.active[reel]) continue;
          const auto picture = highlightPicture(r, reel, o.highlight[reel]);
          if (!picture) {
            EXPECT_TRUE(reel == 2 && o.highlight[reel] == r.unhighlightedReel3Index)
                << "no picture " << o.highlight[reel] << " on reel " << reel + 1;
            continue;
          }
          highest = std::max(highest, *picture);
        }
      }
  EXPECT_EQ(highest, r.highestPictureIndex);
}

TEST_P(EveryMachine, PassesItsConsistencyChecks) { EXPECT_NO_THROW(validate(rules())); }

INSTANTIATE_TEST_SUITE_P(All, EveryMachine, testing::Range(1, kMachineCount + 1), machineName);

// A four-stop machine without specials, small enough to show one rule at a time.
RuleSet tinyMachine(std::vector<Row> rows) {
  RuleSet r;
  r.machine = 99;
  r.stopCount = 4;
  r.wheelStop = 1.5_id;
  r.highestPictureIndex = 1;
  r.symbols = {{0, kAllReels, "7", "7s"}, {1, kAllReels, "bell", "bells"}};
  r.paytable = {{"everything", {}, 0, -1, {}, std::move(rows)}};
  return r;
}

TEST(Rows, FirstMatchWinsEvenWhenALaterRowPaysMore) {
  const RuleSet r = tinyMachine({{"at least one 1", atLeastOne(1), {2}, false},
                                 {"three 1", threeOfKind(1), {50}, true}});
  validate(r);
  const Outcome o = score(r, HalfIds{1_id, 1_id, 1_id});
  EXPECT_EQ(o.row, 0);
  EXPECT_EQ(o.multiple, 2);
  EXPECT_FALSE(o.coin);
}

TEST(Rows, NoMatchPaysNothing) {
  const RuleSet r = tinyMachine({{"three 1", threeOfKind(1), {50}, true}});
  const Outcome o = score(r, HalfIds{1_id, 0_id, 1_id});
  EXPECT_EQ(o.section, 0);
  EXPECT_EQ(o.row, -1);
  EXPECT_EQ(o.multiple, 0);
}

TEST(Validate, RejectsARowWrittenForAnotherCount) {
  EXPECT_THROW(validate(tinyMachine({{"both 1", bothEqual(1), {5}, false}})), std::logic_error);
}

TEST(Validate, RejectsAMissingColumnMultiple) {
  RuleSet r = tinyMachine({{"three 1", threeOfKind(1), {5}, false}});
  r.paytable[0].columnReel = 1;
  r.paytable[0].columns = {{"on 0", 0}, {"on 1", 1}};
  EXPECT_THROW(validate(r), std::logic_error);
}

TEST(Validate, RejectsRemovingASpecialWithoutAnExactCount) {
  RuleSet r = tinyMachine({{"other 1", otherIs(1), {5}, false}});
  r.specials = {{"0", classSet({0}), kAllReels}};
  r.paytable[0].removes = 1;
  r.paytable[0].when.counts = {{0, 1, 2}};
  EXPECT_THROW(validate(r), std::logic_error);
}

TEST(Validate, RejectsAStopOutsideTheMachine) {
  RuleSet r = tinyMachine({{"three 1", threeOfKind(1), {5}, false}});
  r.jackpotStops[2] = {2_id};
  EXPECT_THROW(validate(r), std::logic_error);
}

// Players read every symbol by its name, so a symbol some reel shows must have one there.
TEST(Validate, RejectsASymbolWithoutAPlayersName) {
  RuleSet r = tinyMachine({{"three 1", threeOfKind(1), {5}, false}});
  EXPECT_NO_THROW(validate(r));
  r.symbols[1].reels = kReel2 | kReel3;  // the bell named on reels 2 and 3 only
  EXPECT_THROW(validate(r), std::logic_error);
  r.symbols[1].reels = kAllReels;
  r.symbols[1].plural.clear();
  EXPECT_THROW(validate(r), std::logic_error);
}

// A class may look different on different reels: machine7's 6 is a crown on reel 2, a star on 3.
TEST(SymbolNames, AreLookedUpByClassAndReel) {
  const RuleSet& m7 = ruleSet(7);
  EXPECT_EQ(symbolName(m7, 6, kReel2)->name, "crown");
  EXPECT_EQ(symbolName(m7, 6, kReel3)->name, "star");
  EXPECT_EQ(symbolName(ruleSet(1), 9)->plural, "diamonds");
  EXPECT_EQ(symbolName(ruleSet(1), 4), nullptr);
  std::vector<std::string> shown;
  for (const ShownSymbol& s : shownSymbols(ruleSet(4)))
    shown.push_back(std::to_string(s.cls) + " " + s.name->name + " " + std::to_string(s.reels));
  EXPECT_EQ(shown, (std::vector<std::string>{"0 7 5", "1 diamond 7", "2 bar 7", "3 cherry 7", "4 bell 7",
                                             "5 triple bar 7", "6 star 2", "7 melon 7", "9 plum 2", "10 crown 2"}));
}

}  // namespace
}  // namespace velmora
