// "velmora par": the exact par sheet of one machine or of all eight, as text or JSON.
#pragma once

#include <iosfwd>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/par_report.h"
#include "app/subcommand.h"

namespace velmora {

inline constexpr int kDefaultParBet = 3;

// The object `velmora par --json` prints for one machine at a bet.
nlohmann::json parJson(const ParReport& report, int bet);

// Prints the sheet of `machine` (all eight when empty) at `bet`. Returns 0, or 2 with a message
// on err for a machine outside 1..8 or a bet below 1.
int parCommand(std::optional<int> machine, int bet, bool json, std::ostream& out, std::ostream& err);

// `velmora par [MACHINE] [--bet B] [--json]`.
std::unique_ptr<Subcommand> defineParCommand(CLI::App& app);

}  // namespace velmora
