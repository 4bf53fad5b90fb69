// Placing objects on screen: sizes, clips, the topmost button under a point, drawn bounds.
#include "platform/screen_geometry.h"

#include <vector>

namespace velmora {

namespace {
Bounds snapped(const Bounds& b) { return {std::round(b.x0), std::round(b.y0), std::round(b.x1), std::round(b.y1)}; }
}  // namespace

Vec2 ScreenGeometry::sizeOf(const Object& o) const {
  Vec2 sz = o.size();
  if (sz.x > 0 && sz.y > 0) return sz;
  // hasImage() first: the non-const accessor would create the widget.
  if (!natural_ || !o.hasImage()) return sz;
  const std::string& sprite = const_cast<Object&>(o).image().sprite;
  if (sprite.empty()) return sz;
  Vec2 nat = natural_(sprite);
  if (!(nat.x > 0 && nat.y > 0)) return sz;
  if (sz.x > 0) return {sz.x, sz.x * nat.y / nat.x};
  if (sz.y > 0) return {sz.y * nat.x / nat.y, sz.y};
  return nat;
}

Bounds ScreenGeometry::childClip(const Object& o, const Placement& p) const {
  if (!o.clipsChildren()) return p.clip;
  return p.clip.intersect(snapped(boundsOf(p.toPixels, p.size)));
}

Object* ScreenGeometry::buttonAt(const Object& root, Vec2 pixel) const {
  const Object* hit = nullptr;
  walk(
      root,
      [&](const Object& o, const Placement& p) {
        // Every clip of a descendant lies inside this one: nothing below can be hit either.
        if (!p.clip.contains(pixel)) return false;
        if (o.hasButton() && p.size.x > 0 && p.size.y > 0 && rectContains(p.toPixels, p.size, pixel))
          hit = &o;  // later (upper) hits replace earlier ones
        return true;
      },
      [](const Object&) {});
  return const_cast<Object*>(hit);
}

std::optional<Placement> ScreenGeometry::placementOf(const Object& o) const {
  std::vector<const Object*> chain;
  for (const Object* at = &o; at; at = at->parent()) {
    if (!placed(*at)) return std::nullopt;
    chain.push_back(at);
  }
  Placement p{viewport_.toPixels(), viewport_.area(), {}};
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Object& at = **it;
    if (it != chain.rbegin()) p.clip = childClip(*it[-1], p);
    p.toPixels = p.toPixels * Affine::of(at);
    p.size = sizeOf(at);
  }
  return p;
}

std::optional<Bounds> ScreenGeometry::drawnBounds(const Object& o) const {
  auto p = placementOf(o);
  if (!p || !(p->size.x > 0 && p->size.y > 0)) return std::nullopt;
  Bounds b = boundsOf(p->toPixels, p->size).intersect(p->clip);
  if (b.empty()) return std::nullopt;
  return b;
}

}  // namespace velmora
