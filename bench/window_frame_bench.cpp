// One machine scene's frame in the window back end, offscreen: update and draw in microseconds, and peak memory.
//
// Run by hand: build/bench/velmora_bench --benchmark_filter=MachineFrame
// The reels keep spinning (a new spin whenever the spin button is back), so the frames measured
// are those of play: scrolling strips under the clip window, meters, lights and the win count.
#include <benchmark/benchmark.h>

#ifdef VELMORA_HAVE_SDL


#include <chrono>
#include <cstdlib>

#include "bench_window.h"

namespace velmora {
namespace {

void MachineFrame(benchmark::State& state, bool software) {
  auto window = bench::openOffscreenWindow(state, software);
  if (!window) return;
  Game game = bench::windowGame(*window);
  startGame(game, "machine1");
  Runtime& rt = *game.runtime;
  auto keepSpinning = [&rt] {
    Object* spin = rt.scene() ? rt.scene()->find("spinBtn") : nullptr;
    if (spin && spin->shownInHierarchy() && spin->button().interactable) rt.queueTap(*spin);
  };
  for (int i = 0; i < 120; ++i) {  // rasters and text textures made once, as in play
    keepSpinning();
    rt.frame(1.0 / 60);
    window->pumpEvents(rt);
    window->render(rt);
  }

  using Clock = std::chrono::steady_clock;
  double updateUs = 0, drawUs = 0;
  for (auto _ : state) {
    keepSpinning();
    const auto t0 = Clock::now();
    window->pumpEvents(rt);
    rt.frame(1.0 / 60);
    const auto t1 = Clock::now();
    window->render(rt);
    const auto t2 = Clock::now();
    updateUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
    drawUs += std::chrono::duration<double, std::micro>(t2 - t1).count();
  }
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["update_us"] = updateUs / n;
  state.counters["draw_us"] = drawUs / n;
  state.counters["peak_rss_kB"] = bench::peakMemoryKb();
  state.SetLabel(window->rendererName());
}

BENCHMARK_CAPTURE(MachineFrame, software, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MachineFrame, accelerated, false)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora

#endif  // VELMORA_HAVE_SDL
