// A lock overlay: enables its machine button once the player's level reaches the required one.
#include "progression/level_lock.h"

#include "platform/number_format.h"
#include "platform/runtime.h"
#include "profile/profile.h"

namespace velmora {

void levelLock::onShown() {
  KeyValueStore& store = runtime().store();
  log(formatPlain(store.getInt(profile::kLevelNumber)));
  if (levelDisplay) levelDisplay->setText(formatPlain(levelNumber));
  if (store.getInt(profile::kLevelNumber) < levelNumber) {
    if (gameBtn) gameBtn->button().interactable = false;
  } else {
    if (gameBtn) gameBtn->button().interactable = true;
    object().setShown(false);
  }
}

}  // namespace velmora
