// The play-time reminder: its schedule on the session's real time, and its popup.
#include "shell/play_reminder.h"

#include <memory>

#include "platform/number_format.h"
#include "platform/runtime.h"
#include "profile/play_settings.h"
#include "profile/wallet.h"
#include "shell/session_clock.h"

namespace velmora {

namespace {

// What outlives the scenes: when the interval last began, and the reminder listening now.
struct ReminderSchedule {
  double since = 0;
  playReminder* listening = nullptr;
};

ReminderSchedule& schedule(Runtime& rt) {
  if (auto* s = rt.service<ReminderSchedule>()) return *s;
  auto made = std::make_shared<ReminderSchedule>();
  rt.provide(made);
  return *made;
}

}  // namespace

void playReminder::start() {
  schedule(runtime()).listening = this;
  if (popup) popup->setShown(false);
  restart();
}

playReminder::~playReminder() {
  // The runtime may be ending too: only a schedule that is there is told.
  if (auto* s = runtime().service<ReminderSchedule>(); s && s->listening == this) s->listening = nullptr;
}

void playReminder::settingChanged(Runtime& rt) {
  ReminderSchedule& s = schedule(rt);
  s.since = rt.realTime();
  if (s.listening) s.listening->restart();
}

void playReminder::restart() {
  stopSequence(waiting_);
  waiting_ = 0;
  due_ = false;
  waiting_ = startSequence(waitForDue());
}

Sequence playReminder::waitForDue() {
  const std::int32_t minutes = profile::readSetting(runtime(), profile::kReminder);
  if (minutes <= 0) co_return;
  const double dueAt = schedule(runtime()).since + minutes * 60.0;
  if (const double wait = dueAt - runtime().realTime(); wait > 0) co_await waitRealSeconds(wait);
  due_ = true;
  // Due: the end of the spin under way opens it (spinCycleEnded); when no spin ends, the first
  // moment nothing plays does (the wheel's prize collected, say), looked for twice a second.
  while (due_ && playIdle && !playIdle()) co_await waitRealSeconds(0.5);
  waiting_ = 0;
  if (due_) show();
}

bool playReminder::spinCycleEnded() {
  if (!due_ || open()) return false;
  show();
  return true;
}

void playReminder::show() {
  due_ = false;
  if (!popup) return;
  const profile::Wallet& wallet = profile::wallet(runtime());
  if (message) message->setText(sessionClock::textFor(runtime().realTime(), wallet.sessionNet()));
  popup->setShown(true);
  log("reminder: " + sessionClock::textFor(runtime().realTime(), wallet.sessionNet()));
}

void playReminder::keepPlaying() {
  if (!open()) return;
  popup->setShown(false);
  schedule(runtime()).since = runtime().realTime();
  restart();
  if (onKeepPlaying) onKeepPlaying();
}

void playReminder::leaveToLobby() {
  if (!open()) return;
  popup->setShown(false);
  schedule(runtime()).since = runtime().realTime();
  if (onLeave) onLeave();
}

}  // namespace velmora
