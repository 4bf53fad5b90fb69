// Benchmarks of the profile's writes: one credit through the wallet, alone or with its spin's row, on disk and in memory.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/memory_store.h"
#include "platform/sqlite_store.h"
#include "profile/profile.h"
#include "profile/wallet.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// What the pay carries: 0, the credit alone; 1, a spin's row of the history and its totals
// with it, as every spin's pay does; 2, the same into a history already at its bound, so that
// each row appended lets the oldest go.
enum Carried : std::int64_t { kCreditOnly = 0, kSpinRow = 1, kSpinRowFullHistory = 2 };

SpinRecord benchSpin() {
  SpinRecord r;
  r.whenUtcMs = 1767225600000;
  r.machine = 1;
  r.bet = 3;
  r.draws = {12, 40, 3, 9, 14};
  r.stops = {1, 4, 7};
  r.win = 1;
  return r;
}

void payAll(benchmark::State& state, KeyValueStore& store) {
  if (state.range(0) == kSpinRowFullHistory) {
    store.update([](KeyValueStore& view) {
      for (std::int64_t i = 0; i < kSpinHistoryLimit; ++i) view.appendSpin(benchSpin());
    });
  }
  profile::Wallet wallet(store);
  const bool row = state.range(0) != kCreditOnly;
  const SpinRecord spin = benchSpin();
  for (auto _ : state) {
    profile::PlayEntry entry;
    if (row) entry = {spin, totalsOf(spin)};
    benchmark::DoNotOptimize(wallet.pay(1, false, std::move(entry)));
  }
}

// One credit as the game pays it: read and write in one transaction that the disk confirms
// before it returns (the figure a count's last step costs the frame it runs in).
void BM_WalletPayOnDisk(benchmark::State& state) {
  std::string pattern = (fs::temp_directory_path() / "velmora-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    state.SkipWithError("no temporary directory");
    return;
  }
  {
    auto store = SqliteStore::open(fs::path(pattern) / "profile.sqlite3", {});
    payAll(state, *store);
    state.counters["wal_bytes"] = static_cast<double>(fs::file_size(fs::path(pattern) / "profile.sqlite3-wal"));
  }
  std::error_code ec;
  fs::remove_all(pattern, ec);
}
BENCHMARK(BM_WalletPayOnDisk)->ArgName("carried")->Arg(kCreditOnly)->Arg(kSpinRow)->Arg(kSpinRowFullHistory)->Unit(benchmark::kMicrosecond);

// The same in memory, as the simulator's games pay: the change runs on a copy of the keys.
void BM_WalletPayInMemory(benchmark::State& state) {
  MemoryStore store;
  profile::applyFirstRunDefaults(store);
  payAll(state, store);
}
BENCHMARK(BM_WalletPayInMemory)->ArgName("carried")->Arg(kCreditOnly)->Arg(kSpinRow)->Arg(kSpinRowFullHistory);

}  // namespace
}  // namespace velmora
