// The par report: exact fractions, figures that agree with scoring every spin, returns at a bet.
#include "app/par_report.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "machines/nudge.h"
#include "machines/rule_sets.h"
#include "machines/scoring.h"

namespace velmora {
namespace {

TEST(Exact, KeepsLowestTermsAndPrintsDecimalsRounded) {
  struct Case {
    Exact value;
    std::string fraction;
    std::string decimal3;
  };
  const std::vector<Case> cases{
      {Exact{6, 8}, "3/4", "0.750"},
      {Exact{2, 3}, "2/3", "0.667"},
      {Exact{1, 3} + Exact{1, 6}, "1/2", "0.500"},
      {Exact{7, 2} * Exact{4, 21}, "2/3", "0.667"},
      {Exact{5} / Exact{10}, "1/2", "0.500"},
      {Exact{1, 2000}, "1/2000", "0.001"},  // half up
      {Exact{0, 5}, "0", "0.000"},
      {Exact{18771, 17576} - Exact{1}, "1195/17576", "0.068"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.fraction(), c.fraction);
    EXPECT_EQ(c.value.decimal(3), c.decimal3) << c.fraction;
  }
  EXPECT_EQ(Exact(2, 3).decimal(0), "1");
  EXPECT_TRUE(Exact(1, 3) < Exact(1, 2));
  EXPECT_THROW(Exact(1, 0), std::domain_error);
  EXPECT_THROW(Exact(1) / Exact(0), std::domain_error);
  EXPECT_THROW(Exact(1, 3) - Exact(1, 2), std::domain_error);
}

TEST(Exact, HoldsNumbersBeyondSixtyFourBits) {
  const Exact big = Exact{std::int64_t{1} << 62} * Exact{std::int64_t{1} << 40};
  EXPECT_EQ(toString(big.num()), "5070602400912917605986812821504");  // 2^102
}

class ParReportOf : public ::testing::TestWithParam<int> {
 protected:
  const RuleSet& rules() const { return ruleSet(GetParam()); }
};

// A second route to every figure: score each combination in turn and count by hand.
TEST_P(ParReportOf, AgreesWithScoringEveryCombination) {
  const RuleSet& r = rules();
  const ParReport rep = parReport(r);
  std::map<int, std::int64_t> byMultiple;
  std::int64_t wheel = 0, coin = 0, n = 0;
  Exact::Int sum = 0, squares = 0;
  for (HalfId a = 0; a < r.stopCount; ++a)
    for (HalfId b = 0; b < r.stopCount; ++b)
      for (HalfId c = 0; c < r.stopCount; ++c) {
        const Outcome o = score(r, nudged(r, {a, b, c}));
        ++n;
        wheel += o.wheel;
        coin += o.coin;
        ++byMultiple[o.multiple];
        sum += o.multiple;
        squares += static_cast<Exact::Int>(o.multiple) * o.multiple;
      }
  EXPECT_EQ(rep.combinations, n);
  EXPECT_EQ(rep.wheel, wheel);
  EXPECT_EQ(rep.coin, coin);
  EXPECT_EQ(rep.sumOfSquares, squares);
  EXPECT_EQ(rep.baseReturn(), Exact(sum, n));
  EXPECT_EQ(rep.variance(), Exact(squares * n - sum * sum, static_cast<Exact::Int>(n) * n));
  EXPECT_EQ(rep.hitFrequency(), Exact(n - byMultiple[0], n));
  EXPECT_EQ(rep.maxMultiple, byMultiple.rbegin()->first);
  // The awards are the non-zero multiples, largest first, each with its count.
  ASSERT_EQ(rep.awards.size(), byMultiple.size() - (byMultiple.count(0) ? 1 : 0));
  for (const ParAward& a : rep.awards) EXPECT_EQ(a.combinations, byMultiple[a.multiple]) << a.multiple;
  for (std::size_t i = 1; i < rep.awards.size(); ++i) EXPECT_GT(rep.awards[i - 1].multiple, rep.awards[i].multiple);
  std::int64_t all = 0;
  for (const ParAward& a : rep.distribution()) all += a.combinations;
  EXPECT_EQ(all, n);
}

TEST_P(ParReportOf, RowSharesMakeUpTheBaseReturn) {
  const ParReport rep = parReport(rules());
  Exact shares;
  std::int64_t hits = 0;
  for (const ParRow& row : rep.rows) {
    shares = shares + row.share;
    hits += row.hits;
    EXPECT_GT(row.multiple, 0) << row.label;
  }
  EXPECT_EQ(shares, Exact{1});
  EXPECT_EQ(hits, rep.paying);
}

// At a small bet nothing is bounded: the paytable part is the base return with one spin in 25
// multiplied by the box's mean of 10.5, and the wheel adds its mean prize per credit.
TEST_P(ParReportOf, ReturnAtASmallBetFollowsTheClosedForm) {
  const ParReport rep = parReport(rules());
  for (int bet : {3, 10, 100}) {
    const BetReturn at = rep.atBet(bet);
    const Exact boxFactor = Exact{24 * 2 + 21, 2 * 25};  // (24 + 10.5) / 25
    EXPECT_EQ(at.paytable, rep.baseReturn() * boxFactor) << bet;
    EXPECT_EQ(at.paytableDoubled, rep.baseReturn() * boxFactor * Exact{2}) << bet;
    EXPECT_EQ(at.wheel, (rep.wheelProbability() * Exact{142000, 12} / Exact{bet})) << bet;
    EXPECT_EQ(at.total, at.paytable + at.wheel);
    EXPECT_EQ(at.totalDoubled, at.paytableDoubled + at.wheel);
  }
}

INSTANTIATE_TEST_SUITE_P(Machines, ParReportOf, ::testing::Range(1, kMachineCount + 1));

TEST(ParReport, TheWheelsMeanPrizeIsATwelfthOfItsPrizes) { EXPECT_EQ(wheelMeanPrize(), Exact(142000, 12)); }

TEST(ParReport, WinsBeyondThirtyTwoBitsAreBoundedAsTheCabinetBoundsThem) {
  // machine5 pays 7500 times the bet: at 50,000 with a box multiplier of 19 that is past INT32_MAX.
  const ParReport rep = parReport(5);
  const BetReturn at = rep.atBet(50000);
  const Exact unbounded = rep.baseReturn() * Exact{69, 50};
  EXPECT_TRUE(at.paytable < unbounded);
  // machine1's largest win (270 x 50,000 x 2 x 19) fits: nothing is bounded there.
  const ParReport one = parReport(1);
  EXPECT_EQ(one.atBet(50000).paytableDoubled, (one.baseReturn() * Exact{69, 50} * Exact{2}));
}

TEST(ParReport, KnownFiguresOfTheFirstMachine) {
  const ParReport rep = parReport(1);
  EXPECT_EQ(rep.combinations, 26 * 26 * 26);
  EXPECT_EQ(rep.wheelProbability(), Exact(1, 26));  // reel 3 on id 8, whatever reels 1 and 2 show
  EXPECT_EQ(rep.maxMultiple, 270);                  // two 0 beside a 9
  // Two 0 and a 9 in any order, and three 0 only as 0, 0, 0: no nudge lands on 0 or 9.
  EXPECT_EQ(rep.awards.front().combinations, 3);
  EXPECT_EQ(rep.awards[1].multiple, 100);
  EXPECT_EQ(rep.awards[1].combinations, 1);
}

TEST(ParReport, BadInputIsRefused) {
  EXPECT_THROW(parReport(0), std::out_of_range);
  EXPECT_THROW(parReport(9), std::out_of_range);
  EXPECT_THROW(parReport(1).atBet(0), std::invalid_argument);
}

}  // namespace
}  // namespace velmora
