// Content of the eight machine scenes: one layout, filled from each machine's rule set.
#pragma once

#include <string>
#include <vector>

#include "platform/scene.h"

namespace velmora {

struct RuleSet;

void buildMachineScene(Scene& scene, int machine);

// The picture of a stop of a reel (empty for a gap), and the win presentation's picture list.
std::string reelSymbolSprite(const RuleSet& rules, int reel, int halfStep);
std::vector<std::string> highlightPictures(const RuleSet& rules);

}  // namespace velmora
