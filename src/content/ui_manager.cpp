// The machine scene's wiring: the cabinet's requests handed to the scene's other components.
#include "content/ui_manager.h"

#include <cstdio>

#include "platform/runtime.h"
#include "profile/profile.h"
#include "progression/bonus_time.h"
#include "progression/level_info.h"
#include "progression/multi_game.h"
#include "shell/ad_manager.h"
#include "shell/leaderboard_manager.h"
#include "shell/menu.h"
#include "shell/play_reminder.h"

namespace velmora {

// Passes the cabinet's requests on to the scene component that can carry them out, so the cabinet
// needs no knowledge of those classes. The targets are references filled in by the scene content,
// and a request whose target is null is dropped or gets a neutral answer. Popups arrive here just
// after the cabinet has instantiated them and receive their links to this scene's objects.
void uiManager::callAds(AdCall call) {
  if (!adManagerRef) return;
  switch (call) {
    case AdCall::showAdmobBanner: adManagerRef->showAdmobBanner(); return;
    case AdCall::RequestBanner: adManagerRef->RequestBanner(); return;
    case AdCall::destroyBanner: adManagerRef->destroyBanner(); return;
    case AdCall::loadAdmobInter: adManagerRef->loadAdmobInter(); return;
    case AdCall::loadInter: adManagerRef->loadInter(); return;
    case AdCall::showInter: adManagerRef->showInter(); return;
  }
}

bool uiManager::bannerAnswered() const { return adManagerRef && adManagerRef->bannerDealt; }

void uiManager::spinStarted(int betIndex) {
  if (!levelInfo) return;
  // Looked up again only when the scene gives another object: not at every spin.
  if (levelInfo != levelInfoFoundOn_) {
    levelInfoFoundOn_ = levelInfo;
    // A null result is kept too, so an object without the component is searched once, not at every
    // spin.
    levelInfoFound_ = levelInfo->getComponent<velmora::levelInfo>();
  }
  if (velmora::levelInfo* li = levelInfoFound_) {
    li->updateLevel(betIndex);
    li->showEarned(betIndex);
  }
}

void uiManager::settingsOpened(Object& popup, Object& cabinetObject) {
  auto* m = popup.getComponent<velmora::menu>();
  if (!m) return;
  Object* lb = cabinetObject.findChild("leaderboardManager");
  m->machineSoundOn = cabinetObject.findChild("soundOn");
  m->machineSoundOff = cabinetObject.findChild("soundOff");
  m->leaderboardManagerRef = lb ? lb->getComponent<leaderboardManager>() : nullptr;
}

void uiManager::boxGameOpened(Object& game) {
  if (auto* mg = game.getComponent<velmora::multiGame>()) {
    // The box game writes to the same text that the cabinet clears when a win uses up the
    // multiplier.
    mg->adManagerRef = adManagerRef;
    mg->machineMultiVal = multiValText;
    mg->machineMultiCaption = multiValCaption;
    mg->sounds = sounds();
  }
}

std::string uiManager::hourlyBonusLine() {
  WallClock& clock = runtime().wallClock();
  auto next = nextBonusAt(parseBonusTimeText(runtime().store().getText(profile::kBonusOldTime, "")), clock.now());
  if (!next) return "The hourly bonus is ready in the lobby";
  // The minute it is ready by, in local time: rounded up, never early.
  const std::int64_t at = next->seconds + (next->nanos > 0 ? 1 : 0) + clock.offsetAt(next->seconds);
  // 12:34:56 is second 45296, which gives minute 755, shown as 12:35; 23:59:30 gives 1440, which
  // wraps to 00:00. Adding 1440 before the second remainder keeps a negative time within 0 to
  // 1439.
  const long long minuteOfDay = ((at + 59) / 60 % 1440 + 1440) % 1440;
  char when[8];
  std::snprintf(when, sizeof when, "%02lld:%02lld", minuteOfDay / 60, minuteOfDay % 60);
  return std::string("The next hourly bonus is ready in the lobby at ") + when;
}

// Without a reminder the answer is false, and auto spin runs on unpaused.
bool uiManager::spinCycleEnded() { return reminder && reminder->spinCycleEnded(); }

SoundCues* uiManager::sounds() const { return soundManager ? soundManager->getComponent<SoundCues>() : nullptr; }

}  // namespace velmora
