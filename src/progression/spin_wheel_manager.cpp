// The bonus wheel's panel and popup: slide out after the turn, count the prize, pay it on collect.
#include "progression/spin_wheel_manager.h"

#include "progression/prize_count_links.h"
#include "platform/number_format.h"
#include "platform/runtime.h"

namespace velmora {

namespace {
constexpr double kRestSeconds = 2;
constexpr double kSlideSeconds = 1;
constexpr double kPopupStepSeconds = 0.05;
constexpr double kCountStepSeconds = 0.1;
}  // namespace

spinWheelManager::~spinWheelManager() {
  if (unpaid_.total() > 0) unpaid_.payRest(profile::wallet(runtime()), false, prizeEntry(unpaid_.total()));
}

profile::PlayEntry spinWheelManager::prizeEntry(std::int64_t prize) const {
  if (!uiManagerRef) return {};
  PlayTotals t;
  t.machine = uiManagerRef->machineNumber();
  t.wheelPrizes = prize;
  return {std::nullopt, t};
}

void spinWheelManager::takeFromUiManager() {
  if (!uiManagerRef) return;
  if (!creditText) creditText = uiManagerRef->creditMeter();
  if (!winText) winText = uiManagerRef->winMeter();
  soundManagerRef_ = uiManagerRef->sounds();
}

void spinWheelManager::start() { takeFromUiManager(); }

void spinWheelManager::makePayout(int bonusWon) {
  runtime().announceMade([&] { return "The bonus wheel stops on " + formatN0(std::int64_t{bonusWon}) + " credits."; });
  if (!spinWheelGame) {
    removeSpinGame(bonusWon);
    return;
  }
  TweenSpec slide;
  slide.target = spinWheelGame->weak_from_this();
  slide.property = TweenProperty::LocalY;
  slide.to = {kPanelOutY, 0, 0};
  slide.duration = kSlideSeconds;
  slide.delay = kRestSeconds;
  slide.snap = true;
  slide.onComplete = [this, self = object().weak_from_this(), bonusWon] {
    if (!self.expired()) removeSpinGame(bonusWon);
  };
  tweens().start(std::move(slide), runtime().gameTime());
}

void spinWheelManager::removeSpinGame(int bonusWon) {
  if (spinWheelPop) spinWheelPop->setShown(true);
  spinBonus_ = bonusWon;
  prizeWaiting_ = true;
  if (spinWheelGame) spinWheelGame->setShown(false);
  startSequence(countSpinWin(0, static_cast<float>(bonusWon)));
}

Sequence spinWheelManager::countSpinWin(float initVal, float endVal) {
  // One sequence for the whole count: each step's wait begins where a sequence started for the
  // next step would begin waiting, so the waits keep their order.
  for (float shown = initVal;;) {
    co_await waitSeconds(kPopupStepSeconds);
    logMade([&] { return formatShortest(shown); });
    const float v = shown < endVal ? shown + endVal / 10.0f : endVal;
    if (spinWin) spinWin->setText(formatN0(static_cast<double>(v)));
    if (v == endVal) co_return;
    shown = v;
  }
}

void spinWheelManager::removeSpinPop() {
  // One payout per prize: a second call (or a second tap in the same frame) has nothing left.
  if (!prizeWaiting_) return;
  prizeWaiting_ = false;
  if (!soundManagerRef_) takeFromUiManager();
  if (soundManagerRef_) soundManagerRef_->play(SoundCue::WinCount);
  startSequence(countStep(static_cast<float>(spinBonus_), spinBonus_));
}

Sequence spinWheelManager::countWin(float amt) {
  return countStep(amt, floorToInt32(static_cast<double>(amt)));
}

Sequence spinWheelManager::countStep(float amt, std::int64_t exact) {
  unpaid_.begin(exact);
  // The runtime's wallet outlives the scene: found once, not at every step.
  profile::Wallet& wallet = profile::wallet(runtime());
  // One sequence for the whole count: each step's wait begins where a sequence started for the
  // next step would begin waiting, so the waits keep their order.
  for (;;) {
    co_await waitSeconds(kCountStepSeconds);
    // The prize counts in the machine's totals in the change that pays it.
    const bool paying = !(winAnim_ < amt);
    const credit::Step step =
        credit::step(wallet, winAnim_, amt, exact, unpaid_, false, paying ? prizeEntry(exact) : profile::PlayEntry{});
    if (creditText) creditText->setText(formatN0(std::int64_t{step.meter}));
    if (!step.rising && soundManagerRef_) {
      soundManagerRef_->stopWinCount();
      soundManagerRef_->play(SoundCue::WinCountEnd);
    }
    if (winText) winText->setText(formatN0(static_cast<double>(winAnim_)));
    if (!step.rising) co_return;
  }
}

}  // namespace velmora
