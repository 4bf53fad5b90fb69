// Replaying a recorded spin: the recorded draws forced, the recorded state set up, the spin played by
// the same taps a player makes, and its stops and win held to the record.
#include "app/replay_command.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "app/play.h"
#include "app/profile_command.h"
#include "machines/cabinet.h"
#include "machines/spin_model.h"
#include "platform/number_format.h"
#include "platform/sqlite_store.h"
#include "profile/profile.h"

namespace velmora {

namespace {
// Long enough for the slowest spin: a fast spin (5.3 s), a nudge (1.6 s) and the count (1.1 s).
constexpr double kSpinSeconds = 9;
// The rewarded video plays 5 s before it rewards and closes; its timer then runs 60 s.
constexpr double kVideoSeconds = 6;
}  // namespace

std::string unplayable(const SpinRecord& spin) {
  if (spin.machine < 1 || spin.machine > 8) return "it names machine " + std::to_string(spin.machine) + ", not 1 to 8";
  if (bets::indexOf(spin.bet) < 0) return "its bet " + std::to_string(spin.bet) + " is none of the bet sizes";
  if (spin.multiplier < 1 || spin.multiplier > 19) return "its multiplier " + std::to_string(spin.multiplier) + " is not 1 to 19";
  if (spin.draws.empty()) return "its draws cannot be read";
  return {};
}

std::string replayScript(const SpinRecord& spin) {
  std::string script = "wait 0.5\n";
  // The doubling comes as it came to the player: the rewarded video watched to its end.
  if (spin.doubled) script += "tap watchBtn\nwait " + formatShortest(static_cast<float>(kVideoSeconds)) + "\n";
  for (int i = 0; i < bets::indexOf(spin.bet); ++i) script += "tap betOneBtn\n";
  script += "tap spinBtn\nwait " + formatShortest(static_cast<float>(kSpinSeconds)) + "\n";
  return script;
}

bool sameAsRecord(const SpinRecord& spin, const ReplayResult& played, std::string& words) {
  if (!played.played) {
    words = "the spin did not run to its scoring";
    return false;
  }
  const bool same = played.stops == spin.stops && played.win == spin.win;
  if (same) {
    words = "stops " + stopsText(played.stops) + " and win " + formatN0(std::int64_t{played.win}) + " as recorded";
  } else {
    words = "stops " + stopsText(played.stops) + " (recorded " + stopsText(spin.stops) + "), win " +
            formatN0(std::int64_t{played.win}) + " (recorded " + formatN0(std::int64_t{spin.win}) + ")";
  }
  return same;
}

int replaySpin(const SpinRecord& spin, bool headless, std::ostream& out, std::ostream& err) {
  PlayOptions play;
  play.game.memoryStore = true;
  play.game.headless = headless;
  play.game.seed = 1;
  play.game.draws = spin.draws;
  play.game.scene = "machine" + std::to_string(spin.machine);
  play.commands = parseScript(replayScript(spin));
  play.beforeStart = [spin](Game& game) {
    KeyValueStore& store = *game.store;
    // As the player stood: the balance before the bet, and the multiplier the box game left.
    const std::int64_t before = std::int64_t{spin.balanceAfter} - spin.win + spin.bet;
    store.setInt(profile::kBalance, saturateToInt32(std::max<std::int64_t>(before, spin.bet)));
    if (spin.multiplier > 1) store.setInt(profile::kMultiBoxVal, spin.multiplier);
  };
  play.afterScript = [spin, &err](Game& game, std::ostream& out) {
    ReplayResult result;
    Scene* scene = game.runtime->scene();
    Object* machine = scene ? scene->find("machine") : nullptr;
    if (cabinet* cab = machine ? machine->getComponent<cabinet>() : nullptr) {
      result.played = cab->totalSpin == 1 && !cab->reelsTurning();
      result.stops = {halfSteps(cab->reel1Id), halfSteps(cab->reel2Id), halfSteps(cab->reel3Id)};
      result.win = cab->lastWin().win;
    }
    std::string words;
    const bool same = sameAsRecord(spin, result, words);
    game.runtime->writeLog("replay of spin #" + std::to_string(spin.id) + ": " + words);
    out.flush();
    if (same) return 0;
    err << "velmora: spin #" << spin.id << " of the history does not replay as recorded: " << words << "\n";
    return 1;
  };
  return headless ? playHeadless(play, out, err) : playWindow(play, out, err);
}

std::unique_ptr<Subcommand> defineReplayCommand(CLI::App& app, DataDirFn topDataDir) {
  struct Replay final : Subcommand {
    CLI::App* cmd = nullptr;
    CLI::Option* dirOpt = nullptr;
    std::string dir;
    std::int64_t id = 0;
    bool headless = false;
    DataDirFn topDataDir;
    bool chosen() const override { return cmd->parsed(); }
    int run(std::ostream& out, std::ostream& err) override {
      if (dirOpt->count() > 0 && dir.empty()) {
        err << "velmora: --data-dir needs a folder; an empty value names none\n";
        return 2;
      }
      bool missing = false;
      const auto dataDir = dirOpt->count() > 0 ? std::optional<std::filesystem::path>(dir) : topDataDir();
      // Only read: the replay plays on a memory store, so a game may hold the profile meanwhile.
      std::unique_ptr<SqliteStore> profile = openProfileToRead(dataDir, err, missing);
      if (!profile) return missing ? 2 : 1;
      SpinQuery query;
      query.id = id;
      query.last = 1;
      const std::vector<SpinRecord> found = profile->spins(query);
      if (found.empty()) {
        err << "velmora: " << profile->what() << " holds no spin #" << id << " in its history\n";
        return 2;
      }
      const SpinRecord spin = found.front();
      profile.reset();
      if (const std::string why = unplayable(spin); !why.empty()) {
        err << "velmora: spin #" << id << " cannot be replayed: " << why << "\n";
        return 1;
      }

      return replaySpin(spin, headless, out, err);
    }
  };
  auto r = std::make_unique<Replay>();
  r->topDataDir = std::move(topDataDir);
  r->cmd = app.add_subcommand("replay", "Play a recorded spin again, from its draws, without touching the profile");
  r->cmd->add_option("ID", r->id, "The spin's number in the history")->required();
  r->dirOpt = r->cmd->add_option("--data-dir", r->dir, "Directory of the player's profile");
  r->cmd->add_flag("--headless", r->headless, "No window: the log on standard output");
  return r;
}

}  // namespace velmora
