// Headless and window play loops over the same runtime and script runner.
#include "app/play.h"

#include <fstream>
#include <iostream>

#include "app/end_on_signals.h"
#include "platform/headless/script.h"
#include "platform/headless/script_runner.h"
#include "platform/log.h"
#include "platform/random.h"

namespace velmora {

namespace {

// Reads at most kMaxScriptBytes: a larger script (or a stream without end) is refused.
bool readScript(const std::string& path, std::string& text, std::ostream& err) {
  std::ifstream file;
  if (path != "-") {
    file.open(path, std::ios::binary);
    if (!file) {
      err << "velmora: cannot read the script " << path << "\n";
      return false;
    }
  }
  std::istream& in = path == "-" ? std::cin : file;
  text.assign(kMaxScriptBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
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

int runScript(Game& game, const PlayOptions& options, const std::vector<ScriptCommand>& script,
              ScriptHooks hooks, std::ostream& out, std::ostream& err) {
  Runtime& rt = *game.runtime;
  try {
    startGame(game, options.game.scene);
    ScriptRunner runner(rt, 1.0 / 60, game.settableClock.get());
    runner.frame();  // the first scene starts up before the script's first command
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

std::optional<Game> startPlay(const GameOptions& options, std::ostream& err, int& status,
                              std::shared_ptr<AudioBackend> audio, std::optional<profile::ProfileLock> lock) {
  try {
    return makeGame(options, std::move(audio), std::move(lock));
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
  if (!loadScript(options.script, script, err)) return 2;
  GameOptions gameOptions = options.game;
  gameOptions.headless = true;
  int status = 0;
  std::optional<Game> game = startPlay(gameOptions, err, status);
  if (!game) return status;
  Runtime& rt = *game->runtime;
  rt.log().setSink([&out](const LogLine& line) { out << Log::stamp(line) << "\n"; });
  rt.setSceneListener([&rt](const std::string& name) { rt.writeLog("-- scene " + name); });
  EndOnSignals signals(rt);
  status = runScript(*game, options, script, {}, out, err);
  const int saved = finishGame(*game, err);
  out.flush();
  if (EndOnSignals::status() != 0) return EndOnSignals::status();
  return status != 0 ? status : saved;
}

}  // namespace velmora
