// The object tree: children, shown state, widgets and components.
#include "platform/object.h"

#include <algorithm>
#include <atomic>
#include <iterator>

#include "platform/component.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace velmora {

namespace {
// Atomic so that games on several threads (simulations) can each build their own trees.
std::atomic<std::uint64_t> g_nextId{1};
std::atomic<std::uint64_t> g_live{0};
}  // namespace

Object::Object(std::string name) : id_(g_nextId++), name_(std::move(name)) { ++g_live; }

Object::~Object() {
  // Components go before the children they may point at; children in reverse order of creation.
  components_.clear();
  while (!children_.empty()) children_.pop_back();
  --g_live;
  ++freedOnThisThread_;
}

std::uint64_t Object::liveCount() { return g_live; }

Object& Object::addChild(std::string name) { return adopt(std::make_shared<Object>(std::move(name))); }

Object& Object::adopt(ObjectPtr child) {
  Object& ref = *child;
  child->parent_ = this;
  auto at = children_.end();
  if (!child->keptOnTop_)
    while (at != children_.begin() && (*std::prev(at))->keptOnTop_) --at;
  children_.insert(at, std::move(child));
  ref.refreshShownInTree();
  ref.setSceneRecursive(scene_);
  if (scene_) scene_->structureChanged();
  return ref;
}

void Object::setSceneRecursive(Scene* s) {
  scene_ = s;
  for (auto& c : children_) c->setSceneRecursive(s);
}

Object* Object::findChild(std::string_view name) const {
  // One pass: a child that is being destroyed answers only when no other has the name.
  Object* leaving = nullptr;
  for (auto& c : children_) {
    if (c->name_ != name) continue;
    if (!c->destroyPending_) return c.get();
    if (!leaving) leaving = c.get();
  }
  return leaving;
}

Object* Object::findPath(std::string_view path) const {
  const Object* at = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    auto part = path.substr(0, slash);
    if (!part.empty()) {
      at = at->findChild(part);
      if (!at) return nullptr;
    }
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Object*>(at);
}

bool Object::refreshShownInTree(std::vector<Component*>* flipped) {
  const bool now = shown_ && (!parent_ || parent_->shownInTree_);
  // Where it stays, so does every descendant's.
  if (now == shownInTree_) return false;
  shownInTree_ = now;
  if (flipped)
    for (auto& c : components_) flipped->push_back(c.get());
  for (auto& child : children_) child->refreshShownInTree(flipped);
  return true;
}

void Object::setShown(bool shown) {
  if (shown_ == shown) return;
  shown_ = shown;
  // Components of every object whose shown-in-hierarchy state flipped with this one, in tree order.
  std::vector<Component*> flipped;
  if (!refreshShownInTree(&flipped)) return;
  const bool now = shownInTree_;
  for (Component* c : flipped) {
    if (!now) {
      c->shownNotified_ = false;
    } else if (!c->started_) {
      // Its start-up runs in the next start-up step; only then may a frame be skipped again.
      if (scene_) scene_->startupsPending_ = true;
    } else if (!c->shownNotified_ && c->object().shownInHierarchy()) {
      // Started components hear of a later showing at once; the first one comes with start-up.
      c->shownNotified_ = true;
      c->onShown();
    }
  }
}

void Object::destroy() {
  if (destroyPending_) return;
  destroyPending_ = true;
  if (scene_) scene_->destroyQueue_.push_back(weak_from_this());
}

ImageWidget& Object::image() {
  if (!image_) image_ = std::make_unique<ImageWidget>();
  return *image_;
}
TextWidget& Object::text() {
  if (!text_) text_ = std::make_unique<TextWidget>();
  return *text_;
}
ButtonWidget& Object::button() {
  if (!button_) button_ = std::make_unique<ButtonWidget>();
  return *button_;
}
SoundWidget& Object::sound() {
  if (!sound_) sound_ = std::make_unique<SoundWidget>();
  return *sound_;
}

void Object::playSound() {
  auto& s = sound();
  s.playing = true;
  ++s.plays;
  if (scene_) scene_->runtime().audio().play(s.clip, s.loop, s.volume, this);
}

void Object::stopSound() {
  auto& s = sound();
  s.playing = false;
  if (scene_) scene_->runtime().audio().stop(this);
}

float Object::alpha() const {
  if (image_) return image_->color.a;
  if (text_) return text_->color.a;
  return 1;
}

void Object::setAlpha(float a) {
  if (image_ || !text_) image().color.a = a;
  if (text_) text_->color.a = a;
}

void Object::attach(std::unique_ptr<Component> c) {
  c->object_ = this;
  components_.push_back(std::move(c));
  if (scene_) scene_->structureChanged();
}

void Object::visit(const std::function<void(Object&)>& fn) {
  fn(*this);
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->visit(fn);
}

void Object::removeChild(Object* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](auto& p) { return p.get() == child; });
  if (it == children_.end()) return;
  ObjectPtr keep = std::move(*it);  // freed after it has left the vector
  children_.erase(it);
  keep->parent_ = nullptr;
  keep->refreshShownInTree();
  if (scene_) scene_->structureChanged();
}

}  // namespace velmora
