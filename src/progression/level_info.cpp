// Experience and levels: points per spin, level-ups with the carried surplus, the reward count.
#include "progression/level_info.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "machines/ui_manager.h"
#include "platform/number_format.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "profile/profile.h"
#include "progression/level_up_pop.h"

namespace velmora {

namespace {
constexpr std::int64_t kPointsPerLevel = 40;
constexpr double kBarSeconds = 0.3;
constexpr double kCountStepSeconds = 0.1;
}  // namespace

levelInfo::~levelInfo() {
  if (unpaid_.total() > 0) unpaid_.payRest(runtime().store());
}

void levelInfo::start() { updateLevel(0); }

void levelInfo::updateLevel(int diamond) {
  KeyValueStore& store = runtime().store();
  // A level-up runs the update again with no points; a loop keeps every store write, log line
  // and bar tween of those nested updates in their order, without a recursion whose depth a
  // damaged points value could make unbounded.
  std::int64_t points = diamond;
  int levelUps = 0;
  for (;;) {
    std::int32_t total = saturateToInt32(static_cast<std::int64_t>(store.getInt(profile::kDiamond)) + points);
    points = 0;
    if (total == 0) total = 1;
    store.setInt(profile::kDiamond, total);
    log(formatPlain(total));

    const std::int32_t stored = store.getInt(profile::kLevelNumber);
    // The game never stores a negative level; a damaged one counts as level 1, as the lobby's
    // locks count it, and stays stored as it is until a real level-up: no popup, no reward that
    // no level earned. A stored 0 keeps its own rule: its threshold of 0 raises it to 1.
    const std::int32_t level = stored < 0 ? profile::kFirstLevel : stored;
    if (levelText) levelText->setText(formatPlain(level));
    log(formatPlain(total) + "<>" + formatPlain(stored));

    const std::int64_t threshold = kPointsPerLevel * level;
    // A threshold of 0 has no ratio; the bar shows full until the level-up redraws it.
    const float ratio =
        threshold > 0 ? std::fabs(static_cast<float>(total) / static_cast<float>(threshold)) : 1.0f;
    if (levelBar) {
      TweenSpec bar;
      bar.target = levelBar->weak_from_this();
      bar.property = TweenProperty::LocalScaleX;
      bar.to = {ratio, 0, 0};
      bar.duration = kBarSeconds;
      tweens().start(std::move(bar), runtime().gameTime());
    }

    if (!(total > threshold)) break;
    store.setInt(profile::kDiamond, saturateToInt32(total - threshold));
    store.setInt(profile::kLevelNumber, level + 1);  // total > 40 x level keeps level + 1 in range
    ++levelUps;
  }
  for (int i = 0; i < levelUps; ++i) openLevelUpPop();
}

void levelInfo::openLevelUpPop() {
  if (!prnt || !levelUpPrefab) {
    log("levelInfo: no popup or parent to open the level-up popup under");
    return;
  }
  Object& copy = scene().instantiate(levelUpPrefab, *prnt);
  levelUpPop_ = copy.weak_from_this();
  if (auto* pop = copy.getComponent<levelUpPop>()) pop->prnt = prnt;
}

void levelInfo::findUiManager() {
  if (!prnt) return;
  if (Object* holder = prnt->findChild("uiManager")) uiMan_ = holder->getComponent<uiManager>();
}

void levelInfo::collectWin(int winAmount) {
  findUiManager();
  if (!uiMan_) log("levelInfo: no uiManager under the parent; the reward is stored without the meters");
  // Each popup destroys itself when collected, so no other popup is touched here.
  startSequence(countStep(static_cast<float>(winAmount), winAmount, true));
}

Sequence levelInfo::countWin(float amt) {
  return countStep(amt, floorToInt32(static_cast<double>(amt)), true);
}

Sequence levelInfo::countStep(float amt, std::int64_t exact, bool first) {
  if (first) unpaid_.begin(exact);
  co_await waitSeconds(kCountStepSeconds);
  Object* creditText = uiMan_ ? uiMan_->creditText : nullptr;
  Object* winText = uiMan_ ? uiMan_->winText : nullptr;
  if (credit::step(runtime().store(), winAnim_, amt, exact, unpaid_, creditText))
    startSequence(countStep(amt, exact, false));
  if (winText) winText->setText(formatN0(static_cast<double>(winAnim_)));
}

}  // namespace velmora
