// The tween engine against a bare loop of as many float eases, and the allocations of its frame.
//
// Run by hand: build/bench/velmora_bench --benchmark_filter=TweenEngine
// One benchmark times a frame of the engine and a pass of the bare loop alternately in the same
// run and prints the ratio (the goal: at most 4).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/object.h"
#include "platform/tween.h"

#include "allocation_count.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60;

// The curves of the tweens below: mostly the default out-quad, some linear, some out-back.
Ease curveOf(int i) { return i % 4 == 0 ? Ease::Linear : i % 4 == 3 ? Ease::OutBack : Ease::OutQuad; }

// The reference: per value its own start, leg length, curve and end points; the fraction of the
// current leg, its curve, a lerp and a store, in floats; nothing else.
struct BareEases {
  std::vector<float> start, perLeg, from, to, out;
  std::vector<Ease> curve;
  explicit BareEases(int n) : start(n), perLeg(n), from(n), to(n), out(n), curve(n) {
    for (int i = 0; i < n; ++i) {
      start[i] = 0.001f * static_cast<float>(i % 10);
      perLeg[i] = 1 / (0.5f + static_cast<float>(i % 7) * 0.1f);
      from[i] = 0;
      to[i] = static_cast<float>(1 + i % 5);
      curve[i] = curveOf(i);
    }
  }
  [[gnu::noinline]] void run(float now) {
    const std::size_t n = out.size();
    for (std::size_t i = 0; i < n; ++i) {
      const float legs = (now - start[i]) * perLeg[i];  // every value loops, as the tweens do
      const float x = legs - static_cast<float>(static_cast<std::int32_t>(legs));
      float f = x;
      if (curve[i] == Ease::OutQuad) {
        f = 1 - (1 - x) * (1 - x);
      } else if (curve[i] == Ease::OutBack) {
        const float u = x - 1;
        f = u * u * (2.70158f * u + 1.70158f) + 1;
      }
      out[i] = from[i] + (to[i] - from[i]) * f;
    }
  }
};

// Tweens of every property (x, y, position, scale, scale x, rotation, alpha) and every curve,
// half of them back and forth, endless, each on its own object, as a busy scene has them.
struct TweenWorld {
  std::vector<std::shared_ptr<Object>> objects;
  TweenEngine engine;
  explicit TweenWorld(int n) {
    constexpr TweenProperty kinds[] = {TweenProperty::LocalX,     TweenProperty::LocalY,      TweenProperty::LocalPosition,
                                       TweenProperty::LocalScale, TweenProperty::LocalScaleX, TweenProperty::Rotation,
                                       TweenProperty::Alpha};
    for (int i = 0; i < n; ++i) {
      objects.push_back(std::make_shared<Object>("o"));
      objects.back()->image();  // alpha needs a picture to fade
      TweenSpec s;
      s.target = objects.back()->weak_from_this();
      s.property = kinds[i % 7];
      const float to = static_cast<float>(1 + i % 5);
      s.to = {to, to, to};
      s.duration = 0.5 + (i % 7) * 0.1;
      s.ease = curveOf(i);
      s.loops = -1;
      s.loopMode = i % 2 ? LoopMode::PingPong : LoopMode::Restart;
      engine.start(std::move(s), 0);
    }
    engine.advance(0);  // every tween has read its start value
  }
};

void BM_TweenEngine(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  TweenWorld world(count);
  BareEases bare(count);
  double now = 0, engineSeconds = 0, bareSeconds = 0;
  std::uint64_t frames = 0, allocations = 0;
  for (auto _ : state) {
    now += kFrame;
    const std::uint64_t before = bench::allocationCount();
    const auto t0 = Clock::now();
    world.engine.advance(now);
    const auto t1 = Clock::now();
    allocations += bench::allocationCount() - before;
    bare.run(static_cast<float>(now));
    benchmark::DoNotOptimize(bare.out.data());
    const auto t2 = Clock::now();
    const double e = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(e);
    engineSeconds += e;
    bareSeconds += std::chrono::duration<double>(t2 - t1).count();
    ++frames;
  }
  const double n = static_cast<double>(frames);
  state.counters["us_per_frame"] = engineSeconds / n * 1e6;
  state.counters["bare_us"] = bareSeconds / n * 1e6;
  state.counters["times_bare"] = engineSeconds / bareSeconds;  // the goal: at most 4
  state.counters["allocations_per_frame"] = static_cast<double>(allocations) / n;
  state.counters["tweens"] = static_cast<double>(world.engine.activeCount());
}
BENCHMARK(BM_TweenEngine)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora
