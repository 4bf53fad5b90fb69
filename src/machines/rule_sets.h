// The eight machines' rule sets, looked up by machine number.
#pragma once

#include <vector>

#include "machines/rule_set.h"

namespace velmora {

inline constexpr int kMachineCount = 8;

// The rule set of machine 1 to 8, built and validated once. Throws std::out_of_range for any
// other number.
const RuleSet& ruleSet(int machine);

// The player's name of a whole class as it stands on one of the given reels (the first entry
// that matches), or nullptr when the rule set names none there.
const SymbolName* symbolName(const RuleSet& rules, int cls, ReelMask reels = kAllReels);

// A named symbol that the reels show, with the reels that show it, in class order (the wheel
// stop left out).
struct ShownSymbol {
  int cls = 0;
  ReelMask reels = 0;
  const SymbolName* name = nullptr;
};
std::vector<ShownSymbol> shownSymbols(const RuleSet& rules);

// Checks a rule set's data for internal consistency: ids within the stops, class tables on whole
// ids, special and column indexes in range, every row written for as many remaining classes as
// its section leaves, one multiple per column, a name for every symbol a reel shows. Throws std::logic_error naming the fault.
void validate(const RuleSet& rules);

}  // namespace velmora
