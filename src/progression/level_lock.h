// A lock overlay over one lobby machine button: the button stays disabled below its level.
#pragma once

#include <cstdint>

#include "platform/component.h"

namespace velmora {

class levelLock : public Component {
 public:
  std::int32_t levelNumber = 1;  // the level the machine requires
  Object* gameBtn = nullptr;
  Object* levelDisplay = nullptr;

  // The check runs each time the overlay is shown.
  void onShown() override;
};

}  // namespace velmora
