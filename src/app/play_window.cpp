// Window play: the SDL back end draws the same runtime that headless runs drive.
#include <future>
#include <iostream>
#include <system_error>

#include "app/play.h"
#include "platform/log.h"

#ifdef VELMORA_HAVE_SDL
#include "platform/window.h"
#endif

namespace velmora {

#ifdef VELMORA_HAVE_SDL

int playWindow(const PlayOptions& options, std::ostream& out, std::ostream& err) {
  std::vector<ScriptCommand> script;
  if (options.commands)
    script = *options.commands;
  else if (!options.script.empty() && !loadScript(options.script, script, err))
    return 2;

  GameOptions gameOptions = options.game;
  gameOptions.headless = !script.empty();  // a scripted window run keeps virtual time
  // The profile is taken before a window opens: a second game says so and opens nothing.
  std::optional<profile::ProfileLock> lock;
  try {
    lock = lockProfile(gameOptions);
  } catch (const profile::ProfileInUse& e) {
    err << "velmora: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    err << "velmora: " << e.what() << "\n";
    return 1;
  }
  // The store and the services' tables open on a thread of their own while the renderer starts;
  // the game is made on them once both are ready, so nothing writes to the store before then.
  std::future<ProfileFiles> opening;
  WindowOptions wo;
  wo.fullscreen = options.fullscreen;
  wo.width = options.width;
  wo.height = options.height;
  wo.onWindowOpen = [&] {
    try {
      opening = std::async(std::launch::async, [&gameOptions, &lock] { return openProfile(gameOptions, std::move(lock)); });
    } catch (const std::system_error&) {
      // no thread to be had: the profile opens after the window, as below
    }
  };
  std::string error;
  auto window = createWindow(wo, error);
  if (!window) {
    err << "velmora: " << error << "\n";
    return 2;
  }
  int status = 0;
  std::optional<Game> started = startPlay(gameOptions, err, status, window->audio(), [&] {
    return opening.valid() ? opening.get() : openProfile(gameOptions, std::move(lock));
  });
  if (!started) return status;
  Game& game = *started;
  Runtime& rt = *game.runtime;
  bool scripted = !script.empty();
  rt.log().setSink([&out, &err, scripted](const LogLine& line) {
    (scripted ? out : err) << Log::stamp(line) << "\n";
  });
  rt.setSceneListener([&rt](const std::string& name) { rt.writeLog("-- scene " + name); });
  if (!scripted) {
    try {
      startGame(game, options.game.scene);
    } catch (const std::invalid_argument& e) {
      err << "velmora: " << e.what() << "\n";
      return 2;
    }
    status = runWindowLoop(rt, *window);
    const int saved = finishGame(game, err);
    return status != 0 ? status : saved;
  }
  ScriptHooks hooks;
  hooks.geometry = &window->geometry();
  hooks.afterFrame = [&] {
    window->pumpEvents(rt);
    window->render(rt);
  };
  hooks.shot = [&](const std::string& path) {
    std::string why;
    window->render(rt);
    return window->savePng(path, why) ? std::string() : why;
  };
  if (options.beforeStart) options.beforeStart(game);
  status = runScript(game, options, script, std::move(hooks), out, err);
  if (status == 0 && options.afterScript) status = options.afterScript(game, out);
  const int saved = finishGame(game, err);
  return status != 0 ? status : saved;
}

#else

int playWindow(const PlayOptions&, std::ostream&, std::ostream& err) {
  err << "velmora: this build has no window back end; run headless with: velmora --headless --script FILE\n";
  return 2;
}

#endif

}  // namespace velmora
