// Where the object tree lies on screen: transforms, sizes and clipping, in one place for the
// window's drawing and for every back end's hit test, so that a press lands where a thing is drawn.
//
// The rules:
// - An object is placed when it and all its ancestors are shown and none is being destroyed.
// - Its transform to pixels is the viewport's times each ancestor's local transform, root first.
// - Its size is its own; an object with no size of its own takes its sprite's natural size when
//   the back end knows the art (the window), and otherwise has none: it is neither drawn nor hit.
// - The screen's design area clips everything; an object that clips its children limits them to
//   its own rectangle (nested clips intersect; the rectangle is snapped to whole pixels).
// - Drawing order is tree order (parents first, later siblings on top); a press reaches the
//   topmost button whose rectangle holds the point inside its clip. A button that is not
//   interactable still catches the press (and receives nothing), as a dimmed control covers
//   what lies behind it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/affine.h"
#include "platform/object.h"

namespace velmora {

// An object as the screen holds it.
struct Placement {
  Affine toPixels;  // local design units to output pixels
  Bounds clip;      // in pixels: the object and its descendants show only inside it
  Vec2 size;        // the size it is drawn and hit at (zero when it has none)
};

class ScreenGeometry {
 public:
  // The natural size of a sprite, for objects without a size of their own.
  using NaturalSize = std::function<Vec2(const std::string& sprite)>;

  explicit ScreenGeometry(Viewport viewport = Viewport::fit(1280, 720), NaturalSize natural = {})
      : viewport_(viewport), natural_(std::move(natural)) {}

  const Viewport& viewport() const { return viewport_; }
  void setViewport(const Viewport& v) { viewport_ = v; }

  Vec2 sizeOf(const Object& o) const;

  // Visits every placed object under (and including) root in drawing order. enter(object,
  // placement) returns whether to go on into its children; leave(object) follows its children.
  template <class Enter, class Leave>
  void walk(const Object& root, Enter&& enter, Leave&& leave) const {
    walkNode(root, viewport_.toPixels(), viewport_.area(), enter, leave);
  }

  // The topmost button under a pixel, or nullptr.
  Object* buttonAt(const Object& root, Vec2 pixel) const;
  // The placement of one object, through its ancestors; empty when it is not placed.
  std::optional<Placement> placementOf(const Object& o) const;
  // The part of the object's rectangle that shows on screen (within its clips); empty when none
  // does: hidden, without a size, clipped away or off the screen.
  std::optional<Bounds> drawnBounds(const Object& o) const;

  static bool placed(const Object& o) { return o.shownSelf() && !o.destroyPending(); }
  // The clip that an object's children get.
  Bounds childClip(const Object& o, const Placement& p) const;

 private:
  template <class Enter, class Leave>
  void walkNode(const Object& o, const Affine& parent, const Bounds& clip, Enter& enter, Leave& leave) const {
    if (!placed(o)) return;
    Placement p{parent * Affine::of(o), clip, sizeOf(o)};
    if (!enter(o, p)) return;
    if (!o.children().empty()) {
      Bounds inner = childClip(o, p);
      // By index: a visitor runs no game code, but a reference into the vector must not be held.
      if (!inner.empty())
        for (std::size_t i = 0; i < o.children().size(); ++i) walkNode(*o.children()[i], p.toPixels, inner, enter, leave);
    }
    leave(o);
  }

  Viewport viewport_;
  NaturalSize natural_;
};

}  // namespace velmora
