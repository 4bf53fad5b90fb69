// The machine scene's holder of widget references, filled in by the scene content, and the
// wiring between the cabinet and the other layers' components of the scene.
#pragma once

#include "machines/cabinet_widgets.h"
#include "platform/component.h"
#include "progression/prize_count_links.h"

namespace velmora {

class adManager;
class levelInfo;
class playReminder;

// No behaviour of its own: the cabinet, the level-up reward and the wheel read these, and the
// cabinet's requests reach the advertising controller, levelInfo, the settings popup and the
// box-pick game through it.
class uiManager : public Component, public CabinetWidgets, public CabinetPorts, public PrizeCountLinks {
 public:
  adManager* adManagerRef = nullptr;
  Object* multiValCaption = nullptr;  // the caption over multiValText while a multiplier waits
  int machine = 0;
  playReminder* reminder = nullptr;

  void callAds(AdCall call) override;
  bool bannerAnswered() const override;
  void spinStarted(int betIndex) override;
  void settingsOpened(Object& popup, Object& cabinetObject) override;
  void boxGameOpened(Object& game) override;
  std::string hourlyBonusLine() override;
  bool spinCycleEnded() override;

  Object* creditMeter() const override { return creditText; }
  Object* winMeter() const override { return winText; }
  SoundCues* sounds() const override;
  int machineNumber() const override { return machine; }

 private:
  Object* levelInfoFoundOn_ = nullptr;  // the object whose levelInfo levelInfoFound_ is
  velmora::levelInfo* levelInfoFound_ = nullptr;
};

}  // namespace velmora
