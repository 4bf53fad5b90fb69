// The cabinet's celebration of a win: a tier's overlay over the whole cabinet (title, the win
// counting up, a burst of falling coins, its fanfare), a short "WIN" flash of the pay line
// below the lowest tier, the "x2" mark of a doubled win and the caption of a pending box
// multiplier.
//
// Presentation only: it writes no stored value and the cabinet's count, its store write and
// auto spin never wait for it. It never stands between the player and a button: its shade takes
// no presses, only the reels' area under it does (a tap there dismisses it), and a key dismisses
// it and goes on to the cabinet as well. The overlay ends at the latest after its tier's
// seconds, and when the next spin starts.
//
// The component sits on the overlay's object, so a hidden overlay costs no frame work.
#pragma once

#include <cstdint>
#include <vector>

#include "machines/spin_model.h"
#include "machines/win_tiers.h"
#include "platform/component.h"
#include "platform/sound_cues.h"

namespace velmora {

class winCelebration : public Component {
 public:
  // Scene content.
  Object* title = nullptr;
  Object* amount = nullptr;
  Object* coins = nullptr;  // the burst's layer, over the whole screen; its children are the coins
  Object* winFlash = nullptr;
  Object* doubledMark = nullptr;        // beside the win meter
  Object* multiplierCaption = nullptr;  // over the cabinet's text of the pending multiplier
  SoundCues* sounds = nullptr;

  // The cabinet's hooks: a spin scored (its count has started), a spin starting.
  void scored(const SpinWin& win, std::int32_t bet);
  void spinStarting();
  // A pending box multiplier is shown (the box game drew one, or one waits from an earlier visit).
  void multiplierPending(bool pending);

  // Ends the overlay and its coins now (a tap on the reels' area, a key).
  void dismiss();
  bool onKey(const KeyEvent& key) override;

  // The tier on show, or nullptr.
  const WinTier* shownTier() const { return shown_; }

  static constexpr double kCountUpStep = 0.05;
  static constexpr int kCountUpSteps = 20;  // the overlay's count takes a second
  static constexpr double kFlashSeconds = 0.9;

 private:
  Sequence countUp(std::int64_t win, int step);
  Sequence endAfter(double seconds);
  void burst(const WinTier& tier);
  void hideCoins();
  void flash();

  const WinTier* shown_ = nullptr;
  SequenceHandle count_ = 0;
  SequenceHandle end_ = 0;
};

}  // namespace velmora
