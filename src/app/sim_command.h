// "velmora sim": the whole game played headless by simulated players, or the fast path.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>

#include "app/fast_sim.h"
#include "app/simulated_player.h"
#include "app/subcommand.h"
#include "app/worker_pool.h"

namespace velmora {

struct SimCommandOptions {
  int machine = 1;
  std::int64_t spins = 0;
  std::int32_t bet = 3;
  std::uint64_t seed = 1;
  int threads = 1;
  std::int32_t startBalance = 50000;
  bool json = false;
  bool fast = false;
};

// The totals of a run over `threads` independent games (worker i plays workerSeed(seed, i) and
// the first spins % threads workers one spin more). More than one worker runs in child
// processes, as each game's objects are numbered process-wide. `finished`, when given, gets
// each worker's seconds.
SimTotals runSimulation(const SimCommandOptions& options, const std::function<void(std::int64_t)>& progress = {},
                        WorkerSeconds* finished = nullptr);

// Runs and reports. Returns 0, 2 with a message for bad options, 1 when the run failed.
int simCommand(const SimCommandOptions& options, std::ostream& out, std::ostream& err);

// `velmora sim MACHINE --spins N [--bet B] [--seed S] [--threads T] [--balance C] [--json] [--fast]`.
std::unique_ptr<Subcommand> defineSimCommand(CLI::App& app);

}  // namespace velmora
