// The game's named sound effects and the one interface through which every layer plays them.
//
// The scene's sound player (shell's soundManager) implements it; the cabinet, the bonus wheel,
// the level-up reward, the box pick, the lobby's locks and the hourly bonus ask for a cue and
// never see the player itself.
#pragma once

#include <cstdint>

namespace velmora {

enum class SoundCue : std::uint8_t {
  Spin,
  ReelEnd,
  Land,
  FastSpin,
  WinCount,
  WinCountEnd,
  SpinWheel,
  SpinWheelEnd,
  Nudge,
  // Events the player causes beyond the spin itself, and the win tiers' fanfares.
  LevelUp,
  HourlyBonus,
  BoxReveal,
  WheelOpen,
  Locked,
  BigWin,
  MegaWin,
  EpicWin,
};

class SoundCues {
 public:
  virtual void play(SoundCue cue) = 0;
  // Stops the looping win-count sound (a count has ended).
  virtual void stopWinCount() = 0;

 protected:
  ~SoundCues() = default;
};

}  // namespace velmora
