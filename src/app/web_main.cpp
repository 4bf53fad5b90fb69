// Entry point of the web page: the same game in a canvas, its profile on the browser's storage.
//
// Built only for the web (emscripten). main() returns at once: the browser first reads the
// stored profile back (asynchronously), then the game starts and the browser drives its frames.
#include <cstdio>
#include <exception>

#include "app/game_setup.h"
#include "platform/log.h"
#include "platform/web/browser.h"
#include "platform/window.h"

namespace {

using namespace velmora;

constexpr const char* kProfileDir = "/velmora";

// The game lives as long as the page.
struct WebGame {
  std::unique_ptr<Window> window;
  Game game;
};

void start(bool storageReady) {
  if (!storageReady) return;  // the page has said why
  std::string error;
  auto window = createWindow(WindowOptions{}, error);
  if (!window) {
    web::pageEvent("fatal", error);
    return;
  }
  GameOptions options;
  options.dataDir = kProfileDir;
  options.afterStoreCommit = web::syncStorage;
  auto* web = new WebGame{std::move(window), {}};
  try {
    web->game = makeGame(options, web->window->audio());
  } catch (const std::exception& e) {
    web::pageEvent("fatal", e.what());
    return;
  }
  Runtime& rt = *web->game.runtime;
  rt.log().setSink([](const LogLine& line) { std::printf("%s\n", Log::stamp(line).c_str()); });
  rt.setSceneListener([&rt](const std::string& name) {
    rt.writeLog("-- scene " + name);
    web::pageEvent("scene", name);
  });
  // A page has no process to end: leaving the game returns to the lobby.
  rt.setQuitHandler([&rt] { rt.loadScene("lobby"); });
  rt.setUrlOpener([](const std::string& url) { web::pageEvent("open-url", url); });
  try {
    startGame(web->game, "");
  } catch (const std::exception& e) {
    web::pageEvent("fatal", e.what());
    return;
  }
  web::runBrowserLoop(rt, *web->window);
}

}  // namespace

int main() {
  web::mountStorage(kProfileDir, start);
  return 0;
}
