// The one scoring procedure that reads a machine's rule set, and the pure helpers around a spin.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "machines/rule_set.h"

namespace velmora {

// Everything checkPayout needs from one spin's three reel ids.
struct Outcome {
  HalfIds ids{};
  std::array<SymbolClass, 3> classes{};
  bool wheel = false;  // reel 3 rests on the wheel stop: no row applies, the multiple is 0
  int section = -1;    // index into the paytable; -1 when the wheel opened
  int row = -1;        // index into that section's rows; -1 when none matched
  int column = -1;     // the column where the section has columns, else -1
  int multiple = 0;    // of the bet
  bool coin = false;   // start the coin effect
  // The arguments of animateReels, used only for a win of 1 or more.
  std::array<int, 3> highlight{};
  std::array<bool, 3> active{true, true, true};
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// A reel's class for an id (reelIndex 0 is reel 1). Ids must be stops of the machine.
SymbolClass classOf(const RuleSet& rules, int reelIndex, HalfId id);

// Scores the ids as checkPayout sees them, that is after any nudge (see nudged()).
// Throws std::out_of_range for an id that is not one of the machine's stops.
Outcome score(const RuleSet& rules, const HalfIds& ids);
// The same for the cabinet's float fields; std::invalid_argument for an id off the half steps.
Outcome score(const RuleSet& rules, float id1, float id2, float id3);

// The paytable's part of an outcome: the section, row, column and multiple, and the coin effect.
struct PaytableMatch {
  int section = -1;
  int row = -1;
  int column = -1;
  int multiple = 0;
  bool coin = false;
};

// Every stop's class on each reel, read once through classOf, for a caller that scores every
// spin of one machine (the cabinet): score() gives what score(rules, ids) gives, the same
// error for an id that is not a stop included. The paytable's part of an outcome is kept for
// each combination of classes once met (a few thousand at the most), not worked out again.
// One object is for one thread: score() fills that store.
class StopClasses {
 public:
  explicit StopClasses(const RuleSet& rules);
  Outcome score(const HalfIds& ids) const;

 private:
  const RuleSet* rules_;
  std::array<std::vector<SymbolClass>, kReels> classes_;
  // Each stop's class as the paytable reads it (gaps alike), numbered per reel, and how many.
  std::array<std::vector<std::uint16_t>, kReels> paytableClass_;
  std::array<std::size_t, kReels> paytableClasses_{};
  // By the three reels' paytable classes.
  mutable std::vector<std::optional<PaytableMatch>> matches_;
};

// The procedure behind score() for a caller that has already read the classes with classOf
// (the par sheet reads each stop once). The classes must be those of the ids.
Outcome scoreClasses(const RuleSet& rules, const HalfIds& ids, const std::array<SymbolClass, 3>& classes);

// Whether a section's condition holds for three classes. The paytables are written so that one
// section holds for every combination; score() takes the first that holds.
bool sectionApplies(const RuleSet& rules, const Section& section,
                    const std::array<SymbolClass, 3>& classes);

// The matched row of an outcome, or nullptr (wheel, or no row matched).
const Row* matchedRow(const RuleSet& rules, const Outcome& outcome);

// multiple x bet, doubled while the double-win timer shows, times a pending box multiplier when
// it is above 1. Computed in 64 bits and bounded at INT32_MAX: a win beyond the 32-bit range
// pays the largest 32-bit count rather than wrapping. Throws std::invalid_argument for a
// negative multiple or bet.
std::int32_t winAmount(int multiple, int bet, bool doubled, int pendingMultiplier);

// Whether a reel (index 0 to 2) landing on the id flashes its jackpot light.
bool isJackpotStop(const RuleSet& rules, int reelIndex, HalfId id);
// Whether reel 1 on id1 and reel 2 on id2 make the fast spin of the third reel due.
bool fastSpinDue(const RuleSet& rules, HalfId id1, HalfId id2);
// Whether the id is one of the fast spin's stops of reel 1 (index 0) or reel 2 (index 1): its
// reel's half of fastSpinDue.
bool isFastSpinStop(const RuleSet& rules, int reelIndex, HalfId id);

// The picture animateReels shows over a reel for the number passed to it, or none: a negative
// number, reel 3's index that is not highlighted, or a number beyond the picture list.
// Applies machine7's reel-2 substitution first.
std::optional<int> highlightPicture(const RuleSet& rules, int reelIndex, int number);

}  // namespace velmora
