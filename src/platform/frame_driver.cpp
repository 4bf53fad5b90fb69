// The frame driver: clocks, one runtime frame, the after-frame hook, idle frames skipped.
#include "platform/frame_driver.h"

#include <cassert>

#include "platform/runtime.h"
#include "platform/wall_clock.h"

namespace velmora {

FrameDriver::FrameDriver(Runtime& runtime, double frameSeconds, SettableWallClock* wallClock)
    : runtime_(runtime), frameSeconds_(frameSeconds), wallClock_(wallClock) {
  assert(frameSeconds > 0 && "a frame has a length");
}

void FrameDriver::frame(double seconds) {
  if (wallClock_) wallClock_->advance(seconds);
  runtime_.frame(seconds);
  if (afterFrame_) afterFrame_();
}

std::uint64_t FrameDriver::skipIdleFrames(std::uint64_t maxFrames) {
  if (!skipIdle_ || maxFrames == 0) return 0;
  const std::uint64_t skipped = runtime_.skipIdleFrames(frameSeconds_, maxFrames);
  assert(skipped <= maxFrames);
  if (wallClock_ && skipped > 0) {
    if (coarseWallClock_)
      wallClock_->advance(static_cast<double>(skipped) * frameSeconds_);
    else
      for (std::uint64_t k = 0; k < skipped; ++k) wallClock_->advance(frameSeconds_);
  }
  return skipped;
}

void FrameDriver::run(std::uint64_t frames) {
  for (std::uint64_t i = 0; i < frames && !runtime_.quitRequested(); ++i) {
    i += skipIdleFrames(frames - i);
    if (i >= frames) break;
    frame();
  }
}

void FrameDriver::step() {
  // The idle frames before the next due moment, then that frame.
  skipIdleFrames(std::uint64_t{1} << 20);
  frame();
}

}  // namespace velmora
