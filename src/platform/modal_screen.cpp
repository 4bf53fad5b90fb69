// The modal screen's keys: all taken, Space and Enter on the main button, the back key passed on.
#include "platform/modal_screen.h"

#include "platform/runtime.h"

namespace velmora {

bool modalScreen::onKey(const KeyEvent& key) {
  if (key.key == Key::Back) return takesBack;
  if (key.down && isConfirm(key.key)) {
    for (Object* b : mainButtons)
      if (b && b->shownInHierarchy()) {
        runtime().press(*b);
        break;
      }
  }
  return true;
}

}  // namespace velmora
