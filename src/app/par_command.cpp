// The par tool: exact figures from the enumeration, laid out for a slot designer or a script.
#include "app/par_command.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <string>

#include "machines/rule_sets.h"
#include "platform/number_format.h"

namespace velmora {

namespace {

// "1 in 1,234.5"
std::string oneInText(const Exact& x) {
  const double v = x.toDouble();
  char buf[64];
  // From 100 up the figure is rounded to a whole number by adding a half and truncating, so 1234.5
  // becomes 1235; below that it keeps two decimals. The choice is made before rounding, so 99.996
  // prints as 100.00.
  if (v >= 100)
    std::snprintf(buf, sizeof buf, "%s", formatN0(static_cast<std::int64_t>(v + 0.5)).c_str());
  else
    std::snprintf(buf, sizeof buf, "%.2f", v);
  return std::string("1 in ") + buf;
}

// Takes a ratio, not a percentage: 0.125 prints as 12.5000% with the default four digits.
std::string percent(const Exact& x, int digits = 4) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f%%", digits, x.toDouble() * 100);
  return buf;
}

std::string pad(std::string s, std::size_t width, bool right = false) {
  // Text already as wide as the column is returned whole, never cut. The early return also keeps
  // the unsigned subtraction below from wrapping round to a huge count.
  if (s.size() >= width) return s;
  return right ? std::string(width - s.size(), ' ') + s : s + std::string(width - s.size(), ' ');
}

// Bit r of the mask stands for reel r + 1, so binary 101 gives " (reels 1 and 3)". A symbol on all
// reels gets no note.
std::string reelsText(ReelMask reels) {
  if (reels == kAllReels) return "";
  std::string out;
  for (int r = 0; r < kReels; ++r)
    if ((reels >> r) & 1u) out += (out.empty() ? "" : " and ") + std::to_string(r + 1);
  // A space occurs only when " and " joined two numbers, so its absence picks the singular word.
  return (out.find(' ') == std::string::npos ? " (reel " : " (reels ") + out + ")";
}

// "0: 7, 1: triple bar, ...": the class numbers the rows use, with the names players know.
std::string symbolsText(const RuleSet& rules) {
  std::string out;
  for (const ShownSymbol& s : shownSymbols(rules))
    out += (out.empty() ? "" : ", ") + std::to_string(s.cls) + ": " + (s.name ? s.name->name : "?") + reelsText(s.reels);
  return out;
}

// The figures above the "at a bet of" line hold for any bet; only those taken from `at` depend on
// the one passed in.
void printSheet(const ParReport& r, int bet, std::ostream& out) {
  const BetReturn at = r.atBet(bet);
  out << "machine " << r.machine << " (" << r.name << "): " << formatN0(r.combinations)
      << " stop combinations, each equally likely\n";
  out << "  symbols            " << symbolsText(ruleSet(r.machine)) << "\n";
  out << "  base return        " << r.baseReturn().decimal(6) << " x bet  (" << r.baseReturn().fraction()
      << "; the paytable after the nudge, the wheel paying 0)\n";
  out << "  hit frequency      " << percent(r.hitFrequency()) << "  (" << oneInText(r.oneIn(r.paying)) << ")\n";
  out << "  wheel              " << percent(r.wheelProbability()) << "  (" << oneInText(r.oneIn(r.wheel)) << ")\n";
  // A machine with no coin combinations prints "never", since odds of one in something need at
  // least one combination.
  out << "  coin effect        " << percent(r.coinProbability()) << "  ("
      << (r.coin > 0 ? oneInText(r.oneIn(r.coin)) : std::string("never")) << ")\n";
  char sd[64];
  std::snprintf(sd, sizeof sd, "%.4f", r.stdDev());
  out << "  multiple: variance " << r.variance().decimal(4) << ", standard deviation " << sd << ", largest "
      << r.maxMultiple << "\n";
  out << "  at a bet of " << formatN0(std::int64_t{bet}) << ":\n";
  out << "    paytable with the box multiplier  " << at.paytable.decimal(6) << "\n";
  out << "    wheel (mean prize " << wheelMeanPrize().decimal(2) << ")         " << at.wheel.decimal(6) << "\n";
  out << "    return per credit bet             " << at.total.decimal(6) << "\n";
  out << "    with the double-win timer on      " << at.totalDoubled.decimal(6) << "\n";
  out << "  awards (multiple: combinations, odds)\n";
  for (const ParAward& a : r.awards)
    out << "    " << pad(std::to_string(a.multiple), 6, true) << ": " << pad(formatN0(a.combinations), 8, true) << "  "
        << oneInText(r.oneIn(a.combinations)) << "\n";
  out << "  rows (section / row: multiple, hits, share of the base return)\n";
  for (const ParRow& row : r.rows) {
    // Rows that no combination hits are left out of the sheet, though parJson lists them with 0
    // hits.
    if (row.hits == 0) continue;
    // The coin mark and its blank replacement are both five characters wide, which keeps the hits
    // column aligned.
    out << "    " << pad(row.sectionLabel + " / " + row.label, 44) << pad(std::to_string(row.multiple), 6, true)
        << (row.coin ? " coin" : "     ") << pad(formatN0(row.hits), 8, true) << "  " << percent(row.share, 2)
        << "\n";
  }
}

}  // namespace

// The main returns are given twice: as a double for easy use and as a fraction string, because a
// double may round the exact ratio.
nlohmann::json parJson(const ParReport& r, int bet) {
  const BetReturn at = r.atBet(bet);
  nlohmann::json j;
  j["machine"] = r.machine;
  j["name"] = r.name;
  j["combinations"] = r.combinations;
  j["symbols"] = nlohmann::json::array();
  // Here every symbol lists its reels, even when it is on all of them, and a symbol without a name
  // gets an empty string where the sheet shows a question mark.
  for (const ShownSymbol& s : shownSymbols(ruleSet(r.machine))) {
    nlohmann::json reels = nlohmann::json::array();
    for (int reel = 0; reel < kReels; ++reel)
      if ((s.reels >> reel) & 1u) reels.push_back(reel + 1);
    j["symbols"].push_back({{"class", s.cls}, {"name", s.name ? s.name->name : ""}, {"reels", reels}});
  }
  j["base_return"] = r.baseReturn().toDouble();
  j["base_return_exact"] = r.baseReturn().fraction();
  j["hit_frequency"] = r.hitFrequency().toDouble();
  j["wheel_probability"] = r.wheelProbability().toDouble();
  j["coin_probability"] = r.coinProbability().toDouble();
  j["variance"] = r.variance().toDouble();
  j["std_dev"] = r.stdDev();
  j["max_multiple"] = r.maxMultiple;
  // Reads the first award as the one for the largest multiple, so this figure depends on the
  // awards being ordered from the largest down. Without awards it is null, as front() on an empty
  // vector is undefined.
  j["max_multiple_one_in"] = r.awards.empty() ? nlohmann::json(nullptr) : nlohmann::json(r.oneIn(r.awards.front().combinations).toDouble());
  j["bet"] = bet;
  j["return"] = at.total.toDouble();
  j["return_exact"] = at.total.fraction();
  j["paytable_return"] = at.paytable.toDouble();
  j["wheel_return"] = at.wheel.toDouble();
  j["return_doubled"] = at.totalDoubled.toDouble();
  j["return_doubled_exact"] = at.totalDoubled.fraction();
  j["awards"] = nlohmann::json::array();
  for (const ParAward& a : r.awards)
    j["awards"].push_back({{"multiple", a.multiple}, {"combinations", a.combinations}, {"one_in", r.oneIn(a.combinations).toDouble()}});
  j["rows"] = nlohmann::json::array();
  for (const ParRow& row : r.rows)
    j["rows"].push_back({{"section", row.sectionLabel},
                         {"row", row.label},
                         {"multiple", row.multiple},
                         {"coin", row.coin},
                         {"hits", row.hits},
                         {"share", row.share.toDouble()}});
  return j;
}

// Returns 2 for a bad machine number or bet, before any report is computed, and 0 otherwise. JSON
// and text share the same reports.
int parCommand(std::optional<int> machine, int bet, bool json, std::ostream& out, std::ostream& err) {
  if (machine && (*machine < 1 || *machine > kMachineCount)) {
    err << "velmora par: no machine " << *machine << "; machines are 1 to " << kMachineCount << "\n";
    return 2;
  }
  if (bet < 1) {
    err << "velmora par: a bet of " << bet << "; bets are 1 or more credits\n";
    return 2;
  }
  std::vector<ParReport> reports;
  // A given machine is both the first and the last of the loop, so it yields one report; without
  // one the loop runs from 1 to kMachineCount.
  for (int m = machine ? *machine : 1; m <= (machine ? *machine : kMachineCount); ++m) reports.push_back(parReport(m));
  if (json) {
    for (const ParReport& r : reports) out << parJson(r, bet).dump() << "\n";
    return 0;
  }
  // The comparison table is printed only for several machines; a single one goes straight to its
  // sheet.
  if (reports.size() > 1) {
    out << "machine  base return  hit freq   std dev  wheel        return at " << bet << "\n";
    for (const ParReport& r : reports) {
      char sd[32];
      std::snprintf(sd, sizeof sd, "%.3f", r.stdDev());
      // The widths match the heading above, where "machine" and its spaces take 9 characters and
      // "base return" takes 13; change both together.
      out << pad(std::to_string(r.machine), 9) << pad(r.baseReturn().decimal(4), 13) << pad(percent(r.hitFrequency(), 2), 11)
          << pad(sd, 9) << pad(oneInText(r.oneIn(r.wheel)), 13) << r.atBet(bet).total.decimal(4) << "\n";
    }
    out << "\n";
  }
  for (std::size_t i = 0; i < reports.size(); ++i) {
    if (i > 0) out << "\n";
    printSheet(reports[i], bet, out);
  }
  return 0;
}

// The parser writes into the fields of the returned object, so it has to live until the command
// has run.
std::unique_ptr<Subcommand> defineParCommand(CLI::App& app) {
  struct Par final : Subcommand {
    CLI::App* cmd = nullptr;
    // Stays empty when the argument is left out, which parCommand takes as all machines.
    std::optional<int> machine;
    int bet = kDefaultParBet;
    bool json = false;
    bool chosen() const override { return cmd->parsed(); }
    int run(std::ostream& out, std::ostream& err) override { return parCommand(machine, bet, json, out, err); }
  };
  auto par = std::make_unique<Par>();
  CLI::App* cmd = app.add_subcommand("par", "The exact par sheet of a machine, or of all eight");
  // No range check is attached here: parCommand tests the number itself and answers with its own
  // message and exit code 2.
  cmd->add_option("MACHINE", par->machine, "Machine 1 to 8 (all eight when left out)");
  cmd->add_option("--bet", par->bet, "The bet of the return with the wheel and the box multiplier (default 3)");
  cmd->add_flag("--json", par->json, "One JSON object a line per machine");
  par->cmd = cmd;
  return par;
}

}  // namespace velmora
