// The fast path: table-driven spins with the game's draws, level rewards and bankroll rule.
#include "app/fast_sim.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <type_traits>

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

namespace {

// The spin loop's table: one 16-bit entry per stop combination. A plain entry (>= 0) is the
// multiple; a negative one is rare and says why in its flag bits: the first two stops call for
// a fast spin (every entry of that pair carries the flag, so one look-up serves both tests),
// or the wheel opens. Kept small so that it stays in or near the first-level cache.
namespace loop_entry {
constexpr std::int16_t kRare = INT16_MIN;
constexpr std::int16_t kFastSpin = 0x4000;
constexpr std::int16_t kWheel = 0x2000;
constexpr std::int16_t kMultiple = 0x1FFF;  // the largest multiple an entry holds
}  // namespace loop_entry

struct FastTables {
  const std::int16_t* pay;
  std::uint32_t stops;
  int maxMultiple;
};

// The spin loop. kLevels: the bet earns experience (an index above 0); kPlain: a win without a
// box multiplier is multiple x bet, since the largest product fits 32 bits. Both are fixed for
// a run, so each instantiation leaves their tests out of the loop.
template <bool kLevels, bool kPlain>
SimTotals playFast(const FastTables& tables, const SimOptions& options, int index,
                   const std::function<void(std::int64_t)>& progress) {
  const std::int16_t* const pay = tables.pay;
  const std::uint32_t stops = tables.stops;
  const std::int64_t bet = options.bet;
  SimTotals t;
  Xoshiro256 rng(options.seed);
  LevelModel level;
  std::int64_t balance = options.startBalance;
  std::int64_t wins = 0, hits = 0, prizes = 0, wheels = 0, biggest = 0;
  unsigned __int128 squares = 0;

  // One spin whose win the box's multiplier `boxed` multiplies (1: none). With `kept` the
  // balance is tested and kept spin by spin; without, the caller has made sure that no spin of
  // the block can need the bankroll rule and settles the balance after the block. Inlined into
  // every call below, so that the generator's state and the sums stay in registers.
  auto spin = [&](std::int32_t boxed, auto kept) __attribute__((always_inline)) {
    if (stops == 0) __builtin_unreachable();  // a rule set has stops: no draw of an empty range
    if constexpr (kept) {
      if (balance < bet || balance > Bankroll::kHigh) [[unlikely]]
        balance += Bankroll::adjust(balance, bet, t);
      balance -= bet;
    }
    if constexpr (kLevels) {
      if (const std::int64_t reward = level.spin(index)) [[unlikely]] {
        ++t.levelUps;
        t.levelRewards += reward;
        if constexpr (kept) balance += reward;
      }
    }
    rng.below(kOddsRange);  // odds
    rng.below(kOddsRange);  // symbolOdd
    const std::uint32_t r1 = rng.below(stops);
    const std::uint32_t r2 = rng.below(stops);
    const std::uint32_t pair = (r1 * stops + r2) * stops;
    std::int32_t entry = pay[pair + rng.below(stops)];
    std::int64_t prize = 0;
    if (entry < 0) [[unlikely]] {
      using namespace loop_entry;
      if (entry & kFastSpin) entry = pay[pair + rng.below(stops)];  // reel 3 stops again
      if (entry & kWheel) {
        ++wheels;
        prize = kWheelPrizes[rng.below(static_cast<std::uint32_t>(kWheelPrizes.size()))];
        prizes += prize;
        entry = 0;  // the wheel's spin wins nothing on the reels
      } else {
        entry &= kMultiple;
      }
    }
    const std::int32_t multiple = entry;
    std::int64_t win;
    if (kPlain && boxed == 1) [[likely]]
      win = multiple * bet;
    else
      win = multiple > 0 ? winAmount(multiple, options.bet, false, boxed) : 0;
    if (boxed > 1) [[unlikely]]
      ++t.boxedSpins;
    hits += win > 0;
    wins += win;
    const std::int64_t paid = win + prize;
    squares += static_cast<unsigned __int128>(static_cast<std::uint64_t>(paid)) * static_cast<std::uint64_t>(paid);
    biggest = std::max(biggest, paid);
    if constexpr (kept) balance += paid;
  };
  constexpr std::true_type kKept;
  constexpr std::false_type kSettled;

  // The most a spin can add to the balance: a win with the largest box multiplier (bounded as
  // winAmount bounds it), the largest wheel prize, and a level reward.
  const std::int64_t mostWin = std::min<std::int64_t>(INT32_MAX, std::int64_t{tables.maxMultiple} * bet * (kBoxPastHighest - 1));
  const std::int64_t mostPaid = mostWin + *std::max_element(kWheelPrizes.begin(), kWheelPrizes.end());
  // Plays `block` spins, the first with `boxed`.
  auto playBlock = [&](std::int64_t block, std::int32_t boxed) __attribute__((always_inline)) {
    // No spin of the block can find the balance below the bet (each takes at most the bet) or
    // above the bank's threshold (each adds at most mostPaid and a reward of its level): then
    // the balance is settled once, from the block's sums.
    const std::int64_t mostReward = kLevels ? experience::kRewardPerLevel * (std::int64_t{level.level} + block) : 0;
    if (balance >= block * bet && balance + block * (mostPaid + mostReward) <= Bankroll::kHigh) [[likely]] {
      const std::int64_t before = wins + prizes + t.levelRewards;
      spin(boxed, kSettled);
      for (std::int64_t k = 1; k < block; ++k) spin(1, kSettled);
      balance += wins + prizes + t.levelRewards - before - block * bet;
    } else {
      spin(boxed, kKept);
      for (std::int64_t k = 1; k < block; ++k) spin(1, kKept);
    }
  };

  // Blocks of the box game's period: only a block's first spin can carry the multiplier that
  // the box after the block before left, and the box comes after the block's last spin when
  // another spin follows. The run's last spin is played after the loop, so that whether it won
  // is known without keeping every spin's win.
  constexpr std::int64_t kProgressEvery = std::int64_t{1} << 22;
  std::int64_t nextProgress = kProgressEvery;
  std::int32_t pending = 1;
  const std::int64_t beforeLast = std::max<std::int64_t>(0, options.spins - 1);
  for (std::int64_t done = 0; done < beforeLast;) {
    const std::int64_t block = std::min<std::int64_t>(kSpinsPerBoxGame, beforeLast - done);
    playBlock(block, pending);
    done += block;
    pending = 1;
    if (block == kSpinsPerBoxGame) {  // the last spin, at least, follows
      pending = rng.range(kBoxLowest, kBoxPastHighest);
      ++t.boxGames;
    }
    if (progress && done >= nextProgress) [[unlikely]] {
      progress(done);
      nextProgress += kProgressEvery;
    }
  }
  bool lastWon = false;
  if (options.spins > 0) {
    const std::int64_t hitsBefore = hits;
    spin(pending, kKept);  // its box, if it ends a block, is left
    lastWon = hits != hitsBefore;
  }
  t.spins = options.spins;
  t.bets = options.spins * bet;
  t.wins = wins;
  t.hits = hits;
  t.wheels = wheels;
  t.wheelPrizes = prizes;
  t.biggestPay = biggest;
  t.sumSquares = squares;
  if (lastWon) Bankroll::bank(balance, t);
  return t;
}

}  // namespace

SimTotals runFast(const SimOptions& options, const std::function<void(std::int64_t)>& progress) {
  if (options.spins < 0) throw std::invalid_argument("a negative spin count");
  const RuleSet& rules = ruleSet(options.machine);
  const int index = betIndex(options.bet);
  if (index < 0) throw std::invalid_argument("a bet of " + std::to_string(options.bet) + " is not one of the cabinet's bets");
  const OutcomeTable table = outcomeTable(rules);
  if (table.maxMultiple > loop_entry::kMultiple) throw std::logic_error("a multiple beyond the fast path's table");
  std::vector<std::int16_t> pays(table.entries.size());
  for (std::size_t k = 0; k < pays.size(); ++k) {
    using namespace loop_entry;
    const OutcomeTable::Entry& e = table.entries[k];
    const bool fastSpin = table.fastSpin[k / static_cast<std::size_t>(table.stops)] != 0;
    pays[k] = fastSpin || e.wheel ? static_cast<std::int16_t>(kRare | (fastSpin ? kFastSpin : 0) | (e.wheel ? kWheel : 0) |
                                                             (e.wheel ? 0 : e.multiple))
                                  : static_cast<std::int16_t>(e.multiple);
  }
  const FastTables tables{pays.data(), static_cast<std::uint32_t>(table.stops), table.maxMultiple};
  // Without a box multiplier the cabinet's win is multiple x bet, unbounded while the largest
  // product fits 32 bits; otherwise every win goes through winAmount.
  const bool plain = std::int64_t{table.maxMultiple} * options.bet <= INT32_MAX;
  SimTotals t;
  if (index > 0)
    t = plain ? playFast<true, true>(tables, options, index, progress) : playFast<true, false>(tables, options, index, progress);
  else
    t = plain ? playFast<false, true>(tables, options, index, progress) : playFast<false, false>(tables, options, index, progress);
  if (progress) progress(t.spins);
  return t;
}

}  // namespace velmora
