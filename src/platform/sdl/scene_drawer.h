// Draws a scene's object tree with an SDL renderer, and answers which button lies under a pixel.
//
// What is drawn: every object shown in the hierarchy, in tree order (later siblings on top); of
// each object its image (sprite, or a flat rectangle of its colour when the sprite name is
// empty), then its text. An object that clips its children limits its descendants to its own
// rectangle (nested clips intersect). Buttons that are not interactable are drawn dimmed, with
// their descendants; the held button is drawn darker while the pointer is on it.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/object.h"
#include "platform/sdl/affine.h"
#include "platform/window.h"

namespace velmora {

class SceneDrawer {
 public:
  explicit SceneDrawer(SDL_Renderer* renderer);
  ~SceneDrawer();
  SceneDrawer(const SceneDrawer&) = delete;
  SceneDrawer& operator=(const SceneDrawer&) = delete;

  void setViewport(const Viewport& v) { view_ = v; }
  const Viewport& viewport() const { return view_; }

  // Draws the tree under root into the design area. `pressed` is drawn in its pressed state.
  void draw(const Object& root, const Object* pressed);
  // Call once per shown frame: unused text textures are released after a while.
  void endFrame();
  // The renderer lost its textures (device reset): everything is made again on demand.
  void dropTextures();

  Object* buttonAt(Object& root, Vec2 pixel);
  bool pixelRect(const Object& o, PixelRect& out);
  // The size an object is drawn and hit at: its own, else its sprite's natural size.
  Vec2 effectiveSize(const Object& o);

 private:
  struct Tint {
    float r = 1, g = 1, b = 1, a = 1;
  };
  struct Raster {
    int w = 0;  // the width asked of the rasteriser: the size step it stands for
    std::size_t pixels = 0;
    SDL_Texture* tex = nullptr;
    bool opaque = false;  // every pixel solid: drawn without blending when not faded (much faster in software)
    std::uint64_t used = 0;
  };
  struct Sprite {
    bool missing = true;
    std::string svg;
    float w = 0, h = 0;
    std::vector<Raster> rasters;
  };
  struct TextTexture {
    std::string value;
    int px = 0, boxPx = 0, align = 0;
    float renderedPx = 0;  // the size asked of the font before any shrinking to fit
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    std::uint64_t used = 0;
  };

  void drawNode(const Object& o, const Affine& parent, Tint tint, const Bounds& clip, const Object* pressed);
  void drawImage(const Object& o, const Affine& m, Tint tint, const Bounds& clip);
  void drawText(const Object& o, const Affine& m, Tint tint, const Bounds& clip);
  void drawLabel(std::uint64_t key, const std::string& text, float designSize, const Affine& m, Vec2 size,
                 TextAlign align, Color color, Tint tint, const Bounds& clip);
  void drawTexture(SDL_Texture* tex, const Affine& m, Vec2 localCentre, float w, float h, Color c, bool opaque = false);
  void fillRect(const Affine& m, Vec2 size, Color c, const Bounds& clip);
  void hitNode(Object& o, const Affine& parent, const Bounds& clip, Vec2 p, Object*& hit);
  void setClip(const Bounds& b);

  Sprite& sprite(const std::string& name);
  Raster* raster(Sprite& s, float pw, float ph);
  void trimRasters();
  TextTexture* text(std::uint64_t key, const std::string& value, float wantPx, int boxPx, TextAlign align);
  bool ensureFont();

  SDL_Renderer* renderer_;
  Viewport view_;
  TTF_Font* font_ = nullptr;
  bool fontTried_ = false;
  bool ttf_ = false;
  SDL_Texture* white_ = nullptr;
  std::uint64_t frame_ = 1;
  std::size_t rasterPixels_ = 0;
  std::unordered_map<std::string, Sprite> sprites_;
  std::unordered_map<std::uint64_t, TextTexture> texts_;
};

}  // namespace velmora
