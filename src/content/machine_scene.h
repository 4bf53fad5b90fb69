// Content of the eight machine scenes: one layout, filled from each machine's rule set.
#pragma once

#include <string>
#include <vector>

#include "platform/scene.h"

namespace velmora {

struct RuleSet;
class cabinet;

void buildMachineScene(Scene& scene, int machine);

// The cabinet's "openPaytable" button: copies the machine's paytable screen under the cabinet's
// object (as the settings popup is), where the cabinet's back key sees it. Once at a time.
void openPaytable(cabinet& cab);

// The picture of a stop of a reel (empty for a gap), and the win presentation's picture list.
std::string reelSymbolSprite(const RuleSet& rules, int reel, int halfStep);
std::vector<std::string> highlightPictures(const RuleSet& rules);

}  // namespace velmora
