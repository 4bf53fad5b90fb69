// Headless and window play loops over the same runtime and script runner.
#include "app/play.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/end_on_signals.h"
#include "platform/headless/script.h"
#include "platform/headless/script_runner.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/wall_clock.h"

namespace velmora {

namespace {

// Reads at most kMaxScriptBytes: a larger script (or a stream without end) is refused.
bool readScript(const std::string& path, std::string& text, std::ostream& err) {
  // Declared outside the branch because the reference below may bind to it and is used until the
  // end.
  std::ifstream file;
  if (path != "-") {
    file.open(path, std::ios::binary);
    if (!file) {
      err << "velmora: cannot read the script " << path << "\n";
      return false;
    }
  }
  std::istream& in = path == "-" ? std::cin : file;
  // One byte more than the limit tells a script of exactly the limit from a larger one without
  // reading to the end. With a limit of 4, a 4-byte script fills 4 of 5 bytes and passes; anything
  // longer fills all 5 and is refused.
  text.assign(kMaxScriptBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A script shorter than the buffer ends the read with the eof and fail bits set, which is the
  // normal case. The count gives the real length, and only bad() is treated as a read error below.
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxScriptBytes) {
    err << "velmora: the script " << path << " is larger than " << (kMaxScriptBytes >> 20)
        << " MiB, the most a script may be\n";
    return false;
  }
  if (in.bad()) {
    err << "velmora: cannot read the script " << path << "\n";
    return false;
  }
  return true;
}

}  // namespace

// The result is assigned only once parsing has succeeded, so after a failure the caller's script
// is as it was.
bool loadScript(const std::string& path, std::vector<ScriptCommand>& script, std::ostream& err) {
  std::string text;
  if (!readScript(path, text, err)) return false;
  try {
    script = parseScript(text);
  } catch (const ScriptError& e) {
    err << "velmora: " << path << ": " << e.what() << "\n";
    return false;
  }
  return true;
}

// Flushes out before reporting a script or draw error, so the log lines leading up to it are
// written ahead of the message.
int runScript(Game& game, const PlayOptions& options, const std::vector<ScriptCommand>& script,
              ScriptHooks hooks, std::ostream& out, std::ostream& err) {
  Runtime& rt = *game.runtime;
  try {
    startGame(game, options.game.scene);
    ScriptRunner runner(rt, 1.0 / 60, game.settableClock.get());
    runner.frame();  // the first scene starts up before the script's first command
    // Replaces any service hook the caller passed; hooks is a copy, so the caller's own object
    // does not change.
    hooks.service = game.serviceCommand;
    runner.run(script, hooks);
  } catch (const ScriptError& e) {
    out.flush();
    err << "velmora: " << options.script << ": " << e.what() << "\n";
    return 2;
  } catch (const ReplayError& e) {
    out.flush();
    err << "velmora: --draws: " << e.what() << "\n";
    return 2;
  } catch (const std::invalid_argument& e) {
    err << "velmora: " << e.what() << "\n";
    return 2;
  }
  out.flush();
  return 0;
}

// Writes status only on failure, so callers read it only when the result is empty. openFiles runs
// inside the try, which gives a failure to open the profile the same one-line message as a failure
// to make the game.
std::optional<Game> startPlay(const GameOptions& options, std::ostream& err, int& status,
                              std::shared_ptr<AudioBackend> audio, const std::function<ProfileFiles()>& openFiles) {
  try {
    if (openFiles) return makeGame(options, std::move(audio), openFiles());
    // ProfileInUse is caught ahead of the general handler so that it keeps its own status, 2
    // instead of 1.
    return makeGame(options, std::move(audio));
  } catch (const profile::ProfileInUse& e) {
    err << "velmora: " << e.what() << "\n";
    status = 2;
  } catch (const std::exception& e) {
    err << "velmora: " << e.what() << "\n";
    status = 1;
  }
  return std::nullopt;
}

int playHeadless(const PlayOptions& options, std::ostream& out, std::ostream& err) {
  std::vector<ScriptCommand> script;
  // The script is settled before the game is made, so one that cannot be read or parsed ends the
  // run without opening a profile.
  if (options.commands)
    script = *options.commands;
  else if (!loadScript(options.script, script, err))
    return 2;
  GameOptions gameOptions = options.game;
  gameOptions.headless = true;
  int status = 0;
  std::optional<Game> game = startPlay(gameOptions, err, status);
  if (!game) return status;
  Runtime& rt = *game->runtime;
  // Set before the first scene starts, so that its log lines reach out too. The listener below
  // writes through the same log, which keeps scene changes in order with the other lines.
  rt.log().setSink([&out](const LogLine& line) { out << Log::stamp(line) << "\n"; });
  rt.setSceneListener([&rt](const std::string& name) { rt.writeLog("-- scene " + name); });
  // Stays in scope until the function returns, so it also spans finishGame.
  EndOnSignals signals(rt);
  if (options.beforeStart) options.beforeStart(*game);
  status = runScript(*game, options, script, {}, out, err);
  // The check runs only after a script that succeeded, and its result then becomes the status of
  // the run.
  if (status == 0 && options.afterScript) status = options.afterScript(*game, out);
  // Runs even when the script failed. The exit status is chosen in order: a signal first, then the
  // script or its check, then this result. A script status of 2 with a 1 here returns 2.
  const int saved = finishGame(*game, err);
  out.flush();
  if (EndOnSignals::status() != 0) return EndOnSignals::status();
  return status != 0 ? status : saved;
}

// CLI11 keeps references to these members, so the object must stay at its address until parsing is
// done. The Option pointers are kept because a value alone cannot tell --seed 0 from no --seed at
// all.
PlayCommand::PlayCommand(CLI::App& app) {
  app.add_flag("--headless", headless_, "Run without a window or audio, in virtual time");
  app.add_option("--script", play_.script, "Run the commands of a script file (- for standard input)");
  app.add_option("--scene", play_.game.scene, "Open this scene directly (lobby, machine1..machine8)");
  seedOpt_ = app.add_option("--seed", seed_, "Seed of the random source");
  app.add_option("--draws", draws_, "Comma-separated values the game's random draws return first");
  dataDirOpt_ = app.add_option("--data-dir", dataDir_, "Directory of the player's profile");
  app.add_option("--ads", play_.game.adsMode, "How the advertising layer answers: fill, fail or manual")
      ->check(CLI::IsMember({"fill", "fail", "manual"}));
  app.add_option("--signin", play_.game.signinMode, "How the game service answers sign-ins: ok or fail")
      ->check(CLI::IsMember({"ok", "fail"}));
  app.add_option("--now", now_, "Start the local clock at this moment (ISO 8601, e.g. 2026-06-01T10:30:00Z)");
  // The name after the exclamation mark is the negated form: --no-announce stores false.
  announceOpt_ = app.add_flag("--announce,!--no-announce", announce_,
                              "Write each outcome a player should hear to the log as a \"say:\" sentence "
                              "(default: on in the window, off in scripted runs)");
  app.add_flag("--fullscreen", play_.fullscreen, "Open the window full screen");
  app.add_option("--size", size_, "Window size, WxH (default 1280x720)");
}

// Neither dataDir() nor run() makes this check, so it belongs before them.
bool PlayCommand::dataDirNamed(std::ostream& err) const {
  if (dataDirOpt_->count() > 0 && dataDir_.empty()) {
    err << "velmora: --data-dir needs a folder; an empty value names none\nRun velmora --help for the options.\n";
    return false;
  }
  return true;
}

std::optional<std::filesystem::path> PlayCommand::dataDir() const {
  if (dataDirOpt_->count() == 0) return std::nullopt;
  return std::filesystem::path(dataDir_);
}

int PlayCommand::run(std::ostream& out, std::ostream& err) {
  play_.game.dataDir = dataDir();
  // Optional settings are filled only when the option was typed; otherwise they stay unset and the
  // game's own default applies.
  if (seedOpt_->count() > 0) play_.game.seed = seed_;
  if (announceOpt_->count() > 0) play_.game.announce = announce_;
  try {
    play_.game.draws = parseDrawList(draws_);
  } catch (const std::invalid_argument& e) {
    err << "velmora: --draws: " << e.what() << "\n";
    return 2;
  }
  if (!now_.empty()) {
    try {
      play_.game.nowUtc = parseIsoTime(now_);
    } catch (const std::invalid_argument& e) {
      err << "velmora: --now: " << e.what() << "\n";
      return 2;
    }
  }
  if (!size_.empty()) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    // Exactly three conversions are wanted: 1280x gives two, and the trailing letter of 1280x720p
    // makes a fourth. The count is tested first, so the ranges are compared only once both numbers
    // have been read.
    if (std::sscanf(size_.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w < 320 ||
        h < 180 || w > 16384 || h > 16384) {
      err << "velmora: --size takes WxH between 320x180 and 16384x16384, not \"" << size_ << "\"\n";
      return 2;
    }
    play_.width = w;
    play_.height = h;
  }
  // All option values have been checked by now, so a bad --size or --now is refused in both modes.
  if (headless_) {
    if (play_.script.empty()) {
      err << "velmora: --headless needs --script FILE (or --script - for standard input)\n";
      return 2;
    }
    return playHeadless(play_, out, err);
  }
  return playWindow(play_, out, err);
}

}  // namespace velmora
