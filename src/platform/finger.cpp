// The scripted finger: aiming at a drawn object, the hit test at its centre, press and release.
#include "platform/finger.h"

#include <vector>

#include "platform/runtime.h"

namespace velmora {

// A geometry passed in is only pointed to, so it must outlive the finger; null selects the
// finger's own default one.
Finger::Finger(Runtime& runtime, const ScreenGeometry* geometry)
    : runtime_(runtime), geometry_(geometry ? geometry : &own_) {}

std::string Finger::pathOf(const Object& o) {
  std::vector<const Object*> chain;
  // The walk stops below the object without a parent, so the root's name is left out; for the root
  // itself the chain stays empty and its bare name is returned.
  for (const Object* at = &o; at && at->parent(); at = at->parent()) chain.push_back(at);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) path += (path.empty() ? "" : "/") + (*it)->name();
  return path.empty() ? o.name() : path;
}

namespace {
std::string whyNotDrawn(const Object& o, const ScreenGeometry& geometry) {
  for (const Object* at = &o; at; at = at->parent())
    if (!ScreenGeometry::placed(*at)) return at == &o ? "hidden" : "hidden with " + at->name();
  Vec2 size = geometry.sizeOf(o);
  if (!(size.x > 0 && size.y > 0)) return "without a size";
  // The bounds here ignore clipping. If they still meet the viewport although nothing was drawn,
  // clipping took the object away; otherwise it lies outside.
  auto p = geometry.placementOf(o);
  if (p && !boundsOf(p->toPixels, size).intersect(geometry.viewport().area()).empty()) return "clipped away";
  return "off the screen";
}
}  // namespace

Object* Finger::aim(const std::string& verb, const std::string& name) {
  Scene* scene = runtime_.scene();
  if (!scene) throw FingerError("no scene is loaded");
  Object* o = scene->find(name);
  if (!o) throw FingerError("no object named \"" + name + "\" in scene " + scene->name());
  if (!o->hasButton()) throw FingerError("\"" + name + "\" is not a button");
  auto drawn = geometry_->drawnBounds(*o);
  if (!drawn) throw FingerError("\"" + name + "\" is not drawn (" + whyNotDrawn(*o, *geometry_) + ")");
  // A part showing from x 100 to 300 is pressed at 200, even if the whole object reaches further.
  Vec2 centre{(drawn->x0 + drawn->x1) / 2, (drawn->y0 + drawn->y1) / 2};
  Object* taker = geometry_->buttonAt(scene->root(), centre);
  // Being covered is no error: the press goes to the taker, or to nothing when it is null.
  if (taker != o) runtime_.writeLog(verb + " " + name + ": taken by " + (taker ? pathOf(*taker) : "nothing"));
  return taker;
}

void Finger::tap(const std::string& name) {
  if (Object* taker = aim("tap", name)) runtime_.queueTap(*taker);
}

void Finger::press(const std::string& name) {
  Object* taker = aim("press", name);
  // The name aimed at is kept, not the taker's, so release() takes the same name even when another
  // button, or none, took the press. It is set after aim(), whose exception therefore leaves an
  // earlier press as it was.
  pressedName_ = name;
  pressed_.reset();
  if (taker) {
    pressed_ = taker->weak_from_this();
    runtime_.queuePointerDown(*taker);
  }
}

void Finger::release(const std::string& name) {
  if (pressedName_.empty()) throw FingerError("\"" + name + "\" is not pressed");
  if (pressedName_ != name) throw FingerError("\"" + name + "\" is not pressed (\"" + pressedName_ + "\" is)");
  pressedName_.clear();
  // Only a weak reference is held, so a button destroyed while pressed gets no pointer-up, and the
  // finger still lifts.
  if (ObjectPtr b = pressed_.lock()) runtime_.queuePointerUp(*b);
  pressed_.reset();
}

}  // namespace velmora
