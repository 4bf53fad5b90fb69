// The pay tool: the nudge, the classes and the scoring of stop combinations, for designers and tests.
#include "app/pay_command.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <iostream>
#include <stdexcept>

#include "machines/nudge.h"
#include "machines/rule_sets.h"
#include "machines/scoring.h"
#include "platform/number_format.h"

namespace velmora {

namespace {

std::string idText(HalfId id) { return formatShortest(reelId(id)); }

// Whole ids as integers (2), gaps as decimals (2.5).
nlohmann::json idJson(HalfId id) {
  // A HalfId counts half steps, so even values are whole ids: 4 gives 2, and 5 gives 2.5.
  if (id % 2 == 0) return id / 2;
  return static_cast<double>(id) / 2;
}

// Whole classes as numbers; a gap and the wheel stop by name.
nlohmann::json classJson(const SymbolClass& c) {
  switch (c.kind) {
    case SymbolClass::Kind::Whole: return c.value;
    case SymbolClass::Kind::Gap: return "gap";
    case SymbolClass::Kind::Wheel: return "wheel";
  }
  return nullptr;
}

// What a player sees on the line: the symbol's name, a blank for a gap, the wheel (which some
// machines' reel 3 reads as a class of its own).
nlohmann::json symbolJson(const RuleSet& rules, const SymbolClass& c, int reel, HalfId id) {
  // Tested before the class, because the wheel stop on the third reel (index 2) reads as the wheel
  // whatever class the scoring gave it.
  if (reel == 2 && id == rules.wheelStop) return "bonus wheel";
  switch (c.kind) {
    case SymbolClass::Kind::Whole: {
      // The name is looked up for this reel alone through a mask with one bit set, 1, 2 or 4. A
      // class without a name there becomes null, which the text output shows as a question mark.
      const SymbolName* n = symbolName(rules, c.value, static_cast<ReelMask>(1u << reel));
      return n ? nlohmann::json(n->name) : nlohmann::json(nullptr);
    }
    case SymbolClass::Kind::Gap: return "blank";
    case SymbolClass::Kind::Wheel: return "bonus wheel";
  }
  return nullptr;
}

// Ids and stopCount are both in half steps: a stopCount of 44 admits 0 to 43, which the message
// words as 0 to 21.5. payJson runs this before the nudge and the scoring, so they receive only
// stops of the machine.
void checkStops(const RuleSet& rules, const HalfIds& ids) {
  for (int r = 0; r < kReels; ++r)
    if (ids[static_cast<std::size_t>(r)] < 0 || ids[static_cast<std::size_t>(r)] >= rules.stopCount)
      throw std::out_of_range("reel " + std::to_string(r + 1) + ": " + idText(ids[static_cast<std::size_t>(r)]) +
                              " is not a stop of machine " + std::to_string(rules.machine) + " (0 to " +
                              idText(rules.stopCount - 1) + " in steps of 0.5)");
}

// Prints from the object payJson built, not from the scoring itself, so the two formats carry the
// same result. The object is const and lookups cannot add a missing key: each key read here must
// be set there, with the type that get asks for.
void printText(const nlohmann::json& j, std::ostream& out) {
  auto list = [](const nlohmann::json& a) {
    std::string s;
    for (const auto& v : a) {
      if (!s.empty()) s += "  ";
      // dump would put quotes around a string such as gap, so strings are taken out by value.
      s += v.is_string() ? v.get<std::string>() : v.dump();
    }
    return s;
  };
  out << "machine      " << j["machine"].get<int>() << "\n";
  out << "stopped      " << list(j["ids"]) << "\n";
  out << "after nudge  " << list(j["nudged_ids"]) << "\n";
  out << "classes      " << list(j["classes"]) << "\n";
  std::string symbols;
  for (const auto& v : j["symbols"]) symbols += (symbols.empty() ? "" : ", ") + (v.is_string() ? v.get<std::string>() : "?");
  out << "symbols      " << symbols << "\n";
  out << "wheel        " << (j["wheel"].get<bool>() ? "opens (the spin pays 0)" : "no") << "\n";
  if (j["section"].is_null()) {
    out << "section      none\n";
  } else {
    // The indices in the object count from 0, the printed ones from 1. row_index is null when no
    // row matched, so it is read only after the test on row.
    out << "section      " << j["section_index"].get<int>() + 1 << " (" << j["section"].get<std::string>() << ")\n";
    out << "row          "
        << (j["row"].is_null() ? std::string("none matched")
                               : std::to_string(j["row_index"].get<int>() + 1) + " (" + j["row"].get<std::string>() + ")")
        << "\n";
  }
  out << "multiple     " << j["multiple"].get<int>() << "\n";
  out << "coin effect  " << (j["coin"].get<bool>() ? "yes" : "no") << "\n";
  std::string active;
  for (const auto& a : j["active"]) active += a.get<bool>() ? " on" : " off";
  out << "highlight    " << list(j["highlight_ids"]) << "  (reels" << active << ")\n";
}

}  // namespace

HalfId parseReelId(const std::string& text) {
  double v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  // The whole text must be used up: from_chars stops at the x of 2.5x, and it skips no leading
  // space. It does accept inf and nan, hence the test for a finite value.
  if (ec != std::errc() || p != end || !std::isfinite(v))
    throw std::invalid_argument("\"" + text + "\" is not a reel id (a number such as 2 or 2.5)");
  // Doubling turns valid ids into whole numbers: 2.5 gives 5, while 2.3 gives 4.6 and is refused.
  // The upper bound keeps the cast in range; whether a machine has the stop is left to checkStops.
  const double twice = v * 2;
  if (twice < 0 || twice > 1e6 || std::floor(twice) != twice)
    throw std::invalid_argument("\"" + text + "\" is not a reel id: ids go in half steps from 0");
  return static_cast<HalfId>(twice);
}

// The order matters: the stops are checked, then nudged, and the score is taken from the nudged
// ids. The object reports both sets, so a reader can see what the nudge changed.
nlohmann::json payJson(const RuleSet& rules, const HalfIds& stopped) {
  checkStops(rules, stopped);
  const HalfIds seen = nudged(rules, stopped);
  const Outcome o = score(rules, seen);
  nlohmann::json j;
  j["machine"] = rules.machine;
  j["ids"] = nlohmann::json::array();
  j["nudged_ids"] = nlohmann::json::array();
  j["classes"] = nlohmann::json::array();
  j["symbols"] = nlohmann::json::array();
  j["highlight_ids"] = nlohmann::json::array();
  j["active"] = nlohmann::json::array();
  for (int r = 0; r < kReels; ++r) {
    const auto i = static_cast<std::size_t>(r);
    j["ids"].push_back(idJson(stopped[i]));
    j["nudged_ids"].push_back(idJson(seen[i]));
    j["classes"].push_back(classJson(o.classes[i]));
    j["symbols"].push_back(symbolJson(rules, o.classes[i], r, seen[i]));
    j["highlight_ids"].push_back(o.highlight[i]);
    j["active"].push_back(static_cast<bool>(o.active[i]));
  }
  j["wheel"] = o.wheel;
  // A negative section means that none applied, so the sign has to be tested before the cast to an
  // unsigned index.
  const Section* section = o.section >= 0 ? &rules.paytable[static_cast<std::size_t>(o.section)] : nullptr;
  const Row* row = matchedRow(rules, o);
  j["section"] = section ? nlohmann::json(section->label) : nlohmann::json(nullptr);
  j["section_index"] = section ? nlohmann::json(o.section) : nlohmann::json(nullptr);
  j["row"] = row ? nlohmann::json(row->label) : nlohmann::json(nullptr);
  j["row_index"] = row ? nlohmann::json(o.row) : nlohmann::json(nullptr);
  // The column label needs both a column and a section; otherwise the key is still present, with
  // null.
  j["column"] = o.column >= 0 && section ? nlohmann::json(section->columns[static_cast<std::size_t>(o.column)].label)
                                         : nlohmann::json(nullptr);
  j["multiple"] = o.multiple;
  j["coin"] = o.coin;
  return j;
}

// The machine number is checked before ruleSet is called, and each refused argument returns 2
// before anything reaches out.
int payCommand(int machine, const std::vector<std::string>& ids, bool all, bool json, std::ostream& out,
               std::ostream& err) {
  if (machine < 1 || machine > kMachineCount) {
    err << "velmora pay: no machine " << machine << "; machines are 1 to " << kMachineCount << "\n";
    return 2;
  }
  const RuleSet& rules = ruleSet(machine);
  if (all) {
    if (!ids.empty()) {
      err << "velmora pay: --all takes no reel ids\n";
      return 2;
    }
    if (!json) {
      err << "velmora pay: --all prints one JSON object a line; add --json\n";
      return 2;
    }
    // Writes each object as soon as it is scored, so memory stays flat over stopCount cubed lines;
    // 26 stops would give 17,576. The loop bounds already keep every id within what checkStops
    // accepts.
    for (HalfId a = 0; a < rules.stopCount; ++a)
      for (HalfId b = 0; b < rules.stopCount; ++b)
        for (HalfId c = 0; c < rules.stopCount; ++c) out << payJson(rules, {a, b, c}).dump() << "\n";
    return 0;
  }
  if (ids.size() != 3) {
    err << "velmora pay: give three reel ids (reel 1, 2 and 3), or --all --json\n";
    return 2;
  }
  HalfIds stopped{};
  // Covers both the ids that do not parse and those that are no stop of the machine. The object is
  // complete before printing starts, so either error leaves out untouched.
  try {
    for (std::size_t r = 0; r < 3; ++r) stopped[r] = parseReelId(ids[r]);
    const nlohmann::json j = payJson(rules, stopped);
    if (json)
      out << j.dump() << "\n";
    else
      printText(j, out);
  } catch (const std::exception& e) {
    err << "velmora pay: " << e.what() << "\n";
    return 2;
  }
  return 0;
}

// CLI11 writes the parsed values through references to the members of Pay. The object therefore
// lives on the heap, where its address survives the hand-over, and the caller must keep it until
// parsing and run are done.
std::unique_ptr<Subcommand> definePayCommand(CLI::App& app) {
  struct Pay final : Subcommand {
    // Belongs to the CLI::App, which must outlive this object.
    CLI::App* cmd = nullptr;
    int machine = 0;
    std::vector<std::string> ids;
    bool all = false, json = false;
    bool chosen() const override { return cmd->parsed(); }
    int run(std::ostream& out, std::ostream& err) override { return payCommand(machine, ids, all, json, out, err); }
  };
  auto pay = std::make_unique<Pay>();
  CLI::App* cmd = app.add_subcommand("pay", "Score one stop combination of a machine (or all of them)");
  cmd->add_option("MACHINE", pay->machine, "Machine 1 to 8")->required();
  // Not marked as required, because --all goes without ids; payCommand checks the count.
  cmd->add_option("IDS", pay->ids, "The reel ids of reels 1, 2 and 3 as stopped (0, 0.5, 1 ...)");
  cmd->add_flag("--all", pay->all, "Every stop combination, reel 1 varying slowest (with --json)");
  cmd->add_flag("--json", pay->json, "One JSON object a line");
  pay->cmd = cmd;
  return pay;
}

}  // namespace velmora
