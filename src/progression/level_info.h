// Experience and levels in a cabinet scene: the level text, the bar, level-ups and their reward.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/component.h"
#include "profile/credit_count.h"

namespace velmora {

class PrizeCountLinks;

class levelInfo : public Component {
 public:
  Object* levelText = nullptr;
  Object* levelBar = nullptr;
  Prefab levelUpPrefab;
  Object* prnt = nullptr;
  // Beside the bar: "+N XP" after a spin that earned points, and the hint that the smallest bet
  // earns none.
  Object* xpGain = nullptr;
  Object* xpHint = nullptr;

  // Pays a reward whose count the end of the scene cut short.
  ~levelInfo() override;

  void start() override;
  void updateLevel(int diamond);
  // Shows what a spin's bet earned (its points), after updateLevel has added them.
  void showEarned(int points);
  void openLevelUpPop();
  void collectWin(int winAmount);
  // The count of `amt` (whole credits) onto the meters and the balance.
  Sequence countWin(float amt);

  // The popup created last (tests, scripts).
  Object* lastLevelUpPop() const { return levelUpPop_.lock().get(); }

 private:
  // The whole count of `exact` credits, `amt` as the meters run it.
  Sequence countStep(float amt, std::int64_t exact);
  void findUiManager();
  // Fades out the shown "+N XP" or hint after its time on screen; `shown` is one of this
  // component's own children.
  Sequence fadeEarned(Object* shown);

  // The points and level the last change of them left in the store.
  struct Kept {
    std::int32_t points = 0;
    std::int32_t level = 0;
  };
  std::optional<Kept> kept_;
  std::optional<std::int32_t> levelShown_;  // what the level text shows
  double barSettlesAt_ = 0;                 // game time at which the bar's last tween ends
  ObjectRef levelUpPop_;
  PrizeCountLinks* uiMan_ = nullptr;
  profile::Wallet* wallet_ = nullptr;
  float winAnim_ = 0;
  credit::Unpaid unpaid_;
  SequenceHandle earnedFade_ = 0;
};

}  // namespace velmora
