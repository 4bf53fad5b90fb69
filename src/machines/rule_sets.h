// The eight machines' rule sets, looked up by machine number.
#pragma once

#include "machines/rule_set.h"

namespace velmora {

inline constexpr int kMachineCount = 8;

// The rule set of machine 1 to 8, built and validated once. Throws std::out_of_range for any
// other number.
const RuleSet& ruleSet(int machine);

// Checks a rule set's data for internal consistency: ids within the stops, class tables on whole
// ids, special and column indexes in range, every row written for as many remaining classes as
// its section leaves, one multiple per column. Throws std::logic_error naming the fault.
void validate(const RuleSet& rules);

}  // namespace velmora
