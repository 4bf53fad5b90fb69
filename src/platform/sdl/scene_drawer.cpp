// The scene renderer: transforms, clipping, sprite rasters and text textures, and hit-testing.
#include "platform/sdl/scene_drawer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "platform/sdl/pixel_image.h"
#include "platform/sdl/sdl_libraries.h"
#include "platform/sdl/surface_texture.h"
#include "platform/sdl/svg_art.h"
#include "platform/sdl/window_copy.h"

namespace velmora {

namespace {

constexpr float kPi = 3.14159265358979f;
// Budget for rasterised sprites before the least recently drawn go (about 190 MB of RGBA).
constexpr std::size_t kRasterPixelBudget = 48u * 1024 * 1024;
constexpr int kMaxRaster = 4096;
constexpr int kMaxTextPx = 400;
// A text texture not drawn for this many frames is released (its object has most likely gone).
constexpr std::uint64_t kTextIdleFrames = 300;
constexpr float kMissingLabelSize = 12;
constexpr float kMaxDrawnUpright = 32768, kMaxDrawnRotated = 8192;
// The largest turned copy kept (16 MB): larger art is turned in every frame, as it comes.
constexpr int kMaxTurnedCopy = 2048;
// Solid art of at least this many pixels is kept as its surface in software (see Raster::kept).
constexpr std::size_t kKeptPixels = 512 * 512;

Uint8 to255(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

Color times(Color c, float r, float g, float b, float a) { return {c.r * r, c.g * g, c.b * b, c.a * a}; }

// A stable colour per missing sprite name, so two missing sprites are told apart at a glance.
Color nameColour(const std::string& name) {
  std::uint32_t h = 2166136261u;
  for (unsigned char ch : name) h = (h ^ ch) * 16777619u;
  float hue = static_cast<float>(h % 360) / 60.0f, s = 0.55f, v = 0.85f;
  float c = v * s, x = c * (1 - std::fabs(std::fmod(hue, 2.0f) - 1)), m = v - c;
  float r = 0, g = 0, b = 0;
  switch (static_cast<int>(hue)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  return {r + m, g + m, b + m, 1};
}

// Screen angle (degrees clockwise) of a transform to pixels, and whether it mirrors.
float screenAngle(const Affine& m) { return std::atan2(m.c, -m.d) * 180.0f / kPi; }
bool mirrors(const Affine& m) { return m.determinant() > 0; }  // pixels are y-down: unmirrored is negative
bool upright(float angle) { return std::fabs(angle) < 0.01f; }

// Where a texture of w x h is copied, centred on `centre`: sizes within a twentieth of a whole
// pixel (text, sprites at their raster size) land on whole pixels, crisp.
SDL_FRect copyRect(Vec2 centre, float w, float h) {
  SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
  if (std::fabs(w - std::round(w)) < 0.05f && std::fabs(h - std::round(h)) < 0.05f) {
    dst.w = std::round(w);
    dst.h = std::round(h);
    dst.x = std::round(dst.x);
    dst.y = std::round(dst.y);
  }
  return dst;
}

// Rotated copies have transparent corners, so only upright ones may skip blending.
SDL_BlendMode blendOf(bool opaque, Uint8 alpha, float angle) {
  return opaque && alpha == 255 && upright(angle) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
}

void warnOnce(const std::string& line) {
  static std::unordered_set<std::string> said;
  if (said.insert(line).second) std::fprintf(stderr, "velmora: %s\n", line.c_str());
}

// The colour of a raster's first pixel: all of a flat raster's.
Color firstColourOf(SDL_Surface* s) {
  if (SDL_LockSurface(s) != 0) return {};
  Uint32 first;
  std::memcpy(&first, s->pixels, 4);
  SDL_UnlockSurface(s);
  Uint8 r, g, b, a;
  SDL_GetRGBA(first, s->format, &r, &g, &b, &a);
  return Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

bool hasOperations(const ButtonWidget& b) { return !b.onClick.empty() || !b.onPointerDown.empty() || !b.onPointerUp.empty(); }

}  // namespace

SceneDrawer::SceneDrawer(SDL_Renderer* renderer, std::unique_ptr<FontOpening> font)
    : renderer_(renderer),
      geometry_(Viewport{}, [this](const std::string& sprite) { return naturalSize(sprite); }),
      fontOpening_(font ? std::move(font) : std::make_unique<FontOpening>(firstTextsPath())) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info{};
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) &&
              (info.flags & SDL_RENDERER_TARGETTEXTURE);
  white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
  if (white_) {
    const Uint32 px = 0xffffffffu;
    SDL_UpdateTexture(white_, nullptr, &px, 4);
    SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
  }
}

SceneDrawer::~SceneDrawer() {
  dropTextures();
  if (white_) SDL_DestroyTexture(white_);
  closeGameFont(font_);
}

void SceneDrawer::dropTextures() {
  for (auto& [name, s] : sprites_)
    for (auto& r : s.rasters)
      if (r.tex) SDL_DestroyTexture(r.tex);
  sprites_.clear();
  rasterPixels_ = 0;
  for (auto& [key, t] : texts_)
    if (t.tex) SDL_DestroyTexture(t.tex);
  texts_.clear();
  for (auto& [slot, t] : turned_)
    if (t.copy) SDL_DestroyTexture(t.copy);
  turned_.clear();
}

bool SceneDrawer::ensureFont() {
  if (font_.font || fontTried_) return font_.font != nullptr;
  fontTried_ = true;
  font_ = fontOpening_->take();
  if (!font_.warning.empty()) warnOnce(font_.warning);
  return font_.font != nullptr;
}

void SceneDrawer::setClip(const Bounds& b) {
  clip_ = {static_cast<int>(b.x0), static_cast<int>(b.y0), static_cast<int>(b.x1 - b.x0), static_cast<int>(b.y1 - b.y0)};
  SDL_RenderSetClipRect(renderer_, &clip_);
}

void SceneDrawer::clearFirst() {
  if (!clearDue_) return;
  clearDue_ = false;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);  // the whole frame, whatever the clip
}

void SceneDrawer::draw(const Object& root, const Object* pressed) {
  clearDue_ = true;
  Bounds current = geometry_.viewport().area();
  setClip(current);
  // The tint of each open subtree: a dimmed button dims its descendants too.
  std::vector<Tint> tints{Tint{}};
  geometry_.walk(
      root,
      [&](const Object& co, const Placement& p) {
        Object& o = const_cast<Object&>(co);  // widget accessors are non-const; nothing is created (has* first)
        Tint tint = tints.back();
        if (o.hasButton()) {
          const ButtonWidget& b = o.button();
          if (!b.interactable) {
            tint = {tint.r * 0.55f, tint.g * 0.55f, tint.b * 0.55f, tint.a * 0.8f};
          } else if (&o == pressed && hasOperations(b)) {
            tint = {tint.r * 0.72f, tint.g * 0.72f, tint.b * 0.72f, tint.a};
          }
        }
        if (!(p.clip.x0 == current.x0 && p.clip.y0 == current.y0 && p.clip.x1 == current.x1 && p.clip.y1 == current.y1)) {
          current = p.clip;
          setClip(current);
        }
        if (o.hasImage()) drawImage(o, p, tint);
        if (o.hasText()) drawText(o, p, tint);
        tints.push_back(tint);
        return true;
      },
      [&](const Object&) { tints.pop_back(); });
  clearFirst();  // a frame with nothing drawn on it
  SDL_RenderSetClipRect(renderer_, nullptr);
}

void SceneDrawer::endFrame() {
  copiedEntries_.clear();
  if (frame_ == 1) {
    keepFirstTexts();
    art::keepFirstEntries();
  }
  ++frame_;
  // A turned copy not drawn in the frame just ended goes: its art has moved on or gone.
  for (auto it = turned_.begin(); it != turned_.end();) {
    if (it->second.used + 1 < frame_) {
      if (it->second.copy) SDL_DestroyTexture(it->second.copy);
      it = turned_.erase(it);
    } else {
      ++it;
    }
  }
  if (frame_ % kTextIdleFrames != 0) return;
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (it->second.used + kTextIdleFrames < frame_) {
      if (it->second.tex) SDL_DestroyTexture(it->second.tex);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

Vec2 SceneDrawer::naturalSize(const std::string& name) {
  Sprite& s = sprite(name);
  return s.missing ? Vec2{64, 64} : Vec2{s.w, s.h};
}

int SceneDrawer::textWidth(const std::string& value, int px) {
  if (value.empty() || !ensureFont()) return 0;
  font_.fonts->setFontSize(font_.font, std::clamp(px, 1, kMaxTextPx));
  int w = 0, h = 0;
  return font_.fonts->sizeUtf8(font_.font, value.c_str(), &w, &h) == 0 ? w : 0;
}

void SceneDrawer::drawImage(const Object& co, const Placement& p, Tint tint) {
  Object& o = const_cast<Object&>(co);
  const ImageWidget& im = o.image();
  const Affine& m = p.toPixels;
  const Bounds& clip = p.clip;
  Color c = times(im.color, tint.r, tint.g, tint.b, tint.a);
  if (c.a <= 0.002f) return;
  Vec2 sz = p.size;
  if (im.sprite.empty()) {
    if (sz.x > 0 && sz.y > 0) fillRect(m, sz, c, clip);
    return;
  }
  float pw = m.scaleX() * sz.x, ph = m.scaleY() * sz.y;
  if (pw < 0.5f || ph < 0.5f || boundsOf(m, sz).intersect(clip).empty()) return;
  Sprite* s = &sprite(im.sprite);
  Raster* r = s->missing ? nullptr : raster(*s, pw, ph);
  if (!r) {
    Color box = nameColour(im.sprite);
    box.a = c.a;
    fillRect(m, sz, box, clip);
    drawLabel(o.id() * 2 + 1, im.sprite, kMissingLabelSize, m, sz, TextAlign::Center, {1, 1, 1, c.a}, Tint{}, clip);
    return;
  }
  if (r->flat) {
    fillRect(m, sz, times(r->flatColour, c.r, c.g, c.b, c.a), clip);
    return;
  }
  if (r->kept && copyKept(r->kept.get(), r->opaque, m, {0, 0}, pw, ph, c)) return;
  if (SDL_Texture* tex = textureOfKept(r->tex, r->kept.get())) drawTexture(tex, m, {0, 0}, pw, ph, c, r->opaque, o.id() * 2);
}

SDL_Texture* SceneDrawer::textureOfKept(SDL_Texture*& tex, SDL_Surface* kept) {
  if (tex || !kept) return tex;
  tex = textureOf(renderer_, kept, software_);
  ++texturesMade_;
  if (tex) {
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  }
  return tex;
}

bool SceneDrawer::copyKept(SDL_Surface* kept, bool opaque, const Affine& m, Vec2 localCentre, float w, float h, Color c) {
  const float angle = screenAngle(m);
  if (!upright(angle) || mirrors(m)) return false;
  const SDL_FRect f = copyRect(m.apply(localCentre), w, h);
  // The renderer's own float-to-pixel step for a copy: truncation.
  const SDL_Rect dst{static_cast<int>(f.x), static_cast<int>(f.y), static_cast<int>(f.w), static_cast<int>(f.h)};
  const Uint8 alpha = to255(c.a);
  const SDL_BlendMode mode = blendOf(opaque, alpha, angle);
  // The first thing drawn, solid over every pixel of the frame, takes the place of its clear.
  bool covers = false;
  if (clearDue_ && mode == SDL_BLENDMODE_NONE) {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    const SDL_Rect frame{0, 0, ow, oh};
    SDL_Rect seen{};
    covers = SDL_IntersectRect(&dst, &clip_, &seen) && SDL_IntersectRect(&seen, &frame, &seen) && seen.x == 0 &&
             seen.y == 0 && seen.w == ow && seen.h == oh;
  }
  if (covers)
    clearDue_ = false;
  else
    clearFirst();
  if (copyToWindow(renderer_, kept, dst, to255(c.r), to255(c.g), to255(c.b), alpha, mode)) return true;
  if (covers) {
    clearDue_ = true;  // not copied, nothing drawn yet: the clear is still first
    clearFirst();
  }
  return false;
}

void SceneDrawer::drawText(const Object& co, const Placement& p, Tint tint) {
  Object& o = const_cast<Object&>(co);
  const TextWidget& t = o.text();
  if (t.value.empty() || t.color.a * tint.a <= 0.002f) return;
  drawLabel(o.id() * 2, t.value, t.fontSize, p.toPixels, o.size(), t.align, t.color, tint, p.clip);
}

void SceneDrawer::drawLabel(std::uint64_t key, const std::string& value, float designSize, const Affine& m, Vec2 box,
                            TextAlign align, Color color, Tint tint, const Bounds& clip) {
  float sx = m.scaleX(), sy = m.scaleY();
  if (!(sx >= 1e-4f && sy >= 1e-4f)) return;  // collapsed (or not a number)
  float want = designSize * sy;
  if (!(want >= 1)) return;  // too small to read at this size
  int boxPx = box.x > 0 ? static_cast<int>(std::floor(std::min(box.x * sx, 1e6f))) : 0;
  TextTexture* tt = text(key, value, want, boxPx, align);
  if (!tt || (!tt->tex && !tt->kept)) return;
  float f = want / tt->renderedPx;
  float dw = tt->w * f * (sx / sy), dh = tt->h * f;
  float halfLocal = dw / (2 * sx);
  float cx = 0;
  if (align == TextAlign::Left) cx = (box.x > 0 ? -box.x / 2 : 0) + halfLocal;
  if (align == TextAlign::Right) cx = (box.x > 0 ? box.x / 2 : 0) - halfLocal;
  Affine at = m * Affine{1, 0, 0, 1, cx, 0};
  if (boundsOf(at, {dw / sx, dh / sy}).intersect(clip).empty()) return;
  const Color c = times(color, tint.r, tint.g, tint.b, tint.a);
  if (tt->kept && copyKept(tt->kept.get(), false, m, {cx, 0}, dw, dh, c)) return;
  if (SDL_Texture* tex = textureOfKept(tt->tex, tt->kept.get())) drawTexture(tex, m, {cx, 0}, dw, dh, c, false, key * 2 + 1);
}

void SceneDrawer::drawTexture(SDL_Texture* tex, const Affine& m, Vec2 localCentre, float w, float h, Color c, bool opaque,
                              std::uint64_t slot) {
  clearFirst();
  Vec2 centre = m.apply(localCentre);
  float angle = screenAngle(m);
  bool mirrored = mirrors(m);
  Uint8 alpha = to255(c.a);
  SDL_SetTextureColorMod(tex, to255(c.r), to255(c.g), to255(c.b));
  SDL_SetTextureAlphaMod(tex, alpha);
  SDL_SetTextureBlendMode(tex, blendOf(opaque, alpha, angle));
  // Absurd sizes (a runaway scale) are skipped: a rotated copy in software allocates its size.
  float limit = upright(angle) ? kMaxDrawnUpright : kMaxDrawnRotated;
  if (!(w <= limit && h <= limit)) return;
  if (upright(angle) && !mirrored) {
    const SDL_FRect dst = copyRect(centre, w, h);
    SDL_RenderCopyF(renderer_, tex, nullptr, &dst);
  } else {
    drawTurned(tex, SDL_FRect{centre.x - w / 2, centre.y - h / 2, w, h}, angle, mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE,
               slot);
  }
}

void SceneDrawer::drawTurned(SDL_Texture* tex, const SDL_FRect& dst, float angle, SDL_RendererFlip flip,
                             std::uint64_t slot) {
  if (!software_ || slot == 0) {
    SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, angle, nullptr, flip);
    return;
  }
  Turned& t = turned_[slot];
  const bool same = t.source == tex && t.w == dst.w && t.h == dst.h && t.angle == angle && t.flip == flip &&
                    t.texturesMade == texturesMade_;
  t.used = frame_;
  if (!same) {
    // First drawn so, or moving: turned as before; turned into the copy if the next frame draws
    // it alike.
    t.source = tex;
    t.w = dst.w;
    t.h = dst.h;
    t.angle = angle;
    t.flip = flip;
    t.texturesMade = texturesMade_;
    t.turned = false;
    SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, angle, nullptr, flip);
    return;
  }
  const int side = static_cast<int>(std::ceil(std::hypot(dst.w, dst.h))) + 2;
  if (side > kMaxTurnedCopy) {
    SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, angle, nullptr, flip);
    return;
  }
  if (!t.turned) {
    if (t.copy && t.copySide != side) {
      SDL_DestroyTexture(t.copy);
      t.copy = nullptr;
    }
    if (!t.copy) t.copy = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, side, side);
    t.copySide = side;
    SDL_Texture* const previous = SDL_GetRenderTarget(renderer_);
    if (!t.copy || SDL_SetRenderTarget(renderer_, t.copy) != 0) {
      SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, angle, nullptr, flip);
      return;
    }
    // The art's own pixels, turned: its tint and alpha apply when the copy is drawn.
    Uint8 r, g, b, a;
    SDL_BlendMode mode;
    SDL_GetTextureColorMod(tex, &r, &g, &b);
    SDL_GetTextureAlphaMod(tex, &a);
    SDL_GetTextureBlendMode(tex, &mode);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    const SDL_FRect inside{(static_cast<float>(side) - dst.w) / 2, (static_cast<float>(side) - dst.h) / 2, dst.w, dst.h};
    SDL_RenderCopyExF(renderer_, tex, nullptr, &inside, angle, nullptr, flip);
    SDL_SetRenderTarget(renderer_, previous);
    SDL_SetTextureColorMod(tex, r, g, b);
    SDL_SetTextureAlphaMod(tex, a);
    SDL_SetTextureBlendMode(tex, mode);
    SDL_SetTextureBlendMode(t.copy, SDL_BLENDMODE_BLEND);
    t.turned = true;
  }
  const float half = static_cast<float>(side) / 2;
  const SDL_FRect at{dst.x + dst.w / 2 - half, dst.y + dst.h / 2 - half, static_cast<float>(side), static_cast<float>(side)};
  Uint8 r, g, b, a;
  SDL_GetTextureColorMod(tex, &r, &g, &b);
  SDL_GetTextureAlphaMod(tex, &a);
  SDL_SetTextureColorMod(t.copy, r, g, b);
  SDL_SetTextureAlphaMod(t.copy, a);
  SDL_RenderCopyF(renderer_, t.copy, nullptr, &at);
}

void SceneDrawer::fillRect(const Affine& m, Vec2 size, Color c, const Bounds& clip) {
  Bounds b = boundsOf(m, size);
  if (b.intersect(clip).empty()) return;
  clearFirst();
  float angle = screenAngle(m);
  if (upright(angle) || std::fabs(std::fabs(angle) - 180) < 0.01f || !white_) {
    SDL_SetRenderDrawColor(renderer_, to255(c.r), to255(c.g), to255(c.b), to255(c.a));
    SDL_FRect r{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
    SDL_RenderFillRectF(renderer_, &r);
    return;
  }
  drawTexture(white_, m, {0, 0}, m.scaleX() * size.x, m.scaleY() * size.y, c);
}

SceneDrawer::Sprite& SceneDrawer::sprite(const std::string& name) {
  auto it = sprites_.find(name);
  if (it != sprites_.end()) return it->second;
  Sprite& s = sprites_[name];
  if (art::readSvg(name, s.svg) && art::svgSize(s.svg, s.w, s.h)) {
    s.missing = false;
  } else {
    s.svg.clear();
    warnOnce("no art for sprite '" + name + "' in " + artDirectory() + " (drawn as a labelled box)");
  }
  return s;
}

SceneDrawer::Raster* SceneDrawer::raster(Sprite& s, float pw, float ph) {
  float scale = std::max(pw / s.w, ph / s.h);
  int want = static_cast<int>(std::ceil(std::min(s.w * scale, static_cast<float>(kMaxRaster))));
  // Sizes come in steps, so that a scale tween reuses a few rasters instead of making one a frame.
  int q = want <= 64 ? 4 : want <= 256 ? 8 : want <= 1024 ? 16 : 32;
  int bucket = (want + q - 1) / q * q;
  bucket = std::min(bucket, kMaxRaster);
  if (bucket * s.h / s.w > kMaxRaster) bucket = std::max(1, static_cast<int>(kMaxRaster * s.w / s.h));
  for (Raster& r : s.rasters)
    if (r.w == bucket) {
      r.used = frame_;
      return &r;
    }
  art::RasterSurface made = art::rasterise(s.svg, bucket);
  SDL_Surface* const surf = made.get();
  if (!surf) {
    s.missing = true;
    warnOnce("cannot rasterise sprite art (" + std::string(SDL_GetError()) + "); drawn as a labelled box");
    return nullptr;
  }
  const std::size_t pixels = static_cast<std::size_t>(surf->w) * surf->h;
  const art::RasterTraits traits = made.traits();
  Raster r;
  r.w = bucket;
  r.pixels = pixels;
  r.opaque = traits.opaque;
  r.flat = traits.flat;
  if (traits.flat) r.flatColour = firstColourOf(surf);
  r.used = frame_;
  if (software_ && traits.opaque && !traits.flat && pixels >= kKeptPixels) {
    r.kept = std::move(made);
  } else {
    r.tex = textureOf(renderer_, surf, software_);
    ++texturesMade_;
    if (!r.tex) return nullptr;
    SDL_SetTextureBlendMode(r.tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(r.tex, SDL_ScaleModeLinear);
    if (made.mapped()) copiedEntries_.push_back(std::move(made));
  }
  s.rasters.push_back(std::move(r));
  rasterPixels_ += pixels;
  if (rasterPixels_ > kRasterPixelBudget) trimRasters();
  // The budget may just have removed an older raster of this sprite (never one drawn in this
  // frame): find the new one again.
  for (Raster& added : s.rasters)
    if (added.w == bucket) return &added;
  return nullptr;
}

void SceneDrawer::trimRasters() {
  while (rasterPixels_ > kRasterPixelBudget) {
    Sprite* owner = nullptr;
    std::size_t index = 0;
    std::uint64_t oldest = frame_;
    for (auto& [name, s] : sprites_)
      for (std::size_t i = 0; i < s.rasters.size(); ++i)
        if (s.rasters[i].used < oldest) {
          oldest = s.rasters[i].used;
          owner = &s;
          index = i;
        }
    if (!owner) return;  // everything was drawn this frame: keep it
    Raster& r = owner->rasters[index];
    rasterPixels_ -= std::min(rasterPixels_, r.pixels);
    if (r.tex) SDL_DestroyTexture(r.tex);
    owner->rasters.erase(owner->rasters.begin() + static_cast<std::ptrdiff_t>(index));
  }
}

SceneDrawer::TextTexture* SceneDrawer::text(std::uint64_t key, const std::string& value, float wantPx, int boxPx,
                                            TextAlign align) {
  int px = static_cast<int>(std::lround(std::clamp(wantPx, 1.0f, static_cast<float>(kMaxTextPx))));
  TextTexture& e = texts_[key];
  e.used = frame_;
  if ((e.tex || e.kept) && e.px == px && e.boxPx == boxPx && e.align == static_cast<int>(align) && e.value == value)
    return &e;
  if (!ensureFont()) return nullptr;
  if (e.tex) SDL_DestroyTexture(e.tex);
  e.tex = nullptr;
  e.kept.reset();
  e.value = value;
  e.px = px;
  e.boxPx = boxPx;
  e.align = static_cast<int>(align);
  e.renderedPx = static_cast<float>(px);
  SurfacePtr s = textSurface(TextLook{value, px, boxPx, align});
  if (!s) return nullptr;
  e.w = s->w;
  e.h = s->h;
  if (software_) {
    e.kept = std::move(s);  // a texture of it was a fresh buffer to fault in and fill
  } else {
    textureOfKept(e.tex, s.get());
  }
  return &e;
}

// A text set ahead by the font's thread if it guessed it, else set now; in the first frame noted
// for the next launch.
SurfacePtr SceneDrawer::textSurface(const TextLook& look) {
  if (frame_ == 1) firstTexts_.push_back(look);
  for (auto& [ahead, surface] : font_.ahead)
    if (surface && ahead == look) return std::move(surface);
  return renderText(font_, look);
}

// The texts set ahead and not drawn go; the list is written again only when the first frame
// drew others than it named.
void SceneDrawer::keepFirstTexts() {
  font_.ahead.clear();
  if (!firstTexts_.empty() && firstTexts_ != font_.listed) writeFirstTexts(firstTextsPath(), firstTexts_);
  firstTexts_ = {};
  font_.listed = {};
}

}  // namespace velmora
