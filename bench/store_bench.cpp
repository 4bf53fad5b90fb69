// Benchmarks of the profile's writes: one credit through the wallet, on disk and in memory.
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
    profile::Wallet wallet(*store);
    for (auto _ : state) benchmark::DoNotOptimize(wallet.pay(1));
    state.counters["wal_bytes"] = static_cast<double>(fs::file_size(fs::path(pattern) / "profile.sqlite3-wal"));
  }
  std::error_code ec;
  fs::remove_all(pattern, ec);
}
BENCHMARK(BM_WalletPayOnDisk)->Unit(benchmark::kMicrosecond);

// The same in memory, as the simulator's games pay: the change runs on a copy of the keys.
void BM_WalletPayInMemory(benchmark::State& state) {
  MemoryStore store;
  profile::applyFirstRunDefaults(store);
  profile::Wallet wallet(store);
  for (auto _ : state) benchmark::DoNotOptimize(wallet.pay(1));
}
BENCHMARK(BM_WalletPayInMemory);

}  // namespace
}  // namespace velmora
