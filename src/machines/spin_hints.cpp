// The SPIN hint and the long press's ring.
#include "machines/spin_hints.h"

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
  for (const ObjectPtr& light : ring->children()) light->setAlpha(kUnlit);
  ring->setShown(true);
  fill_ = startSequence(fillRing());
}

void spinHints::holdEnded() {
  stopSequence(fill_);
  fill_ = 0;
  if (ring) ring->setShown(false);
}

Sequence spinHints::fillRing() {
  // In real seconds, as the cabinet times the long press.
  const std::size_t lights = ring->children().size();
  for (std::size_t i = 0; i < lights; ++i) {
    co_await waitRealSeconds(cabinet::kLongPressSeconds / static_cast<double>(lights));
    if (i < ring->children().size()) ring->children()[i]->setAlpha(1);
  }
  fill_ = 0;
}

}  // namespace velmora
