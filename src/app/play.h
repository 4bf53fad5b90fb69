// Playing the game: in the window, or headless from a script with its log on standard output.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/game_setup.h"

namespace velmora {

struct PlayOptions {
  GameOptions game;
  std::string script;  // file, or "-" for standard input
  bool fullscreen = false;
  int width = 1280, height = 720;
};

int playHeadless(const PlayOptions& options, std::ostream& out, std::ostream& err);
int playWindow(const PlayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace velmora
