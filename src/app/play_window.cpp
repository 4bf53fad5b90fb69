// Window play: the SDL back end draws the same runtime that headless runs drive.
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/play.h"
#include "platform/headless/script.h"
#include "platform/headless/script_runner.h"
#include "platform/log.h"
#include "platform/random.h"

#ifdef VELMORA_HAVE_SDL
#include "platform/window.h"
#endif

namespace velmora {

#ifdef VELMORA_HAVE_SDL

int playWindow(const PlayOptions& options, std::ostream& out, std::ostream& err) {
  std::vector<ScriptCommand> script;
  if (!options.script.empty()) {
    std::ifstream in(options.script, std::ios::binary);
    if (!in && options.script != "-") {
      err << "velmora: cannot read the script " << options.script << "\n";
      return 2;
    }
    std::ostringstream text;
    text << (options.script == "-" ? std::cin.rdbuf() : in.rdbuf());
    try {
      script = parseScript(text.str());
    } catch (const ScriptError& e) {
      err << "velmora: " << options.script << ": " << e.what() << "\n";
      return 2;
    }
  }

  WindowOptions wo;
  wo.fullscreen = options.fullscreen;
  wo.width = options.width;
  wo.height = options.height;
  std::string error;
  auto window = createWindow(wo, error);
  if (!window) {
    err << "velmora: " << error << "\n";
    return 2;
  }
  GameOptions gameOptions = options.game;
  gameOptions.headless = !script.empty();  // a scripted window run keeps virtual time
  Game game;
  try {
    game = makeGame(gameOptions, window->audio());
  } catch (const std::exception& e) {
    err << "velmora: " << e.what() << "\n";
    return 1;
  }
  Runtime& rt = *game.runtime;
  bool scripted = !script.empty();
  rt.log().setSink([&out, &err, scripted](const LogLine& line) {
    (scripted ? out : err) << Log::stamp(line) << "\n";
  });
  rt.setSceneListener([&rt](const std::string& name) { rt.writeLog("-- scene " + name); });
  try {
    startGame(game, options.game.scene);
    if (!scripted) return runWindowLoop(rt, *window);
    ScriptRunner runner(rt, 1.0 / 60, game.settableClock.get());
    ScriptHooks hooks;
    hooks.service = game.serviceCommand;
    hooks.afterFrame = [&] {
      window->pumpEvents(rt);
      window->render(rt);
    };
    hooks.shot = [&](const std::string& path) {
      std::string why;
      window->render(rt);
      return window->savePng(path, why) ? std::string() : why;
    };
    runner.frame();
    runner.run(script, hooks);
  } catch (const ScriptError& e) {
    err << "velmora: " << options.script << ": " << e.what() << "\n";
    return 2;
  } catch (const ReplayError& e) {
    err << "velmora: --draws: " << e.what() << "\n";
    return 2;
  } catch (const std::invalid_argument& e) {
    err << "velmora: " << e.what() << "\n";
    return 2;
  }
  return 0;
}

#else

int playWindow(const PlayOptions&, std::ostream&, std::ostream& err) {
  err << "velmora: this build has no window back end; run headless with: velmora --headless --script FILE\n";
  return 2;
}

#endif

}  // namespace velmora
