// The bonus wheel's panel and prize popup: the slide out, the popup count and the payout.
#pragma once

#include <cstdint>

#include "platform/component.h"
#include "platform/sound_cues.h"
#include "profile/credit_count.h"

namespace velmora {

class PrizeCountLinks;

class spinWheelManager : public Component {
 public:
  Object* spinWheelGame = nullptr;  // the wheel panel
  Object* spinWheelPop = nullptr;   // the prize popup
  Object* spinWin = nullptr;        // the prize shown in the popup
  Object* creditText = nullptr;     // the cabinet's credit meter (taken from uiManagerRef when not set)
  Object* winText = nullptr;        // the cabinet's win meter (likewise)
  PrizeCountLinks* uiManagerRef = nullptr;  // the scene's reference holder

  static constexpr float kPanelOutY = 874;

  // Pays a prize whose count onto the balance the end of the scene cut short.
  ~spinWheelManager() override;

  void start() override;
  void makePayout(int bonusWon);
  void removeSpinGame(int bonusWon);
  Sequence countSpinWin(float initVal, float endVal);
  void removeSpinPop();
  // The count of `amt` (whole credits) onto the meters and the balance.
  Sequence countWin(float amt);

  std::int32_t spinBonus() const { return spinBonus_; }

 private:
  profile::PlayEntry prizeEntry(std::int64_t prize) const;
  // The whole count of `exact` credits, `amt` as the meters run it.
  Sequence countStep(float amt, std::int64_t exact);
  void takeFromUiManager();

  float winAnim_ = 0;
  SoundCues* soundManagerRef_ = nullptr;
  std::int32_t spinBonus_ = 0;
  bool prizeWaiting_ = false;
  credit::Unpaid unpaid_;
};

}  // namespace velmora
