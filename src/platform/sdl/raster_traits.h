// What the drawer needs to know of a raster's pixels: whether all are solid, whether all are alike.
#pragma once

#include <SDL.h>

namespace velmora::art {

// Found once when a raster is made and kept in its raster cache entry, so that a raster read
// back needs no pass over its pixels.
struct RasterTraits {
  bool opaque = false;  // every pixel solid: drawn without blending when not faded
  bool flat = false;    // every pixel the same colour (its first pixel's): drawn as a fill
  friend bool operator==(const RasterTraits&, const RasterTraits&) = default;
};

// One pass over the pixels of a surface of 4 bytes a pixel (other surfaces have neither trait).
RasterTraits traitsOf(SDL_Surface* s);

}  // namespace velmora::art
