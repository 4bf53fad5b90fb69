// The player's statistics: the store's totals of play per machine and together, with the return
// so far beside the machine's exact return at the bets played.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/play_record.h"
#include "platform/store.h"

namespace velmora {

struct MachineStatistics {
  PlayTotals totals;       // machine 0: every machine together
  std::string name;        // "Velmora Classic"; "All machines"
  double returnSoFar = 0;  // (spin wins + wheel prizes) per credit bet
  // What the par sheet returns per credit at the bets played: the paytable with the box
  // multiplier's share, plus the wheel's mean prize at its odds, spread over the credits bet.
  double exactReturn = 0;
};

// Every machine with any play, then the total (when any machine has play).
std::vector<MachineStatistics> playStatistics(KeyValueStore& store);

// "1 h 05 m", "12 m 30 s", "45 s".
std::string durationWords(std::int64_t ms);
// "106.8 %": a return per credit bet as a percentage, "-" when nothing was bet.
std::string returnWords(double value, std::int64_t bet);
// A count for a narrow column: "9,999,999" in full, from ten million "12.35 M", "16.00 B".
std::string countWords(std::int64_t n);

}  // namespace velmora
