// Benchmarks of the math: one scoring, the eight par sheets, the simulator's paths and their scaling.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "app/sim_command.h"
#include "app/fast_sim.h"
#include "machines/nudge.h"
#include "app/par_report.h"
#include "machines/rule_sets.h"
#include "machines/scoring.h"

namespace velmora {
namespace {

void BM_Scoring(benchmark::State& state) {
  const RuleSet& rules = ruleSet(static_cast<int>(state.range(0)));
  Xoshiro256 rng(3);
  std::vector<HalfIds> spins(4096);
  for (auto& s : spins) s = nudged(rules, {rng.range(0, rules.stopCount), rng.range(0, rules.stopCount), rng.range(0, rules.stopCount)});
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(score(rules, spins[i++ & 4095]));
  }
}
BENCHMARK(BM_Scoring)->Arg(1)->Arg(4);

void BM_ParSheetsOfAllEight(benchmark::State& state) {
  for (auto _ : state) {
    for (int m = 1; m <= kMachineCount; ++m) {
      const ParReport rep = parReport(m);
      benchmark::DoNotOptimize(rep.atBet(3).total);
    }
  }
}
BENCHMARK(BM_ParSheetsOfAllEight)->Unit(benchmark::kMillisecond);

// `threads` workers at once, each running `work(index)`; wall time is what counts.
template <class Work>
void onThreads(int threads, Work work) {
  std::vector<std::thread> pool;
  for (int i = 1; i < threads; ++i) pool.emplace_back([&work, i] { work(i); });
  work(0);
  for (auto& t : pool) t.join();
}

constexpr std::int64_t kFastSpinsPerWorker = 20'000'000;

// The fast path on T threads: spins per second in all, and per thread.
void BM_FastPath(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    onThreads(threads, [](int i) {
      SimOptions o;
      o.machine = 3;
      o.spins = kFastSpinsPerWorker;
      o.seed = workerSeed(1, i);
      benchmark::DoNotOptimize(runFast(o));
    });
  }
  const double spins = static_cast<double>(state.iterations()) * threads * kFastSpinsPerWorker;
  state.counters["spins_per_second"] = benchmark::Counter(spins, benchmark::Counter::kIsRate);
  state.counters["per_thread"] = benchmark::Counter(spins / threads, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FastPath)->DenseRange(1, 1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->UseRealTime()->Unit(benchmark::kMillisecond);

// The yardstick of the scaling: the same generator drawing a spin's six values, nothing else.
void BM_PlainGeneratorLoop(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    onThreads(threads, [](int i) {
      Xoshiro256 rng(workerSeed(1, i));
      std::uint32_t sum = 0;
      for (std::int64_t k = 0; k < kFastSpinsPerWorker; ++k) {
        sum += rng.below(100);
        sum += rng.below(100);
        sum += rng.below(15);
        sum += rng.below(15);
        sum += rng.below(15);
      }
      benchmark::DoNotOptimize(sum);
    });
  }
  const double spins = static_cast<double>(state.iterations()) * threads * kFastSpinsPerWorker;
  state.counters["spins_per_second"] = benchmark::Counter(spins, benchmark::Counter::kIsRate);
  state.counters["per_thread"] = benchmark::Counter(spins / threads, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainGeneratorLoop)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->UseRealTime()->Unit(benchmark::kMillisecond);

// The full game: one headless game per worker (child processes beyond the first, as the
// command runs them), each playing its spins through the real scene.
void BM_FullGame(benchmark::State& state) {
  SimCommandOptions o;
  o.machine = 3;
  o.threads = static_cast<int>(state.range(0));
  o.spins = 20000LL * o.threads;
  for (auto _ : state) benchmark::DoNotOptimize(runSimulation(o));
  const double spins = static_cast<double>(state.iterations()) * static_cast<double>(o.spins);
  state.counters["spins_per_second"] = benchmark::Counter(spins, benchmark::Counter::kIsRate);
  state.counters["per_thread"] = benchmark::Counter(spins / o.threads, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullGame)->Arg(1)->Arg(4)->Arg(15)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace velmora
