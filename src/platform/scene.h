// A loaded scene: its object tree, tween engine and step sequences, ended together.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/object.h"
#include "platform/sequence.h"
#include "platform/tween.h"

namespace velmora {

class Runtime;

class Scene {
 public:
  Scene(Runtime& runtime, std::string name);
  // Ends the scene whole: sequences first (they may point into components), then tweens,
  // then the objects with their components.
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Runtime& runtime() const { return runtime_; }
  const std::string& name() const { return name_; }
  Object& root() { return *root_; }
  TweenEngine& tweens() { return tweens_; }
  SequenceScheduler& sequences() { return sequences_; }

  // A new object that is not in the tree yet (for prefabs and tests); adopt it to place it.
  ObjectPtr makeObject(std::string name);
  // Creates a copy of a stored object as the last child of parent.
  Object& instantiate(const Prefab& prefab, Object& parent);
  // First shown object with that name, or a path of names from the root joined by "/".
  Object* find(std::string_view nameOrPath);

  // The frame's steps, called by the runtime in this order.
  void dispatchFocus(bool hasFocus);
  // Offers a key topmost first (see Component::onKey); true when a component took it.
  bool dispatchKey(const KeyEvent& key);
  void runStartups();
  void runUpdates();
  void resumeSequences();
  void advanceTweens();
  void destroyPending();
  // Whether a frame run now would find no start-up to run and no per-frame step with anything to
  // do (every component's updateDue() says no); for frame skipping.
  bool perFrameStepsIdle();

  // Counts for leak checks.
  std::size_t liveObjects();

 private:
  friend class Object;
  void collectComponents(std::vector<Component*>& out, bool shownOnly);
  void detach(Object& obj);

  Runtime& runtime_;
  std::string name_;
  SequenceScheduler sequences_;
  TweenEngine tweens_;
  ObjectPtr root_;
  std::vector<ObjectRef> destroyQueue_;
  // Every component in tree order, rebuilt at the start of a step after the tree changed, so
  // a frame does not walk the tree when nothing was added or removed.
  void structureChanged() {
    orderDirty_ = true;
    startupsPending_ = true;
  }
  const std::vector<Component*>& order();
  std::vector<Component*> order_;
  bool orderDirty_ = true;
  // The components of order_ that may have a per-frame step, in tree order: a frame calls a
  // handful of update()s, not every component's.
  std::vector<Component*> updaters_;
  std::uint64_t orderBuilds_ = 0, updatersBuiltFrom_ = 0;
  bool updatersDirty_ = true;
  bool startupsPending_ = true;  // a component may be waiting for its start-up step
};

using SceneBuilder = std::function<void(Scene&)>;

}  // namespace velmora
