// The art directory, SVG sizes and rasterisation; also the plain-pixel readers of pixel_image.h.
#include "platform/sdl/svg_art.h"

#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/sdl/pixel_image.h"

#ifndef VELMORA_ART_DIR
#define VELMORA_ART_DIR "src/content/art"
#endif

namespace velmora {

namespace {
bool toPixels(SDL_Surface* s, PixelImage& out) {
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return false;
  out.width = rgba->w;
  out.height = rgba->h;
  out.pixels.resize(static_cast<std::size_t>(rgba->w) * rgba->h);
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(&out.pixels[static_cast<std::size_t>(y) * rgba->w], static_cast<const char*>(rgba->pixels) + y * rgba->pitch,
                static_cast<std::size_t>(rgba->w) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return true;
}
}  // namespace

std::string artDirectory() {
  if (const char* env = std::getenv("VELMORA_ART_DIR"); env && *env) return env;
  return VELMORA_ART_DIR;
}

bool artSize(const std::string& sprite, float& width, float& height) {
  std::string svg;
  return art::readSvg(sprite, svg) && art::svgSize(svg, width, height);
}

bool readImage(const std::string& path, PixelImage& out, std::string& error) {
  SDL_Surface* s = IMG_Load(path.c_str());
  if (!s) {
    error = "cannot read " + path + ": " + IMG_GetError();
    return false;
  }
  bool ok = toPixels(s, out);
  SDL_FreeSurface(s);
  if (!ok) error = "cannot convert " + path + ": " + SDL_GetError();
  return ok;
}

bool rasteriseArt(const std::string& sprite, int width, PixelImage& out, std::string& error) {
  std::string svg;
  if (!art::readSvg(sprite, svg)) {
    error = "no art for sprite '" + sprite + "' in " + artDirectory();
    return false;
  }
  SDL_Surface* s = art::rasterise(svg, width);
  if (!s) {
    error = "cannot rasterise '" + sprite + "': " + IMG_GetError();
    return false;
  }
  bool ok = toPixels(s, out);
  SDL_FreeSurface(s);
  if (!ok) error = "cannot convert '" + sprite + "': " + SDL_GetError();
  return ok;
}

namespace art {

bool validName(const std::string& sprite) {
  if (sprite.empty() || sprite.size() > 128) return false;
  for (char ch : sprite) {
    bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-';
    if (!ok) return false;
  }
  return true;
}

bool readSvg(const std::string& sprite, std::string& svg) {
  if (!validName(sprite)) return false;
  std::ifstream in(artDirectory() + "/" + sprite + ".svg", std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  svg = text.str();
  return !svg.empty();
}

bool svgSize(const std::string& svg, float& width, float& height) {
  auto open = svg.find("<svg");
  if (open == std::string::npos) return false;
  auto close = svg.find('>', open);
  if (close == std::string::npos) return false;
  std::string tag = svg.substr(open, close - open);
  auto attribute = [&](const char* name, float& value) {
    std::string key = std::string(" ") + name + "=";
    for (auto at = tag.find(key); at != std::string::npos; at = tag.find(key, at + 1)) {
      std::size_t v = at + key.size();
      if (v >= tag.size() || (tag[v] != '"' && tag[v] != '\'')) continue;
      value = std::strtof(tag.c_str() + v + 1, nullptr);
      return value > 0;
    }
    return false;
  };
  // Attributes may also follow a newline; normalise whitespace first.
  for (char& ch : tag)
    if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
  return attribute("width", width) && attribute("height", height);
}

SDL_Surface* rasterise(const std::string& svg, int width) {
  if (width < 1) width = 1;
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  if (!rw) return nullptr;
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, width, 0);
  SDL_RWclose(rw);
  return s;
}

}  // namespace art
}  // namespace velmora
