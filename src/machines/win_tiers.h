// The win tiers: how loudly a win is celebrated, by its multiple of the bet. A table of data
// read by one lookup, like the rule sets beside it; a tier decides no credit and no step.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/sound_cues.h"

namespace velmora {

struct WinTier {
  std::string_view title;   // the overlay's title, and the tier's name in announcements
  std::int32_t fromMultiple;  // a paid win of at least this many times the bet
  SoundCue fanfare;
  double seconds;  // how long the overlay stays at most (a tap, a key or the next spin ends it sooner)
  int coins;       // coins in the burst that falls across the screen
};

// The paid win counts, as the player gets it: doubled while the timer shows, times a box
// multiplier. Each tier's fanfare is longer than the one below.
inline constexpr std::array<WinTier, 3> kWinTiers{{
    {"BIG WIN", 15, SoundCue::BigWin, 2.5, 24},
    {"MEGA WIN", 50, SoundCue::MegaWin, 3.5, 40},
    {"EPIC WIN", 150, SoundCue::EpicWin, 5.0, 60},
}};

// The highest tier that `win` reaches at `bet`, or nullptr below the lowest (or for no bet).
const WinTier* winTierOf(std::int64_t win, std::int32_t bet);

}  // namespace velmora
