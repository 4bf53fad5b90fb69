// 2D affine transforms of the object tree: local transforms, their products and inverses; the
// design-to-pixel viewport. No back end is named here: every back end places objects with these.
#pragma once

#include <cmath>

#include "platform/math.h"
#include "platform/object.h"

namespace velmora {

// Maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty): columns (a, b) and (c, d) are the images of
// the local x and y axes.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  // Position × rotation (degrees, counter-clockwise) × scale, the order an object applies them.
  static Affine local(Vec3 position, float rotationDegrees, Vec3 scale) {
    float rad = rotationDegrees * 3.14159265358979f / 180.0f;
    float cs = std::cos(rad), sn = std::sin(rad);
    return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, position.x, position.y};
  }
  static Affine of(const Object& o) { return local(o.localPosition(), o.rotation(), o.localScale()); }

  // (*this * o)(p) == (*this)(o(p)): parent * child gives the child's world transform.
  Affine operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  float determinant() const { return a * d - b * c; }
  // False (and out unchanged) when the transform collapses an axis (a zero scale).
  bool invert(Affine& out) const {
    float det = determinant();
    if (std::fabs(det) < 1e-12f) return false;
    float id = 1.0f / det;
    out = {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    return true;
  }
  // Lengths of the images of the unit axes: how many output units one local unit spans.
  float scaleX() const { return std::hypot(a, b); }
  float scaleY() const { return std::hypot(c, d); }
};

// Axis-aligned bounds of the local rectangle of size (w, h) centred on the origin.
struct Bounds {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return !(x1 > x0 && y1 > y0); }
  bool contains(Vec2 p) const { return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1; }
  Bounds intersect(const Bounds& o) const {
    return {std::fmax(x0, o.x0), std::fmax(y0, o.y0), std::fmin(x1, o.x1), std::fmin(y1, o.y1)};
  }
};

inline Bounds boundsOf(const Affine& m, Vec2 size) {
  float hw = size.x / 2, hh = size.y / 2;
  Vec2 p[4] = {m.apply({-hw, -hh}), m.apply({hw, -hh}), m.apply({hw, hh}), m.apply({-hw, hh})};
  Bounds r{p[0].x, p[0].y, p[0].x, p[0].y};
  for (const Vec2& q : p) {
    r.x0 = std::fmin(r.x0, q.x);
    r.y0 = std::fmin(r.y0, q.y);
    r.x1 = std::fmax(r.x1, q.x);
    r.y1 = std::fmax(r.y1, q.y);
  }
  return r;
}

// Whether a point (in the transform's output space) falls on the local rectangle of that size.
inline bool rectContains(const Affine& m, Vec2 size, Vec2 p) {
  Affine inv;
  if (!m.invert(inv)) return false;
  Vec2 q = inv.apply(p);
  return std::fabs(q.x) <= size.x / 2 && std::fabs(q.y) <= size.y / 2;
}

// Design units (origin at the centre, y up) to output pixels (origin top left, y down).
struct Viewport {
  static constexpr float kDesignWidth = 1280, kDesignHeight = 720;
  float scale = 1, cx = 640, cy = 360;
  int outW = 1280, outH = 720;

  static Viewport fit(int outW, int outH) {
    Viewport v;
    v.outW = outW;
    v.outH = outH;
    v.scale = std::fmin(outW / kDesignWidth, outH / kDesignHeight);
    v.cx = outW / 2.0f;
    v.cy = outH / 2.0f;
    return v;
  }
  Affine toPixels() const { return {scale, 0, 0, -scale, cx, cy}; }
  // The design area in pixels; everything is clipped to it so the bars stay clean.
  Bounds area() const {
    float hw = kDesignWidth * scale / 2, hh = kDesignHeight * scale / 2;
    return {std::round(cx - hw), std::round(cy - hh), std::round(cx + hw), std::round(cy + hh)};
  }
};

}  // namespace velmora
