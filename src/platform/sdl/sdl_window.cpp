// The SDL2 window: creation, events to the runtime's input queues, drawing, screenshots and pacing.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/runtime.h"
#include "platform/sdl/first_texts.h"
#include "platform/sdl/game_font.h"
#include "platform/sdl/gpu_frame_limit.h"
#include "platform/sdl/late_library.h"
#include "platform/sdl/mixer_audio.h"
#include "platform/sdl/scene_drawer.h"
#include "platform/sdl/sdl_libraries.h"
#include "platform/sdl/svg_art.h"
#include "platform/window.h"

namespace velmora {

namespace {

std::string noDisplay(const std::string& why) {
  return "no display available (SDL: " + why + "); run headless with: velmora --headless --script FILE";
}

// Keys the game plays with; they reach the runtime as key events, down and up.
std::optional<Key> playKey(SDL_Keycode k) {
  switch (k) {
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_m: return Key::M;
    default: return std::nullopt;
  }
}

bool isBackKey(const SDL_Keysym& k) {
  return k.sym == SDLK_ESCAPE || k.sym == SDLK_AC_BACK || k.scancode == SDL_SCANCODE_AC_BACK;
}

class SdlWindow final : public Window {
 public:
  SdlWindow(SDL_Window* window, SDL_Renderer* renderer, std::unique_ptr<FontOpening> font)
      : window_(window), renderer_(renderer), drawer_(std::make_unique<SceneDrawer>(renderer, std::move(font))),
        audio_(std::make_shared<MixerAudio>()) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
      rendererName_ = info.name ? info.name : "unknown";
      vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    frameLimit_ = std::make_unique<GpuFrameLimit>(rendererName_);
    lastCall_ = frameStart_ = SDL_GetPerformanceCounter();
    updateLayout();
  }

  ~SdlWindow() override {
    frameLimit_.reset();
    drawer_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  std::shared_ptr<AudioBackend> audio() override { return audio_; }

  bool pumpEvents(Runtime& runtime) override {
    updateLayout();
    watchScene(runtime);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT: closed_ = true; break;
        case SDL_WINDOWEVENT: windowEvent(runtime, e.window); break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            pointerDown(runtime, windowToPixel(e.button.x, e.button.y));
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && !finger_) pointerUp(runtime);
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which != SDL_TOUCH_MOUSEID && !finger_) pointer_ = windowToPixel(e.motion.x, e.motion.y);
          break;
        // Touches come as fingers (the mouse events SDL copies from them are skipped above). One
        // finger at a time presses: the runtime has one pointer.
        case SDL_FINGERDOWN:
          if (!held_) {
            finger_ = true;
            fingerId_ = e.tfinger.fingerId;
            pointerDown(runtime, fingerToPixel(e.tfinger.x, e.tfinger.y));
          }
          break;
        case SDL_FINGERMOTION:
          if (finger_ && e.tfinger.fingerId == fingerId_) pointer_ = fingerToPixel(e.tfinger.x, e.tfinger.y);
          break;
        case SDL_FINGERUP:
          if (finger_ && e.tfinger.fingerId == fingerId_) {
            finger_ = false;
            pointerUp(runtime);
          }
          break;
        case SDL_KEYDOWN:
          if (e.key.repeat) break;
          if (e.key.keysym.sym == SDLK_F11) {
            toggleFullscreen();
          } else if (isBackKey(e.key.keysym)) {
            runtime.queueBackKey();
          } else if (auto k = playKey(e.key.keysym.sym)) {
            runtime.queueKey(KeyEvent{*k, true});
          }
          break;
        case SDL_KEYUP:
          if (auto k = playKey(e.key.keysym.sym)) runtime.queueKey(KeyEvent{*k, false});
          break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET: drawer_->dropTextures(); break;
        case SDL_APP_WILLENTERBACKGROUND: visible_ = false; break;
        case SDL_APP_DIDENTERFOREGROUND: visible_ = true; break;
        default: break;
      }
    }
    return !closed_;
  }

  void render(Runtime& runtime) override {
    lastRuntime_ = &runtime;
    if (!visible_) return;
    drawFrame(runtime);
    SDL_RenderPresent(renderer_);
    frameLimit_->afterPresent();
    drawer_->endFrame();
    // Sound is opened once the first frame shows, unless a sound was due before.
    if (!audioOpened_) {
      audioOpened_ = true;
      late::prefetch(kImageLibraryFile);
      audio_->open();
    }
  }

  bool savePng(const std::string& path, std::string& error) override {
    if (!lastRuntime_) {
      error = "cannot save " + path + ": nothing has been drawn yet";
      return false;
    }
    // Drawn again rather than read back after presenting, where the back buffer is undefined.
    drawFrame(*lastRuntime_);
    int w = outputWidth(), h = outputHeight();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    if (!s) {
      error = std::string("cannot save ") + path + ": " + SDL_GetError();
      return false;
    }
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, s->pixels, s->pitch) == 0;
    if (!ok) error = std::string("cannot read the frame: ") + SDL_GetError();
    std::string why;
    const ImageLibrary* images = ok ? ImageLibrary::get(why) : nullptr;
    if (ok && !images) {
      ok = false;
      error = "cannot save " + path + ": " + why;
    } else if (ok && images->savePng(s, path.c_str()) != 0) {
      ok = false;
      error = "cannot save " + path + ": " + SDL_GetError();
    }
    SDL_FreeSurface(s);
    return ok;
  }

  double frameSeconds() override {
    Uint64 now = SDL_GetPerformanceCounter();
    double dt = static_cast<double>(now - lastCall_) / static_cast<double>(SDL_GetPerformanceFrequency());
    lastCall_ = now;
    return std::clamp(dt, 0.0, 0.1);
  }

  void waitFrame() override {
    if (!visible_) {
      SDL_WaitEventTimeout(nullptr, 100);  // minimised or hidden: sleep until something happens
    } else {
      // Vertical sync paces the present; the cap covers displays (and drivers) without it.
      double minimum = vsync_ ? 1.0 / 240 : 1.0 / 60;
      double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - frameStart_) /
                       static_cast<double>(SDL_GetPerformanceFrequency());
      if (elapsed < minimum) SDL_Delay(static_cast<Uint32>((minimum - elapsed) * 1000));
    }
    frameStart_ = SDL_GetPerformanceCounter();
  }

  int outputWidth() const override { return drawer_->viewport().outW; }
  int outputHeight() const override { return drawer_->viewport().outH; }

  Vec2 designToPixel(Vec2 design) const override { return drawer_->viewport().toPixels().apply(design); }

  bool pixelToDesign(Vec2 pixel, Vec2& design) const override {
    const Viewport& v = drawer_->viewport();
    if (!v.area().contains(pixel)) return false;
    Affine inv;
    if (!v.toPixels().invert(inv)) return false;
    design = inv.apply(pixel);
    return true;
  }

  const ScreenGeometry& geometry() const override { return drawer_->geometry(); }

  std::string rendererName() const override { return rendererName_; }

 private:
  void toggleFullscreen() {
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    updateLayout();
  }

  void updateLayout() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0) drawer_->setViewport(Viewport::fit(w, h));
  }

  // A sound stops when its object leaves the scene (Scene::detach); when a whole scene ends, its
  // sounds end with it here.
  void watchScene(Runtime& runtime) {
    Scene* scene = runtime.scene();
    if (watching_ && sceneRoot_.expired()) audio_->stopAll();
    watching_ = scene != nullptr;
    if (scene) sceneRoot_ = scene->root().weak_from_this();
  }

  void windowEvent(Runtime& runtime, const SDL_WindowEvent& w) {
    switch (w.event) {
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (!focused_) runtime.queueFocus(true);
        focused_ = true;
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        if (focused_) runtime.queueFocus(false);
        focused_ = false;
        break;
      case SDL_WINDOWEVENT_MINIMIZED:
      case SDL_WINDOWEVENT_HIDDEN: visible_ = false; break;
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
      case SDL_WINDOWEVENT_EXPOSED: visible_ = true; break;
      case SDL_WINDOWEVENT_SIZE_CHANGED: updateLayout(); break;
      default: break;
    }
  }

  Vec2 windowToPixel(int x, int y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const Viewport& v = drawer_->viewport();
    float sx = ww > 0 ? static_cast<float>(v.outW) / ww : 1, sy = wh > 0 ? static_cast<float>(v.outH) / wh : 1;
    return {(x + 0.5f) * sx, (y + 0.5f) * sy};
  }
  Vec2 fingerToPixel(float x, float y) const {
    const Viewport& v = drawer_->viewport();
    return {x * v.outW, y * v.outH};
  }

  void pointerDown(Runtime& runtime, Vec2 p) {
    if (held_) return;
    held_ = true;
    pointer_ = p;
    pressed_.reset();
    if (Object* b = buttonAt(runtime, p)) {
      runtime.queuePointerDown(*b);
      pressed_ = b->weak_from_this();
    }
  }

  // The release goes to the button that took the press, wherever the pointer is by then, so a
  // long press ends when the finger lifts.
  void pointerUp(Runtime& runtime) {
    if (!held_) return;
    held_ = false;
    if (ObjectPtr b = pressed_.lock()) runtime.queuePointerUp(*b);
    pressed_.reset();
  }

  void drawFrame(Runtime& runtime) {
    updateLayout();
    Scene* scene = runtime.scene();
    if (!scene) {
      SDL_RenderSetClipRect(renderer_, nullptr);
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);
      return;
    }
    const Object* shownPressed = nullptr;
    if (ObjectPtr b = pressed_.lock(); b && held_ && geometry().buttonAt(scene->root(), pointer_) == b.get())
      shownPressed = b.get();
    drawer_->draw(scene->root(), shownPressed);
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  std::unique_ptr<SceneDrawer> drawer_;
  std::unique_ptr<GpuFrameLimit> frameLimit_;
  std::shared_ptr<MixerAudio> audio_;
  std::string rendererName_ = "unknown";
  bool vsync_ = false;
  bool visible_ = true;
  bool focused_ = true;  // a game starts in front; the system's first "gained" repeats that
  bool closed_ = false;
  bool audioOpened_ = false;
  bool held_ = false;
  bool finger_ = false;
  SDL_FingerID fingerId_ = 0;
  Vec2 pointer_;
  ObjectRef pressed_;
  bool watching_ = false;
  ObjectRef sceneRoot_;
  Runtime* lastRuntime_ = nullptr;
  Uint64 lastCall_ = 0, frameStart_ = 0;
};

}  // namespace

std::unique_ptr<Window> createWindow(const WindowOptions& options, std::string& error) {
  SDL_SetMainReady();
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = noDisplay(SDL_GetError());
    return nullptr;
  }
  // SDL falls back to its offscreen driver when nothing else starts; only take it when asked.
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const char* driver = SDL_GetCurrentVideoDriver();
  if ((!asked || !*asked) && driver &&
      (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy") || !std::strcmp(driver, "evdev"))) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error = noDisplay(std::string("only the '") + driver + "' video driver started");
    return nullptr;
  }
  int w = options.width > 0 ? std::clamp(options.width, 160, 16384) : 1280;
  int h = options.height > 0 ? std::clamp(options.height, 90, 16384) : 720;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  const char* rendererEnv = std::getenv("VELMORA_RENDERER");
  bool software = options.softwareRenderer || (rendererEnv && !std::strcmp(rendererEnv, "software"));
  SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window) {
    error = noDisplay(SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_SetWindowMinimumSize(window, 320, 180);
  if (options.onWindowOpen) options.onWindowOpen();
  // The texts' library loads on a thread of its own while the renderer starts (sooner, it would
  // hold up SDL's own loading of its video back end), and the font opens and the last first
  // frame's texts are set on a second, and the raster cache entries of the last first frame are
  // mapped on a third; all start before any library opens. The art's library
  // waits for the first frame, which reads its pictures from the raster cache: opening beside
  // them, its 8 ms held the texts' library up (libraries open one at a time).
  std::unique_ptr<FontOpening> font;
  {
    const late::HeldOpenings held;
    late::prefetch(kFontLibraryFile);
    font = std::make_unique<FontOpening>(firstTextsPath());
    art::mapFirstEntriesAhead();
  }
  SDL_Renderer* renderer = nullptr;
  if (!software) {
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  }
  if (software) {
    // Truly in software: SDL would otherwise present the frame through a GPU texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    error = std::string("cannot create a renderer (SDL: ") + SDL_GetError() + ")";
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  return std::make_unique<SdlWindow>(window, renderer, std::move(font));
}

}  // namespace velmora
