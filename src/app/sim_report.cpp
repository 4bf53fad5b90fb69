// The simulation's report and progress bar.
#include "app/sim_report.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/par_report.h"
#include "app/sim_command.h"
#include "platform/number_format.h"

namespace velmora {

namespace {

// Draws a progress line while a simulation runs, then prints its totals as text or as one JSON
// object. ProgressBar rewrites a single terminal line in place and wipes it on destruction, so it
// should be gone before the report is printed. reportSimulation works out the estimate, the exact
// return and the rate once, and both formats print those same values.
std::string fixed(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

}  // namespace

// isatty asks about the process's descriptor, not the stream passed in, so the address check keeps
// the bar out of any other stream given as err.
ProgressBar::ProgressBar(std::int64_t total, std::ostream& err)
    : total_(total), err_(err), on_(::isatty(STDERR_FILENO) == 1 && &err == &std::cerr),
      start_(std::chrono::steady_clock::now()) {}

ProgressBar::~ProgressBar() { clear(); }

void ProgressBar::update(std::int64_t done) {
  if (!on_) return;
  const auto now = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(now - start_).count();
  // Nothing is drawn in the first second, so short runs show no bar; after that redraws are at
  // least 100 ms apart. An update that comes too early is dropped, not queued.
  if (seconds < 1 || now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  // Capped at 1, since a larger part would make width - filled negative and its cast to size_t a
  // huge string length. A total of 0 counts as complete.
  const double part = total_ > 0 ? std::min(1.0, static_cast<double>(done) / static_cast<double>(total_)) : 1;
  constexpr int width = 30;
  // The cast truncates: 0.5 fills 15 of 30 places and 0.99 fills 29, so the bar is full only at 1.
  const int filled = static_cast<int>(part * width);
  char line[160];
  std::snprintf(line, sizeof line, "\rsim [%s%s] %5.1f%%  %s spins/s ", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                std::string(static_cast<std::size_t>(width - filled), '.').c_str(), part * 100,
                formatN0(static_cast<std::int64_t>(static_cast<double>(done) / seconds)).c_str());
  err_ << line << std::flush;
  shown_ = true;
}

// Apart from the rate the line takes 54 columns, so 72 spaces cover a rate of up to 18 characters.
// Clearing shown_ makes a second call do nothing until the bar is drawn again.
void ProgressBar::clear() {
  if (!shown_) return;
  err_ << "\r" << std::string(72, ' ') << "\r" << std::flush;
  shown_ = false;
}

void reportSimulation(const SimCommandOptions& options, const SimTotals& t, double seconds, std::ostream& out) {
  const SimEstimate e = estimate(t);
  const ParReport par = parReport(options.machine);
  const double exact = par.atBet(options.bet).total.toDouble();
  // Both ends count as inside. A 95% interval misses the true value in about one run in twenty, so
  // a single miss does not prove the game wrong.
  const bool within = e.low <= exact && exact <= e.high;
  const double rate = static_cast<double>(t.spins) / seconds;

  if (options.json) {
    // nlohmann::json sorts its keys, so the output is alphabetical whatever the order of these
    // assignments.
    nlohmann::json j;
    j["machine"] = options.machine;
    j["spins"] = t.spins;
    j["bet"] = options.bet;
    j["seed"] = options.seed;
    j["threads"] = options.threads;
    j["path"] = options.fast ? "fast" : "game";
    j["return"] = e.value;
    j["ci95"] = {{"low", e.low}, {"high", e.high}};
    j["exact_return"] = exact;
    j["within"] = within;
    j["hit_frequency"] = e.hitFrequency;
    j["bets"] = t.bets;
    j["wins"] = t.wins;
    j["hits"] = t.hits;
    j["wheels"] = t.wheels;
    j["wheel_prizes"] = t.wheelPrizes;
    j["box_games"] = t.boxGames;
    j["boxed_spins"] = t.boxedSpins;
    j["level_ups"] = t.levelUps;
    j["level_rewards"] = t.levelRewards;
    j["refills"] = t.refills;
    j["refill_credits"] = t.refillCredits;
    j["top_ups"] = t.topUps;
    j["top_up_credits"] = t.topUpCredits;
    j["banked"] = t.banked;
    j["biggest_pay"] = t.biggestPay;
    j["seconds"] = seconds;
    j["spins_per_second"] = rate;
    out << j.dump() << "\n";
    return;
  }
  out << "machine " << options.machine << " (" << par.name << "): " << formatN0(t.spins) << " spins at "
      << formatN0(std::int64_t{options.bet}) << ", seed " << options.seed << ", " << options.threads
      << (options.threads == 1 ? " game" : " games") << ", " << (options.fast ? "fast path" : "the full game") << "\n";
  out << "  return per credit bet  " << fixed(e.value, 6) << "  (95% interval " << fixed(e.low, 6) << " to "
      << fixed(e.high, 6) << ")\n";
  out << "  exact return           " << fixed(exact, 6) << "  " << (within ? "within" : "NOT within")
      << " the interval\n";
  // The frequency is a fraction, scaled to a percentage only here: 0.125 prints as 12.500%, while
  // the JSON keeps 0.125.
  out << "  hit frequency          " << fixed(e.hitFrequency * 100, 3) << "%\n";
  out << "  wheel                  " << formatN0(t.wheels) << " spins, " << formatN0(t.wheelPrizes) << " credits\n";
  out << "  box-pick games         " << formatN0(t.boxGames) << " (" << formatN0(t.boxedSpins) << " spins multiplied)\n";
  out << "  apart from the return  " << formatN0(t.levelUps) << " level-ups paying " << formatN0(t.levelRewards)
      << "; " << formatN0(t.refills) << " refills (" << formatN0(t.refillCredits) << "), " << formatN0(t.topUps)
      << " top-ups below the bet (" << formatN0(t.topUpCredits) << "), " << formatN0(t.banked) << " banked\n";
  out << "  spins per second       " << formatN0(static_cast<std::int64_t>(rate)) << "  (" << fixed(seconds, 2)
      << " s)\n";
}

}  // namespace velmora
