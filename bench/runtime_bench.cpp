// Benchmarks of the runtime: step sequences, a machine scene's frame, a spin from press to count.
#include <benchmark/benchmark.h>

#include <memory>

#include "content/scenes.h"
#include "machines/cabinet.h"
#include "platform/ads.h"
#include "platform/component.h"
#include "platform/game_services.h"
#include "platform/memory_store.h"
#include "platform/notifications.h"
#include "platform/random.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/social.h"
#include "platform/wall_clock.h"
#include "profile/profile.h"

#include "allocation_count.h"

namespace velmora {
namespace {

constexpr double kFrame = 1.0 / 60;

// One wait of a step sequence and its resumption.
struct Waiter : Component {
  Sequence loop() {
    for (;;) co_await waitSeconds(1);
  }
};

void BM_SequenceWaitAndResume(benchmark::State& state) {
  Clocks clocks;
  SequenceScheduler scheduler(clocks);
  Waiter owner;
  scheduler.start(owner.loop(), &owner);
  const std::uint64_t before = bench::allocationCount();
  std::uint64_t steps = 0;
  for (auto _ : state) {
    clocks.game += 1;
    scheduler.resumeDue();
    ++steps;
  }
  state.counters["allocations_per_resume"] =
      benchmark::Counter(static_cast<double>(bench::allocationCount() - before) / static_cast<double>(steps));
}
BENCHMARK(BM_SequenceWaitAndResume);

// A headless game in a machine scene, as the command line builds one.
struct MachineGame {
  std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
  std::shared_ptr<SettableWallClock> clock = std::make_shared<SettableWallClock>(1767225600, 0);
  std::unique_ptr<Runtime> rt;
  cabinet* cab = nullptr;

  explicit MachineGame(int machine) {
    rt = std::make_unique<Runtime>(
        RuntimeParts{store, std::make_shared<SeededRandom>(1), clock, std::make_shared<SilentAudio>()});
    AdNetwork::install(*rt, AdAnswerMode::Fill);
    GameServices::install(*rt, LocalLeaderboard::inMemory());
    rt->provide(std::make_shared<Social>());
    provideNotifications(*rt, NotificationService::inMemory());
    registerScenes(*rt);
    profile::applyFirstRunDefaults(*store);
    rt->loadSceneNow("machine" + std::to_string(machine));
    for (int i = 0; i < 120; ++i) frame();  // banner answered, everything started
    cab = rt->scene()->find("machine")->getComponent<cabinet>();
  }
  void frame() {
    clock->advance(kFrame);
    rt->frame(kFrame);
  }
  void skipAndFrame() {
    const auto skipped = rt->skipIdleFrames(kFrame, 1u << 20);
    if (skipped > 0) clock->advance(static_cast<double>(skipped) * kFrame);
    frame();
  }
};

void BM_MachineSceneFrame(benchmark::State& state) {
  MachineGame g(static_cast<int>(state.range(0)));
  for (auto _ : state) g.frame();
  state.counters["objects"] = static_cast<double>(g.rt->scene()->liveObjects());
}
BENCHMARK(BM_MachineSceneFrame)->Arg(1)->Arg(3);

// One spin from the press of the spin button to the end of its count, frame by frame or with
// the idle frames skipped.
void BM_SpinPressToCount(benchmark::State& state) {
  MachineGame g(3);
  const bool skip = state.range(0) != 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    g.store->setInt(profile::kBalance, 50000);
    g.store->setInt(profile::kMultiBoxVal, 1);
    g.cab->totalSpin = 0;  // no box-pick game in the way
    g.rt->queueTap(*g.cab->spinBtn);
    const std::uint64_t start = g.rt->frameCount();
    g.frame();  // the press
    while (g.cab->reelsTurning() || g.cab->countPending()) {
      if (skip)
        g.skipAndFrame();
      else
        g.frame();
    }
    frames += static_cast<std::int64_t>(g.rt->frameCount() - start);
    if (g.cab->spinWheelActive) {
      // Not part of a spin: the wheel is put away unplayed so the next press spins again.
      g.cab->spinWheelActive = false;
      g.cab->spinWheelGame->setShown(false);
      g.cab->enableBtn();
    }
  }
  state.counters["game_seconds_per_spin"] =
      benchmark::Counter(static_cast<double>(frames) * kFrame / static_cast<double>(state.iterations()));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpinPressToCount)->ArgName("skip")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora
