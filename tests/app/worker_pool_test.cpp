// The worker pool: totals added up over child processes, each worker's seconds, and failures named.
#include "app/worker_pool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace velmora {
namespace {

SimTotals spinsOf(std::int64_t n) {
  SimTotals t;
  t.spins = n;
  t.wins = 2 * n;
  return t;
}

TEST(WorkerPool, AddsUpTheWorkersTotalsAndTellsWhenEachCameIn) {
  std::int64_t heard = 0;
  WorkerSeconds finished;
  // Worker i works (i + 1) * 40 ms: its totals cannot come in sooner, nor after the run.
  const auto start = std::chrono::steady_clock::now();
  const SimTotals all = runInWorkerProcesses(
      3,
      [](int i, const Progress&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40 * (i + 1)));
        return spinsOf(i + 1);
      },
      [&heard](std::int64_t done) { heard = done; }, &finished);
  const double run = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(all, spinsOf(6));
  EXPECT_EQ(heard, 6);
  ASSERT_EQ(finished.size(), 3u);
  for (std::size_t i = 0; i < finished.size(); ++i) {
    EXPECT_GE(finished[i], 0.040 * static_cast<double>(i + 1)) << "worker " << i;
    EXPECT_LE(finished[i], run) << "worker " << i;
  }
}

TEST(WorkerPool, NamesEveryWorkerThatFailedOrEndedWithoutItsTotals) {
  WorkerSeconds finished{1.0};
  try {
    runInWorkerProcesses(
        4,
        [](int i, const Progress&) -> SimTotals {
          if (i == 1) throw std::invalid_argument("no such machine");
          if (i == 2) ::_exit(3);  // dies before sending anything
          return spinsOf(1);
        },
        {}, &finished);
    FAIL() << "the failures were not reported";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "worker 1: no such machine\nworker 2 ended without its totals");
  }
  EXPECT_EQ(finished, WorkerSeconds{1.0}) << "a failed run's seconds are not handed out";
}

}  // namespace
}  // namespace velmora
