// The hourly bonus: 5,000 free credits once an hour, its countdown, and the notification that
// announces the next one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/component.h"
#include "platform/sound_cues.h"
#include "profile/credit_count.h"

namespace velmora {

class coinManager;

class hourlyBonus : public Component {
 public:
  Object* collectBefore = nullptr;  // the waiting panel
  Object* collectAfter = nullptr;   // the panel with the collect button
  Object* timeText = nullptr;
  const std::string channelId = "25";
  Object* creditText = nullptr;
  SoundCues* soundManagerRef = nullptr;
  coinManager* coinManagerRef = nullptr;

  static constexpr std::int32_t kBonus = 5000;

  // Pays a bonus whose count the end of the scene cut short.
  ~hourlyBonus() override;

  void start() override;
  void calculateHours();
  Sequence calculateTimeLeft();
  void collectBonus();
  // The count of `amt` (whole credits) onto the credit text and the balance.
  Sequence countWin(float amt);
  void createNotification();

 private:
  // The whole count of `exact` credits, `amt` as the meter runs it.
  Sequence countStep(float amt, std::int64_t exact);
  // The stored moment of a date value text, a moment later than the clock moved to now.
  std::optional<std::int64_t> storedMoment(const std::string& text);
  void showPanels(bool available);

  float winAnim_ = 0;
  credit::Unpaid unpaid_;
  SequenceHandle tick_ = 0;
  std::string loggedBadTime_;  // the unreadable stored moment already logged
  bool badTimeLogged_ = false;
};

}  // namespace velmora
