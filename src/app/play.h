// Playing the game: in the window, or headless from a script with its log on standard output.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/game_setup.h"
#include "app/subcommand.h"
#include "platform/headless/script.h"
#include "platform/headless/script_runner.h"

namespace velmora {

struct PlayOptions {
  GameOptions game;
  std::string script;  // file, or "-" for standard input
  // For commands that drive the game themselves (a replay): the commands instead of a script
  // file, a step on the game before its first scene, and a check once the commands have run,
  // whose status the run returns.
  std::optional<std::vector<ScriptCommand>> commands;
  std::function<void(Game&)> beforeStart;
  std::function<int(Game&, std::ostream& out)> afterScript;
  bool fullscreen = false;
  int width = 1280, height = 720;
};

int playHeadless(const PlayOptions& options, std::ostream& out, std::ostream& err);

// makeGame with the messages of a launch: empty after one line on err, with `status` set to 2
// when another game holds the profile, else 1. `openFiles`, when given, opens the profile
// (openProfile, perhaps finished on another thread) in place of makeGame's own opening.
std::optional<Game> startPlay(const GameOptions& options, std::ostream& err, int& status,
                              std::shared_ptr<AudioBackend> audio = nullptr,
                              const std::function<ProfileFiles()>& openFiles = {});

// Reads and parses a script (a file, or "-" for standard input); false after a message on err.
bool loadScript(const std::string& path, std::vector<ScriptCommand>& script, std::ostream& err);
// Starts the game's first scene and runs the script on it frame by frame (the first frame before
// the first command); returns the exit status: 0, or 2 for a script, draw or scene error.
int runScript(Game& game, const PlayOptions& options, const std::vector<ScriptCommand>& script,
              ScriptHooks hooks, std::ostream& out, std::ostream& err);
int playWindow(const PlayOptions& options, std::ostream& out, std::ostream& err);

// The play options of the top-level command line (`velmora [--headless --script FILE] ...`).
class PlayCommand final : public Subcommand {
 public:
  explicit PlayCommand(CLI::App& app);
  bool chosen() const override { return true; }
  int run(std::ostream& out, std::ostream& err) override;
  // False after a message when --data-dir was given empty (it would name the default profile).
  bool dataDirNamed(std::ostream& err) const;
  std::optional<std::filesystem::path> dataDir() const;

 private:
  PlayOptions play_;
  std::string dataDir_, draws_, now_, size_;
  std::uint64_t seed_ = 0;
  bool headless_ = false;
  CLI::Option* seedOpt_ = nullptr;
  CLI::Option* dataDirOpt_ = nullptr;
  bool announce_ = false;
  CLI::Option* announceOpt_ = nullptr;
};

}  // namespace velmora
