// Runs a parsed script against a runtime, frame by frame in virtual time.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/finger.h"
#include "platform/frame_driver.h"
#include "platform/headless/script.h"
#include "platform/runtime.h"

namespace velmora {

class SettableWallClock;

struct ScriptHooks {
  // Passes "ad ..." / "leaderboard ..." commands on; returns false for words it does not know.
  std::function<bool(const std::string&)> service;
  // Saves the current frame ("shot FILE"); returns an error text, empty on success.
  std::function<std::string(const std::string&)> shot;
  // Runs after every frame (a window draws here).
  std::function<void()> afterFrame;
  // Where things are drawn, for aiming taps: the window's; by default the design area.
  const ScreenGeometry* geometry = nullptr;
};

class ScriptRunner {
 public:
  // Every frame advances virtual time by frameSeconds; a settable wall clock follows it.
  ScriptRunner(Runtime& runtime, double frameSeconds = 1.0 / 60, SettableWallClock* wallClock = nullptr);

  void frame();
  void runSeconds(double seconds);
  // Waits skip the frames in which nothing is due (Runtime::skipIdleFrames): the same log and
  // the same clocks, sooner. Off by default; a window needs every frame drawn.
  void setFast(bool fast) { driver_.setSkipIdle(fast); }
  bool fast() const { return driver_.skipIdle(); }
  // Each input command takes one frame, so the next command sees its effect. Taps, presses and
  // releases go through a Finger (finger.h): aimed at the centre of where the named object is
  // drawn, taken by whatever is topmost there. Throws ScriptError.
  void run(const std::vector<ScriptCommand>& script, const ScriptHooks& hooks = {});

 private:
  void point(const ScriptCommand& c);

  Runtime& runtime_;
  FrameDriver driver_;
  ScriptHooks hooks_;
  std::unique_ptr<Finger> finger_;
};

}  // namespace velmora
