// Experience and levels: points per spin, level-ups with the carried surplus, the reward count.
#include "progression/level_info.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "platform/number_format.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "profile/profile.h"
#include "progression/experience.h"
#include "progression/level_up_pop.h"
#include "progression/prize_count_links.h"

namespace velmora {

namespace {
constexpr double kBarSeconds = 0.3;
constexpr double kCountStepSeconds = 0.1;
constexpr double kEarnedSeconds = 1.6;  // "+N XP" or the hint, before it fades
constexpr double kEarnedFadeSeconds = 0.4;
}  // namespace

levelInfo::~levelInfo() {
  if (unpaid_.total() > 0) unpaid_.payRest(profile::wallet(runtime()));
}

void levelInfo::start() { updateLevel(0); }

void levelInfo::updateLevel(int diamond) {
  // The runtime's wallet outlives the scene: found once, not at every spin.
  if (!wallet_) wallet_ = &profile::wallet(runtime());
  profile::Wallet& wallet = *wallet_;
  // A level-up runs the update again with no points; a loop keeps every store write, log line
  // and bar tween of those nested updates in their order, without a recursion whose depth a
  // damaged points value could make unbounded.
  std::int64_t points = diamond;
  int levelUps = 0;
  for (;;) {
    // The points and the level change in one transaction: a kill between two writes would spend
    // the points without raising the level.
    std::int32_t total = 0, stored = 0, level = 0;
    std::int64_t threshold = 0;
    bool levelUp = false;
    Kept written;
    auto count = [&](std::int32_t storedPoints, std::int32_t storedLevel) {
      stored = storedLevel;
      // The game never stores a negative level; a damaged one counts as level 1, as the lobby's
      // locks count it, and stays stored as it is until a real level-up: no popup, no reward that
      // no level earned. A stored 0 keeps its own rule: its threshold of 0 raises it to 1.
      level = stored < 0 ? profile::kFirstLevel : stored;
      const experience::Added added = experience::add(storedPoints, level, points);
      total = added.total;
      threshold = added.threshold;
      levelUp = added.levelUp;
      written = {added.points, levelUp ? level + 1 : stored};  // total > 40 x level keeps level + 1 in range
    };
    auto addPoints = [&](KeyValueStore& view) {
      count(view.getInt(profile::kDiamond), view.getInt(profile::kLevelNumber));
      view.setInt(profile::kDiamond, written.points);
      if (levelUp) view.setInt(profile::kLevelNumber, written.level);
    };
    // A spin that earns nothing, while the store holds what the last change left and nothing is
    // owed, would write the same points back: it is counted from the store without a change.
    // Either default differs from the value looked for, so a text or a missing key reads as
    // changed and takes the transaction below.
    bool unchanged = false;
    if (points == 0 && kept_ && !wallet.owes()) {
      KeyValueStore& store = wallet.store();
      if (store.getInt(profile::kDiamond, ~kept_->points) == kept_->points &&
          store.getInt(profile::kLevelNumber, ~kept_->level) == kept_->level) {
        count(kept_->points, kept_->level);
        unchanged = !levelUp && written.points == kept_->points;
      }
    }
    // By std::ref: a std::function holds a reference in place, where this lambda's captures
    // would be copied to the heap at every spin.
    const bool saved = unchanged || wallet.change(std::ref(addPoints));
    if (saved)
      kept_ = written;
    else
      kept_.reset();
    points = 0;
    logMade([&] { return formatPlain(total); });
    // The level text changes only with the level.
    if (levelText && level != levelShown_) {
      levelText->setText(formatPlain(level));
      levelShown_ = level;
    }
    logMade([&] { return formatPlain(total) + "<>" + formatPlain(stored); });

    // A threshold of 0 has no ratio; the bar shows full until the level-up redraws it.
    const float ratio =
        threshold > 0 ? std::fabs(static_cast<float>(total) / static_cast<float>(threshold)) : 1.0f;
    // A bar at rest on the ratio already would be tweened to where it is: a spin that earns
    // nothing leaves it be.
    const double now = runtime().gameTime();
    if (levelBar && !(now >= barSettlesAt_ && levelBar->localScale().x == ratio)) {
      TweenSpec bar;
      bar.target = levelBar->weak_from_this();
      bar.property = TweenProperty::LocalScaleX;
      bar.to = {ratio, 0, 0};
      bar.duration = kBarSeconds;
      tweens().start(std::move(bar), now);
      barSettlesAt_ = now + kBarSeconds;
    }

    // A level that could not be stored is not reached: no popup offers its reward.
    if (!levelUp || !saved) break;
    ++levelUps;
  }
  for (int i = 0; i < levelUps; ++i) openLevelUpPop();
}

void levelInfo::showEarned(int points) {
  if (points > 0 && xpGain) {
    std::string gain = formatPlain(points);
    gain.insert(gain.begin(), '+');  // appended, not "+" + text: g++ 12 warns of a false overlap there
    xpGain->setText(gain + " XP");
  }
  // A new spin starts the line over: the earlier one goes at once, fading or not. While the
  // earlier one still waits to fade, no fade has begun since the last spin stopped them all:
  // there is no tween to look for.
  const bool fading = earnedFade_ == 0;
  stopSequence(earnedFade_);
  earnedFade_ = 0;
  Object* shown = points > 0 ? xpGain : xpHint;
  for (Object* o : {xpGain, xpHint})
    if (o && o->shownSelf()) {
      if (fading) tweens().stopByTarget(*o, false);
      if (o != shown) o->setShown(false);  // the one shown again stays: showing wakes the scene's start-ups
    }
  if (!shown) return;
  shown->setAlpha(1);
  shown->setShown(true);
  earnedFade_ = startSequence(fadeEarned(shown));
}

Sequence levelInfo::fadeEarned(Object* shown) {
  // A wait, not a delayed tween, so that the frames until the fade stay idle.
  co_await waitSeconds(kEarnedSeconds);
  earnedFade_ = 0;
  TweenSpec fade = linearAlpha(*shown, 0, kEarnedFadeSeconds);
  fade.onComplete = hideWhenDone(*shown);
  tweens().start(std::move(fade), runtime().gameTime());
}

void levelInfo::openLevelUpPop() {
  if (!prnt || !levelUpPrefab) {
    log("levelInfo: no popup or parent to open the level-up popup under");
    return;
  }
  findUiManager();
  if (uiMan_ && uiMan_->sounds()) uiMan_->sounds()->play(SoundCue::LevelUp);
  Object& copy = scene().instantiate(levelUpPrefab, *prnt);
  levelUpPop_ = copy.weak_from_this();
  if (auto* pop = copy.getComponent<levelUpPop>()) pop->prnt = prnt;
}

void levelInfo::findUiManager() {
  if (!prnt) return;
  if (Object* holder = prnt->findChild("uiManager")) uiMan_ = holder->getComponent<PrizeCountLinks>();
}

void levelInfo::collectWin(int winAmount) {
  findUiManager();
  if (!uiMan_) log("levelInfo: no uiManager under the parent; the reward is stored without the meters");
  // Each popup destroys itself when collected, so no other popup is touched here.
  startSequence(countStep(static_cast<float>(winAmount), winAmount));
}

Sequence levelInfo::countWin(float amt) {
  return countStep(amt, floorToInt32(static_cast<double>(amt)));
}

Sequence levelInfo::countStep(float amt, std::int64_t exact) {
  unpaid_.begin(exact);
  // One sequence for the whole count: each step's wait begins where a sequence started for the
  // next step would begin waiting, so the waits keep their order.
  for (;;) {
    co_await waitSeconds(kCountStepSeconds);
    Object* creditText = uiMan_ ? uiMan_->creditMeter() : nullptr;
    Object* winText = uiMan_ ? uiMan_->winMeter() : nullptr;
    const credit::Step step = credit::step(profile::wallet(runtime()), winAnim_, amt, exact, unpaid_);
    if (creditText) creditText->setText(formatN0(std::int64_t{step.meter}));
    if (winText) winText->setText(formatN0(static_cast<double>(winAnim_)));
    if (!step.rising) co_return;
  }
}

}  // namespace velmora
