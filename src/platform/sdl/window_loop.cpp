// The window's play loop: events, one runtime frame, draw, pace; until quit or the window closes.
#include "platform/frame_driver.h"
#include "platform/runtime.h"
#include "platform/window.h"

namespace velmora {

// Runs frames until quit is requested or the event pump returns false, drawing from the driver's
// after-frame hook; the window's geometry turns objects into pixel rectangles and pixels back into
// buttons.
Window::~Window() = default;

bool Window::pixelRect(const Object& object, PixelRect& out) const {
  auto p = geometry().placementOf(object);
  // Written as a positive test so that a NaN size is refused too; `out` then stays untouched.
  if (!p || !(p->size.x > 0 && p->size.y > 0)) return false;
  Bounds b = boundsOf(p->toPixels, p->size);
  out = {b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
  return true;
}

Object* Window::buttonAt(Runtime& runtime, Vec2 pixel) const {
  Scene* scene = runtime.scene();
  return scene ? geometry().buttonAt(scene->root(), pixel) : nullptr;
}

int runWindowLoop(Runtime& runtime, Window& window) {
  FrameDriver driver(runtime);
  driver.setAfterFrame([&] { window.render(runtime); });
  while (!runtime.quitRequested()) {
    if (!window.pumpEvents(runtime)) break;
    driver.frame(window.frameSeconds());
    window.waitFrame();
  }
  return 0;
}

}  // namespace velmora
