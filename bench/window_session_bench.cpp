// A long window session of auto spin, offscreen, on each renderer: frame time at the start and at
// the end, and memory, so that anything that piles up over a session shows. The frames compared
// are those of plain auto spin (no popup up), so that the ends show the same play. Memory per
// frame is the growth over the session's second half, beside the bare SDL2 program's
// (bench/first_frame/bare_window.cpp) over the second half of as many frames.
//
// Run by hand: build/bench/velmora_bench --benchmark_filter=WindowSession
// VELMORA_SESSION_FRAMES sets the length (default 12,000 frames, 200 s of play). The player
// holds Enter on SPIN for auto spin and, whenever something stops it (the wheel, the box pick, a
// level-up), presses Enter on the popup's main button until auto spin can start again.
#include <benchmark/benchmark.h>

#ifdef VELMORA_HAVE_SDL

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "machines/cabinet.h"
#include "bench_window.h"

namespace velmora {
namespace {

double residentMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The bare SDL2 program's resident memory (kilobytes) halfway through `frames` frames and after
// them, with the same renderer; false when it did not run.
bool bareMemory(long frames, bool software, double& kbHalfway, double& kbAtEnd) {
  const std::string command = std::string("SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} VELMORA_RENDERER=") +
                              (software ? "software" : "accelerated") + " VELMORA_BARE_FRAMES=" + std::to_string(frames) +
                              " '" + VELMORA_BARE_WINDOW + "' 2>/dev/null";
  FILE* out = popen(command.c_str(), "r");
  if (!out) return false;
  long start = 0, end = 0;
  const bool read = std::fscanf(out, "%ld %ld", &start, &end) == 2;
  const bool ran = pclose(out) == 0 && read;
  kbHalfway = static_cast<double>(start);
  kbAtEnd = static_cast<double>(end);
  return ran;
}

// What a player at the keyboard does to keep auto spin going.
class AutoSpinPlayer {
 public:
  explicit AutoSpinPlayer(Runtime& rt) : rt_(rt) {}
  long spins() const { return spins_; }
  // Auto spin running with nothing over the cabinet.
  // The bonus wheel's panel is up (the costliest screen to draw in software).
  bool wheelUp() const {
    Scene* scene = rt_.scene();
    Object* wheel = scene ? scene->find("spinWheelGame") : nullptr;
    return wheel && wheel->shownInHierarchy() && !wheel->destroyPending();
  }
  bool plainAutoSpin() const {
    Scene* scene = rt_.scene();
    Object* machine = scene ? scene->find("machine") : nullptr;
    cabinet* cab = machine ? machine->getComponent<cabinet>() : nullptr;
    return cab && cab->autoSpin && !popupShown(*scene);
  }
  void step() {
    ++frame_;
    Scene* scene = rt_.scene();
    Object* machine = scene ? scene->find("machine") : nullptr;
    cabinet* cab = machine ? machine->getComponent<cabinet>() : nullptr;
    if (!cab) return;
    spins_ += cab->totalSpin >= lastTotal_ ? cab->totalSpin - lastTotal_ : cab->totalSpin;
    lastTotal_ = cab->totalSpin;
    if (holding_ && frame_ - heldAt_ >= 100) {  // held for 1.67 s: auto spin has started
      rt_.queueKey(KeyEvent{Key::Enter, false});
      holding_ = false;
      return;
    }
    if (cab->autoSpin || holding_ || frame_ % 30 != 0) return;
    // Enter on whatever is on top: a popup's main button, or SPIN itself, held.
    rt_.queueKey(KeyEvent{Key::Enter, true});
    if (cab->spinBtn && cab->spinBtn->shownInHierarchy() && cab->spinBtn->button().interactable && !popupShown(*scene)) {
      holding_ = true;
      heldAt_ = frame_;
    } else {
      rt_.queueKey(KeyEvent{Key::Enter, false});
    }
  }

 private:
  static bool popupShown(Scene& s) {
    for (const char* name : {"levelUpPop", "spinWheelGame", "spinWheelPop", "multiGame", "houseAd"}) {
      Object* o = s.find(name);
      if (o && o->shownInHierarchy() && !o->destroyPending()) return true;
    }
    return false;
  }
  Runtime& rt_;
  long frame_ = 0, heldAt_ = 0, spins_ = 0, lastTotal_ = 0;
  bool holding_ = false;
};

void WindowSession(benchmark::State& state, bool software) {
  const char* env = std::getenv("VELMORA_SESSION_FRAMES");
  const long frames = env && std::atol(env) > 1000 ? std::atol(env) : 12000;
  constexpr long kWindow = 500;  // frames averaged at each end
  for (auto _ : state) {
    auto window = bench::openOffscreenWindow(state, software);
    if (!window) return;
    Game game = bench::windowGame(*window);
    game.store->setInt("balance", 2000000000);
    startGame(game, "machine2");
    Runtime& rt = *game.runtime;
    AutoSpinPlayer player(rt);

    using Clock = std::chrono::steady_clock;
    std::vector<double> plain;  // frame times of plain auto spin, in order
    double allMs = 0, rssAfterStart = 0, wheelMs = 0;
    long wheelFrames = 0;
    double rssHalfway = 0;
    for (long i = 0; i < frames; ++i) {
      player.step();
      const bool counted = i >= 100 && player.plainAutoSpin();  // after the first rasters are made
      const bool wheel = i >= 100 && player.wheelUp();
      const auto t0 = Clock::now();
      window->pumpEvents(rt);
      rt.frame(1.0 / 60);
      window->render(rt);
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      allMs += ms;
      if (counted) plain.push_back(ms);
      if (wheel) {
        wheelMs += ms;
        ++wheelFrames;
      }
      if (plain.size() == static_cast<std::size_t>(kWindow) && rssAfterStart == 0) rssAfterStart = residentMb();
      if (i + 1 == frames / 2) rssHalfway = residentMb();
    }
    if (plain.size() < 2 * static_cast<std::size_t>(kWindow)) {
      state.SkipWithError("too few frames of plain auto spin: make the session longer");
      return;
    }
    double firstMs = 0, lastMs = 0;
    for (long k = 0; k < kWindow; ++k) {
      firstMs += plain[static_cast<std::size_t>(k)];
      lastMs += plain[plain.size() - 1 - static_cast<std::size_t>(k)];
    }
    state.counters["all_frame_ms"] = allMs / static_cast<double>(frames);
    state.counters["first_frame_ms"] = firstMs / kWindow;
    state.counters["last_frame_ms"] = lastMs / kWindow;
    state.counters["wheel_frame_ms"] = wheelFrames > 0 ? wheelMs / static_cast<double>(wheelFrames) : 0;
    state.counters["wheel_frames"] = static_cast<double>(wheelFrames);
    state.counters["rss_start_MB"] = rssAfterStart;
    state.counters["rss_end_MB"] = residentMb();
    state.counters["peak_rss_MB"] = bench::peakMemoryKb() / 1024;
    // Growth over the second half of the session (every screen has been drawn by then), per
    // frame, beside the bare program's over the second half of as many frames (the goal: no faster).
    const double half = static_cast<double>(frames - frames / 2);
    state.counters["growth_kB_per_frame"] = (residentMb() - rssHalfway) * 1024 / half;
    double bareHalfway = 0, bareEnd = 0;
    if (bareMemory(frames, software, bareHalfway, bareEnd)) {
      state.counters["bare_growth_kB_per_frame"] = (bareEnd - bareHalfway) / half;
      state.counters["bare_rss_MB"] = bareEnd / 1024;
    }
    state.counters["spins"] = static_cast<double>(player.spins());
    state.SetLabel(window->rendererName() + ", " + std::to_string(frames) + " frames");
  }
}

BENCHMARK_CAPTURE(WindowSession, software, true)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(WindowSession, accelerated, false)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace velmora

#endif  // VELMORA_HAVE_SDL
