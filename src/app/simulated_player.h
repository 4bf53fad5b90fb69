// The simulated player: one headless game of the real machine scene, played through its buttons.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/fast_sim.h"
#include "platform/memory_store.h"

namespace velmora {

// One headless game: the real machine scene, runtime, store (in memory) and services (filling
// every ad request), played through the cabinet's buttons as a player would: auto spin started
// with a long press; whenever it stops, the wheel spun and its prize collected, the box opened
// and the mini game closed, level-up popups collected; the balance kept usable by the
// Bankroll rule. Frames in which nothing is due are skipped unless `skipIdleFrames` is off.
// Throws std::invalid_argument for bad options and std::runtime_error when the game stalls or
// its balance disagrees with the counted amounts.
struct FullGameOptions {
  SimOptions sim;
  bool skipIdleFrames = true;
};
SimTotals runFullGame(const FullGameOptions& options, const std::function<void(std::int64_t)>& progress = {});
// The same on `store`, for a caller that reads what the game kept there (its history).
SimTotals runFullGame(const FullGameOptions& options, std::shared_ptr<MemoryStore> store);

}  // namespace velmora
