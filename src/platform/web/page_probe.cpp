// The page's read-only probes of the scene (see page_probe.h).
#include "platform/web/page_probe.h"

#include <emscripten.h>

#include <string>

#include "platform/runtime.h"
#include "platform/window.h"

namespace velmora::web {

namespace {
Runtime* watched = nullptr;
Window* window = nullptr;
double frames = 0;
std::string answer;  // the last answer, alive until the next call copies it out

Object* find(const char* path) {
  Scene* scene = watched ? watched->scene() : nullptr;
  return scene && path ? scene->find(path) : nullptr;
}
}  // namespace

void watch(Runtime& runtime, Window& w) {
  watched = &runtime;
  window = &w;
}

void countFrame() { ++frames; }

}  // namespace velmora::web

using namespace velmora;

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* velmora_locate(const char* path) {
  web::answer.clear();
  PixelRect r;
  if (Object* o = web::find(path); o && web::window && web::window->pixelRect(*o, r)) {
    web::answer = std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.w) + " " + std::to_string(r.h);
  }
  return web::answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* velmora_text(const char* path) {
  Object* o = web::find(path);
  web::answer = o && o->hasText() ? o->text().value : "";
  return web::answer.c_str();
}

// Pressable as a finger meets it: interactable, and the topmost button at the centre of where
// it is drawn (a screen over it, such as an advertisement, takes the press instead).
EMSCRIPTEN_KEEPALIVE const char* velmora_pressable(const char* path) {
  Object* o = web::find(path);
  if (!o || !o->hasButton() || !o->button().interactable || !o->shownInHierarchy() || !web::window) return "0";
  auto drawn = web::window->geometry().drawnBounds(*o);
  if (!drawn) return "0";
  Vec2 centre{(drawn->x0 + drawn->x1) / 2, (drawn->y0 + drawn->y1) / 2};
  return web::window->buttonAt(*web::watched, centre) == o ? "1" : "0";
}

EMSCRIPTEN_KEEPALIVE const char* velmora_scene() {
  Scene* scene = web::watched ? web::watched->scene() : nullptr;
  web::answer = scene ? scene->name() : "";
  return web::answer.c_str();
}

EMSCRIPTEN_KEEPALIVE double velmora_frames() { return web::frames; }
}
