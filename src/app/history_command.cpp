// The spin history and the statistics on the command line, as text or JSON, from a profile opened to read.
#include "app/history_command.h"

#include <CLI/CLI.hpp>
#include <ctime>
#include <iostream>
#include <nlohmann/json.hpp>

#include "app/profile_command.h"
#include "content/play_statistics.h"
#include "machines/rule_set.h"
#include "platform/number_format.h"
#include "platform/sqlite_store.h"

namespace velmora {

namespace {

// Turns milliseconds since the epoch into UTC text at whole seconds. The division drops the
// remainder, so 90061999 ms gives 90061 s and prints 1970-01-02T01:01:01Z. gmtime_r ignores the
// local time zone, which is what makes the literal Z true.
std::string utcText(std::int64_t ms) {
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// Joins the draws with commas and no spaces, so the list stays one word in a spin's line: 5 and 12
// give "5,12". No draws give an empty string.
std::string drawsText(const std::vector<std::int32_t>& draws) {
  std::string out;
  for (const std::int32_t d : draws) out += (out.empty() ? "" : ",") + std::to_string(d);
  return out;
}

// The nested braces decide the JSON shape: a list of pairs that each start with a string becomes
// an object, while the three reel ids become an array. The stops go out as reel ids, as in the
// text line, not as the stored indexes.
nlohmann::json spinJson(const SpinRecord& s) {
  return {{"id", s.id},         {"when", utcText(s.whenUtcMs)}, {"machine", s.machine},
          {"bet", s.bet},       {"draws", s.draws},             {"stops", {reelId(s.stops[0]), reelId(s.stops[1]), reelId(s.stops[2])}},
          {"win", s.win},       {"doubled", s.doubled},         {"multiplier", s.multiplier},
          {"balanceAfter", s.balanceAfter}, {"wheel", s.wheel}, {"boxGame", s.boxGame}};
}

// Time played goes out in seconds with its fraction: the cast to double comes before the division,
// so 1500 ms gives 1.5.
nlohmann::json statsJson(const MachineStatistics& m) {
  const PlayTotals& t = m.totals;
  nlohmann::json j = {{"machine", t.machine}, {"name", m.name},       {"spins", t.spins},
                      {"bet", t.bet},         {"won", t.won},         {"largestWin", t.largestWin},
                      {"wheels", t.wheels},   {"wheelPrizes", t.wheelPrizes}, {"boxGames", t.boxGames},
                      {"secondsPlayed", static_cast<double>(t.msPlayed) / 1000}};
  // With nothing bet there is no return to state, so both keys are left out; a script has to test
  // for them before reading.
  if (t.bet > 0) {
    j["returnSoFar"] = m.returnSoFar;
    j["exactReturn"] = m.exactReturn;
  }
  return j;
}

// A command that reads the profile: its own --data-dir, else the one before it.
struct Reader : Subcommand {
  // Both pointers are set by the define functions and belong to the CLI::App, so they must not be
  // deleted here, and the app must outlive this object.
  CLI::App* cmd = nullptr;
  CLI::Option* dirOpt = nullptr;
  std::string dir;
  bool json = false;
  DataDirFn topDataDir;
  bool chosen() const override { return cmd->parsed(); }
  // Opens the store, or returns null after one of two outcomes that `missing` tells apart for the
  // caller's exit code. It is set to false first, so the early return below counts as an error and
  // not as an absent profile.
  std::unique_ptr<SqliteStore> open(std::ostream& err, bool& missing) const {
    missing = false;
    // The option's count separates an empty value that was typed from an option left out; only the
    // latter falls back to the directory given before the subcommand.
    if (dirOpt->count() > 0 && dir.empty()) {
      err << "velmora: --data-dir needs a folder; an empty value names none\n";
      return nullptr;
    }
    // topDataDir is called here, when the command runs, because its answer depends on options that
    // are parsed after the commands are defined.
    return openProfileToRead(dirOpt->count() > 0 ? std::optional<std::filesystem::path>(dir) : topDataDir(), err, missing);
  }
};

}  // namespace

std::string stopsText(const std::array<int, 3>& stops) {
  return formatShortest(reelId(stops[0])) + "<>" + formatShortest(reelId(stops[1])) + "<>" + formatShortest(reelId(stops[2]));
}

// The optional words appear only when they apply, and a multiplier of 1 is not mentioned. The
// draws come last, since their length varies.
std::string spinLine(const SpinRecord& s) {
  std::string line = "#" + std::to_string(s.id) + " " + utcText(s.whenUtcMs) + " machine " + std::to_string(s.machine) +
                     " bet " + formatN0(std::int64_t{s.bet}) + " stops " + stopsText(s.stops) + " win " +
                     formatN0(std::int64_t{s.win});
  if (s.doubled) line += " doubled";
  if (s.multiplier > 1) line += " box x" + std::to_string(s.multiplier);
  if (s.wheel) line += " wheel";
  if (s.boxGame) line += " box game";
  return line + " balance " + formatN0(std::int64_t{s.balanceAfter}) + " draws " + drawsText(s.draws);
}

// The options write straight into the object's fields, so it is created on the heap before they
// are bound, and the caller must keep the returned pointer alive through parsing and the run.
std::unique_ptr<Subcommand> defineHistoryCommand(CLI::App& app, DataDirFn topDataDir) {
  struct History final : Reader {
    // 0 stands for every machine; the option's range check keeps a player from entering it.
    int machine = 0;
    std::int64_t last = 100;
    int run(std::ostream& out, std::ostream& err) override {
      bool missing = false;
      auto store = open(err, missing);
      // A missing profile has no spins to print and ends with 0, an empty --data-dir value is a
      // usage error and gives 2, and any other failure to open gives 1.
      if (!store) return missing ? 0 : (dirOpt->count() > 0 && dir.empty() ? 2 : 1);
      SpinQuery q;
      if (machine > 0) q.machine = machine;
      q.last = last;
      for (const SpinRecord& s : store->spins(q)) out << (json ? spinJson(s).dump() : spinLine(s)) << "\n";
      return 0;
    }
  };
  auto h = std::make_unique<History>();
  h->topDataDir = std::move(topDataDir);
  h->cmd = app.add_subcommand("history", "Print the recorded spins, oldest first");
  h->dirOpt = h->cmd->add_option("--data-dir", h->dir, "Directory of the player's profile");
  h->cmd->add_option("--machine", h->machine, "Only this machine's spins (1 to 8)")->check(CLI::Range(1, 8));
  h->cmd->add_option("--last", h->last, "At most this many, the newest (default 100)")
      ->check(CLI::Range(std::int64_t{1}, kSpinHistoryLimit));
  h->cmd->add_flag("--json", h->json, "One JSON object a line");
  return h;
}

std::unique_ptr<Subcommand> defineStatsCommand(CLI::App& app, DataDirFn topDataDir) {
  struct Stats final : Reader {
    int run(std::ostream& out, std::ostream& err) override {
      bool missing = false;
      auto store = open(err, missing);
      // Unlike the history, a missing profile does not end the run here: it goes on with an empty
      // list, so a script still gets valid JSON and a reader gets a sentence.
      if (!store && !missing) return dirOpt->count() > 0 && dir.empty() ? 2 : 1;
      const std::vector<MachineStatistics> stats = store ? playStatistics(*store) : std::vector<MachineStatistics>{};
      if (json) {
        // Made an array explicitly, because a default JSON value with nothing added would print
        // null instead of [].
        nlohmann::json all = nlohmann::json::array();
        for (const MachineStatistics& m : stats) all.push_back(statsJson(m));
        out << all.dump() << "\n";
        return 0;
      }
      if (stats.empty()) out << "no spins played yet\n";
      for (const MachineStatistics& m : stats) {
        const PlayTotals& t = m.totals;
        // A row whose machine number is 0 is printed by its name alone.
        out << (t.machine ? "machine " + std::to_string(t.machine) + " " : std::string()) << m.name << ": "
            << formatN0(t.spins) << " spins, " << formatN0(t.bet) << " bet, " << formatN0(t.won) << " won, largest win "
            << formatN0(t.largestWin) << ", " << formatN0(t.wheels) << " wheels paying " << formatN0(t.wheelPrizes)
            << ", " << formatN0(t.boxGames) << " box games, return " << returnWords(m.returnSoFar, t.bet)
            << " (exact " << returnWords(m.exactReturn, t.bet) << "), played " << durationWords(t.msPlayed) << "\n";
      }
      return 0;
    }
  };
  auto s = std::make_unique<Stats>();
  s->topDataDir = std::move(topDataDir);
  s->cmd = app.add_subcommand("stats", "Print the statistics of play per machine and in total");
  s->dirOpt = s->cmd->add_option("--data-dir", s->dir, "Directory of the player's profile");
  s->cmd->add_flag("--json", s->json, "As one JSON array");
  return s;
}

}  // namespace velmora
