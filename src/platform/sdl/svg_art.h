// Reading the game's SVG art from the art directory and rasterising it with SDL2_image.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <string>
#include <utility>

#include "platform/sdl/raster_traits.h"

namespace velmora::art {

// A sprite name is a plain file stem (letters, digits, '_', '-'); anything else has no art.
bool validName(const std::string& sprite);
// Reads <art dir>/<sprite>.svg whole. False when there is no such file.
bool readSvg(const std::string& sprite, std::string& svg);
// The width and height attributes of the root <svg> element, in SVG pixels.
bool svgSize(const std::string& svg, float& width, float& height);
// A raster's surface, owned, with its traits: made by the rasteriser, or laid over a raster
// cache entry mapped from its file (no copy of its pixels until they go to a texture). Empty when
// there is none.
class RasterSurface {
 public:
  RasterSurface() = default;
  RasterSurface(SDL_Surface* made, RasterTraits traits) : surface_(made), traits_(traits) {}
  RasterSurface(SDL_Surface* over, RasterTraits traits, void* mapping, std::size_t bytes)
      : surface_(over), traits_(traits), mapping_(mapping), bytes_(bytes) {}
  RasterSurface(RasterSurface&& other) noexcept { *this = std::move(other); }
  RasterSurface& operator=(RasterSurface&& other) noexcept;
  RasterSurface(const RasterSurface&) = delete;
  RasterSurface& operator=(const RasterSurface&) = delete;
  ~RasterSurface() { release(); }

  SDL_Surface* get() const { return surface_; }
  const RasterTraits& traits() const { return traits_; }
  explicit operator bool() const { return surface_ != nullptr; }
  // Laid over a cache entry's mapping (given back when this goes).
  bool mapped() const { return mapping_ != nullptr; }

 private:
  void release();
  SDL_Surface* surface_ = nullptr;
  RasterTraits traits_;
  void* mapping_ = nullptr;
  std::size_t bytes_ = 0;
};

// An RGBA surface of the SVG at that width (height by aspect ratio), or an empty one. Rasters of
// 128 x 128 pixels or more are kept in the raster cache and read back from it next time.
RasterSurface rasterise(const std::string& svg, int width);
// The entries of the cache the last launch's first frame read, mapped on a thread of their own
// from now on; and from now on the entries this first frame reads are noted. Once a window.
void mapFirstEntriesAhead();
// After the first frame: what was mapped and not read goes, and the list is written again if
// this frame read other entries than it named.
void keepFirstEntries();

// The raster cache's directory: VELMORA_ART_CACHE_DIR when set (empty: no cache), else
// $XDG_CACHE_HOME/velmora/art, else ~/.cache/velmora/art. It holds at most 48 MB.
std::string rasterCacheDirectory();

}  // namespace velmora::art
