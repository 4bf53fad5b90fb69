// The start-up scene's controller: the 3-second loading bar, the profile's launch values, the lobby.
#pragma once

#include "platform/component.h"

namespace velmora {

class splash : public Component {
 public:
  Object* loadingBar = nullptr;  // its local scale grows from (0, 1, 0) to (1, 1, 1)

  void start() override;
  void finishedLoading();
  void initFb();
};

}  // namespace velmora
