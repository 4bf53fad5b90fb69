// Statistics from the totals of play, and the exact return they are held against.
#include "content/play_statistics.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "machines/par_sheet.h"
#include "platform/number_format.h"
#include "machines/rule_sets.h"
#include "machines/spin_model.h"
#include "progression/spin_wheel.h"

namespace velmora {

namespace {

// Turns the store's play totals into one row per machine plus a combined row, each with the return
// so far and the exact return at the bets played, and formats such numbers as short texts.
// playStatistics drops machine numbers outside 1 to 8 before they reach exactOf, which indexes its
// arrays unchecked. exactOf keeps its results in function statics, so a machine's par sheet is
// computed on the first request and reused by later calls.
struct Exact {
  double paytable = 0;   // per credit, with the box multiplier's share
  double wheelOdds = 0;  // wheels per spin
};

// The par sheets take a millisecond or two each: worked out once, on first use.
const Exact& exactOf(int machine) {
  // Nine slots let the machine numbers 1 to 8 index directly, without subtracting one; slot 0
  // stays at its defaults.
  static std::array<Exact, 9> sheets{};
  static std::array<bool, 9> made{};
  const auto i = static_cast<std::size_t>(machine);
  if (!made[i]) {
    const ParSheet sheet = parSheet(ruleSet(machine));
    // After every 25th spin the box game leaves 2 to 19 (mean 10.5) for the next spin's win.
    const double boxShare = (kSpinsPerBoxGame - 1 + 10.5) / kSpinsPerBoxGame;
    sheets[i] = {sheet.baseReturn() * boxShare,
                 static_cast<double>(sheet.wheel) / static_cast<double>(sheet.combinations)};
    made[i] = true;
  }
  return sheets[i];
}

// Every prize counts equally, so the result is the expected prize for a wheel whose segments are
// equally likely.
double meanWheelPrize() {
  double sum = 0;
  for (const std::int32_t prize : kWheelPrizes) sum += prize;
  return sum / static_cast<double>(kWheelPrizes.size());
}

}  // namespace

std::vector<MachineStatistics> playStatistics(KeyValueStore& store) {
  std::vector<MachineStatistics> out;
  MachineStatistics all;
  all.name = "All machines";
  double exactCredits = 0;
  for (const PlayTotals& t : store.totals()) {
    if (t.machine < 1 || t.machine > 8) continue;  // not a machine of this game
    MachineStatistics m;
    m.totals = t;
    m.name = ruleSet(t.machine).displayName;
    if (t.bet > 0) {
      const Exact& e = exactOf(t.machine);
      m.returnSoFar = static_cast<double>(t.won + t.wheelPrizes) / static_cast<double>(t.bet);
      // Wheel prizes do not grow with the bet, so their expected sum is spread over the credits
      // bet: 1,000 spins at odds of 0.01 and a mean prize of 500 give 5,000, which adds 0.5 when
      // 10,000 credits were bet.
      m.exactReturn = e.paytable + static_cast<double>(t.spins) * e.wheelOdds * meanWheelPrize() / static_cast<double>(t.bet);
      // Weights each machine by its credits: 0.90 on 100 credits and 0.95 on 300 make 375 / 400 =
      // 0.9375 in the total row.
      exactCredits += m.exactReturn * static_cast<double>(t.bet);
    }
    all.totals.add(t);
    out.push_back(m);
  }
  if (out.empty()) return out;
  all.totals.machine = 0;
  if (all.totals.bet > 0) {
    all.returnSoFar = static_cast<double>(all.totals.won + all.totals.wheelPrizes) / static_cast<double>(all.totals.bet);
    all.exactReturn = exactCredits / static_cast<double>(all.totals.bet);
  }
  out.push_back(all);
  return out;
}

std::string durationWords(std::int64_t ms) {
  const std::int64_t s = ms / 1000;
  char buf[48];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%lld h %02lld m", static_cast<long long>(s / 3600), static_cast<long long>(s / 60 % 60));
  else if (s >= 60)
    std::snprintf(buf, sizeof buf, "%lld m %02lld s", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
  else
    std::snprintf(buf, sizeof buf, "%lld s", static_cast<long long>(s));
  return buf;
}

std::string returnWords(double value, std::int64_t bet) {
  if (bet <= 0) return "-";
  const double percent = value * 100;
  if (percent >= 1000) return formatN0(percent) + " %";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f %%", percent);
  return buf;
}

std::string countWords(std::int64_t n) {
  if (n < 10000000 && n > -10000000) return formatN0(n);
  const double v = static_cast<double>(n);
  const char* unit = " M";
  double scaled = v / 1e6;
  if (std::abs(v) >= 1e12) {
    unit = " T";
    scaled = v / 1e12;
  } else if (std::abs(v) >= 1e9) {
    unit = " B";
    scaled = v / 1e9;
  }
  char buf[32];
  // Three digits before the point leave room for one decimal: 12,345,678 becomes "12.35 M" and
  // 123,456,789 becomes "123.5 M".
  std::snprintf(buf, sizeof buf, std::abs(scaled) >= 100 ? "%.1f%s" : "%.2f%s", scaled, unit);
  return buf;
}

}  // namespace velmora
