// Independent simulated games in child processes: each game's objects are numbered
// process-wide, so games of one run cannot share a process.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "app/fast_sim.h"

namespace velmora {

using Progress = std::function<void(std::int64_t)>;
// Plays game `index` of a run, telling `progress` its spins done now and then.
using SimJob = std::function<SimTotals(int index, const Progress& progress)>;

// Seconds from the pool's start until each worker's totals came in, by worker index. A run
// lasts as long as its slowest worker; beside the typical one, this tells a slow core from
// slow work.
using WorkerSeconds = std::vector<double>;

// Runs `count` jobs, each in its own child process, and returns their totals added up; the
// parent's `progress` hears the spins done over all of them, and `finished`, when given, each
// worker's seconds. Throws std::runtime_error naming every worker that failed or ended without
// its totals.
SimTotals runInWorkerProcesses(int count, const SimJob& job, const Progress& progress,
                               WorkerSeconds* finished = nullptr);

}  // namespace velmora
