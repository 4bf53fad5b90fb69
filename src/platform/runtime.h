// The runtime: clocks, input, scenes, the store, randomness, the log and the services.
//
// One frame, in order (frame()):
//  1. Clocks: real time advances by the frame's length, game time by it times the time scale.
//  2. Input: the back key's "went down in this frame"; pointer events reach buttons in the order
//     they happened (down, up, then click when down and up hit the same button); a button that
//     is not interactable or not shown in the hierarchy receives nothing; focus changes.
//  3. Start-up steps: first shown step and start() of every component not yet started.
//  4. Per-frame steps, in tree order.
//  5. Step sequences whose waits have ended.
//  6. Tweens.
//  7. End of the frame: destroyed objects leave; then a requested scene replaces the current one.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/audio.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/store.h"
#include "platform/wall_clock.h"

namespace velmora {

struct RuntimeParts {
  std::shared_ptr<KeyValueStore> store;
  std::shared_ptr<RandomSource> random;
  std::shared_ptr<WallClock> wallClock;
  std::shared_ptr<AudioBackend> audio;
};

class Runtime {
 public:
  explicit Runtime(RuntimeParts parts);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Clocks of the current frame.
  const Clocks& clocks() const { return clocks_; }
  double gameTime() const { return clocks_.game; }
  double realTime() const { return clocks_.real; }
  void setTimeScale(double s) { clocks_.timeScale = s; }

  KeyValueStore& store() { return *parts_.store; }
  RandomSource& random() { return *parts_.random; }
  WallClock& wallClock() { return *parts_.wallClock; }
  AudioBackend& audio() { return *parts_.audio; }
  Log& log() { return log_; }
  void writeLog(std::string text) { log_.write(clocks_.game, std::move(text)); }

  // The one global listener volume; outlives scenes.
  float listenerVolume() const { return listenerVolume_; }
  void setListenerVolume(float v);

  // Services by type (advertising, game services, notifications...), shared by all scenes.
  template <class T>
  void provide(std::shared_ptr<T> service) {
    services_[std::type_index(typeid(T))] = std::move(service);
  }
  template <class T>
  T* service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : std::any_cast<std::shared_ptr<T>>(it->second).get();
  }

  // Scenes.
  void registerScene(std::string name, SceneBuilder builder);
  bool hasScene(const std::string& name) const { return builders_.count(name) != 0; }
  // The switch happens at the end of the frame. Unknown names are logged and ignored.
  void loadScene(std::string name);
  // Loads at once, outside a frame (start of a run).
  void loadSceneNow(const std::string& name);
  Scene* scene() { return scene_.get(); }
  // Called after every scene load, with the new scene's name (the script runner logs it).
  void setSceneListener(std::function<void(const std::string&)> fn) { sceneListener_ = std::move(fn); }

  // Input, queued by the back end between frames and delivered in the frame's input step.
  void queuePointerDown(Object& target);
  void queuePointerUp(Object& target);
  void queueTap(Object& target);  // down and up in the same frame
  void queueBackKey();
  void queueFocus(bool hasFocus);
  bool backKeyDown() const { return backKeyDown_; }
  // Any key the back end maps (space, arrows) can be read the same way.
  bool keyDown(const std::string& key) const;
  void queueKey(std::string key);

  // Application.
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  void openUrl(const std::string& url);
  void setUrlOpener(std::function<void(const std::string&)> fn) { urlOpener_ = std::move(fn); }

  // Services that deliver events later than the call (advertising, game services) pump here,
  // at the start of the input step, with the frame's clocks: their handlers only set flags.
  void addServicePump(std::function<void(const Clocks&)> pump) { pumps_.push_back(std::move(pump)); }

  // Runs one frame of the given real length.
  void frame(double realSeconds);
  // Called at the very start of each frame's tween step (renderers may hook after a frame).
  std::uint64_t frameCount() const { return clocks_.frame; }

 private:
  struct PointerEvent {
    enum Kind { Down, Up, Tap } kind;
    ObjectRef target;
  };
  void deliverInput();
  void deliverPointer(const PointerEvent& e);
  void switchSceneIfRequested();

  RuntimeParts parts_;
  Clocks clocks_;
  Log log_;
  float listenerVolume_ = 1;
  std::unordered_map<std::type_index, std::any> services_;
  std::map<std::string, SceneBuilder> builders_;
  std::unique_ptr<Scene> scene_;
  std::string requestedScene_;
  std::function<void(const std::string&)> sceneListener_;
  std::vector<PointerEvent> pointerQueue_;
  ObjectRef pointerDownOn_;
  bool backQueued_ = false;
  bool backKeyDown_ = false;
  std::vector<std::string> keyQueue_;
  std::vector<std::string> keysDown_;
  std::vector<bool> focusQueue_;
  bool quitRequested_ = false;
  std::function<void(const std::string&)> urlOpener_;
  std::vector<std::function<void(const Clocks&)>> pumps_;
};

}  // namespace velmora
