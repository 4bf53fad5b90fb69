// A small surface of a pattern that tells its pixels apart, for the tests that copy surfaces.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <memory>

namespace velmora::test {

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// 53 x 31 (rows of an odd width, so that neither of two pitches is the other's by chance), each
// pixel of its own colour; see-through in steps unless `solid`.
inline SurfacePtr patternSurface(Uint32 format, bool solid) {
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 53, 31, 32, format), &SDL_FreeSurface);
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      const auto a = static_cast<Uint8>(solid ? 255 : (x * 5 + y * 3) % 256);
      static_cast<Uint32*>(s->pixels)[static_cast<std::size_t>(y) * (s->pitch / 4) + x] =
          SDL_MapRGBA(s->format, static_cast<Uint8>(x * 4), static_cast<Uint8>(y * 8), static_cast<Uint8>(x ^ y), a);
    }
  return s;
}

}  // namespace velmora::test
