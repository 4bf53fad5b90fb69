// One run of auto spin held to the player's limits, from the long press that began it.
#pragma once

#include <cstdint>
#include <string>

#include "profile/play_settings.h"

namespace velmora {

class AutoSpinRun {
 public:
  void begin(const profile::AutoSpinLimits& limits, std::int32_t balance) {
    limits_ = limits;
    startBalance_ = balance;
    spins_ = 0;
  }
  // After each spin's count: the words of the limit that ends the run there ("10 spins
  // played"), or empty while it goes on.
  std::string endsAfter(std::int32_t win, std::int32_t bet, std::int32_t balance);

 private:
  profile::AutoSpinLimits limits_;
  std::int32_t startBalance_ = 0;
  std::int32_t spins_ = 0;
};

}  // namespace velmora
