// "velmora pay": one stop combination of a machine through the real scoring, as text or JSON.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/subcommand.h"
#include "machines/rule_set.h"

namespace velmora {

// The scoring of the ids as the reels stopped (before any nudge): the object that
// `velmora pay --json` prints, with the keys machine, ids, nudged_ids, classes, wheel, section,
// section_index, row, row_index, column, multiple, coin, highlight_ids and active.
// Throws std::out_of_range for an id that is not one of the machine's stops.
nlohmann::json payJson(const RuleSet& rules, const HalfIds& stopped);

// Reads a reel id as typed ("2.5"); throws std::invalid_argument naming the text when it is
// not a number or not a half step.
HalfId parseReelId(const std::string& text);

// `velmora pay M ID1 ID2 ID3 [--json]`, or every combination (reel 1 slowest) with `all`.
// Returns 0, or 2 with a message on err for a machine outside 1..8 or an id that is no stop.
int payCommand(int machine, const std::vector<std::string>& ids, bool all, bool json, std::ostream& out,
               std::ostream& err);

// `velmora pay MACHINE [IDS...] [--all] [--json]`.
std::unique_ptr<Subcommand> definePayCommand(CLI::App& app);

}  // namespace velmora
