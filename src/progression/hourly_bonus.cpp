// The hourly bonus: which panel shows, the countdown tick, the collection, its count and notification.
#include "progression/hourly_bonus.h"

#include <optional>

#include "platform/notifications.h"
#include "platform/number_format.h"
#include "platform/runtime.h"
#include "profile/profile.h"
#include "progression/bonus_time.h"
#include "progression/coin_manager.h"

namespace velmora {

namespace {
constexpr std::string_view kNeverCollected = "nothing";
constexpr double kTickRealSeconds = 1;
constexpr double kCountStepSeconds = 0.1;
}  // namespace

hourlyBonus::~hourlyBonus() {
  if (unpaid_.total() > 0) unpaid_.payRest(profile::wallet(runtime()));
}

void hourlyBonus::start() { calculateHours(); }

void hourlyBonus::showPanels(bool available) {
  if (collectBefore) collectBefore->setShown(!available);
  if (collectAfter) collectAfter->setShown(available);
}

void hourlyBonus::calculateHours() {
  const std::string text = runtime().store().getText(profile::kBonusOldTime, kNeverCollected);
  if (text == kNeverCollected) {
    showPanels(true);
    return;
  }
  const std::optional<std::int64_t> stored = storedMoment(text);
  if (!stored) {
    // Only collectBonus writes this key; an unreadable value must not lock the bonus for good.
    // The next collection overwrites it.
    if (!badTimeLogged_ || loggedBadTime_ != text) {
      log("hourlyBonus: stored bonusOldTime \"" + text + "\" is not a date value; the bonus is available");
      loggedBadTime_ = text;
      badTimeLogged_ = true;
    }
    showPanels(true);
    return;
  }
  if (bonusAvailable(*stored, runtime().wallClock().now())) {
    showPanels(true);
    return;
  }
  showPanels(false);
  // One countdown at a time: a tick that is already waiting will check again itself.
  if (!tick_ || !scene().sequences().running(tick_)) tick_ = startSequence(calculateTimeLeft());
}

Sequence hourlyBonus::calculateTimeLeft() {
  co_await waitRealSeconds(kTickRealSeconds);
  tick_ = 0;  // this tick ends here; the check below may start the next one
  const std::optional<std::int64_t> stored =
      storedMoment(runtime().store().getText(profile::kBonusOldTime, kNeverCollected));
  if (stored) {
    WallClock& clock = runtime().wallClock();
    const LocalTime now = clock.now();
    log(countdownLogLine(*stored, now, clock));
    if (timeText) timeText->setText(countdownText(secondsLeft(*stored, now)));
  }
  calculateHours();
}

std::optional<std::int64_t> hourlyBonus::storedMoment(const std::string& text) {
  const std::optional<std::int64_t> stored = parseBonusTimeText(text);
  if (!stored) return stored;
  const LocalTime now = runtime().wallClock().now();
  if (!collectedAfter(*stored, now)) return stored;
  // A collection made while the clock was ahead (or a moment from the far future) counts as one
  // made now, so the wait is never longer than an hour; a clock set back still waits a full hour.
  const std::string fixed = encodeBonusTimeText(now);
  log("hourlyBonus: the stored collection lies ahead of the clock; it counts as made now");
  runtime().store().setText(profile::kBonusOldTime, fixed);
  return parseBonusTimeText(fixed);
}

void hourlyBonus::collectBonus() {
  runtime().store().setText(profile::kBonusOldTime, encodeBonusTimeText(runtime().wallClock().now()));
  if (soundManagerRef) {
    soundManagerRef->play(SoundCue::HourlyBonus);
    soundManagerRef->play(SoundCue::WinCount);
  }
  runtime().announce("Hourly bonus collected: " + formatN0(std::int64_t{kBonus}) + " credits.");
  startSequence(countStep(static_cast<float>(kBonus), kBonus));
  if (coinManagerRef) coinManagerRef->createCoinAnim();
  if (runtime().store().getText(profile::kNotificationStatus) == profile::kOn) createNotification();
  calculateHours();
}

Sequence hourlyBonus::countWin(float amt) { return countStep(amt, floorToInt32(static_cast<double>(amt))); }

Sequence hourlyBonus::countStep(float amt, std::int64_t exact) {
  unpaid_.begin(exact);
  // One sequence for the whole count: each step's wait begins where a sequence started for the
  // next step would begin waiting, so the waits keep their order.
  for (;;) {
    co_await waitSeconds(kCountStepSeconds);
    const credit::Step step = credit::step(profile::wallet(runtime()), winAnim_, amt, exact, unpaid_);
    if (creditText) creditText->setText(formatN0(std::int64_t{step.meter}));
    if (step.rising) continue;
    if (amt > 0 && soundManagerRef) {
      soundManagerRef->stopWinCount();
      soundManagerRef->play(SoundCue::WinCountEnd);
    }
    co_return;
  }
}

void hourlyBonus::createNotification() {
  NotificationService* service = runtime().service<NotificationService>();
  if (!service) {
    log("hourlyBonus: no notification service; the next-bonus notification is not scheduled");
    return;
  }
  service->registerChannel(channelId, "Default Channel", NotificationImportance::High, "Generic notifications");
  WallClock& clock = runtime().wallClock();
  LocalTime fire = clock.now();
  fire.utcSeconds += bonusWaitSeconds;
  // The service keeps whole seconds: rounded up, so that it never fires before the bonus is ready.
  if (fire.utcNanos > 0) {
    fire.utcSeconds += 1;
    fire.utcNanos = 0;
  }
  fire.offsetSeconds = clock.offsetAt(fire.utcSeconds);
  const int id = service->schedule("Velmora", "Hourly Bonus is ready to collect!", fire, channelId);
  log("Identifier: " + std::to_string(id));
}

}  // namespace velmora
