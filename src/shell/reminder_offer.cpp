// The reminder offer: decided at launch, shown by the lobby once, the choice stored.
#include "shell/reminder_offer.h"

#include <memory>

#include "platform/runtime.h"
#include "profile/play_settings.h"
#include "profile/profile.h"
#include "shell/play_reminder.h"

namespace velmora {

namespace {
// What the launch decided, for the lobby that opens after the loading bar.
struct ReminderOfferDue {
  bool due = false;
};
}  // namespace

void reminderOffer::noteLaunch(Runtime& rt) {
  KeyValueStore& store = rt.store();
  if (profile::settingStored(store, profile::kReminder)) return;
  if (store.getInt(profile::kLevelNumber, 0) == 0) {
    // A new profile: the default, chosen by no one yet, is what it plays with.
    store.setInt(profile::kReminderMinutes, profile::kReminder.choices[0]);
    return;
  }
  auto due = std::make_shared<ReminderOfferDue>();
  due->due = true;
  rt.provide(due);
}

void reminderOffer::start() {
  auto* due = runtime().service<ReminderOfferDue>();
  const bool offered = due && due->due && !profile::settingStored(runtime().store(), profile::kReminder);
  if (due) due->due = false;
  if (popup) popup->setShown(offered);
}

bool reminderOffer::onKey(const KeyEvent& key) {
  if (!open()) return false;
  if (key.key == Key::Back && key.down) choose(profile::kReminder.choices[0]);
  return true;
}

void reminderOffer::choose(std::int32_t minutes) {
  if (!open()) return;
  popup->setShown(false);
  runtime().store().setInt(profile::kReminderMinutes, minutes);
  log("settings: " + std::string(profile::kReminderMinutes) + " = " + profile::kReminder.words(minutes));
  playReminder::settingChanged(runtime());
}

}  // namespace velmora
