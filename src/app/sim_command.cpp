// "velmora sim": the options checked, the games spread over workers, the report; its command line.
#include "app/sim_command.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <stdexcept>
#include <string>

#include <CLI/CLI.hpp>

#include "app/sim_report.h"
#include "app/simulated_player.h"
#include "app/worker_pool.h"
#include "machines/rule_sets.h"

namespace velmora {

namespace {

// Checks a simulation's options, splits its spins over independent games and reports the totals.
// simCommand validates first, then calls runSimulation under a progress bar and hands the totals
// and elapsed time to the report. runSimulation plays a single game in this process and gives more
// than one to worker processes, with runWorker as the body of both. The checks must come before
// the split, because runWorker divides by the thread count.
void validate(const SimCommandOptions& o) {
  if (o.machine < 1 || o.machine > kMachineCount)
    throw std::invalid_argument("no machine " + std::to_string(o.machine) + "; machines are 1 to " +
                                std::to_string(kMachineCount));
  if (o.spins < 1) throw std::invalid_argument("--spins takes a count of 1 or more");
  if (o.threads < 1 || o.threads > 1024) throw std::invalid_argument("--threads takes 1 to 1024");
  if (betIndex(o.bet) < 0) {
    std::string list;
    for (std::int32_t b : cabinetBets()) list += (list.empty() ? "" : ", ") + std::to_string(b);
    throw std::invalid_argument("a bet of " + std::to_string(o.bet) + " is not one of the cabinet's bets (" + list + ")");
  }
  if (o.startBalance < o.bet)
    throw std::invalid_argument("a start balance of " + std::to_string(o.startBalance) + " does not cover the bet");
}

SimTotals runWorker(const SimCommandOptions& o, int index, const std::function<void(std::int64_t)>& progress) {
  SimOptions sim;
  sim.machine = o.machine;
  // The remainder goes to the lowest indexes: 10 spins over 4 threads give 3, 3, 2 and 2, which
  // add up to 10 again. With more threads than spins, the last workers get 0.
  sim.spins = o.spins / o.threads + (index < o.spins % o.threads ? 1 : 0);
  sim.bet = o.bet;
  sim.startBalance = o.startBalance;
  sim.seed = workerSeed(o.seed, index);
  if (o.fast) return runFast(sim, progress);
  return runFullGame({sim, true}, progress);
}

}  // namespace

// Validates for itself, so a direct caller gets std::invalid_argument before any game starts, not
// a division by zero threads.
SimTotals runSimulation(const SimCommandOptions& options, const std::function<void(std::int64_t)>& progress,
                        WorkerSeconds* finished) {
  validate(options);
  if (options.threads == 1) {
    const auto start = std::chrono::steady_clock::now();
    const SimTotals t = runWorker(options, 0, progress);
    if (finished) *finished = {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
    return t;
  }
  return runInWorkerProcesses(
      options.threads, [&options](int index, const Progress& p) { return runWorker(options, index, p); }, progress,
      finished);
}

int simCommand(const SimCommandOptions& options, std::ostream& out, std::ostream& err) {
  try {
    // Checked ahead of the bar and the clock, so bad options end with 2 before anything is drawn
    // or timed.
    validate(options);
  } catch (const std::invalid_argument& e) {
    err << "velmora sim: " << e.what() << "\n";
    return 2;
  }
  SimTotals t;
  const auto start = std::chrono::steady_clock::now();
  try {
    // The bar lives inside the try block so that its destructor wipes the line before a catch
    // block or the report prints.
    ProgressBar bar(options.spins, err);
    t = runSimulation(options, [&bar](std::int64_t done) { bar.update(done); });
  } catch (const std::invalid_argument& e) {
    err << "velmora sim: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    err << "velmora sim: " << e.what() << "\n";
    return 1;
  }
  // The floor keeps the elapsed time above zero, as reportSimulation divides the spins by it.
  const double seconds = std::max(1e-9, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  reportSimulation(options, t, seconds, out);
  return 0;
}

std::unique_ptr<Subcommand> defineSimCommand(CLI::App& app) {
  struct Sim final : Subcommand {
    CLI::App* cmd = nullptr;
    SimCommandOptions options;
    bool chosen() const override { return cmd->parsed(); }
    int run(std::ostream& out, std::ostream& err) override { return simCommand(options, out, err); }
  };
  auto sim = std::make_unique<Sim>();
  // CLI11 keeps references to these fields and fills them during parsing. They sit in the heap
  // object, so returning the unique_ptr does not move them, but the caller must keep it alive
  // until parsing is done.
  SimCommandOptions& o = sim->options;
  CLI::App* cmd = app.add_subcommand("sim", "Simulate the whole game headless and compare it with the par sheet");
  cmd->add_option("MACHINE", o.machine, "Machine 1 to 8")->required();
  cmd->add_option("--spins", o.spins, "Number of spins, over all games")->required();
  cmd->add_option("--bet", o.bet, "Bet per spin, one of the cabinet's bets (default 3)");
  cmd->add_option("--seed", o.seed, "Seed of the first game; game i plays a seed made from it and i (default 1)");
  cmd->add_option("--threads", o.threads, "Independent games played at once (default 1)");
  cmd->add_option("--balance", o.startBalance, "Starting balance (default 50000)");
  cmd->add_flag("--json", o.json, "One JSON object");
  cmd->add_flag("--fast", o.fast, "The fast path: the rule set without the runtime, the same draws");
  sim->cmd = cmd;
  return sim;
}

}  // namespace velmora
