// The fast path: table-driven spins with the game's draws, level rewards and bankroll rule.
#include "app/fast_sim.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "machines/nudge.h"
#include "machines/rule_sets.h"
#include "machines/scoring.h"
#include "machines/spin_model.h"
#include "progression/experience.h"
#include "progression/multi_game.h"
#include "progression/spin_wheel.h"

namespace velmora {

std::uint64_t workerSeed(std::uint64_t seed, int index) {
  // Worker 0 plays the run's own seed, so one worker is the plain seeded game.
  if (index == 0) return seed;
  std::uint64_t z = seed + 0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(index);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void SimTotals::add(const SimTotals& o) {
  spins += o.spins;
  bets += o.bets;
  wins += o.wins;
  hits += o.hits;
  wheels += o.wheels;
  wheelPrizes += o.wheelPrizes;
  boxGames += o.boxGames;
  boxedSpins += o.boxedSpins;
  levelUps += o.levelUps;
  levelRewards += o.levelRewards;
  refills += o.refills;
  refillCredits += o.refillCredits;
  topUps += o.topUps;
  topUpCredits += o.topUpCredits;
  banked += o.banked;
  biggestPay = std::max(biggestPay, o.biggestPay);
  sumSquares += o.sumSquares;
}

SimEstimate estimate(const SimTotals& t) {
  SimEstimate e;
  if (t.spins <= 0 || t.bets <= 0) return e;
  const double n = static_cast<double>(t.spins);
  const double pay = static_cast<double>(t.wins + t.wheelPrizes);
  const double betPerSpin = static_cast<double>(t.bets) / n;
  e.value = pay / static_cast<double>(t.bets);
  e.hitFrequency = static_cast<double>(t.hits) / n;
  if (t.spins < 2) {
    e.low = e.high = e.value;
    return e;
  }
  // Sample variance of one spin's pay, from exact sums: (sum x^2 - (sum x)^2 / n) / (n - 1).
  const double mean = pay / n;
  const double var = std::max(0.0, (static_cast<double>(t.sumSquares) - pay * mean) / (n - 1));
  const double half = 1.959963984540054 * std::sqrt(var / n) / betPerSpin;
  e.low = e.value - half;
  e.high = e.value + half;
  return e;
}

std::int64_t Bankroll::adjust(std::int64_t balance, std::int64_t bet, SimTotals& t) {
  if (balance <= 0) {
    ++t.refills;
    t.refillCredits += kRefill - balance;
    return kRefill - balance;
  }
  if (balance < bet) {
    ++t.topUps;
    t.topUpCredits += kRefill - balance;
    return kRefill - balance;
  }
  return bank(balance, t);
}

std::int64_t Bankroll::bank(std::int64_t balance, SimTotals& t) {
  if (balance <= kHigh) return 0;
  t.banked += balance - kTarget;
  return kTarget - balance;
}

std::int64_t LevelModel::spin(int betIndex) {
  std::int64_t reward = 0;
  int levelUps = 0;
  std::int64_t add = betIndex;
  for (;;) {
    const experience::Added added = experience::add(points, level, add);
    add = 0;
    points = added.points;
    if (!added.levelUp) break;
    ++level;
    ++levelUps;
    reward = experience::kRewardPerLevel * level;
  }
  // Two level-ups in one update open two popups whose collection the game ties together; the
  // simulated player's start state never gets there (a spin earns at most 9 points).
  if (levelUps > 1) throw std::logic_error("the fast path does not model two level-ups in one spin");
  return reward;
}

const std::vector<std::int32_t>& cabinetBets() {
  static const std::vector<std::int32_t> sizes(kBetSizes.begin(), kBetSizes.end());
  return sizes;
}

int betIndex(std::int32_t bet) { return bets::indexOf(bet); }

OutcomeTable outcomeTable(const RuleSet& rules) {
  OutcomeTable table;
  const int n = rules.stopCount;
  table.stops = n;
  table.entries.resize(static_cast<std::size_t>(n) * n * n);
  table.fastSpin.resize(static_cast<std::size_t>(n) * n);
  for (HalfId a = 0; a < n; ++a) {
    for (HalfId b = 0; b < n; ++b) {
      table.fastSpin[static_cast<std::size_t>(a) * n + b] = fastSpinDue(rules, a, b) ? 1 : 0;
      for (HalfId c = 0; c < n; ++c) {
        const Outcome o = score(rules, nudged(rules, {a, b, c}));
        table.maxMultiple = std::max(table.maxMultiple, o.multiple);
        table.entries[(static_cast<std::size_t>(a) * n + b) * n + c] = {o.wheel ? 0 : o.multiple,
                                                                         static_cast<std::uint8_t>(o.wheel),
                                                                         static_cast<std::uint8_t>(o.coin)};
      }
    }
  }
  return table;
}

SimTotals runFast(const SimOptions& options, const std::function<void(std::int64_t)>& progress) {
  if (options.spins < 0) throw std::invalid_argument("a negative spin count");
  const RuleSet& rules = ruleSet(options.machine);
  const int index = betIndex(options.bet);
  if (index < 0) throw std::invalid_argument("a bet of " + std::to_string(options.bet) + " is not one of the cabinet's bets");
  const OutcomeTable table = outcomeTable(rules);
  const auto stops = static_cast<std::uint32_t>(table.stops);
  const std::int64_t bet = options.bet;

  // The loop's own copy of the table: the multiple per combination, -1 where the wheel opens,
  // in 16 bits so that the tables stay in (or close to) the first-level cache.
  if (table.maxMultiple > INT16_MAX) throw std::logic_error("a multiple beyond the fast path's table");
  std::vector<std::int16_t> pays(table.entries.size());
  for (std::size_t k = 0; k < pays.size(); ++k)
    pays[k] = table.entries[k].wheel ? std::int16_t{-1} : static_cast<std::int16_t>(table.entries[k].multiple);
  // Without a pending multiplier the cabinet's win is multiple x bet, unbounded while the
  // largest product fits 32 bits; otherwise every win goes through winAmount.
  const bool plainProducts = std::int64_t{table.maxMultiple} * bet <= INT32_MAX;

  SimTotals t;
  Xoshiro256 rng(options.seed);
  LevelModel level;
  std::int64_t balance = options.startBalance;
  std::int32_t pending = 1;
  int sinceBox = 0;
  std::int64_t lastWin = 0;
  constexpr std::int64_t kProgressEvery = std::int64_t{1} << 22;
  const std::int16_t* pay = pays.data();
  const std::uint8_t* fast = table.fastSpin.data();
  std::int64_t bets = 0, wins = 0, hits = 0, prizes = 0, wheels = 0, biggest = 0;
  unsigned __int128 squares = 0;

  for (std::int64_t i = 0; i < options.spins; ++i) {
    if (balance < bet || balance > Bankroll::kHigh) [[unlikely]]
      balance += Bankroll::adjust(balance, bet, t);
    balance -= bet;
    bets += bet;
    if (index > 0) {
      if (const std::int64_t reward = level.spin(index)) [[unlikely]] {
        ++t.levelUps;
        t.levelRewards += reward;
        balance += reward;
      }
    }
    rng.below(kOddsRange);  // odds
    rng.below(kOddsRange);  // symbolOdd
    const std::uint32_t r1 = rng.below(stops);
    const std::uint32_t r2 = rng.below(stops);
    std::uint32_t r3 = rng.below(stops);
    if (fast[r1 * stops + r2]) [[unlikely]]
      r3 = rng.below(stops);
    const std::int32_t multiple = pay[(r1 * stops + r2) * stops + r3];
    std::int64_t win;
    std::int64_t prize = 0;
    if (multiple < 0) [[unlikely]] {
      win = 0;
      ++wheels;
      prize = kWheelPrizes[rng.below(static_cast<std::uint32_t>(kWheelPrizes.size()))];
      prizes += prize;
    } else if (pending == 1 && plainProducts) [[likely]] {
      win = multiple * bet;
    } else {
      win = multiple > 0 ? winAmount(multiple, options.bet, false, pending) : 0;
    }
    if (pending > 1) [[unlikely]] {
      ++t.boxedSpins;
      pending = 1;
    }
    hits += win > 0;
    wins += win;
    const std::int64_t paid = win + prize;
    squares += static_cast<unsigned __int128>(static_cast<std::uint64_t>(paid) * static_cast<unsigned __int128>(paid));
    biggest = std::max(biggest, paid);
    balance += paid;
    lastWin = win;
    if (++sinceBox >= kSpinsPerBoxGame) [[unlikely]] {
      sinceBox = 0;
      // The player opens the box when another spin follows; the last spin's box is left.
      if (i + 1 < options.spins) {
        pending = rng.range(kBoxLowest, kBoxPastHighest);
        ++t.boxGames;
      }
    }
    if (progress && ((i + 1) & (kProgressEvery - 1)) == 0) [[unlikely]]
      progress(i + 1);
  }
  t.spins = options.spins;
  t.bets = bets;
  t.wins = wins;
  t.hits = hits;
  t.wheels = wheels;
  t.wheelPrizes = prizes;
  t.biggestPay = biggest;
  t.sumSquares = squares;
  if (lastWin > 0) Bankroll::bank(balance, t);
  if (progress) progress(t.spins);
  return t;
}

}  // namespace velmora
