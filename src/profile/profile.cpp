// The first-run values of the player profile, applied at every launch.
#include "profile/profile.h"

namespace velmora::profile {

void applyFirstRunDefaults(KeyValueStore& store) {
  if (store.getInt(kLevelNumber, 0) == 0) store.setInt(kLevelNumber, kFirstLevel);
  // The refill reads and writes in one transaction, as every credit change does.
  store.update([](KeyValueStore& view) {
    if (view.getInt(kBalance, 0) <= 0) view.setInt(kBalance, kStartBalance);
  });
  // Read with default 1 and write 1 back on a 1: stores an absent key, rewrites a stored 1
  // (harmless), and leaves every other stored count alone, 0 included.
  if (store.getInt(kDiamond, kFirstDiamond) == kFirstDiamond) store.setInt(kDiamond, kFirstDiamond);
  if (store.getText(kSoundStatus, kNoStatus) == kNoStatus) store.setText(kSoundStatus, kOn);
  if (store.getText(kNotificationStatus, kNoStatus) == kNoStatus) store.setText(kNotificationStatus, kOn);
}

}  // namespace velmora::profile
