// The win tiers' overlay, its count and coins, the "WIN" flash, and the marks beside the meters.
#include "machines/win_celebration.h"

#include <cmath>
#include <string>

#include "platform/number_format.h"
#include "platform/runtime.h"

namespace velmora {

namespace {

double fraction(double x) { return x - std::floor(x); }

// "BIG WIN" as a sentence's words: "Big win".
std::string spoken(std::string_view title) {
  std::string s(title);
  for (std::size_t i = 1; i < s.size(); ++i)
    if (s[i] >= 'A' && s[i] <= 'Z') s[i] = static_cast<char>(s[i] - 'A' + 'a');
  return s;
}

constexpr float kCoinTop = 420;  // just above the screen's top edge
constexpr float kCoinBottom = -420;

}  // namespace

void winCelebration::scored(const SpinWin& win, std::int32_t bet) {
  if (win.win < 1) return;
  if (win.doubled && doubledMark) doubledMark->setShown(true);
  if (win.usesMultiplier()) multiplierPending(false);
  const WinTier* tier = winTierOf(win.win, bet);
  if (!tier) {
    flash();
    return;
  }
  dismiss();  // one overlay at a time
  shown_ = tier;
  object().setShown(true);
  if (title) title->setText(std::string(tier->title));
  if (amount) amount->setText("0");
  count_ = startSequence(countUp(win.win, 1));
  end_ = startSequence(endAfter(tier->seconds));
  burst(*tier);
  if (sounds) sounds->play(tier->fanfare);
  runtime().announceMade([&] { return spoken(tier->title) + ": " + formatN0(std::int64_t{win.win}) + " credits."; });
}

void winCelebration::spinStarting() {
  dismiss();
  if (doubledMark) doubledMark->setShown(false);
  if (winFlash && winFlash->shownSelf()) {
    tweens().stopByTarget(*winFlash, false);
    winFlash->setShown(false);
  }
}

void winCelebration::multiplierPending(bool pending) {
  if (multiplierCaption) multiplierCaption->setShown(pending);
}

void winCelebration::dismiss() {
  if (!shown_) return;
  shown_ = nullptr;
  stopSequence(count_);
  stopSequence(end_);
  count_ = end_ = 0;
  hideCoins();
  object().setShown(false);
}

bool winCelebration::onKey(const KeyEvent& key) {
  // Heard only while the overlay shows; the cabinet behind hears the key too.
  if (key.down) dismiss();
  return false;
}

Sequence winCelebration::countUp(std::int64_t win, int step) {
  for (int k = step; k <= kCountUpSteps; ++k) {
    co_await waitSeconds(kCountUpStep);
    if (amount) amount->setText(formatN0(win * k / kCountUpSteps));
  }
  count_ = 0;
}

Sequence winCelebration::endAfter(double seconds) {
  co_await waitSeconds(seconds);
  end_ = 0;  // this sequence ends here: dismiss must not stop it
  dismiss();
}

void winCelebration::burst(const WinTier& tier) {
  if (!coins) return;
  coins->setShown(true);
  // Spread by fixed irrational steps rather than drawn: the random source is the spins' alone.
  const double window = std::max(0.0, tier.seconds - 1.7);
  int i = 0;
  for (const ObjectPtr& coin : coins->children()) {
    const bool falls = i < tier.coins;
    coin->setShown(falls);
    if (falls) {
      const float x = static_cast<float>(-600 + 1200 * fraction(0.1 + i * 0.7548777));
      coin->setLocalPosition({x, kCoinTop, 0});
      TweenSpec fall;
      fall.target = coin;
      fall.property = TweenProperty::LocalY;
      fall.to = {kCoinBottom, 0, 0};
      fall.duration = 1.0 + 0.6 * fraction(i * 0.381966);
      fall.delay = window * fraction(i * 0.618034);
      fall.ease = Ease::Linear;
      fall.key = coins->id();
      tweens().start(std::move(fall), runtime().gameTime());
    }
    ++i;
  }
}

void winCelebration::hideCoins() {
  if (!coins) return;
  // Only the burst moves the coins, and every fall carries the layer's id as its key: one
  // stop by key ends them, where a stop by children sorted the coins' ids at every dismiss.
  tweens().stopByKey(coins->id(), false);
  coins->setShown(false);
}

void winCelebration::flash() {
  if (!winFlash) return;
  tweens().stopByTarget(*winFlash, false);
  winFlash->setShown(true);
  winFlash->setAlpha(0);
  TweenSpec blink = linearAlpha(*winFlash, 1, kFlashSeconds / 6, 6);
  blink.onComplete = hideWhenDone(*winFlash);
  tweens().start(std::move(blink), runtime().gameTime());
}

}  // namespace velmora
