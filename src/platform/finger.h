// A player's finger for scripts and tests: it presses at the centre of where a named object is
// drawn, and whatever is topmost there takes the press, exactly as on the screen.
//
// - The named object is the scene's first shown object of that name (or a path from the root).
// - It must be a button and drawn: a hidden object, one without a size, one clipped away or off
//   the screen cannot be aimed at (FingerError).
// - The point is the centre of the part of it that shows; the press goes to the topmost button
//   there (ScreenGeometry::buttonAt). When that is another object (a popup's backdrop over the
//   cabinet), one log line says so: "tap spinBtn: taken by machine/menu".
// - One finger: a press stays down until release(), which lifts it wherever things have moved
//   meanwhile; the release reaches the button that took the press, as a lifted finger does.
// - Nothing is delivered here: the runtime's input queues carry the press into the next frame.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/object.h"
#include "platform/screen_geometry.h"

namespace velmora {

class Runtime;

class FingerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Finger {
 public:
  // The geometry is the back end's (the window's); by default the design area at 1280 x 720.
  explicit Finger(Runtime& runtime, const ScreenGeometry* geometry = nullptr);

  void tap(const std::string& name);
  void press(const std::string& name);
  void release(const std::string& name);
  bool down() const { return !pressedName_.empty(); }

  // The object's path from the scene root ("machine/menu"), as the log names it.
  static std::string pathOf(const Object& o);

 private:
  // The button that takes a press aimed at the named object (nullptr: nothing), after the log
  // line when it is not that object.
  Object* aim(const std::string& verb, const std::string& name);

  Runtime& runtime_;
  ScreenGeometry own_;
  const ScreenGeometry* geometry_;
  std::string pressedName_;
  ObjectRef pressed_;
};

}  // namespace velmora
