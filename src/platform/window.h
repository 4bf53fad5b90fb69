// The window back end as the app sees it: a window that draws the runtime's scene and feeds it input.
//
// Nothing here names SDL; the only implementation lives in platform/sdl/ and is linked when the
// build finds SDL2 (VELMORA_HAVE_SDL). Coordinates:
// - design units: 1280 x 720, origin at the centre, y up (what scenes are laid out in);
// - pixels: the renderer's output pixels, y down, origin top left, exactly the pixels of a saved
//   PNG. They equal window coordinates except on high-DPI screens, where they are finer.
// The design area is scaled to fit the window and centred; the bars beside it stay black.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/math.h"
#include "platform/screen_geometry.h"

namespace velmora {

class Object;
class Runtime;

struct WindowOptions {
  bool fullscreen = false;
  int width = 1280, height = 720;
  std::string title = "Velmora";
  // Forces SDL's software renderer (tests, benchmarks); otherwise an accelerated renderer is
  // used where one exists. The environment variable VELMORA_RENDERER=software does the same.
  bool softwareRenderer = false;
  // Called once the window exists, before its renderer is made (tens of milliseconds under
  // OpenGL): the game opens its profile meanwhile. Not called when there is no display.
  std::function<void()> onWindowOpen;
};

// An axis-aligned rectangle in pixels.
struct PixelRect {
  float x = 0, y = 0, w = 0, h = 0;
};

class Window {
 public:
  virtual ~Window();

  // The window's sound output; give it to the runtime (RuntimeParts::audio). Without an audio
  // device it plays silently (one line on standard error says so).
  virtual std::shared_ptr<AudioBackend> audio() = 0;

  // Moves the window's events into the runtime's input queues (pointer, back key, keys, focus).
  // Returns false once the user has closed the window.
  virtual bool pumpEvents(Runtime& runtime) = 0;
  // Draws the current scene and shows it.
  virtual void render(Runtime& runtime) = 0;
  // Saves the frame last rendered as a PNG of outputSize(). False with a one-line error.
  virtual bool savePng(const std::string& path, std::string& error) = 0;

  // Real seconds since the previous call (the first call: since the window opened), capped at
  // 0.1 so that a stall does not jump the game ahead.
  virtual double frameSeconds() = 0;
  // Paces the loop: returns when the next frame is due. Vertical sync does most of the work where
  // present; a sleep caps the rate otherwise, and a hidden or minimised window waits on events.
  virtual void waitFrame() = 0;

  // Geometry, for tests and the script runner's screenshots.
  virtual int outputWidth() const = 0;
  virtual int outputHeight() const = 0;
  virtual Vec2 designToPixel(Vec2 design) const = 0;
  // False when the pixel lies in the bars outside the design area.
  virtual bool pixelToDesign(Vec2 pixel, Vec2& design) const = 0;
  // Where the window draws things and takes presses (its viewport, the art's natural sizes).
  virtual const ScreenGeometry& geometry() const = 0;
  // The on-screen bounds of an object's size rectangle (its world transform applied, clips not);
  // false when the object is not placed or has no size.
  bool pixelRect(const Object& object, PixelRect& out) const;
  // The button a press at this pixel would reach (ScreenGeometry::buttonAt); nullptr when none.
  Object* buttonAt(Runtime& runtime, Vec2 pixel) const;

  // "software", "opengl", ... : the renderer in use (benchmarks report it).
  virtual std::string rendererName() const = 0;
};

// Opens the window. Without a display (and with no SDL_VIDEODRIVER asking for one, such as
// "offscreen"), returns nullptr and a one-line error that says how to run headless.
std::unique_ptr<Window> createWindow(const WindowOptions& options, std::string& error);

// Plays until the runtime quits or the window is closed: events, one frame, draw, pace.
// Returns 0.
int runWindowLoop(Runtime& runtime, Window& window);

}  // namespace velmora
