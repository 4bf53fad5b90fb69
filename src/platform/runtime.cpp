// The runtime's frame: clocks, input, start-ups, updates, sequences, tweens, end of frame.
#include "platform/runtime.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/component.h"
#include "platform/repeated_sum.h"

namespace velmora {

namespace {
// Clocks are sums of frame lengths; an event within this much of a frame's time is due in it.
constexpr double kDueSlack = 1e-9;
}  // namespace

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

void Runtime::endScene() {
  scene_.reset();
  pointerDownOn_.reset();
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
void Runtime::queueFocus(bool hasFocus) { focusQueue_.push_back(hasFocus); }
void Runtime::queueKey(const std::string& name) {
  auto key = parseKey(name);
  if (!key) throw std::invalid_argument("unknown key \"" + name + "\" (" + keyNames() + ")");
  queueKey(*key);
}

void Runtime::openUrl(const std::string& url) {
  writeLog("open url " + url);
  if (urlOpener_) urlOpener_(url);
}

namespace {
bool receives(Object* o) {
  return o && o->hasButton() && o->button().interactable && o->shownInHierarchy() && !o->destroyPending();
}
bool operates(Object* o) {
  const ButtonWidget& b = o->button();
  return !b.onClick.empty() || !b.onPointerDown.empty() || !b.onPointerUp.empty();
}
// Every button that does something clicks as the finger goes down (a backdrop that only catches
// presses stays silent). One source for all clicks: a new one cuts the last short.
void click(AudioBackend& audio, Object* o) {
  static const char clickSource = 0;
  if (operates(o)) audio.play("click", false, 1, &clickSource);
}
// Operations may change the bound list; run a copy.
void runAll(std::vector<std::function<void()>> ops) {
  for (auto& op : ops) op();
}
}  // namespace

bool Runtime::press(Object& button) {
  if (!receives(&button)) return false;
  click(audio(), &button);
  runAll(button.button().onPointerDown);
  if (receives(&button)) runAll(button.button().onPointerUp);
  if (receives(&button)) runAll(button.button().onClick);
  return true;
}

void Runtime::deliverPointer(const PointerEvent& e) {
  ObjectPtr target = e.target.lock();
  Object* o = target.get();
  switch (e.kind) {
    case PointerEvent::Down:
      if (!receives(o)) return;
      pointerDownOn_ = target;
      click(audio(), o);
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
  for (std::size_t i = 0; i < pumps_.size(); ++i) {
    // A frame already busy need not ask when the pump is due: the answer could only say busy.
    if (!lastBusy_ && pumps_[i].nextDue && pumps_[i].nextDue(clocks_) <= clocks_.game + kDueSlack) lastBusy_ = true;
    pumps_[i].run(clocks_);
  }
  backKeyDown_ = false;
  // Most frames have no input: the queues are taken (handlers may queue more) only when full.
  if (!keyQueue_.empty()) {
    std::vector<KeyEvent> keys;
    keys.swap(keyQueue_);
    for (const KeyEvent& k : keys) {
      if (k.key == Key::Back && k.down) backKeyDown_ = true;
      if (scene_) scene_->dispatchKey(k);
    }
  }
  if (!pointerQueue_.empty()) {
    std::vector<PointerEvent> events;
    events.swap(pointerQueue_);
    for (auto& e : events) deliverPointer(e);
  }
  if (!focusQueue_.empty()) {
    std::vector<bool> focus;
    focus.swap(focusQueue_);
    for (bool f : focus)
      if (scene_) scene_->dispatchFocus(f);
  }
}

void Runtime::frame(double realSeconds) {
  clocks_.real += realSeconds;
  clocks_.game += realSeconds * clocks_.timeScale;
  ++clocks_.frame;
  // Start-ups of objects created in the previous frame run in this one.
  lastBusy_ = objectsChanged_ || inputQueued() || !requestedScene_.empty();
  const Marks before = marks();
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
  const bool sceneRequested = !requestedScene_.empty();
  switchSceneIfRequested();
  endMarks_ = marks();
  objectsChanged_ = endMarks_.objects != before.objects;
  if (sceneRequested || !(endMarks_ == before)) lastBusy_ = true;
}

bool Runtime::inputQueued() const {
  return !pointerQueue_.empty() || !keyQueue_.empty() || !focusQueue_.empty();
}

Runtime::Marks Runtime::marks() const {
  Marks m;
  m.scene = scene_.get();
  m.objects = Object::liveCount();
  if (scene_) {
    m.sequencesStarted = scene_->sequences().startedCount();
    m.sequencesResumed = scene_->sequences().resumedCount();
    m.tweensStarted = scene_->tweens().startedCount();
    m.tweenEvents = scene_->tweens().eventCount();
  }
  return m;
}

Runtime::Due Runtime::nextDue() const {
  constexpr double inf = std::numeric_limits<double>::infinity();
  Due due{inf, inf, inf, inf};
  if (inputQueued() || !requestedScene_.empty()) due.game = clocks_.game;
  for (const Pump& p : pumps_) due.game = std::min(due.game, p.nextDue ? p.nextDue(clocks_) : clocks_.game);
  if (scene_) {
    // Const access to the scene's parts: the queries change nothing.
    Scene& s = *scene_;
    const SequenceScheduler::NextDue sequences = s.sequences().nextDue();
    due.game = std::min(due.game, sequences.game);
    const TweenEngine::NextEvents tweens = s.tweens().nextEvents();
    due.tweens = tweens.any;
    due.tweenCallback = tweens.callback;
    due.real = sequences.real;
  }
  return due;
}

std::optional<double> Runtime::nextEventTime() const {
  const Due due = nextDue();
  double game = due.any();
  if (std::isfinite(due.real)) {
    // A frozen game clock never reaches a real-time moment on its own: due now.
    const double converted =
        clocks_.timeScale > 0 ? clocks_.game + (due.real - clocks_.real) * clocks_.timeScale : clocks_.game;
    game = std::min(game, converted);
  }
  if (!std::isfinite(game)) return std::nullopt;
  return game;
}

std::uint64_t Runtime::skipIdleFrames(double frameSeconds, std::uint64_t maxFrames) {
  if (maxFrames == 0 || !(frameSeconds > 0) || objectsChanged_) return 0;
  // After a busy frame the next one runs unless no per-frame step would react to what changed.
  if (lastBusy_ && scene_ && !scene_->perFrameStepsIdle()) return 0;
  if (inputQueued() || !requestedScene_.empty() || !(marks() == endMarks_)) return 0;
  Due due = nextDue();
  // A frame that ends this close to a due moment runs in full; early is harmless, late is not.
  constexpr double slack = 1e-6;
  std::uint64_t skipped = 0;
  // A leap to a few frames short of the due moment, kept only if it falls short of it, then
  // frame by frame. The leap's sums are the frame-by-frame ones, bit for bit.
  const double gameStep = frameSeconds * clocks_.timeScale;
  // Short stretches (most of them: a few frames between a spin's events) go frame by frame.
  constexpr double kLeapFrom = 24;
  if (maxFrames > kLeapFrom && gameStep >= 0) {
    double frames = static_cast<double>(maxFrames - 1);
    if (gameStep > 0) frames = std::min(frames, (due.any() - slack - clocks_.game) / gameStep - 2);
    frames = std::min(frames, (due.real - slack - clocks_.real) / frameSeconds - 2);
    if (frames >= kLeapFrom) {
      const auto n = static_cast<std::uint64_t>(frames);
      const double real = addRepeatedly(clocks_.real, frameSeconds, n);
      const double game = addRepeatedly(clocks_.game, gameStep, n);
      if (game + slack < due.any() && real + slack < due.real) {
        clocks_.real = real;
        clocks_.game = game;
        clocks_.frame += n;
        skipped = n;
      }
    }
  }
  // Frame by frame in locals, written back once: the same sums as frame() makes, so every later
  // clock reading is the same.
  double real = clocks_.real, game = clocks_.game;
  std::uint64_t frame = clocks_.frame;
  while (skipped < maxFrames) {
    const double nextReal = real + frameSeconds;
    const double nextGame = game + gameStep;
    if (nextGame + slack >= due.game || nextReal + slack >= due.real) break;
    const bool tweensDue = nextGame + slack >= due.tweens;
    // A frame in which only tweens begin or end, none with a callback: the rest of it would do
    // nothing, so it is run as its tween step alone. No game code runs in it; what the tweens
    // changed is for the next frame's per-frame steps, as after any busy frame.
    if (tweensDue && (!scene_ || nextGame + slack >= due.tweenCallback)) break;
    real = nextReal;
    game = nextGame;
    ++frame;
    ++skipped;
    if (!tweensDue) continue;
    clocks_.real = real;
    clocks_.game = game;
    clocks_.frame = frame;
    scene_->advanceTweens();
    endMarks_ = marks();
    lastBusy_ = true;
    if (!scene_->perFrameStepsIdle()) break;
    const TweenEngine::NextEvents tweens = scene_->tweens().nextEvents();
    due.tweens = tweens.any;
    due.tweenCallback = tweens.callback;
  }
  clocks_.real = real;
  clocks_.game = game;
  clocks_.frame = frame;
  // Skipped frames never reach a due moment: that frame runs in full.
  assert(clocks_.game + slack < due.game || skipped == 0);
  return skipped;
}

}  // namespace velmora
