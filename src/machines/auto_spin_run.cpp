// The limits of a run of auto spin: spins played, a large win, a fall of the balance.
#include "machines/auto_spin_run.h"

#include "platform/number_format.h"

namespace velmora {

std::string AutoSpinRun::endsAfter(std::int32_t win, std::int32_t bet, std::int32_t balance) {
  ++spins_;
  if (limits_.winMultiple > 0 && std::int64_t{win} >= std::int64_t{limits_.winMultiple} * bet)
    return "a win of " + formatN0(std::int64_t{win}) + ", at least " + std::to_string(limits_.winMultiple) + "x the bet";
  const std::int64_t fall = std::int64_t{startBalance_} - balance;
  if (limits_.lossCredits > 0 && fall >= limits_.lossCredits)
    return "the balance fell by " + formatN0(fall) + " since auto spin began";
  if (limits_.spins > 0 && spins_ >= limits_.spins) return std::to_string(spins_) + " spins played";
  return {};
}

}  // namespace velmora
