// Headless and window play loops over the same runtime and script runner.
#include "app/play.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/headless/script.h"
#include "platform/headless/script_runner.h"
#include "platform/log.h"
#include "platform/random.h"

namespace velmora {

namespace {

bool readScript(const std::string& path, std::string& text, std::ostream& err) {
  if (path == "-") {
    std::ostringstream s;
    s << std::cin.rdbuf();
    text = s.str();
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err << "velmora: cannot read the script " << path << "\n";
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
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

int playHeadless(const PlayOptions& options, std::ostream& out, std::ostream& err) {
  std::vector<ScriptCommand> script;
  if (!loadScript(options.script, script, err)) return 2;
  GameOptions gameOptions = options.game;
  gameOptions.headless = true;
  Game game;
  try {
    game = makeGame(gameOptions);
  } catch (const std::exception& e) {
    err << "velmora: " << e.what() << "\n";
    return 1;
  }
  Runtime& rt = *game.runtime;
  rt.log().setSink([&out](const LogLine& line) { out << Log::stamp(line) << "\n"; });
  rt.setSceneListener([&rt](const std::string& name) { rt.writeLog("-- scene " + name); });
  return runScript(game, options, script, {}, out, err);
}

}  // namespace velmora
