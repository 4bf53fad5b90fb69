// The exact enumeration: its tallies add up, agree with scoring each spin, and match hand counts.
#include "machines/par_sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machines/nudge.h"
#include "machines/rule_sets.h"
#include "machines/scoring.h"

namespace velmora {
namespace {

using namespace reel_literals;

class ParSheetOf : public testing::TestWithParam<int> {
 protected:
  const RuleSet& rules() const { return ruleSet(GetParam()); }
};

TEST_P(ParSheetOf, TalliesAddUp) {
  const RuleSet& r = rules();
  const ParSheet sheet = parSheet(r);
  const std::int64_t stops = r.stopCount;
  EXPECT_EQ(sheet.combinations, stops * stops * stops);
  EXPECT_EQ(sheet.unsectioned, 0);
  // No nudge lands on a wheel stop, so reel 3 opens the wheel on one stop in stopCount.
  EXPECT_EQ(sheet.wheel, stops * stops);

  std::int64_t spins = sheet.wheel;
  std::int64_t total = 0;
  std::int64_t coin = 0;
  std::int64_t paying = 0;
  for (std::size_t s = 0; s < sheet.sections.size(); ++s) {
    const SectionTally& t = sheet.sections[s];
    std::int64_t inSection = t.unmatched;
    for (std::size_t i = 0; i < t.rowHits.size(); ++i) {
      const Row& row = r.paytable[s].rows[i];
      for (std::size_t col = 0; col < t.rowHits[i].size(); ++col) {
        const std::int64_t hits = t.rowHits[i][col];
        inSection += hits;
        total += hits * row.multiples[col];
        if (row.coin) coin += hits;
        if (row.multiples[col] > 0) paying += hits;
      }
    }
    EXPECT_EQ(inSection, t.spins) << r.paytable[s].label;
    spins += t.spins;
  }
  EXPECT_EQ(spins, sheet.combinations);
  EXPECT_EQ(total, sheet.totalMultiple);
  EXPECT_EQ(coin, sheet.coin);
  EXPECT_EQ(paying, sheet.paying);
}

// The enumeration scores stops that read alike once; scoring every combination in turn must give
// the same tallies, row by row.
TEST_P(ParSheetOf, AgreesWithScoringEverySpinInTurn) {
  const RuleSet& r = rules();
  const ParSheet sheet = parSheet(r);
  std::vector<std::vector<std::vector<std::int64_t>>> hits;
  for (const SectionTally& t : sheet.sections) {
    hits.emplace_back();
    for (const auto& row : t.rowHits) hits.back().emplace_back(row.size(), 0);
  }
  std::int64_t total = 0;
  std::int64_t coin = 0;
  std::int64_t wheel = 0;
  for (HalfId a = 0; a < r.stopCount; ++a)
    for (HalfId b = 0; b < r.stopCount; ++b)
      for (HalfId c = 0; c < r.stopCount; ++c) {
        const Outcome o = score(r, nudged(r, {a, b, c}));
        total += o.multiple;
        coin += o.coin;
        wheel += o.wheel;
        if (o.row >= 0)
          ++hits[static_cast<std::size_t>(o.section)][static_cast<std::size_t>(o.row)]
                [static_cast<std::size_t>(o.column < 0 ? 0 : o.column)];
      }
  EXPECT_EQ(sheet.totalMultiple, total);
  EXPECT_EQ(sheet.coin, coin);
  EXPECT_EQ(sheet.wheel, wheel);
  for (std::size_t s = 0; s < hits.size(); ++s) EXPECT_EQ(sheet.sections[s].rowHits, hits[s]) << r.paytable[s].label;
}

INSTANTIATE_TEST_SUITE_P(All, ParSheetOf, testing::Range(1, kMachineCount + 1),
                         [](const testing::TestParamInfo<int>& info) {
                           return "machine" + std::to_string(info.param);
                         });

std::int64_t hitsOf(int machine, const std::string& rowLabel, std::size_t column = 0) {
  const RuleSet& r = ruleSet(machine);
  const ParSheet sheet = parSheet(r);
  for (std::size_t s = 0; s < r.paytable.size(); ++s)
    for (std::size_t i = 0; i < r.paytable[s].rows.size(); ++i)
      if (r.paytable[s].rows[i].label == rowLabel) return sheet.sections[s].rowHits[i][column];
  ADD_FAILURE() << "no row " << rowLabel;
  return -1;
}

TEST(ParSheet, CountsRowsAsByHand) {
  // Only stop 0 lands on 0 (the nudge takes 0.5 to 1), and nothing lands on 9 but 9 itself.
  EXPECT_EQ(hitsOf(1, "three 0"), 1);
  EXPECT_EQ(hitsOf(1, "two 0 + 9"), 3);
  // 0 and 1 on reels 1 and 2 in either order, 6 on reel 3.
  EXPECT_EQ(hitsOf(2, "0 + 6 + 1"), 2);
  // Machine4's 1 + 0 + 1 on reels 1, 2 and 3, column "reel 2 on 10".
  EXPECT_EQ(hitsOf(4, "two 1 + special", 0), 1);
  // Reels 1 and 3 on 0, reel 2 on any of its 8 gaps.
  EXPECT_EQ(hitsOf(4, "two 0 + a gap"), 8);
}

}  // namespace
}  // namespace velmora
