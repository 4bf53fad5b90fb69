// The browser drives the frames: one runtime frame and one draw per animation frame, never blocking.
#include <emscripten.h>

#include "platform/frame_driver.h"
#include "platform/runtime.h"
#include "platform/web/browser.h"
#include "platform/web/page_probe.h"
#include "platform/window.h"

namespace velmora::web {

namespace {

struct Loop {
  Runtime* runtime;
  Window* window;
  FrameDriver driver;
  bool drawn = false;
};

void step(void* arg) {
  Loop& loop = *static_cast<Loop*>(arg);
  // A closing page sends a quit event; the page's own handlers store what is owed.
  loop.window->pumpEvents(*loop.runtime);
  loop.driver.frame(loop.window->frameSeconds());
  countFrame();
  if (!loop.drawn) {
    loop.drawn = true;
    pageEvent("first-frame");
  }
}

}  // namespace

EM_JS(void, velmoraPageEvent, (const char* name, const char* detail), {
  if (Module.velmoraEvent) Module.velmoraEvent(UTF8ToString(name), UTF8ToString(detail));
});

void pageEvent(const std::string& name, const std::string& detail) { velmoraPageEvent(name.c_str(), detail.c_str()); }

void runBrowserLoop(Runtime& runtime, Window& window) {
  watch(runtime, window);
  // Lives as long as the page: the browser owns the loop from here on.
  auto* loop = new Loop{&runtime, &window, FrameDriver(runtime), false};
  loop->driver.setAfterFrame([loop] { loop->window->render(*loop->runtime); });
  emscripten_set_main_loop_arg(step, loop, 0, 0);
}

}  // namespace velmora::web
