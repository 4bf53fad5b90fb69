// The nudge table and its lookup.
#include "machines/nudge.h"

#include <array>

namespace velmora {

using namespace reel_literals;

namespace {

// Gaps just below a symbol move up onto it, gaps just above move down; the table never ends on
// id 0, so a nudge never lights a jackpot light.
constexpr std::array<NudgeMove, 6> kNudges = {{
    {0.5_id, +100, 1_id},
    {2.5_id, -100, 2_id},
    {3.5_id, -100, 3_id},
    {4.5_id, -100, 4_id},
    {9.5_id, +100, 10_id},
    {11.5_id, +100, 12_id},
}};

}  // namespace

std::span<const NudgeMove> nudgeTable() { return kNudges; }

std::optional<NudgeMove> nudgeFor(HalfId id) {
  for (const NudgeMove& n : kNudges)
    if (n.from == id) return n;
  return std::nullopt;
}

HalfIds nudged(const RuleSet& rules, const HalfIds& ids) {
  if (rules.thirdStop != ThirdStopFollowUp::Nudge) return ids;
  HalfIds out = ids;
  for (HalfId& id : out)
    if (const auto n = nudgeFor(id)) id = n->to;
  return out;
}

}  // namespace velmora
