// The simulator's fast path against a bare loop of the same draws, and its scaling over workers.
//
// Run by hand, pinned to idle cores for steady figures:
//   taskset -c 2 build/bench/velmora_bench --benchmark_filter='FastPath/'
//   build/bench/velmora_bench --benchmark_filter=FastPathWorkers
// Each benchmark times its figure and its reference alternately in the same run, so that a
// busy neighbour slows both, and prints the ratio.
#include <benchmark/benchmark.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "app/sim_command.h"
#include "app/fast_sim.h"
#include "machines/rule_sets.h"
#include "platform/random.h"
#include "worker_counters.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

template <class Work>
double secondsOf(Work&& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The reference: xoshiro256** with its state in four locals, Lemire's reduction with its
// rejection, and per spin the five draws the game makes (odds, symbolOdd, three stops), one
// look-up in the same outcome table and the sums a return with an interval needs. No levels,
// bankroll, wheel, box or fast spin: what the hardware gives for the draws and the table alone.
class BareGenerator {
 public:
  explicit BareGenerator(std::uint64_t seed) {
    auto mix = [&seed] {
      std::uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      return z ^ (z >> 31);
    };
    a_ = mix();
    b_ = mix();
    c_ = mix();
    d_ = mix();
  }
  std::uint32_t below(std::uint32_t n) {
    std::uint64_t product = std::uint64_t{draw32()} * n;
    if (static_cast<std::uint32_t>(product) < n) [[unlikely]] {
      const std::uint32_t threshold = static_cast<std::uint32_t>(-n) % n;
      while (static_cast<std::uint32_t>(product) < threshold) product = std::uint64_t{draw32()} * n;
    }
    return static_cast<std::uint32_t>(product >> 32);
  }

 private:
  std::uint32_t draw32() {
    const std::uint64_t out = std::rotl(b_ * 5, 7) * 9;
    const std::uint64_t t = b_ << 17;
    c_ ^= a_;
    d_ ^= b_;
    b_ ^= c_;
    a_ ^= d_;
    c_ ^= t;
    d_ = std::rotl(d_, 45);
    return static_cast<std::uint32_t>(out >> 32);
  }
  std::uint64_t a_, b_, c_, d_;
};

struct BareTotals {
  std::int64_t pay = 0;
  std::int64_t hits = 0;
  unsigned __int128 squares = 0;
};

[[gnu::noinline]] BareTotals bareLoop(const std::vector<std::int16_t>& pays, std::uint32_t stops, std::int64_t bet,
                                      std::uint64_t seed, std::int64_t spins) {
  BareGenerator rng(seed);
  const std::int16_t* pay = pays.data();
  BareTotals t;
  for (std::int64_t i = 0; i < spins; ++i) {
    rng.below(100);
    rng.below(100);
    const std::uint32_t r1 = rng.below(stops);
    const std::uint32_t r2 = rng.below(stops);
    const std::uint32_t r3 = rng.below(stops);
    const std::int64_t multiple = pay[(r1 * stops + r2) * stops + r3];
    const std::int64_t win = multiple > 0 ? multiple * bet : 0;
    t.pay += win;
    t.hits += win > 0;
    t.squares += static_cast<unsigned __int128>(static_cast<std::uint64_t>(win)) * static_cast<std::uint64_t>(win);
  }
  return t;
}

// The table as the fast path keeps it: the multiple per combination, -1 where the wheel opens.
std::vector<std::int16_t> payTable(int machine) {
  const OutcomeTable table = outcomeTable(ruleSet(machine));
  std::vector<std::int16_t> pays(table.entries.size());
  for (std::size_t k = 0; k < pays.size(); ++k)
    pays[k] = table.entries[k].wheel ? std::int16_t{-1} : static_cast<std::int16_t>(table.entries[k].multiple);
  return pays;
}

// The reference must draw what the game's generator draws, or it measures something else.
bool sameDraws(std::uint64_t seed) {
  BareGenerator bare(seed);
  Xoshiro256 game(seed);
  for (std::uint32_t k = 0; k < 100000; ++k) {
    const std::uint32_t n = 1 + k % 97;
    if (bare.below(n) != game.below(n)) return false;
  }
  return true;
}

constexpr int kMachine = 3;
constexpr std::int64_t kSpins = 20'000'000;

// One worker of the fast path, as `velmora sim 3 --fast` plays it, against the bare loop.
void BM_FastPath(benchmark::State& state) {
  if (!sameDraws(1)) {
    state.SkipWithError("the reference loop draws other values than the game's generator");
    return;
  }
  const std::vector<std::int16_t> pays = payTable(kMachine);
  const auto stops = static_cast<std::uint32_t>(ruleSet(kMachine).stopCount);
  SimOptions o;
  o.machine = kMachine;
  o.spins = kSpins;
  double fast = 0, bare = 0;
  for (auto _ : state) {
    const double f = secondsOf([&] { benchmark::DoNotOptimize(runFast(o)); });
    const double b = secondsOf([&] { benchmark::DoNotOptimize(bareLoop(pays, stops, o.bet, o.seed, kSpins)); });
    state.SetIterationTime(f);
    fast += f;
    bare += b;
  }
  const double spins = static_cast<double>(state.iterations()) * kSpins;
  state.counters["spins_per_second"] = spins / fast;
  state.counters["bare_spins_per_second"] = spins / bare;
  state.counters["of_bare"] = bare / fast;  // the goal: at least 0.9
  state.counters["ns_per_spin"] = fast / spins * 1e9;
  state.counters["bare_ns_per_spin"] = bare / spins * 1e9;
}
BENCHMARK(BM_FastPath)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

// `threads` bare loops at once, each on its own seed, on threads of this process; `finished`,
// when given, gets the seconds until each thread was done.
double bareOnThreads(int threads, const std::vector<std::int16_t>& pays, std::uint32_t stops,
                     WorkerSeconds* finished = nullptr) {
  WorkerSeconds done(static_cast<std::size_t>(threads));
  const auto start = Clock::now();
  const double seconds = secondsOf([&] {
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i)
      pool.emplace_back([&, i] {
        benchmark::DoNotOptimize(bareLoop(pays, stops, 3, workerSeed(1, i), kSpins));
        done[static_cast<std::size_t>(i)] = std::chrono::duration<double>(Clock::now() - start).count();
      });
    for (auto& t : pool) t.join();
  });
  if (finished) *finished = std::move(done);
  return seconds;
}

// T workers (child processes, as the command runs them) against T times one worker. Beside
// it the same for the bare loop (threads): how far the machine itself scales right now, which
// on a shared machine is what bounds the figure.
void BM_FastPathWorkers(benchmark::State& state) {
  SimCommandOptions o;
  o.machine = kMachine;
  o.fast = true;
  o.threads = static_cast<int>(state.range(0));
  o.spins = kSpins * o.threads;
  SimCommandOptions one = o;
  one.threads = 1;
  one.spins = kSpins;
  const std::vector<std::int16_t> pays = payTable(kMachine);
  const auto stops = static_cast<std::uint32_t>(ruleSet(kMachine).stopCount);
  double all = 0, single = 0, bareAll = 0, bareSingle = 0;
  bench::WorkerSpread spread, bareSpread;
  WorkerSeconds finished, bareFinished;
  for (auto _ : state) {
    const double a = secondsOf([&] { benchmark::DoNotOptimize(runSimulation(o, {}, &finished)); });
    const double s = secondsOf([&] { benchmark::DoNotOptimize(runSimulation(one)); });
    bareAll += bareOnThreads(o.threads, pays, stops, &bareFinished);
    const double bareOne = bareOnThreads(1, pays, stops);
    bareSingle += bareOne;
    state.SetIterationTime(a);
    all += a;
    single += s;
    spread.add(finished, s);
    bareSpread.add(bareFinished, bareOne);
  }
  bench::reportWorkers(state, o.threads, all, o.spins, single, one.spins);
  spread.report(state);
  bareSpread.report(state, "bare_");
  state.counters["bare_of_linear"] = bareSingle / bareAll;  // the bare loop on T threads over T times one
}
BENCHMARK(BM_FastPathWorkers)->Arg(2)->Arg(4)->Arg(8)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace

double bench::bareLoopSeconds(int threads, WorkerSeconds* finished) {
  static const std::vector<std::int16_t> pays = payTable(kMachine);
  const auto stops = static_cast<std::uint32_t>(ruleSet(kMachine).stopCount);
  return bareOnThreads(threads, pays, stops, finished);
}

}  // namespace velmora
