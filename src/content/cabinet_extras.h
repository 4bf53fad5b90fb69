// Content of the machine scene's presentation around the rules: the win tiers' overlay, the
// marks beside the meters, and the hints at SPIN.
#pragma once

#include "platform/object.h"

namespace velmora {

class cabinet;
class uiManager;
class soundManager;

// Builds them on the cabinet's object and hands them to the cabinet. Call after the meters and
// the controls exist, before the popups' stored copies are made.
void buildCabinetExtras(Object& cab, cabinet& c, uiManager& ui, soundManager* sounds);

}  // namespace velmora
