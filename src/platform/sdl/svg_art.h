// Reading the game's SVG art from the art directory and rasterising it with SDL2_image.
#pragma once

#include <SDL.h>

#include <string>

namespace velmora::art {

// A sprite name is a plain file stem (letters, digits, '_', '-'); anything else has no art.
bool validName(const std::string& sprite);
// Reads <art dir>/<sprite>.svg whole. False when there is no such file.
bool readSvg(const std::string& sprite, std::string& svg);
// The width and height attributes of the root <svg> element, in SVG pixels.
bool svgSize(const std::string& svg, float& width, float& height);
// A new RGBA surface of the SVG at that width (height by aspect ratio), or nullptr. Rasters of
// 512 x 512 pixels or more are kept in the raster cache and read back from it next time.
SDL_Surface* rasterise(const std::string& svg, int width);
// The raster cache's directory: VELMORA_ART_CACHE_DIR when set (empty: no cache), else
// $XDG_CACHE_HOME/velmora/art, else ~/.cache/velmora/art. It holds at most 48 MB.
std::string rasterCacheDirectory();

}  // namespace velmora::art
