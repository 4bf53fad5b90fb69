// The lookup of a win's tier.
#include "machines/win_tiers.h"

namespace velmora {

const WinTier* winTierOf(std::int64_t win, std::int32_t bet) {
  if (bet <= 0 || win <= 0) return nullptr;
  const WinTier* reached = nullptr;
  for (const WinTier& tier : kWinTiers)
    if (win >= static_cast<std::int64_t>(tier.fromMultiple) * bet) reached = &tier;
  return reached;
}

}  // namespace velmora
