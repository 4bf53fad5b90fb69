// A headless runtime for tests: memory store, seeded or replayed draws, settable clock, captured log.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/frame_driver.h"
#include "platform/memory_store.h"
#include "platform/random.h"
#include "platform/runtime.h"
#include "platform/wall_clock.h"

namespace velmora::testing {

struct TestRuntime {
  std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
  std::shared_ptr<SettableWallClock> clock = std::make_shared<SettableWallClock>(1767225600, 0);  // 2026-01-01Z
  std::shared_ptr<SilentAudio> audio = std::make_shared<SilentAudio>();
  std::unique_ptr<Runtime> runtime;
  double frameSeconds = 1.0 / 60;

  explicit TestRuntime(std::vector<std::int32_t> draws = {}, std::uint64_t seed = 1) {
    std::shared_ptr<RandomSource> random =
        std::make_shared<ReplayRandom>(std::move(draws), std::make_unique<SeededRandom>(seed));
    runtime = std::make_unique<Runtime>(RuntimeParts{store, random, clock, audio});
    runtime->log().setCapture(true);
    driver = std::make_unique<FrameDriver>(*runtime, frameSeconds, clock.get());
  }
  std::unique_ptr<FrameDriver> driver;

  Runtime& rt() { return *runtime; }
  Scene& scene() { return *runtime->scene(); }

  void frame() { driver->frame(frameSeconds); }
  // Runs whole frames until `seconds` of frame time have passed.
  void run(double seconds) {
    long long n = static_cast<long long>(seconds / frameSeconds + 0.5);
    for (long long i = 0; i < n; ++i) frame();
  }
  // Runs frames until pred() holds or `limit` seconds pass; returns the game time it held at.
  template <class Pred>
  double runUntil(Pred pred, double limit = 30) {
    long long n = static_cast<long long>(limit / frameSeconds + 0.5);
    for (long long i = 0; i < n; ++i) {
      if (pred()) return runtime->gameTime();
      frame();
    }
    return pred() ? runtime->gameTime() : -1;
  }
  std::vector<std::string> logTexts() const {
    std::vector<std::string> out;
    for (auto& l : runtime->log().lines()) out.push_back(l.text);
    return out;
  }
  // Game time of the first log line with exactly this text, or -1.
  double logTime(const std::string& text) const {
    for (auto& l : runtime->log().lines())
      if (l.text == text) return l.gameTime;
    return -1;
  }
};

}  // namespace velmora::testing
