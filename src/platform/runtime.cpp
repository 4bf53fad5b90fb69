// The runtime's frame: clocks, input, start-ups, updates, sequences, tweens, end of frame.
#include "platform/runtime.h"

#include <algorithm>

#include "platform/component.h"

namespace velmora {

Runtime::Runtime(RuntimeParts parts) : parts_(std::move(parts)) {
  if (!parts_.audio) parts_.audio = std::make_shared<SilentAudio>();
  if (!parts_.wallClock) parts_.wallClock = std::make_shared<SystemWallClock>();
}

Runtime::~Runtime() { scene_.reset(); }

void Runtime::setListenerVolume(float v) {
  listenerVolume_ = v;
  audio().setListenerVolume(v);
}

void Runtime::registerScene(std::string name, SceneBuilder builder) { builders_[std::move(name)] = std::move(builder); }

void Runtime::loadScene(std::string name) {
  if (!hasScene(name)) {
    writeLog("unknown scene: " + name);
    return;
  }
  requestedScene_ = std::move(name);
}

void Runtime::loadSceneNow(const std::string& name) {
  requestedScene_ = name;
  switchSceneIfRequested();
}

void Runtime::switchSceneIfRequested() {
  if (requestedScene_.empty()) return;
  std::string name;
  name.swap(requestedScene_);
  auto it = builders_.find(name);
  if (it == builders_.end()) return;
  scene_.reset();  // the old scene ends whole before the new one is built
  pointerDownOn_.reset();
  scene_ = std::make_unique<Scene>(*this, name);
  it->second(*scene_);
  if (sceneListener_) sceneListener_(name);
}

void Runtime::queuePointerDown(Object& target) { pointerQueue_.push_back({PointerEvent::Down, target.weak_from_this()}); }
void Runtime::queuePointerUp(Object& target) { pointerQueue_.push_back({PointerEvent::Up, target.weak_from_this()}); }
void Runtime::queueTap(Object& target) { pointerQueue_.push_back({PointerEvent::Tap, target.weak_from_this()}); }
void Runtime::queueBackKey() { backQueued_ = true; }
void Runtime::queueFocus(bool hasFocus) { focusQueue_.push_back(hasFocus); }
void Runtime::queueKey(std::string key) { keyQueue_.push_back(std::move(key)); }

bool Runtime::keyDown(const std::string& key) const {
  return std::find(keysDown_.begin(), keysDown_.end(), key) != keysDown_.end();
}

void Runtime::openUrl(const std::string& url) {
  writeLog("open url " + url);
  if (urlOpener_) urlOpener_(url);
}

namespace {
bool receives(Object* o) {
  return o && o->hasButton() && o->button().interactable && o->shownInHierarchy() && !o->destroyPending();
}
// Operations may change the bound list; run a copy.
void runAll(std::vector<std::function<void()>> ops) {
  for (auto& op : ops) op();
}
}  // namespace

void Runtime::deliverPointer(const PointerEvent& e) {
  ObjectPtr target = e.target.lock();
  Object* o = target.get();
  switch (e.kind) {
    case PointerEvent::Down:
      if (!receives(o)) return;
      pointerDownOn_ = target;
      runAll(o->button().onPointerDown);
      break;
    case PointerEvent::Up: {
      // A release reaches only the button that received its press, as on a touch screen.
      bool sameAsDown = !pointerDownOn_.expired() && pointerDownOn_.lock() == target;
      pointerDownOn_.reset();
      if (!sameAsDown || !receives(o)) return;
      runAll(o->button().onPointerUp);
      if (receives(o)) runAll(o->button().onClick);
      break;
    }
    case PointerEvent::Tap:
      deliverPointer({PointerEvent::Down, e.target});
      deliverPointer({PointerEvent::Up, e.target});
      break;
  }
}

void Runtime::deliverInput() {
  for (std::size_t i = 0; i < pumps_.size(); ++i) pumps_[i](clocks_);
  backKeyDown_ = backQueued_;
  backQueued_ = false;
  keysDown_.swap(keyQueue_);
  keyQueue_.clear();
  std::vector<PointerEvent> events;
  events.swap(pointerQueue_);
  for (auto& e : events) deliverPointer(e);
  std::vector<bool> focus;
  focus.swap(focusQueue_);
  for (bool f : focus)
    if (scene_) scene_->dispatchFocus(f);
}

void Runtime::frame(double realSeconds) {
  clocks_.real += realSeconds;
  clocks_.game += realSeconds * clocks_.timeScale;
  ++clocks_.frame;
  if (scene_) {
    Scene& s = *scene_;
    deliverInput();
    s.runStartups();
    s.runUpdates();
    s.resumeSequences();
    s.advanceTweens();
    s.destroyPending();
  } else {
    deliverInput();
  }
  switchSceneIfRequested();
}

}  // namespace velmora
