// The runtime: clocks, input, scenes, the store, randomness, the log and the services.
//
// One frame, in order (frame()):
//  1. Clocks: real time advances by the frame's length, game time by it times the time scale.
//  2. Input: service events (their handlers set flags); then keys, in the order they came, each
//     offered to the scene's components topmost first until one takes it (Component::onKey),
//     the back key among them (backKeyDown() holds for this frame); then pointer events reach
//     buttons in the order they happened (down, up, then click when down and up hit the same
//     button), and a button that is not interactable or not shown in the hierarchy receives
//     nothing; then focus changes.
//     The back key's rules come from this order. The settings popup and the paytable close on it
//     and pass it on, so the cabinet behind them hears it while they are still there (they leave
//     at the end of the frame) and stays: one press closes the popup, the next leaves. In the
//     lobby the same press closes the popup and shows the rate box. Screens that the platform
//     would own (the leaderboard, the house ads) take it.
//  3. Start-up steps: first shown step and start() of every component not yet started.
//  4. Per-frame steps, in tree order.
//  5. Step sequences whose waits have ended.
//  6. Tweens.
//  7. End of the frame: destroyed objects leave; then a requested scene replaces the current one.
//
// Idle frames (headless runs that ask for speed, skipIdleFrames): a frame in which nothing is
// due changes nothing anyone can observe, because every per-frame step of the game reacts only
// to input, service flags, or state that input, a sequence or a tween changed. So after a frame
// in which nothing happened (no input, no service event, no sequence started or resumed, no
// tween started, begun or ended, no object created or destroyed, no scene loaded) the clocks
// may jump by whole frames to the frame just before the next due moment; that frame runs in
// full. The frame after one in which something happened runs in full too, so that the per-frame
// steps see what changed, unless the scene can tell that none of them would act on it: no
// start-up waits and every updating component's updateDue() says no (see component.h). A frame
// in which only tweens begin or end, none with a callback, runs as its tween step alone: its
// other steps would find nothing due, and the tweens run no game code. Frame lengths are added
// one by one, so the clocks and the frame count read exactly what they would have read frame by
// frame.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/audio.h"
#include "platform/keys.h"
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
  // Outcomes a player should hear (a spin's result, a level reached, a prize), one plain sentence
  // each, written to the log as "say: SENTENCE" for a screen reader bridge or a test to follow.
  // Off unless the run asks for them, so that logs without them stay as they were.
  void setAnnouncing(bool on) { announcing_ = on; }
  bool announcing() const { return announcing_; }
  void announce(const std::string& sentence) {
    if (announcing_) writeLog("say: " + sentence);
  }
  // The sentence `make()` returns, made only when announcing: for one said at every spin or win.
  template <class MakeSentence>
  void announceMade(MakeSentence&& make) {
    if (announcing_) announce(make());
  }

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
    // A pointer to the held shared_ptr: no count taken and dropped per lookup.
    return it == services_.end() ? nullptr : std::any_cast<std::shared_ptr<T>>(&it->second)->get();
  }

  // Scenes.
  void registerScene(std::string name, SceneBuilder builder);
  bool hasScene(const std::string& name) const { return builders_.count(name) != 0; }
  // The switch happens at the end of the frame. Unknown names are logged and ignored.
  void loadScene(std::string name);
  // Loads at once, outside a frame (start of a run).
  void loadSceneNow(const std::string& name);
  Scene* scene() { return scene_.get(); }
  // Ends the current scene whole, outside a frame (the end of a run), while the services still
  // exist: what its components' destructors store reaches them.
  void endScene();
  // Called after every scene load, with the new scene's name (the script runner logs it).
  void setSceneListener(std::function<void(const std::string&)> fn) { sceneListener_ = std::move(fn); }

  // Input, queued by the back end between frames and delivered in the frame's input step.
  void queuePointerDown(Object& target);
  void queuePointerUp(Object& target);
  void queueTap(Object& target);  // down and up in the same frame
  void queueFocus(bool hasFocus);
  void queueBackKey() { queueKey(KeyEvent{Key::Back, true}); }
  // Whether the back key went down in this frame (for diagnostics: the game hears keys as events).
  bool backKeyDown() const { return backKeyDown_; }
  void queueKey(KeyEvent key) { keyQueue_.push_back(key); }
  // By name (keys.h); throws std::invalid_argument for a name that is not a key.
  void queueKey(const std::string& name);
  // A key's press of an on-screen button (Enter on a popup's COLLECT): its pointer-down, pointer-up
  // and click operations at once, as a tap delivers them, when the button receives presses (shown,
  // interactable). The pointer's own press is left alone. True when it was received.
  bool press(Object& button);

  // Application.
  // Ends the run; a back end whose process must not end (the browser's page) sets a handler
  // that does what it does instead.
  void quit() {
    if (quitHandler_)
      quitHandler_();
    else
      quitRequested_ = true;
  }
  void setQuitHandler(std::function<void()> fn) { quitHandler_ = std::move(fn); }
  bool quitRequested() const { return quitRequested_; }
  void openUrl(const std::string& url);
  void setUrlOpener(std::function<void(const std::string&)> fn) { urlOpener_ = std::move(fn); }

  // Services that deliver events later than the call (advertising, game services) pump here,
  // at the start of the input step, with the frame's clocks: their handlers only set flags.
  // A pump that can say when its next event is due (in game time, infinity when none waits)
  // lets idle frames be skipped; one registered without that is taken as due in every frame.
  void addServicePump(std::function<void(const Clocks&)> pump) { pumps_.push_back({std::move(pump), {}}); }
  void addServicePump(std::function<void(const Clocks&)> pump, std::function<double(const Clocks&)> nextDue) {
    pumps_.push_back({std::move(pump), std::move(nextDue)});
  }

  // Runs one frame of the given real length.
  void frame(double realSeconds);

  // The earliest game time at which something is due: queued input or a requested scene (now),
  // a sequence's wait (real-time waits converted with the time scale), a tween beginning,
  // turning or ending, a service event. Empty when nothing at all is due.
  std::optional<double> nextEventTime() const;
  // Whether the latest frame did anything (see Idle frames above).
  bool lastFrameBusy() const { return lastBusy_; }
  // Advances the clocks and the frame count by up to maxFrames frames of frameSeconds without
  // running them, stopping before the first frame in which something is due. Skips nothing
  // after a busy frame whose next per-frame steps may act, after a frame that created or
  // destroyed objects, or when input, a scene request, a sequence or a tween has been added
  // since the latest frame. A frame in which only tweens without callbacks begin or end counts
  // as skipped: only its tween step runs. Returns the number of frames skipped; a caller that
  // keeps a wall clock in step advances it by as many frames.
  std::uint64_t skipIdleFrames(double frameSeconds, std::uint64_t maxFrames);
  // Frames run or skipped so far.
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
  bool announcing_ = false;
  std::unordered_map<std::type_index, std::any> services_;
  std::map<std::string, SceneBuilder> builders_;
  std::unique_ptr<Scene> scene_;
  std::string requestedScene_;
  std::function<void(const std::string&)> sceneListener_;
  std::vector<PointerEvent> pointerQueue_;
  ObjectRef pointerDownOn_;
  bool backKeyDown_ = false;
  std::vector<KeyEvent> keyQueue_;
  std::vector<bool> focusQueue_;
  bool quitRequested_ = false;
  std::function<void(const std::string&)> urlOpener_;
  std::function<void()> quitHandler_;
  struct Pump {
    std::function<void(const Clocks&)> run;
    std::function<double(const Clocks&)> nextDue;  // empty: due every frame
  };
  // What frame skipping compares between frames.
  struct Marks {
    const Scene* scene = nullptr;
    std::uint64_t sequencesStarted = 0, sequencesResumed = 0, tweensStarted = 0, tweenEvents = 0, objects = 0;
    friend bool operator==(const Marks&, const Marks&) = default;
  };
  struct Due {
    double game;    // everything but the tweens' own events
    double real;
    double tweens;  // a tween beginning or ending
    double tweenCallback;  // a tween's callback
    double any() const { return game < tweens ? game : tweens; }
  };
  Marks marks() const;
  Due nextDue() const;
  bool inputQueued() const;

  std::vector<Pump> pumps_;
  bool lastBusy_ = true;
  bool objectsChanged_ = false;  // in the latest frame: the next one runs their start-ups
  Marks endMarks_;
};

}  // namespace velmora
