// What SPIN can do, shown where the player looks: a hint that holding it starts auto spin (on
// every visit until the player first presses SPIN), and a ring of lights that fills over the
// long press's 1.5 s.
//
// Presentation only: the long press and auto spin are the cabinet's; the one thing stored is
// that the hint has been seen, under a key of its own.
#pragma once

#include "platform/component.h"

namespace velmora {

class spinHints : public Component {
 public:
  // Scene content.
  // Shown at the scene's start when the profile says it was never seen; it waits, costing
  // nothing, for the first press of SPIN.
  Object* hint = nullptr;
  Object* ring = nullptr;  // its children are the lights, in the order they light

  static constexpr float kUnlit = 0.25f;

  // Whether the profile says the hint was seen: only a stored 1 counts, anything else is absent.
  static bool seen(Runtime& runtime);

  // The cabinet's long-press timer began, and ended (released, or auto spin started).
  void holdBegan();
  void holdEnded();

 private:
  Sequence fillRing();
  void hintSeen();

  SequenceHandle fill_ = 0;
};

}  // namespace velmora
