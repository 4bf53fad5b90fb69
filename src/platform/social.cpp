// The social layer: initialisation only.
#include "platform/social.h"

namespace velmora {

void Social::init() {
  ++initCalls_;
  initialized_ = true;
}

}  // namespace velmora
