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
// A new RGBA surface of the SVG at that width (height by aspect ratio), or nullptr.
SDL_Surface* rasterise(const std::string& svg, int width);

}  // namespace velmora::art
