// The lobby's view of the player's level: the level on its star and the experience bar.
#pragma once

#include "platform/component.h"

namespace velmora {

// Reads the profile and writes nothing: the points and the level change only in a machine.
class levelBadge : public Component {
 public:
  Object* levelText = nullptr;  // the number on the star
  Object* caption = nullptr;    // "LEVEL 3 · 12 / 120 XP"
  Object* levelBar = nullptr;   // scaled along x to the share of the level's points

  void start() override;
};

}  // namespace velmora
