// The one driver of the runtime's frames, for every back end: the script runner, the window and
// browser loops, the simulator and the tests.
//
// A frame is: advance a wall clock that follows virtual time (when the run keeps one), run the
// runtime's frame, then the back end's after-frame hook (a window draws there). Where the run
// allows it, a stretch of frames skips the idle ones (Runtime::skipIdleFrames); the wall clock is
// advanced by the same frames one by one, so it reads what it would have read frame by frame
// (or, for a run that reads it no finer than a frame, in one step: see setCoarseWallClock).
#pragma once

#include <cstdint>
#include <functional>

namespace velmora {

class Runtime;
class SettableWallClock;

class FrameDriver {
 public:
  // `wallClock`, when given, advances by every frame's length (virtual time); a run on the
  // system's clock passes none.
  explicit FrameDriver(Runtime& runtime, double frameSeconds = 1.0 / 60, SettableWallClock* wallClock = nullptr);

  // Idle frames are skipped in run() only when allowed; a window needs every frame drawn.
  void setSkipIdle(bool skip) { skipIdle_ = skip; }
  bool skipIdle() const { return skipIdle_; }
  // Skipped frames advance the wall clock in one step instead of frame by frame: cheaper, and
  // the same to the nanosecond's rounding, for a run in which nothing reads it finer.
  void setCoarseWallClock(bool coarse) { coarseWallClock_ = coarse; }
  // Runs after every frame that runs (not after skipped ones).
  void setAfterFrame(std::function<void()> hook) { afterFrame_ = std::move(hook); }

  // One frame of the driver's length, or of `seconds` (a window's measured frame).
  void frame() { frame(frameSeconds_); }
  void frame(double seconds);
  // Skips up to `maxFrames` idle frames when allowed; returns how many were skipped.
  std::uint64_t skipIdleFrames(std::uint64_t maxFrames);
  // `frames` frames, idle ones skipped when allowed; ends early once the game asked to quit.
  void run(std::uint64_t frames);
  // One frame that runs, after skipping the idle frames before it when allowed.
  void step();

  double frameSeconds() const { return frameSeconds_; }
  Runtime& runtime() { return runtime_; }

 private:
  Runtime& runtime_;
  double frameSeconds_;
  SettableWallClock* wallClock_;
  bool skipIdle_ = false;
  bool coarseWallClock_ = false;
  std::function<void()> afterFrame_;
};

}  // namespace velmora
