// The counters of a workers' benchmark: T workers at once against T times one worker alone.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/worker_pool.h"

namespace velmora::bench {

// Seconds for `threads` bare fast-path loops at once (the fast path's reference, 20 million
// spins each, on threads of this process): beside a workers' figure, how far the machine itself
// scales in the same minutes. `finished`, when given, gets each thread's seconds.
double bareLoopSeconds(int threads, WorkerSeconds* finished = nullptr);

// `all` and `single` are the seconds summed over the iterations for T workers playing `spins`
// in all and for one worker playing `oneSpins` alone.
inline void reportWorkers(benchmark::State& state, int threads, double all, std::int64_t spins, double single,
                          std::int64_t oneSpins) {
  const double n = static_cast<double>(state.iterations());
  const double allRate = n * static_cast<double>(spins) / all;
  const double oneRate = n * static_cast<double>(oneSpins) / single;
  state.counters["spins_per_second"] = allRate;
  state.counters["one_worker"] = oneRate;
  state.counters["of_linear"] = allRate / (oneRate * threads);  // the goal at 8: at least 0.8
}

// Where a workers' figure loses: a run lasts as long as its slowest worker. `median_of_one` is
// one worker alone over the median worker's seconds (near 1: the work itself scales);
// `slowest_of_median` how much longer the last worker took than the median one.
class WorkerSpread {
 public:
  void add(WorkerSeconds finished, double oneSeconds) {
    if (finished.empty()) return;
    std::sort(finished.begin(), finished.end());
    median_ += finished[finished.size() / 2];
    slowest_ += finished.back();
    one_ += oneSeconds;
  }
  // `prefix` tells the bare loop's counters from the workers'.
  void report(benchmark::State& state, const std::string& prefix = "") const {
    if (median_ <= 0) return;
    state.counters[prefix + "median_of_one"] = one_ / median_;
    state.counters[prefix + "slowest_of_median"] = slowest_ / median_;
  }

 private:
  double median_ = 0, slowest_ = 0, one_ = 0;
};

}  // namespace velmora::bench
