// Posting synthetic SDL events: the same path real input takes into Window::pumpEvents.
#include "platform/sdl/event_injection.h"

#include <SDL.h>

#include <cstring>

namespace velmora::inject {

namespace {
// Builds SDL events by hand and pushes them onto SDL's own queue, where the next poll finds them
// among device input. An event is zeroed first, so fields left unset read as 0, then filled in for
// its kind and given to post(), which stamps the time. SDL copies the event as it is pushed, so
// the local variable may go out of scope at once.
void post(SDL_Event& e) {
  e.common.timestamp = SDL_GetTicks();
  SDL_PushEvent(&e);
}
}  // namespace

void mouseButton(bool down, int x, int y) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  // Zero marks an ordinary mouse; SDL gives mouse events it makes from touches the id
  // SDL_TOUCH_MOUSEID instead.
  e.button.which = 0;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  post(e);
}

void mouseMotion(int x, int y) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  post(e);
}

void finger(bool down, long long id, float x, float y) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
  // SDL tells fingers apart by this id, so a release needs the same id as its press.
  e.tfinger.fingerId = static_cast<SDL_FingerID>(id);
  e.tfinger.x = x;
  e.tfinger.y = y;
  e.tfinger.pressure = down ? 1.0f : 0.0f;
  post(e);
}

// An unknown name returns false before an event is built, so nothing is queued for it.
bool key(const std::string& name, bool down, bool repeat) {
  SDL_Keycode sym = SDLK_UNKNOWN;
  SDL_Scancode sc = SDL_SCANCODE_UNKNOWN;
  if (name == "space") sym = SDLK_SPACE, sc = SDL_SCANCODE_SPACE;
  else if (name == "left") sym = SDLK_LEFT, sc = SDL_SCANCODE_LEFT;
  else if (name == "right") sym = SDLK_RIGHT, sc = SDL_SCANCODE_RIGHT;
  else if (name == "up") sym = SDLK_UP, sc = SDL_SCANCODE_UP;
  else if (name == "down") sym = SDLK_DOWN, sc = SDL_SCANCODE_DOWN;
  else if (name == "enter") sym = SDLK_RETURN, sc = SDL_SCANCODE_RETURN;
  else if (name == "escape") sym = SDLK_ESCAPE, sc = SDL_SCANCODE_ESCAPE;
  else if (name == "back") sym = SDLK_AC_BACK, sc = SDL_SCANCODE_AC_BACK;
  else if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
    // SDL's letter keycodes are the lower-case ASCII values and its letter scancodes run in
    // alphabetical order: "c" gives 'c' and SDL_SCANCODE_A + 2.
    sym = name[0];
    sc = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (name[0] - 'a'));
  } else {
    return false;
  }
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = sc;
  post(e);
  return true;
}

namespace {
void windowEvent(Uint8 which) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_WINDOWEVENT;
  e.window.event = which;
  post(e);
}
}  // namespace

void focus(bool gained) { windowEvent(gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST); }
void minimised(bool m) { windowEvent(m ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED); }

void quit() {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_QUIT;
  post(e);
}

}  // namespace velmora::inject
