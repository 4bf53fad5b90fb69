// Draws a scene's object tree with an SDL renderer, placed by the shared screen geometry.
//
// What is drawn: every placed object (screen_geometry.h), in drawing order; of each object its
// image (sprite, or a flat rectangle of its colour when the sprite name is empty), then its text,
// inside its clip. Buttons that are not interactable are drawn dimmed, with their descendants;
// the held button is drawn darker while the pointer is on it.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/object.h"
#include "platform/sdl/game_font.h"
#include "platform/sdl/svg_art.h"
#include "platform/screen_geometry.h"
#include "platform/window.h"

namespace velmora {

class SceneDrawer {
 public:
  // `font`: the font's opening, started sooner by the caller; started here when there is none.
  explicit SceneDrawer(SDL_Renderer* renderer, std::unique_ptr<FontOpening> font = nullptr);
  ~SceneDrawer();
  SceneDrawer(const SceneDrawer&) = delete;
  SceneDrawer& operator=(const SceneDrawer&) = delete;

  void setViewport(const Viewport& v) { geometry_.setViewport(v); }
  const Viewport& viewport() const { return geometry_.viewport(); }
  // Where things are: the same placement serves drawing and the window's hit test.
  const ScreenGeometry& geometry() const { return geometry_; }

  // Draws the tree under root into the design area, on a frame cleared to black. `pressed` is
  // drawn in its pressed state.
  void draw(const Object& root, const Object* pressed);
  // Call once per shown frame: unused text textures are released after a while.
  void endFrame();
  // The renderer lost its textures (device reset): everything is made again on demand.
  void dropTextures();

  // A sprite's natural size (its art's, or 64 x 64 for a sprite without art).
  Vec2 naturalSize(const std::string& sprite);
  // The width in pixels of one line of text in the game's font at a size in pixels, before any
  // shrinking to its box (0 without a font): what a text needs to fit.
  int textWidth(const std::string& value, int px);

 private:
  struct Tint {
    float r = 1, g = 1, b = 1, a = 1;
  };
  struct Raster {
    int w = 0;  // the width asked of the rasteriser: the size step it stands for
    std::size_t pixels = 0;
    SDL_Texture* tex = nullptr;  // made when first drawn in a way `kept` cannot be
    // In software, large solid art (the backgrounds) is kept as its surface, often laid over its
    // cache entry, and copied from it into the window when drawn at its size: a texture of it is
    // a second full-screen buffer of fresh memory to fault in.
    art::RasterSurface kept;
    bool opaque = false;  // every pixel solid: drawn without blending when not faded (much faster in software)
    // Every pixel the same colour (a shade stretched over the screen): drawn as a fill of it,
    // which costs a fraction of a scaled, blended copy in software.
    bool flat = false;
    Color flatColour{};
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
    SDL_Texture* tex = nullptr;  // in software, made when first drawn in a way `kept` cannot be
    SurfacePtr kept{nullptr, &SDL_FreeSurface};  // in software: copied into the window, as art
    int w = 0, h = 0;
    std::uint64_t used = 0;
  };

  void drawImage(const Object& o, const Placement& p, Tint tint);
  void drawText(const Object& o, const Placement& p, Tint tint);
  void drawLabel(std::uint64_t key, const std::string& text, float designSize, const Affine& m, Vec2 size,
                 TextAlign align, Color color, Tint tint, const Bounds& clip);
  // `slot` names what is drawn (an image or a text of one object) for the cache of turned copies;
  // 0 for none.
  void drawTexture(SDL_Texture* tex, const Affine& m, Vec2 localCentre, float w, float h, Color c, bool opaque = false,
                   std::uint64_t slot = 0);
  // A kept surface copied into the window; false when it is drawn otherwise than at its size.
  bool copyKept(SDL_Surface* kept, bool opaque, const Affine& m, Vec2 localCentre, float w, float h, Color c);
  // The texture of a kept surface, made when it is first drawn in a way a copy cannot be.
  SDL_Texture* textureOfKept(SDL_Texture*& tex, SDL_Surface* kept);
  // A turned or mirrored copy; in software from a copy turned once while the slot draws the same
  // texture at the same size and angle as in its previous frame.
  void drawTurned(SDL_Texture* tex, const SDL_FRect& dst, float angle, SDL_RendererFlip flip, std::uint64_t slot);
  void fillRect(const Affine& m, Vec2 size, Color c, const Bounds& clip);
  void setClip(const Bounds& b);
  // The frame's clear, asked for just before the first thing drawn: a solid copy over the whole
  // frame (a background at the window's size in software) leaves nothing of it to be seen.
  void clearFirst();

  Sprite& sprite(const std::string& name);
  Raster* raster(Sprite& s, float pw, float ph);
  void trimRasters();
  TextTexture* text(std::uint64_t key, const std::string& value, float wantPx, int boxPx, TextAlign align);
  SurfacePtr textSurface(const TextLook& look);
  void keepFirstTexts();
  bool ensureFont();

  SDL_Renderer* renderer_;
  ScreenGeometry geometry_;
  bool clearDue_ = false;  // nothing drawn yet in this frame
  SDL_Rect clip_{};        // the renderer's clip while drawing
  std::unique_ptr<FontOpening> fontOpening_;  // taken by the first text
  // The texts of the first frame, kept for the next launch's font thread to set ahead.
  std::vector<TextLook> firstTexts_;
  // Cache entries copied into textures this frame: unmapped after the present, not before it
  // (a full-screen entry's unmapping took 0.15 to 0.3 ms of the first frame).
  std::vector<art::RasterSurface> copiedEntries_;
  GameFont font_;                       // taken by the first text
  bool fontTried_ = false;
  SDL_Texture* white_ = nullptr;
  std::uint64_t frame_ = 1;
  std::size_t rasterPixels_ = 0;
  std::unordered_map<std::string, Sprite> sprites_;
  std::unordered_map<std::uint64_t, TextTexture> texts_;
  // SDL's software renderer turns a copy pixel by pixel in every frame; art at rest at an angle
  // (the bonus wheel waiting for its press) is turned once into a texture of its own instead.
  struct Turned {
    SDL_Texture* source = nullptr;
    float w = 0, h = 0, angle = 0;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    std::uint64_t texturesMade = 0;  // no texture made since: `source` is still the same one
    // A square as wide as the art's diagonal, so that one holds it at any angle: the slot keeps
    // it while it is drawn and turns the art into it again when it comes to rest at a new angle.
    SDL_Texture* copy = nullptr;
    int copySide = 0;
    bool turned = false;  // the copy holds the art as the key above says
    std::uint64_t used = 0;
  };
  bool software_ = false;
  std::uint64_t texturesMade_ = 0;
  std::unordered_map<std::uint64_t, Turned> turned_;
};

}  // namespace velmora
