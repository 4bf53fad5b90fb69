// The opacity and flatness of a raster's pixels, a row at a time.
#include "platform/sdl/raster_traits.h"

#include <cstddef>
#include <cstring>

namespace velmora::art {

RasterTraits traitsOf(SDL_Surface* s) {
  RasterTraits t;
  if (!s || s->format->BytesPerPixel != 4 || s->w <= 0 || s->h <= 0) return t;
  if (SDL_LockSurface(s) != 0) return t;
  const Uint32 amask = s->format->Amask;
  Uint32 first;
  std::memcpy(&first, s->pixels, 4);
  t.opaque = true;
  t.flat = true;
  for (int y = 0; y < s->h && (t.opaque || t.flat); ++y) {
    const Uint8* row = static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
    // Every pixel's bits and-ed together, and every difference from the first or-ed: loops the
    // compiler makes wide, where a test a pixel was not.
    Uint32 all = ~0u, differs = 0;
    for (int x = 0; x < s->w; ++x) {
      Uint32 px;
      std::memcpy(&px, row + static_cast<std::ptrdiff_t>(x) * 4, 4);
      all &= px;
      differs |= px ^ first;
    }
    t.opaque = t.opaque && (all & amask) == amask;
    t.flat = t.flat && differs == 0;
  }
  SDL_UnlockSurface(s);
  return t;
}

}  // namespace velmora::art
