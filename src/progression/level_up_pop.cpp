// The level-up popup: its texts from the level it was opened for, and a one-time collect.
#include "progression/level_up_pop.h"

#include "platform/number_format.h"
#include "platform/runtime.h"
#include "profile/profile.h"
#include "progression/level_info.h"

namespace velmora {

void levelUpPop::readLevel() {
  level_ = runtime().store().getInt(profile::kLevelNumber);
  levelRead_ = true;
}

std::int32_t levelUpPop::reward() const { return saturateToInt32(static_cast<std::int64_t>(level_) * 100); }

void levelUpPop::start() {
  readLevel();
  if (levelText) levelText->setText(formatPlain(level_));
  if (scoreText) scoreText->setText(formatN0(static_cast<std::int64_t>(reward())));
  std::string opens;
  for (const MachineUnlock& u : unlocks)
    if (u.level == level_) opens = u.name;
  if (unlockText) {
    unlockText->setShown(!opens.empty());
    unlockText->setText(opens + " is open!");
  }
  runtime().announce("Level " + formatPlain(level_) + " reached: collect " + formatN0(std::int64_t{reward()}) +
                     " credits." + (opens.empty() ? "" : " " + opens + " is open."));
}

void levelUpPop::collectWin() {
  // Pays what it shows, once: several popups may be open, each for its own level.
  if (collected_) return;
  collected_ = true;
  if (!levelRead_) readLevel();
  Object* holder = prnt ? prnt->findChild("levelInfo") : nullptr;
  lvlInfo_ = holder ? holder->getComponent<levelInfo>() : nullptr;
  if (lvlInfo_) {
    lvlInfo_->collectWin(reward());
  } else {
    log("levelUpPop: no levelInfo under the parent; the reward of " + formatPlain(reward()) + " cannot be paid");
  }
  object().destroy();
}

}  // namespace velmora
