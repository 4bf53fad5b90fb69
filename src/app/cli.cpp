// Command-line parsing with CLI11; every usage error ends with status 2.
#include "app/cli.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "app/par_command.h"
#include "app/pay_command.h"
#include "app/play.h"
#include "app/profile_command.h"
#include "app/sim_command.h"
#include "platform/random.h"

namespace velmora {

int runCli(int argc, char** argv, std::ostream& out, std::ostream& err) {
  CLI::App app{"Velmora: a classic three-reel slot-machine game for virtual credits."};
  app.set_version_flag("--version", std::string("velmora ") + VELMORA_VERSION);
  app.require_subcommand(0, 1);

  PlayOptions play;
  std::string dataDir, draws, now, size;
  std::uint64_t seed = 0;
  bool headless = false;
  app.add_flag("--headless", headless, "Run without a window or audio, in virtual time");
  app.add_option("--script", play.script, "Run the commands of a script file (- for standard input)");
  app.add_option("--scene", play.game.scene, "Open this scene directly (lobby, machine1..machine8)");
  auto* seedOpt = app.add_option("--seed", seed, "Seed of the random source");
  app.add_option("--draws", draws, "Comma-separated values the game's random draws return first");
  auto* dataDirOpt = app.add_option("--data-dir", dataDir, "Directory of the player's profile");
  app.add_option("--ads", play.game.adsMode, "How the advertising layer answers: fill, fail or manual")
      ->check(CLI::IsMember({"fill", "fail", "manual"}));
  app.add_option("--signin", play.game.signinMode, "How the game service answers sign-ins: ok or fail")
      ->check(CLI::IsMember({"ok", "fail"}));
  app.add_option("--now", now, "Start the local clock at this moment (ISO 8601, e.g. 2026-06-01T10:30:00Z)");
  app.add_flag("--fullscreen", play.fullscreen, "Open the window full screen");
  app.add_option("--size", size, "Window size, WxH (default 1280x720)");

  auto* profileCmd = app.add_subcommand("profile", "Show, read or write the stored profile");
  std::string profileDir;
  auto* profileDirOpt = profileCmd->add_option("--data-dir", profileDir, "Directory of the player's profile");
  profileCmd->require_subcommand(1);
  auto* showCmd = profileCmd->add_subcommand("show", "Print the seven keys");
  std::string key, value;
  auto* getCmd = profileCmd->add_subcommand("get", "Print one key");
  getCmd->add_option("KEY", key)->required();
  auto* setCmd = profileCmd->add_subcommand("set", "Write one key (its kind is checked)");
  setCmd->add_option("KEY", key)->required();
  setCmd->add_option("VALUE", value)->required();
  for (auto* sub : {showCmd, getCmd, setCmd}) sub->fallthrough();  // --data-dir after the verb

  auto* payCmd = app.add_subcommand("pay", "Score one stop combination of a machine (or all of them)");
  int payMachine = 0;
  std::vector<std::string> payIds;
  bool payAll = false, payJsonOut = false;
  payCmd->add_option("MACHINE", payMachine, "Machine 1 to 8")->required();
  payCmd->add_option("IDS", payIds, "The reel ids of reels 1, 2 and 3 as stopped (0, 0.5, 1 ...)");
  payCmd->add_flag("--all", payAll, "Every stop combination, reel 1 varying slowest (with --json)");
  payCmd->add_flag("--json", payJsonOut, "One JSON object a line");

  auto* parCmd = app.add_subcommand("par", "The exact par sheet of a machine, or of all eight");
  std::optional<int> parMachine;
  int parBet = kDefaultParBet;
  bool parJsonOut = false;
  parCmd->add_option("MACHINE", parMachine, "Machine 1 to 8 (all eight when left out)");
  parCmd->add_option("--bet", parBet, "The bet of the return with the wheel and the box multiplier (default 3)");
  parCmd->add_flag("--json", parJsonOut, "One JSON object a line per machine");

  auto* simCmd = app.add_subcommand("sim", "Simulate the whole game headless and compare it with the par sheet");
  SimCommandOptions sim;
  simCmd->add_option("MACHINE", sim.machine, "Machine 1 to 8")->required();
  simCmd->add_option("--spins", sim.spins, "Number of spins, over all games")->required();
  simCmd->add_option("--bet", sim.bet, "Bet per spin, one of the cabinet's bets (default 3)");
  simCmd->add_option("--seed", sim.seed, "Seed of the first game; game i plays a seed made from it and i (default 1)");
  simCmd->add_option("--threads", sim.threads, "Independent games played at once (default 1)");
  simCmd->add_option("--balance", sim.startBalance, "Starting balance (default 50000)");
  simCmd->add_flag("--json", sim.json, "One JSON object");
  simCmd->add_flag("--fast", sim.fast, "The fast path: the rule set without the runtime, the same draws");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    out << app.help("", CLI::AppFormatMode::All);
    return 0;
  } catch (const CLI::CallForVersion&) {
    out << "velmora " << VELMORA_VERSION << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    err << "velmora: " << e.what() << "\nRun velmora --help for the options.\n";
    return 2;
  }

  // Given, the folder must be named: an empty value would quietly mean the default profile.
  for (const CLI::Option* given : {dataDirOpt, profileDirOpt}) {
    if (given->count() > 0 && given->as<std::string>().empty()) {
      err << "velmora: --data-dir needs a folder; an empty value names none\nRun velmora --help for the options.\n";
      return 2;
    }
  }
  auto dirOf = [](const CLI::Option* opt, const std::string& d) -> std::optional<std::filesystem::path> {
    if (opt->count() == 0) return std::nullopt;
    return std::filesystem::path(d);
  };
  if (*profileCmd) {
    auto dir = profileDirOpt->count() > 0 ? dirOf(profileDirOpt, profileDir) : dirOf(dataDirOpt, dataDir);
    if (*showCmd) return profileShow(dir, out, err);
    if (*getCmd) return profileGet(dir, key, out, err);
    if (*setCmd) return profileSet(dir, key, value, out, err);
  }

  if (*payCmd) return payCommand(payMachine, payIds, payAll, payJsonOut, out, err);
  if (*parCmd) return parCommand(parMachine, parBet, parJsonOut, out, err);
  if (*simCmd) return simCommand(sim, out, err);

  play.game.dataDir = dirOf(dataDirOpt, dataDir);
  if (*seedOpt) play.game.seed = seed;
  try {
    play.game.draws = parseDrawList(draws);
  } catch (const std::invalid_argument& e) {
    err << "velmora: --draws: " << e.what() << "\n";
    return 2;
  }
  if (!now.empty()) {
    try {
      play.game.nowUtc = parseIsoTime(now);
    } catch (const std::invalid_argument& e) {
      err << "velmora: --now: " << e.what() << "\n";
      return 2;
    }
  }
  if (!size.empty()) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    if (std::sscanf(size.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w < 320 ||
        h < 180 || w > 16384 || h > 16384) {
      err << "velmora: --size takes WxH between 320x180 and 16384x16384, not \"" << size << "\"\n";
      return 2;
    }
    play.width = w;
    play.height = h;
  }
  if (headless) {
    if (play.script.empty()) {
      err << "velmora: --headless needs --script FILE (or --script - for standard input)\n";
      return 2;
    }
    return playHeadless(play, out, err);
  }
  return playWindow(play, out, err);
}

}  // namespace velmora
