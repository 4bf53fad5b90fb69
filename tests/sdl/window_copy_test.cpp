// A surface copied straight into a software window draws every pixel as a texture of it does.
#include "platform/sdl/window_copy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sdl/sdl_test_support.h"
#include "sdl/pattern_surface.h"

namespace velmora {
namespace {

using test::patternSurface;
using test::SurfacePtr;

// How the surface is drawn, and what the renderer draws under and over it.
struct Copy {
  // The cases fill these fields by position, so their order matters. A case that gives only a name
  // gets an untinted, opaque, unblended copy at (7, 5).
  std::string what;
  SDL_Rect dst{7, 5, 53, 31};
  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  // Borrowed, so the rectangle must outlive the case; null turns clipping off.
  const SDL_Rect* clip = nullptr;
};

// A software window of its own for each frame, as the game's is made.
class SoftwareWindow {
 public:
  SoftwareWindow() {
    test::useOffscreenDrivers();
    // Set before the window exists, so that its surface is not backed by an accelerated renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("copy", 0, 0, 120, 90, SDL_WINDOW_HIDDEN);
    // On failure this stays null and the constructor carries on, so a test checks renderer()
    // before it draws a frame.
    renderer_ = window_ ? SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    EXPECT_NE(renderer_, nullptr) << SDL_GetError();
  }
  ~SoftwareWindow() {
    // The renderer goes before the window it draws into, and the subsystem last, to balance the
    // constructor's init.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  SDL_Renderer* renderer() const { return renderer_; }
  SDL_Window* window() const { return window_; }

  // The frame: a clear, a band drawn under the copy, the copy by `draw`, a band blended over it.
  std::vector<Uint32> frame(const std::function<void(SDL_Renderer*)>& draw) {
    SDL_SetRenderDrawColor(renderer_, 40, 90, 200, 255);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // The copy usually spans columns 7 to 59 and rows 5 to 35, so both bands cross it. A copy made
    // out of turn would lose its place above the first or below the second, and the pixels would
    // differ.
    const SDL_Rect under{0, 10, 120, 12}, over{20, 0, 14, 90};
    SDL_SetRenderDrawColor(renderer_, 250, 200, 10, 255);
    SDL_RenderFillRect(renderer_, &under);
    draw(renderer_);
    // `draw` may leave a clip behind, which would cut the upper band and the next frame's bands
    // too.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 10, 250, 60, 120);
    SDL_RenderFillRect(renderer_, &over);
    int w = 0, h = 0;
    // Asked anew for each frame, because a test resizes the window between frames.
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    std::vector<Uint32> pixels(static_cast<std::size_t>(w) * h);
    // Read before the present, since SDL does not promise what the back buffer holds afterwards.
    EXPECT_EQ(SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4), 0) << SDL_GetError();
    SDL_RenderPresent(renderer_);
    return pixels;
  }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

// The frame with the surface copied by copyToWindow, and with a texture of it.
std::vector<Uint32> copied(SoftwareWindow& w, SDL_Surface* s, const Copy& c, bool& wasCopied) {
  return w.frame([&](SDL_Renderer* r) {
    // The clip is set inside the frame, after the lower band is drawn, so it limits the copy
    // alone.
    SDL_RenderSetClipRect(r, c.clip);
    wasCopied = copyToWindow(r, s, c.dst, c.r, c.g, c.b, c.a, c.mode);
  });
}
std::vector<Uint32> textured(SoftwareWindow& w, SDL_Surface* s, const Copy& c) {
  // A texture belongs to the renderer that made it, so it is made with this window's and drawn in
  // the same window.
  SDL_Texture* tex = SDL_CreateTextureFromSurface(w.renderer(), s);
  EXPECT_NE(tex, nullptr) << SDL_GetError();
  auto pixels = w.frame([&](SDL_Renderer* r) {
    SDL_RenderSetClipRect(r, c.clip);
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    SDL_SetTextureBlendMode(tex, c.mode);
    SDL_RenderCopy(r, tex, nullptr, &c.dst);
  });
  SDL_DestroyTexture(tex);
  return pixels;
}

TEST(WindowCopy, ItDrawsAsATextureOfTheSurfaceInTheRenderersOrder) {
  const SDL_Rect clip{12, 8, 30, 60};
  // The two cases over the edge leave 33 by 22 pixels at the top left and 30 by 20 at the bottom
  // right of the 120 by 90 window. The clip case keeps columns 12 to 41 and rows 8 to 35.
  const std::vector<Copy> copies{
      {"solid, unblended"},
      {"faded and tinted", {7, 5, 53, 31}, 200, 140, 90, 150, SDL_BLENDMODE_BLEND},
      {"blended as it comes", {7, 5, 53, 31}, 255, 255, 255, 255, SDL_BLENDMODE_BLEND},
      {"inside the renderer's clip", {7, 5, 53, 31}, 255, 255, 255, 255, SDL_BLENDMODE_NONE, &clip},
      {"partly off the window's top left", {-20, -9, 53, 31}},
      {"partly off its bottom right", {90, 70, 53, 31}, 255, 255, 255, 200, SDL_BLENDMODE_BLEND},
  };
  struct Source {
    std::string what;
    SurfacePtr surface;
  };
  std::vector<Source> sources;
  sources.push_back({"solid art (RGBA32)", patternSurface(SDL_PIXELFORMAT_RGBA32, true)});
  sources.push_back({"art with see-through pixels", patternSurface(SDL_PIXELFORMAT_RGBA32, false)});
  sources.push_back({"ARGB8888", patternSurface(SDL_PIXELFORMAT_ARGB8888, true)});
  // One window serves all the pairs, so a frame must not leave state that changes the next.
  SoftwareWindow w;
  ASSERT_NE(w.renderer(), nullptr);
  for (const Source& s : sources)
    for (const Copy& c : copies) {
      bool wasCopied = false;
      const auto direct = copied(w, s.surface.get(), c, wasCopied);
      EXPECT_TRUE(wasCopied) << s.what << ", " << c.what;
      EXPECT_EQ(direct, textured(w, s.surface.get(), c)) << s.what << ", " << c.what;
    }
}

TEST(WindowCopy, AfterTheWindowIsResizedItDrawsIntoItsNewSurface) {
  SoftwareWindow w;
  ASSERT_NE(w.renderer(), nullptr);
  SurfacePtr s = patternSurface(SDL_PIXELFORMAT_RGBA32, true);
  // This lies wholly outside the old 120 by 90 and inside the new 240 by 160, so a copy into a
  // surface of the old size would not show.
  const Copy c{"at the new size's corner", {150, 100, 53, 31}};
  // Draws once at the old size, so the renderer has already been in use when the window changes.
  w.frame([](SDL_Renderer*) {});
  SDL_SetWindowSize(w.window(), 240, 160);
  SDL_PumpEvents();
  bool wasCopied = false;
  const auto direct = copied(w, s.get(), c, wasCopied);
  EXPECT_TRUE(wasCopied);
  EXPECT_EQ(direct.size(), std::size_t{240} * 160);
  EXPECT_EQ(direct, textured(w, s.get(), c));
}

// Where the blit would not be what the renderer draws, nothing is drawn and the caller is told.
TEST(WindowCopy, ItLeavesToATextureWhatItCannotDrawAsTheRendererWould) {
  SurfacePtr s = patternSurface(SDL_PIXELFORMAT_RGBA32, true);
  struct Case {
    std::string what;
    std::function<void(SDL_Renderer*)> before;
    SDL_Rect dst;
  };
  SDL_Texture* target = nullptr;
  const std::vector<Case> cases{
      {"scaled", [](SDL_Renderer*) {}, {7, 5, 60, 31}},
      {"drawing into a texture",
       [&](SDL_Renderer* r) {
         // Made here because a texture needs this case's own renderer; `target` hands it to the
         // loop for freeing.
         target = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 64, 64);
         SDL_SetRenderTarget(r, target);
       },
       {7, 5, 53, 31}},
      {"with a viewport of its own",
       [](SDL_Renderer* r) {
         const SDL_Rect v{10, 10, 50, 50};
         SDL_RenderSetViewport(r, &v);
       },
       {7, 5, 53, 31}},
      {"scaled by the renderer", [](SDL_Renderer* r) { SDL_RenderSetScale(r, 2, 2); }, {7, 5, 53, 31}},
  };
  for (const Case& c : cases) {
    SoftwareWindow w;
    ASSERT_NE(w.renderer(), nullptr);
    // The same window without a copy is the baseline: a refused call must leave it unchanged to
    // the pixel.
    const auto nothing = w.frame([](SDL_Renderer*) {});
    // Starts true, so the test passes only if copyToWindow itself reports false.
    bool wasCopied = true;
    const auto after = w.frame([&](SDL_Renderer* r) {
      c.before(r);
      wasCopied = copyToWindow(r, s.get(), c.dst, 255, 255, 255, 255, SDL_BLENDMODE_NONE);
      // Undone before frame() goes on, because the upper band, the output size and the read-back
      // would otherwise apply to the 64 by 64 texture. The viewport and scale would likewise move
      // the band.
      SDL_SetRenderTarget(r, nullptr);
      SDL_RenderSetViewport(r, nullptr);
      SDL_RenderSetScale(r, 1, 1);
    });
    EXPECT_FALSE(wasCopied) << c.what;
    EXPECT_EQ(after, nothing) << c.what;
    // Freed while its renderer still exists, then cleared so that a later case without a target
    // does not free it again.
    if (target) SDL_DestroyTexture(target);
    target = nullptr;
  }
}

}  // namespace
}  // namespace velmora
