// What a simulation reports: the progress bar on a terminal, and the figures as text or JSON.
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>

#include "app/fast_sim.h"

namespace velmora {

struct SimCommandOptions;

// A bar on standard error while a run lasts longer than a second, when that is a terminal.
class ProgressBar {
 public:
  ProgressBar(std::int64_t total, std::ostream& err);
  ~ProgressBar();
  void update(std::int64_t done);
  void clear();

 private:
  std::int64_t total_;
  std::ostream& err_;
  bool on_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_{};
};

// The return with its interval beside the exact one, and the counts apart from it.
void reportSimulation(const SimCommandOptions& options, const SimTotals& t, double seconds, std::ostream& out);

}  // namespace velmora
