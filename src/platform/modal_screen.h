// A screen over the game (a popup, a panel) that keeps the keys from what lies behind it.
//
// Put on the screen's object: while that object is shown, every key stops here, so Space does
// not spin and the arrows do not change the bet behind a popup. Space and Enter press its main
// button, the first of mainButtons that is shown (COLLECT, OK, the wheel's SPIN), as a finger
// would: a dimmed one does nothing. The back key goes on to the screen behind unless takesBack
// is set, so the rules of the screens behind stay as they are (a cabinet's back key leaves over
// a level-up popup or the wheel, forfeiting what they show).
#pragma once

#include <vector>

#include "platform/component.h"

namespace velmora {

class modalScreen : public Component {
 public:
  std::vector<Object*> mainButtons;
  bool takesBack = false;

  bool onKey(const KeyEvent& key) override;
};

}  // namespace velmora
