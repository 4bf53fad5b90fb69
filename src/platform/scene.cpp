// A scene: owns its tree, tweens and sequences, and runs the frame steps that touch them.
#include "platform/scene.h"

#include "platform/component.h"
#include "platform/runtime.h"

namespace velmora {

Scene::Scene(Runtime& runtime, std::string name)
    : runtime_(runtime), name_(std::move(name)), sequences_(runtime.clocks()), root_(std::make_shared<Object>(name_)) {
  root_->scene_ = this;
}

Scene::~Scene() {
  sequences_.stopAll();
  tweens_.clear();
  root_.reset();
  sequences_.stopAll();  // destructors of components may not start new ones, but be sure
}

ObjectPtr Scene::makeObject(std::string name) {
  auto o = std::make_shared<Object>(std::move(name));
  o->scene_ = this;
  return o;
}

Object& Scene::instantiate(const Prefab& prefab, Object& parent) {
  ObjectPtr copy = prefab(*this);
  return parent.adopt(std::move(copy));
}

Object* Scene::find(std::string_view nameOrPath) {
  if (nameOrPath.find('/') != std::string_view::npos) return root_->findPath(nameOrPath);
  Object* found = nullptr;
  Object* hidden = nullptr;
  auto walk = [&](auto& self, Object& o) -> void {
    if (found) return;
    if (o.name() == nameOrPath && !o.destroyPending()) {
      if (o.shownInHierarchy()) {
        found = &o;
        return;
      }
      if (!hidden) hidden = &o;
    }
    for (std::size_t i = 0; i < o.children().size(); ++i) self(self, *o.children()[i]);
  };
  walk(walk, *root_);
  return found ? found : hidden;
}

void Scene::collectComponents(std::vector<Component*>& out, bool shownOnly) {
  out.clear();
  auto walk = [&](auto& self, Object& o) -> void {
    if (shownOnly && !o.shownSelf()) return;
    for (auto& c : o.components()) out.push_back(c.get());
    for (std::size_t i = 0; i < o.children().size(); ++i) self(self, *o.children()[i]);
  };
  walk(walk, *root_);
}

void Scene::dispatchFocus(bool hasFocus) {
  std::vector<Component*> all;
  collectComponents(all, false);
  std::vector<ObjectRef> alive;
  for (Component* c : all) alive.push_back(c->object().weak_from_this());
  for (std::size_t i = 0; i < all.size(); ++i)
    if (!alive[i].expired()) all[i]->onFocus(hasFocus);
}

bool Scene::dispatchKey(const KeyEvent& key) {
  // A copy: a handler may add objects (their components hear the next key, once started).
  const std::vector<Component*> list = order();
  std::vector<ObjectRef> alive;
  alive.reserve(list.size());
  for (Component* c : list) alive.push_back(c->object().weak_from_this());
  for (std::size_t i = list.size(); i-- > 0;) {
    if (alive[i].expired()) continue;
    Component* c = list[i];
    if (!c->started_ || !c->object().shownInHierarchy() || c->object().destroyPending()) continue;
    if (c->onKey(key)) return true;
  }
  return false;
}

const std::vector<Component*>& Scene::order() {
  if (orderDirty_) {
    collectComponents(order_, false);
    orderDirty_ = false;
    ++orderBuilds_;
  }
  return order_;
}

void Scene::runStartups() {
  // Start-ups may create objects; those start in this same step when shown, as the loop
  // re-walks the tree until nothing is left to start.
  for (int pass = 0; pass < 16 && startupsPending_; ++pass) {
    startupsPending_ = false;
    const std::vector<Component*>& list = order();  // stable during the pass: rebuilt only here
    bool any = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
      Component* c = list[i];
      if (c->started_) continue;
      if (!c->object().shownInHierarchy()) continue;
      any = true;
      if (!c->shownNotified_) {
        c->shownNotified_ = true;
        c->onShown();
      }
      c->started_ = true;
      c->start();
    }
    if (!any) return;
    startupsPending_ = true;  // what the start-ups created gets its own pass
  }
}

void Scene::runUpdates() {
  // Components created during this step are not in the list and first update next frame; the
  // list is not rebuilt until the next step that reads it, so it stays valid here.
  const std::vector<Component*>& all = order();
  if (updatersDirty_ || updatersBuiltFrom_ != orderBuilds_) {
    updaters_.clear();
    for (Component* c : all)
      if (c->updates_) updaters_.push_back(c);
    updatersBuiltFrom_ = orderBuilds_;
    updatersDirty_ = false;
  }
  for (std::size_t i = 0; i < updaters_.size(); ++i) {
    Component* c = updaters_[i];
    if (!c->started_) continue;
    if (!c->object().shownInHierarchy()) continue;
    c->update();
    if (!c->updates_) updatersDirty_ = true;
  }
}

bool Scene::perFrameStepsIdle() {
  // A list that the next step would rebuild may hold components this one has not seen.
  if (startupsPending_ || orderDirty_ || updatersDirty_ || updatersBuiltFrom_ != orderBuilds_) return false;
  // With no start-up pending, a component not started is not shown: it has no step to run.
  // Most say no: asked before the walk up the tree that tells whether they are shown.
  for (const Component* c : updaters_)
    if (c->started_ && c->updateDue() && c->object().shownInHierarchy()) return false;
  return true;
}

void Scene::resumeSequences() { sequences_.resumeDue(); }

void Scene::advanceTweens() { tweens_.advance(runtime_.clocks().game); }

void Scene::destroyPending() {
  while (!destroyQueue_.empty()) {
    std::vector<ObjectRef> queue;
    queue.swap(destroyQueue_);
    for (auto& ref : queue) {
      ObjectPtr obj = ref.lock();
      if (!obj || !obj->parent()) continue;
      detach(*obj);
    }
  }
}

void Scene::detach(Object& obj) {
  // Sequences of its components stop and tweens on it end (no callbacks) before it is freed.
  std::vector<Object*> subtree;
  obj.visit([&](Object& o) { subtree.push_back(&o); });
  for (Object* o : subtree) {
    for (auto& c : o->components()) sequences_.stopOwnedBy(c.get());
    tweens_.stopByTarget(*o, false);
    // A sound goes with its source: the audio back end must not keep playing (or looping) a
    // clip whose object is gone.
    if (o->hasSound() && o->sound().playing) o->stopSound();
  }
  obj.parent()->removeChild(&obj);
}

std::size_t Scene::liveObjects() {
  std::size_t n = 0;
  root_->visit([&](Object&) { ++n; });
  return n;
}

}  // namespace velmora
