// Pictures as plain pixels, for tests and tools that check what the window drew or what the art holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

struct PixelImage {
  int width = 0, height = 0;
  std::vector<Rgba> pixels;  // rows top to bottom
  Rgba at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Reads a PNG (or any format SDL2_image reads). False with a one-line error.
bool readImage(const std::string& path, PixelImage& out, std::string& error);

// The directory the art is read from: $VELMORA_ART_DIR when set, else the source tree's
// src/content/art compiled into the back end.
std::string artDirectory();

// The natural size of a sprite's SVG (its width and height attributes). False when the sprite
// has no art, its name is not a plain file name, or the size is missing.
bool artSize(const std::string& sprite, float& width, float& height);

// Rasterises a sprite's SVG at a width in pixels (its height follows the aspect ratio).
bool rasteriseArt(const std::string& sprite, int width, PixelImage& out, std::string& error);

}  // namespace velmora
