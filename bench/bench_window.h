// What the window benchmarks share: an offscreen window on the renderer asked for, and memory readings.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/game_setup.h"
#include "platform/window.h"

namespace velmora::bench {

// An offscreen window with the software or an accelerated renderer; nullptr after skipping the
// benchmark with the reason when there is none.
inline std::unique_ptr<Window> openOffscreenWindow(benchmark::State& state, bool software) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  WindowOptions options;
  options.softwareRenderer = software;
  std::string error;
  auto window = createWindow(options, error);
  if (!window) {
    state.SkipWithError(error.c_str());
    return nullptr;
  }
  if (!software && window->rendererName() == "software") {
    state.SkipWithError("no accelerated renderer with this video driver");
    return nullptr;
  }
  return window;
}

// The game in virtual time over a memory store, seed 1, drawn by the window.
inline Game windowGame(Window& window) {
  GameOptions go;
  go.headless = true;
  go.memoryStore = true;
  go.seed = 1;
  return makeGame(go, window.audio());
}

// The process's peak resident memory so far, in kilobytes.
inline double peakMemoryKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss);  // kilobytes on Linux
}

}  // namespace velmora::bench
