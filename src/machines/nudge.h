// The nudge of machines 1 and 6: a reel resting on certain gaps moves half a step onto a symbol.
#pragma once

#include <optional>
#include <span>

#include "machines/rule_set.h"

namespace velmora {

struct NudgeMove {
  HalfId from = 0;
  int moveY = 0;  // change of the reel's local y
  HalfId to = 0;
};

// The nudge table, the same for every nudging machine and every reel.
std::span<const NudgeMove> nudgeTable();

// The move for a reel resting on the id, or none when the id is not in the table.
std::optional<NudgeMove> nudgeFor(HalfId id);

// The ids checkPayout sees: every reel nudged where the machine nudges, the ids unchanged
// otherwise.
HalfIds nudged(const RuleSet& rules, const HalfIds& ids);

}  // namespace velmora
