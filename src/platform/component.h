// Base of every behaviour component: the lifecycle hooks the runtime calls, and access to it.
//
// Hooks, in the order of one frame (see runtime.h for the frame itself):
// - onShown():  whenever the object becomes shown in the hierarchy; the first time, in the
//               start-up step of the frame, just before start(); later, at once from setShown.
// - start():    once, before the first update(), in the first frame in which the object is shown.
// - update():   every frame while started and shown in the hierarchy, in tree order. A component
//               that does not override it is left out of later frames (the base's marks it), so
//               an override never calls the base's, which does nothing.
// - updateDue(): whether update() would change anything if it ran now. An override that can
//               tell answers false when it would not, so that a headless run may skip the frame
//               after a busy one as it skips other idle frames (see runtime.h). What follows the
//               clock alone (a countdown's text, a progress bar) does not count: like a tween's
//               value, the next frame that runs sets it for its own time. It may be asked while
//               the object is hidden and changes nothing. The default answers yes: such a
//               component's scene runs every frame after a busy one.
// - onFocus():  when the application gains (true) or loses (false) the focus, in the input step.
// - onKey():    a key went down or up (the back key too), in the input step. Keys are offered to
//               the started components of shown objects topmost first (reverse tree order: a
//               popup before the screen it covers, a child before its parent); returning true
//               takes the key, and nothing behind hears it. A modal screen takes every key.
// - destructor: at the end of the frame in which the object was destroyed, or when the scene
//               ends. The component's step sequences are stopped before it is freed.
#pragma once

#include <string>

#include "platform/keys.h"
#include "platform/object.h"
#include "platform/sequence.h"

namespace velmora {

class Runtime;
class Scene;
class TweenEngine;

class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual void onShown() {}
  virtual void start() {}
  virtual void update() { updates_ = false; }
  virtual bool updateDue() const { return true; }
  virtual void onFocus(bool /*hasFocus*/) {}
  virtual bool onKey(const KeyEvent& /*key*/) { return false; }

  Object& object() const { return *object_; }
  Scene& scene() const;
  Runtime& runtime() const;
  TweenEngine& tweens() const;

  // Starts a step sequence owned by this component; it runs at once up to its first wait.
  SequenceHandle startSequence(Sequence seq);
  void stopSequence(SequenceHandle h);

  // Writes one debug log line, stamped with the game time.
  void log(const std::string& line) const;
  // Writes the line `line()` makes, made only when the log goes somewhere: for lines written at
  // every spin or step, which a simulated run, keeping no log, need not build.
  template <class MakeLine>
  void logMade(MakeLine&& line) const {
    if (logHeard()) log(line());
  }
  bool logHeard() const;

  bool started() const { return started_; }

 private:
  friend class Object;
  friend class Scene;
  Object* object_ = nullptr;
  bool started_ = false;
  bool shownNotified_ = false;
  bool updates_ = true;  // false once the base's update() ran: no per-frame step
};

}  // namespace velmora
