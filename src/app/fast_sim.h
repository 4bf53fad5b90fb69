// The simulator's shared parts and its fast path: the game's spins without the runtime.
//
// The fast path plays what the full game path (app/sim_command.h) plays, spin for spin on the
// same seed: it draws from the same generator in the game's order (odds and symbolOdd at the
// spin's start, the three stops, reel 3 again after a fast spin, the wheel's segment when the
// wheel opens, the box after every 25th spin that another spin follows), and it scores through
// a table that the real scoring procedure filled in for every stop combination after the nudge.
// Level rewards, refills and the balance follow the same rules as the simulated player's.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "machines/rule_set.h"
#include "platform/random.h"

namespace velmora {

// The seed of worker `index` of a run seeded with `seed`: distinct streams, the same for the
// same pair.
std::uint64_t workerSeed(std::uint64_t seed, int index);

// What a simulated player's spins add up to. Credits are exact integers.
struct SimTotals {
  std::int64_t spins = 0;
  std::int64_t bets = 0;         // credits bet
  std::int64_t wins = 0;         // the cabinet's wins
  std::int64_t hits = 0;         // spins that won 1 credit or more
  std::int64_t wheels = 0;       // spins that opened the wheel
  std::int64_t wheelPrizes = 0;  // credits
  std::int64_t boxGames = 0;     // box-pick games opened
  std::int64_t boxedSpins = 0;   // spins scored with a pending box multiplier
  std::int64_t levelUps = 0;
  std::int64_t levelRewards = 0;  // credits, apart from the return
  std::int64_t refills = 0;       // the balance found at 0 or below: refilled to 50,000
  std::int64_t refillCredits = 0;
  std::int64_t topUps = 0;        // above 0 but below the bet: also set to 50,000, counted apart
  std::int64_t topUpCredits = 0;
  std::int64_t banked = 0;        // credits taken off a balance that grew too large (see Bankroll)
  std::int64_t biggestPay = 0;    // the largest win plus wheel prize of one spin
  unsigned __int128 sumSquares = 0;  // of every spin's win plus wheel prize

  void add(const SimTotals& o);
  friend bool operator==(const SimTotals&, const SimTotals&) = default;
};

// The return per credit bet with a 95% interval from the per-spin sample variance.
struct SimEstimate {
  double value = 0;
  double low = 0;
  double high = 0;
  double hitFrequency = 0;
};
SimEstimate estimate(const SimTotals& t);

// How the simulated player keeps the balance usable: before every spin, with every earlier
// credit landed, a balance at 0 or below is refilled to 50,000 as the start-up would, one above
// 0 but below the bet is set to 50,000 too (counted apart), and one above 2^30 is brought down
// to 2^28 (the credits taken are counted as banked) so that no win can carry it past INT32_MAX,
// where the game would bound it and lose credits the return must count. None of this touches
// the return: it counts wins and prizes, not the balance.
struct Bankroll {
  static constexpr std::int64_t kRefill = 50000;
  static constexpr std::int64_t kHigh = std::int64_t{1} << 30;
  static constexpr std::int64_t kTarget = std::int64_t{1} << 28;
  // The change to make to a balance `balance` before a spin at `bet`; recorded in `t`.
  static std::int64_t adjust(std::int64_t balance, std::int64_t bet, SimTotals& t);
  // Only the bringing down (after the last spin, or before a large win lands).
  static std::int64_t bank(std::int64_t balance, SimTotals& t);
};

// Experience and levels as levelInfo keeps them, for the fast path: each spin adds the bet's
// index; more than 40 x level points raise the level, keep the surplus, and pay 100 x the new
// level when the player collects the popup.
struct LevelModel {
  std::int32_t points = 1;
  std::int32_t level = 1;
  // The reward the spin's level-up pays, or 0.
  std::int64_t spin(int betIndex);
};

// The cabinet's bet list, and the index of a bet in it (-1 when it is not one).
const std::vector<std::int32_t>& cabinetBets();
int betIndex(std::int32_t bet);

// Every stop combination of a machine after the nudge: its multiple and whether it opens the
// wheel, indexed (reel1 * stops + reel2) * stops + reel3 by the stops as drawn.
struct OutcomeTable {
  struct Entry {
    std::int32_t multiple;
    std::uint8_t wheel;
    std::uint8_t coin;
  };
  int stops = 0;
  int maxMultiple = 0;
  std::vector<Entry> entries;
  std::vector<std::uint8_t> fastSpin;  // reel1 * stops + reel2: the third reel spins again
  const Entry& at(int r1, int r2, int r3) const {
    return entries[(static_cast<std::size_t>(r1) * static_cast<std::size_t>(stops) + static_cast<std::size_t>(r2)) *
                       static_cast<std::size_t>(stops) +
                   static_cast<std::size_t>(r3)];
  }
};
OutcomeTable outcomeTable(const RuleSet& rules);

struct SimOptions {
  int machine = 1;
  std::int64_t spins = 0;
  std::int32_t bet = 3;
  std::int32_t startBalance = 50000;
  std::uint64_t seed = 1;  // the worker's own seed (workerSeed)
};

// Plays options.spins spins without the runtime. `progress` hears the spins done now and then.
// Throws std::invalid_argument for a machine outside 1..8, a bet not in the cabinet's list or
// a negative spin count.
SimTotals runFast(const SimOptions& options, const std::function<void(std::int64_t)>& progress = {});

}  // namespace velmora
