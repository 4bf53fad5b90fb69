// The window's play loop: events, one runtime frame, draw, pace; until quit or the window closes.
#include "platform/runtime.h"
#include "platform/window.h"

namespace velmora {

Window::~Window() = default;

int runWindowLoop(Runtime& runtime, Window& window) {
  while (!runtime.quitRequested()) {
    if (!window.pumpEvents(runtime)) break;
    runtime.frame(window.frameSeconds());
    window.render(runtime);
    window.waitFrame();
  }
  return 0;
}

}  // namespace velmora
