// The counters of a workers' benchmark: T workers at once against T times one worker alone.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace velmora::bench {

// Seconds for `threads` bare fast-path loops at once (the fast path's reference, 20 million
// spins each, on threads of this process): beside a workers' figure, how far the machine itself
// scales in the same minutes.
double bareLoopSeconds(int threads);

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

}  // namespace velmora::bench
