// A texture filled through its lock draws every pixel as SDL's own texture of the surface does.
#include "platform/sdl/surface_texture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sdl/pattern_surface.h"

namespace velmora {
namespace {

using test::patternSurface;
using test::SurfacePtr;

// The pixels of a software renderer's frame, in the window surface's format, after `draw`.
std::vector<Uint32> frameOf(SDL_Surface* source, bool byCopy, const std::function<void(SDL_Renderer*, SDL_Texture*)>& draw) {
  // The renderer draws straight into this surface's memory, so the surface has to outlive it; the
  // pointer frees it on return, after the renderer is gone.
  SurfacePtr target(SDL_CreateRGBSurfaceWithFormat(0, 120, 90, 32, SDL_PIXELFORMAT_RGB888), &SDL_FreeSurface);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(target.get());
  SDL_SetRenderDrawColor(r, 40, 90, 200, 255);
  SDL_RenderClear(r);
  // The two ways to a texture part only here; the same `draw` then runs on either, so a differing
  // pixel comes from how the texture was filled.
  SDL_Texture* tex = byCopy ? textureOf(r, source, true) : SDL_CreateTextureFromSurface(r, source);
  // An ASSERT needs a void function, so a failed texture is only recorded here and the null checks
  // below skip its use.
  EXPECT_NE(tex, nullptr) << SDL_GetError();
  if (tex) draw(r, tex);
  // SDL may queue draw calls, so the present comes before the pixels are read; otherwise the copy
  // could be missing from them.
  SDL_RenderPresent(r);
  std::vector<Uint32> pixels(static_cast<std::size_t>(target->w) * target->h);
  // Rows are copied one by one because the pitch may be wider than the 120 * 4 bytes of pixels.
  for (int y = 0; y < target->h; ++y)
    std::memcpy(&pixels[static_cast<std::size_t>(y) * target->w], static_cast<const char*>(target->pixels) + y * target->pitch,
                static_cast<std::size_t>(target->w) * 4);
  // The texture goes first, as destroying a renderer also frees the textures made with it.
  if (tex) SDL_DestroyTexture(tex);
  SDL_DestroyRenderer(r);
  return pixels;
}

TEST(SurfaceTexture, InSoftwareItDrawsAsSdlsOwnTextureOfTheSurface) {
  struct Draw {
    std::string what;
    std::function<void(SDL_Renderer*, SDL_Texture*)> draw;
  };
  const SDL_Rect at{7, 5, 53, 31};
  const std::vector<Draw> draws{
      {"as the surface says", [&](SDL_Renderer* r, SDL_Texture* t) { SDL_RenderCopy(r, t, nullptr, &at); }},
      {"unblended",
       [&](SDL_Renderer* r, SDL_Texture* t) {
         SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
         SDL_RenderCopy(r, t, nullptr, &at);
       }},
      {"blended, tinted and faded",
       [&](SDL_Renderer* r, SDL_Texture* t) {
         SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
         SDL_SetTextureColorMod(t, 200, 140, 90);
         SDL_SetTextureAlphaMod(t, 150);
         SDL_RenderCopy(r, t, nullptr, &at);
       }},
      {"scaled, smoothly",
       [&](SDL_Renderer* r, SDL_Texture* t) {
         SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
         // Fractional edges make the result depend on filtering as well as on the stretch.
         const SDL_FRect big{3.5f, 2.25f, 80.5f, 47};
         SDL_RenderCopyF(r, t, nullptr, &big);
       }},
      {"turned and mirrored",
       [&](SDL_Renderer* r, SDL_Texture* t) {
         SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
         const SDL_FRect where{30, 25, 53, 31};
         // With no centre given, the turn is about the middle of `where`, at (56.5, 40.5).
         SDL_RenderCopyExF(r, t, nullptr, &where, 33, nullptr, SDL_FLIP_HORIZONTAL);
       }},
  };
  struct Source {
    std::string what;
    SurfacePtr surface;
  };
  std::vector<Source> sources;
  sources.push_back({"art (RGBA32)", patternSurface(SDL_PIXELFORMAT_RGBA32, false)});
  sources.push_back({"solid art", patternSurface(SDL_PIXELFORMAT_RGBA32, true)});
  sources.push_back({"a text (ARGB8888)", patternSurface(SDL_PIXELFORMAT_ARGB8888, false)});
  // Rows with room after them, as a surface laid over other memory may have.
  SurfacePtr art = patternSurface(SDL_PIXELFORMAT_RGBA32, false);
  // 53 pixels of 4 bytes take 212 bytes, so a row is 224 long. Code that ignored the pitch would
  // slip by three pixels more with each row.
  constexpr int kPaddedPitch = 53 * 4 + 12;
  std::vector<Uint8> padded(static_cast<std::size_t>(kPaddedPitch) * art->h, 0xee);
  for (int y = 0; y < art->h; ++y)
    std::memcpy(&padded[static_cast<std::size_t>(y) * kPaddedPitch], static_cast<const Uint8*>(art->pixels) + y * art->pitch,
                static_cast<std::size_t>(art->w) * 4);
  // SDL keeps the pointer and does not copy the pixels, so `padded` must stay alive and unresized
  // while this surface is drawn.
  sources.push_back({"art with padded rows", SurfacePtr(SDL_CreateRGBSurfaceWithFormatFrom(padded.data(), art->w, art->h, 32,
                                                                                             kPaddedPitch, SDL_PIXELFORMAT_RGBA32),
                                                        &SDL_FreeSurface)});
  for (const Source& s : sources)
    for (const Draw& d : draws)
      EXPECT_EQ(frameOf(s.surface.get(), true, d.draw), frameOf(s.surface.get(), false, d.draw)) << s.what << ", " << d.what;
}

TEST(SurfaceTexture, ASurfaceOfAnotherSizeOfPixelIsSdlsOwnTexture) {
  SurfacePtr rgb24(SDL_CreateRGBSurfaceWithFormat(0, 9, 4, 24, SDL_PIXELFORMAT_RGB24), &SDL_FreeSurface);
  // The fill covers pitch times height, padding included, since a row of 9 three-byte pixels is 27
  // bytes and SDL rounds that up to 28.
  std::memset(rgb24->pixels, 0x5a, static_cast<std::size_t>(rgb24->pitch) * rgb24->h);
  const auto draw = [](SDL_Renderer* r, SDL_Texture* t) { SDL_RenderCopy(r, t, nullptr, nullptr); };
  EXPECT_EQ(frameOf(rgb24.get(), true, draw), frameOf(rgb24.get(), false, draw));
}

}  // namespace
}  // namespace velmora
