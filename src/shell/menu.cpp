// The settings popup: shows the stored settings, flips them, opens the leaderboard, closes itself.
#include "shell/menu.h"

#include "platform/runtime.h"
#include "profile/profile.h"
#include "shell/leaderboard_manager.h"

namespace velmora {

namespace {
// The cabinet's mirror buttons are absent in the lobby; the toggle must still complete.
void show(Object* o, bool shown) {
  if (o) o->setShown(shown);
}
}  // namespace

void menu::onShown() {
  KeyValueStore& store = runtime().store();
  bool soundIsOn = store.getText(profile::kSoundStatus) == profile::kOn;
  show(soundOn, soundIsOn);
  show(soundOff, !soundIsOn);
  bool notificationsOn = store.getText(profile::kNotificationStatus) == profile::kOn;
  show(notificationOn, notificationsOn);
  show(notificationOff, !notificationsOn);
}

bool menu::onKey(const KeyEvent& key) {
  if (key.key != Key::Back) return true;
  // Gone at the end of this frame: the cabinet's back-key test in this frame still sees it.
  if (key.down) object().destroy();
  return false;
}

void menu::toggleSound() {
  KeyValueStore& store = runtime().store();
  if (store.getText(profile::kSoundStatus) == profile::kOn) {
    show(soundOn, false);
    show(soundOff, true);
    show(machineSoundOn, false);
    show(machineSoundOff, true);
    store.setText(profile::kSoundStatus, profile::kOff);
    runtime().setListenerVolume(0);
  } else {
    show(soundOn, true);
    show(soundOff, false);
    show(machineSoundOn, true);
    show(machineSoundOff, false);
    store.setText(profile::kSoundStatus, profile::kOn);
    runtime().setListenerVolume(1);
  }
}

void menu::toggleNotification() {
  // The opposite test of toggleSound: anything but "off" counts as on and turns off.
  KeyValueStore& store = runtime().store();
  if (store.getText(profile::kNotificationStatus) == profile::kOff) {
    show(notificationOn, true);
    show(notificationOff, false);
    store.setText(profile::kNotificationStatus, profile::kOn);
  } else {
    show(notificationOn, false);
    show(notificationOff, true);
    store.setText(profile::kNotificationStatus, profile::kOff);
  }
}

void menu::removeMenu() { object().destroy(); }

void menu::openLeaderBoard() {
  if (leaderboardManagerRef) leaderboardManagerRef->showLeaderBoard();
}

}  // namespace velmora
