// Benchmarks of the math: one scoring, the eight par sheets, and the full game's simulator.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "app/sim_command.h"
#include "machines/nudge.h"
#include "app/par_report.h"
#include "machines/rule_sets.h"
#include "machines/scoring.h"
#include "platform/random.h"
#include "worker_counters.h"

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

// T full games at once against T times one game alone, timed in turns so that a busy neighbour
// slows both (the goal at 8: at least 0.8 of linear on an idle machine); beside it the fast
// path's bare loop on as many threads, which bounds the figure on a shared machine.
void BM_FullGameWorkers(benchmark::State& state) {
  SimCommandOptions o;
  o.machine = 3;
  o.threads = static_cast<int>(state.range(0));
  o.spins = 100000LL * o.threads;
  SimCommandOptions one = o;
  one.threads = 1;
  one.spins = 100000;
  auto seconds = [](const SimCommandOptions& options, WorkerSeconds* finished = nullptr) {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(runSimulation(options, {}, finished));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  double all = 0, single = 0, bareAll = 0, bareSingle = 0;
  bench::WorkerSpread spread, bareSpread;
  WorkerSeconds finished, bareFinished;
  for (auto _ : state) {
    const double a = seconds(o, &finished);
    const double s = seconds(one);
    single += s;
    bareAll += bench::bareLoopSeconds(o.threads, &bareFinished);
    const double bareOne = bench::bareLoopSeconds(1);
    bareSingle += bareOne;
    state.SetIterationTime(a);
    all += a;
    spread.add(finished, s);
    bareSpread.add(bareFinished, bareOne);
  }
  bench::reportWorkers(state, o.threads, all, o.spins, single, one.spins);
  spread.report(state);
  bareSpread.report(state, "bare_");
  state.counters["bare_of_linear"] = bareSingle / bareAll;  // the machine's own bound in the same minutes
}
BENCHMARK(BM_FullGameWorkers)->Arg(8)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora
