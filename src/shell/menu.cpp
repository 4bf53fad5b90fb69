// The settings popup: shows the stored settings, flips them, opens the leaderboard, closes itself.
#include "shell/menu.h"

#include "platform/runtime.h"
#include "platform/number_format.h"
#include "profile/play_settings.h"
#include "profile/profile.h"
#include "shell/play_reminder.h"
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
  // Any stored text other than kOn shows as off, so exactly one button of the pair is shown.
  bool soundIsOn = store.getText(profile::kSoundStatus) == profile::kOn;
  show(soundOn, soundIsOn);
  show(soundOff, !soundIsOn);
  bool notificationsOn = store.getText(profile::kNotificationStatus) == profile::kOn;
  show(notificationOn, notificationsOn);
  show(notificationOff, !notificationsOn);
  showPlaySettings();
}

// `which` is the index in profile::kPlaySettings, so the cases must follow that order. For
// example, 1 with value 25 gives "25 SPINS", and 3 goes to the default as credits.
std::string menu::choiceLabel(std::size_t which, std::int32_t value) {
  // Zero is handled before the switch because it means no limit or no reminder: index 1 gives
  // "UNTIL STOPPED" rather than "0 SPINS", and 2 and 3 both give "OFF".
  if (value == 0) return which == 0 ? "NEVER" : which == 1 ? "UNTIL STOPPED" : "OFF";
  switch (which) {
    case 0: return "EVERY " + std::to_string(value) + " MIN";
    case 1: return std::to_string(value) + " SPINS";
    case 2: return std::to_string(value) + "X THE BET";
    default: return formatN0(std::int64_t{value}) + " CREDITS";
  }
}

void menu::showPlaySettings() {
  for (std::size_t i = 0; i < playSettings.size(); ++i) {
    Object* b = playSettings[i];
    Object* label = b ? b->findChild("label") : nullptr;
    // A missing button or label is skipped without shifting the others, since i also picks the
    // setting.
    if (!label) continue;
    label->setText(choiceLabel(i, profile::readSetting(runtime(), *profile::kPlaySettings[i])));
  }
}

void menu::stepPlaySetting(std::size_t which) {
  // Guards the kPlaySettings lookup below as well; an index past the four buttons changes nothing.
  if (which >= playSettings.size()) return;
  const profile::PlaySetting& setting = *profile::kPlaySettings[which];
  KeyValueStore& store = runtime().store();
  // Steps from the stored value, not from the label, so the button needs no state of its own.
  const std::int32_t next = profile::nextChoice(setting, profile::readSetting(store, setting));
  store.setInt(setting.key, next);
  log("settings: " + std::string(setting.key) + " = " + setting.words(next));
  // Index 0 is the reminder. This must come after setInt: the restarted wait reads its minutes
  // from the store and would otherwise run with the old choice.
  if (which == 0) playReminder::settingChanged(runtime());
  showPlaySettings();
}

void menu::showStatistics() {
  // An empty std::function throws when called, so a popup without this screen ignores the press.
  if (openStatistics) openStatistics(object());
}

void menu::showHistory() {
  if (openHistory) openHistory(object());
}

bool menu::onKey(const KeyEvent& key) {
  // Other keys stop here, both press and release. The back key is passed on for both, but only its
  // press closes the popup.
  if (key.key != Key::Back) return true;
  // Gone at the end of this frame: the cabinet's back-key test in this frame still sees it.
  if (key.down) object().destroy();
  return false;
}

// Changes the popup's buttons, the cabinet's mirror buttons, the stored setting and the listener
// volume together, so that they agree. The volume is either 0 or 1, so turning sound on always
// gives full volume.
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

// Destroys the whole popup object, as the back key does, so the next opening needs a new copy.
void menu::removeMenu() { object().destroy(); }

void menu::openLeaderBoard() {
  // Null unless whoever created the popup has set it, as lobby::openMenu does.
  if (leaderboardManagerRef) leaderboardManagerRef->showLeaderBoard();
}

}  // namespace velmora
