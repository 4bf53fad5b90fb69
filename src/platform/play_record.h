// What the store keeps of play beside the keys: one row per spin and the running totals per machine.
//
// A spin's row holds everything needed to play it again exactly (the machine, the bet, every
// draw in the order the spin took it, the pending multiplier and the doubling) and what came of
// it (the stops after the nudge, the win, the balance after its pay). The totals are kept
// whole: the history keeps the newest kSpinHistoryLimit rows, and a row that leaves it has
// long been counted in its machine's totals.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

inline constexpr std::int64_t kSpinHistoryLimit = 10000;

struct SpinRecord {
  std::int64_t id = 0;          // given by the store when appended: 1, 2, 3 ...
  std::int64_t whenUtcMs = 0;   // the wall clock when its win was paid, milliseconds since 1970 UTC
  int machine = 0;              // 1 .. 8
  std::int32_t bet = 0;
  std::vector<std::int32_t> draws;  // every draw the spin took, in order
  std::array<int, 3> stops{};       // half ids the scoring saw, after the nudge
  std::int32_t win = 0;             // credits paid for the spin (0 when the wheel opened)
  bool doubled = false;             // the double-win timer was showing
  std::int32_t multiplier = 1;      // the box multiplier applied; 1 when none was pending
  std::int32_t balanceAfter = 0;    // the balance once the win was paid
  bool wheel = false;               // the spin opened the bonus wheel
  bool boxGame = false;             // the box-pick game followed it
  friend bool operator==(const SpinRecord&, const SpinRecord&) = default;
};

// The running totals of one machine (machine 0 in a query's answer: all machines together).
struct PlayTotals {
  int machine = 0;
  std::int64_t spins = 0;
  std::int64_t bet = 0;          // credits bet
  std::int64_t won = 0;          // credits paid by spins
  std::int64_t largestWin = 0;   // the largest single spin's win
  std::int64_t wheels = 0;       // bonus wheels opened
  std::int64_t wheelPrizes = 0;  // credits the wheels paid
  std::int64_t boxGames = 0;     // box-pick games offered
  std::int64_t msPlayed = 0;     // time at the machine, milliseconds
  void add(const PlayTotals& more);
  friend bool operator==(const PlayTotals&, const PlayTotals&) = default;
};

// The totals a spin adds to its machine's.
PlayTotals totalsOf(const SpinRecord& spin);

struct SpinQuery {
  std::optional<int> machine;      // only this machine's spins
  std::int64_t last = 100;         // at most this many, the newest
  std::optional<std::int64_t> id;  // only this spin
};

}  // namespace velmora
