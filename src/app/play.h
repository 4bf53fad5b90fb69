// Playing the game: in the window, or headless from a script with its log on standard output.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/game_setup.h"
#include "platform/headless/script.h"
#include "platform/headless/script_runner.h"

namespace velmora {

struct PlayOptions {
  GameOptions game;
  std::string script;  // file, or "-" for standard input
  bool fullscreen = false;
  int width = 1280, height = 720;
};

int playHeadless(const PlayOptions& options, std::ostream& out, std::ostream& err);

// makeGame with the messages of a launch: empty after one line on err, with `status` set to 2
// when another game holds the profile, else 1.
std::optional<Game> startPlay(const GameOptions& options, std::ostream& err, int& status,
                              std::shared_ptr<AudioBackend> audio = nullptr,
                              std::optional<profile::ProfileLock> lock = std::nullopt);

// Reads and parses a script (a file, or "-" for standard input); false after a message on err.
bool loadScript(const std::string& path, std::vector<ScriptCommand>& script, std::ostream& err);
// Starts the game's first scene and runs the script on it frame by frame (the first frame before
// the first command); returns the exit status: 0, or 2 for a script, draw or scene error.
int runScript(Game& game, const PlayOptions& options, const std::vector<ScriptCommand>& script,
              ScriptHooks hooks, std::ostream& out, std::ostream& err);
int playWindow(const PlayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace velmora
