// A lock overlay: enables its machine button once the player's level reaches the required one,
// and answers a press while it locks.
#include "progression/level_lock.h"

#include <algorithm>

#include "platform/number_format.h"
#include "platform/runtime.h"
#include "profile/profile.h"

namespace velmora {

void levelLock::onShown() {
  KeyValueStore& store = runtime().store();
  log(formatPlain(store.getInt(profile::kLevelNumber)));
  if (levelDisplay) levelDisplay->setText(formatPlain(levelNumber));
  // The game never stores a level below 1 after start-up; a lower one (a damaged or
  // hand-edited value) counts as 1, or no machine could ever be entered to raise it.
  if (std::max(store.getInt(profile::kLevelNumber), profile::kFirstLevel) < levelNumber) {
    if (gameBtn) gameBtn->button().interactable = false;
  } else {
    if (gameBtn) gameBtn->button().interactable = true;
    object().setShown(false);
  }
}

void levelLock::pressed() {
  const std::string opens = machineName + " opens at level " + formatPlain(levelNumber);
  if (notice) notice->show("Reach level " + formatPlain(levelNumber) + " to open " + machineName);
  if (sounds) sounds->play(SoundCue::Locked);
  runtime().announce(opens + ".");
}

void lockNotice::show(const std::string& text) {
  if (!panel || !message) return;
  message->setText(text);
  panel->setShown(true);
  stopSequence(hide_);
  hide_ = startSequence(hideLater());
}

Sequence lockNotice::hideLater() {
  co_await waitSeconds(kSeconds);
  hide_ = 0;
  if (panel) panel->setShown(false);
}

}  // namespace velmora
