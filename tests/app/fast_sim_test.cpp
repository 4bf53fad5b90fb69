// The fast path's parts: the inlined generator, the bankroll and level rules, the table, the run.
#include "app/fast_sim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "machines/nudge.h"
#include "app/par_report.h"
#include "machines/rule_sets.h"
#include "machines/scoring.h"
#include "platform/random.h"

namespace velmora {
namespace {

TEST(Xoshiro256, DrawsWhatTheGamesGeneratorDraws) {
  // Ranges as the game asks them, and some whose reduction often redraws.
  const std::vector<std::pair<std::int32_t, std::int32_t>> ranges{
      {0, 100}, {0, 26}, {0, 15}, {0, 17}, {0, 12}, {2, 20}, {5, 5}, {-3, 4}, {0, 2147483647}, {0, 1610612736}};
  for (std::uint64_t seed : {0ull, 1ull, 7ull, 0xDEADBEEFull}) {
    SeededRandom game(seed);
    Xoshiro256 fast(seed);
    for (int i = 0; i < 20000; ++i) {
      const auto& [a, b] = ranges[static_cast<std::size_t>(i) % ranges.size()];
      ASSERT_EQ(fast.range(a, b), game.range(a, b)) << "seed " << seed << " draw " << i;
    }
  }
}

TEST(WorkerSeed, TheFirstWorkerPlaysTheRunsSeedAndTheOthersDistinctOnes) {
  EXPECT_EQ(workerSeed(42, 0), 42u);
  EXPECT_NE(workerSeed(42, 1), workerSeed(42, 2));
  EXPECT_NE(workerSeed(42, 1), workerSeed(43, 1));
  EXPECT_EQ(workerSeed(42, 3), workerSeed(42, 3));
}

TEST(Bankroll, RefillsTopsUpAndBanksByTheRule) {
  struct Case {
    std::int64_t balance;
    std::int64_t bet;
    std::int64_t change;
    int refills, topUps;
    std::int64_t banked;
  };
  const std::vector<Case> cases{
      {0, 3, 50000, 1, 0, 0},
      {-20, 3, 50020, 1, 0, 0},  // a debit the game let go below 0
      {2, 3, 49998, 0, 1, 0},
      {9999, 10000, 40001, 0, 1, 0},
      {3, 3, 0, 0, 0, 0},         // exactly the bet is covered
      {Bankroll::kHigh, 3, 0, 0, 0, 0},
      {Bankroll::kHigh + 1, 3, Bankroll::kTarget - Bankroll::kHigh - 1, 0, 0, Bankroll::kHigh + 1 - Bankroll::kTarget},
  };
  for (const Case& c : cases) {
    SimTotals t;
    EXPECT_EQ(Bankroll::adjust(c.balance, c.bet, t), c.change) << c.balance;
    EXPECT_EQ(t.refills, c.refills) << c.balance;
    EXPECT_EQ(t.topUps, c.topUps) << c.balance;
    EXPECT_EQ(t.banked, c.banked) << c.balance;
    EXPECT_EQ(t.refillCredits + t.topUpCredits - t.banked, c.change);
  }
}

TEST(LevelModel, LevelsUpPastFortyPointsPerLevelAndPaysTheNewLevel) {
  LevelModel m;  // level 1 with the first point
  for (int i = 0; i < 13; ++i) EXPECT_EQ(m.spin(3), 0) << i;  // 1 + 39 = 40: a full bar, no level-up
  EXPECT_EQ(m.points, 40);
  EXPECT_EQ(m.spin(3), 200);  // 43 > 40: level 2, 3 points kept, 100 x 2 paid
  EXPECT_EQ(m.level, 2);
  EXPECT_EQ(m.points, 3);
  LevelModel idle;
  for (int i = 0; i < 100; ++i) EXPECT_EQ(idle.spin(0), 0);  // the smallest bet earns nothing
  EXPECT_EQ(idle.points, 1);
}

TEST(Bets, AreTheCabinetsList) {
  EXPECT_EQ(cabinetBets().front(), 3);
  EXPECT_EQ(cabinetBets().back(), 50000);
  EXPECT_EQ(betIndex(3), 0);
  EXPECT_EQ(betIndex(250), 4);
  EXPECT_EQ(betIndex(7), -1);
}

TEST(OutcomeTable, HoldsTheScoringOfEveryCombinationAfterTheNudge) {
  for (int machine = 1; machine <= kMachineCount; ++machine) {
    const RuleSet& r = ruleSet(machine);
    const OutcomeTable table = outcomeTable(r);
    ASSERT_EQ(table.entries.size(), static_cast<std::size_t>(r.stopCount) * r.stopCount * r.stopCount);
    for (HalfId a = 0; a < r.stopCount; a += 3)
      for (HalfId b = 0; b < r.stopCount; ++b)
        for (HalfId c = 0; c < r.stopCount; ++c) {
          const Outcome o = score(r, nudged(r, {a, b, c}));
          const auto& e = table.at(a, b, c);
          ASSERT_EQ(e.wheel, o.wheel);
          ASSERT_EQ(e.multiple, o.wheel ? 0 : o.multiple);
          ASSERT_EQ(e.coin, o.coin);
          ASSERT_EQ(table.fastSpin[static_cast<std::size_t>(a) * r.stopCount + b], fastSpinDue(r, a, b));
        }
  }
}

TEST(Estimate, GivesTheReturnAndAnIntervalFromExactSums) {
  SimTotals t;
  t.spins = 4;
  t.bets = 40;
  t.wins = 20;  // pays 0, 0, 10, 10 at a bet of 10
  t.hits = 2;
  t.sumSquares = 200;
  const SimEstimate e = estimate(t);
  EXPECT_DOUBLE_EQ(e.value, 0.5);
  EXPECT_DOUBLE_EQ(e.hitFrequency, 0.5);
  // Sample variance of the pay: (200 - 400 / 4) / 3 = 100 / 3; the interval's half width in
  // credits per credit bet is 1.96 x sqrt(100 / 3 / 4) / 10.
  EXPECT_NEAR(e.high - e.value, 1.959963984540054 * std::sqrt(100.0 / 12) / 10, 1e-12);
  EXPECT_NEAR(e.value - e.low, e.high - e.value, 1e-12);
  EXPECT_EQ(estimate(SimTotals{}).value, 0);
}

TEST(RunFast, IsRepeatableAndCountsWhatItPlays) {
  SimOptions o;
  o.machine = 2;
  o.spins = 10000;
  o.seed = 5;
  const SimTotals a = runFast(o), b = runFast(o);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.spins, 10000);
  EXPECT_EQ(a.bets, 30000);
  EXPECT_EQ(a.boxGames, 399);  // after spins 25, 50 ... 9975; the last spin's box is left
  EXPECT_EQ(a.boxedSpins, 399);
  EXPECT_GT(a.wheels, 0);
  EXPECT_LE(a.hits, a.spins - a.wheels);
  o.seed = 6;
  EXPECT_NE(runFast(o), a);
}

TEST(RunFast, RefusesWhatItCannotPlay) {
  SimOptions o;
  o.spins = 10;
  o.machine = 9;
  EXPECT_THROW(runFast(o), std::out_of_range);
  o.machine = 1;
  o.bet = 7;
  EXPECT_THROW(runFast(o), std::invalid_argument);
  o.bet = 3;
  o.spins = -1;
  EXPECT_THROW(runFast(o), std::invalid_argument);
}

// Over enough spins the fast path's return lies in its interval around the exact return
// (a fixed seed, so the check is repeatable; the full game is held to the fast path elsewhere).
TEST(RunFast, ReturnAgreesWithTheParSheet) {
  for (int machine = 1; machine <= kMachineCount; ++machine) {
    SimOptions o;
    o.machine = machine;
    o.spins = 400000;
    o.seed = 2024;
    const SimEstimate e = estimate(runFast(o));
    const double exact = parReport(machine).atBet(3).total.toDouble();
    EXPECT_LE(e.low, exact) << "machine " << machine;
    EXPECT_GE(e.high, exact) << "machine " << machine;
  }
}

}  // namespace
}  // namespace velmora
