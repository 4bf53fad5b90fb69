// Exact enumeration of every stop combination of a machine: row hits, total pay, wheel and coin counts.
#pragma once

#include <cstdint>
#include <vector>

#include "machines/rule_set.h"

namespace velmora {

struct SectionTally {
  std::int64_t spins = 0;      // combinations that fell into the section
  std::int64_t unmatched = 0;  // of those, combinations that no row matched
  std::vector<std::vector<std::int64_t>> rowHits;  // [row][column]; one column without columns
};

struct ParSheet {
  int machine = 0;
  std::int64_t combinations = 0;  // stopCount cubed
  std::int64_t wheel = 0;         // combinations that open the bonus wheel
  std::int64_t unsectioned = 0;   // combinations no section took (0 for sound data)
  std::int64_t coin = 0;          // combinations that start the coin effect
  std::int64_t paying = 0;        // combinations with a multiple above 0
  std::int64_t totalMultiple = 0;  // sum of the multiples over all combinations
  std::vector<SectionTally> sections;

  // Expected multiple of the bet per spin, before doubling and box multipliers.
  double baseReturn() const {
    return combinations == 0 ? 0.0 : static_cast<double>(totalMultiple) / static_cast<double>(combinations);
  }
};

// Tallies every one of the stopCount^3 equally likely stop combinations exactly, each through
// the nudge where the machine nudges. Stops of a reel that land on the same class are scored
// once and counted by their number, which gives the same integers as scoring each in turn.
ParSheet parSheet(const RuleSet& rules);

}  // namespace velmora
