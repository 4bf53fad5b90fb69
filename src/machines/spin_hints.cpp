// The SPIN hint and the long press's ring.
#include "machines/spin_hints.h"

#include <algorithm>

#include "machines/cabinet.h"
#include "platform/runtime.h"
#include "profile/profile.h"

namespace velmora {

bool spinHints::seen(Runtime& runtime) { return runtime.store().getInt(profile::kAutoSpinHintSeen, 0) == 1; }

void spinHints::hintSeen() {
  if (!hint || !hint->shownSelf()) return;
  hint->setShown(false);
  // A write that fails only shows the hint again on a later visit.
  runtime().store().setInt(profile::kAutoSpinHintSeen, 1);
}

void spinHints::holdBegan() {
  hintSeen();  // the player is doing what it says
  if (!ring) return;
  stopSequence(fill_);
  fill_ = startSequence(fillRing());
}

void spinHints::holdEnded() {
  stopSequence(fill_);
  fill_ = 0;
  if (ring) ring->setShown(false);
}

Sequence spinHints::fillRing() {
  // In real seconds from the press, as the cabinet times the long press: each light waits for its
  // own moment, so that waits rounded up to whole frames do not add up. The ring shows with its
  // second light, so that a tap (the press and the release in one go) shows nothing, and its
  // last light comes a step before auto spin starts, so that the full ring is seen.
  const double began = runtime().realTime();
  const std::vector<ObjectPtr>& lights = ring->children();
  for (const ObjectPtr& light : lights) light->setAlpha(kUnlit);  // still hidden: nothing to draw
  if (!lights.empty()) lights.front()->setAlpha(1);
  for (std::size_t i = 1; i < lights.size(); ++i) {
    const double at = began + cabinet::kLongPressSeconds * static_cast<double>(i) / static_cast<double>(lights.size());
    co_await waitRealSeconds(std::max(0.0, at - runtime().realTime()));
    if (i == 1) ring->setShown(true);
    lights[i]->setAlpha(1);
  }
  fill_ = 0;
}

}  // namespace velmora
