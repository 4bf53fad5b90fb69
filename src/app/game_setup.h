// Builds a ready-to-run game: store, randomness, clock, services and scenes, from the options.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "platform/store.h"
#include "platform/wall_clock.h"

namespace velmora {

struct GameOptions {
  bool headless = false;
  std::optional<std::filesystem::path> dataDir;
  bool memoryStore = false;  // tests and simulations: nothing touches the disk
  std::optional<std::uint64_t> seed;
  std::vector<std::int32_t> draws;
  std::string adsMode = "fill";    // fill | fail | manual
  std::string signinMode = "ok";   // ok | fail
  std::optional<std::int64_t> nowUtc;  // --now, as UTC seconds
  std::string scene;               // empty: the start-up scene
  std::function<void()> afterStoreCommit;  // runs after each committed write of the disk store
};

struct Game {
  std::shared_ptr<KeyValueStore> store;
  std::unique_ptr<Runtime> runtime;
  std::shared_ptr<SettableWallClock> settableClock;  // set when --now was given or headless
  std::filesystem::path dataDir;
  // Passes "ad ..." / "leaderboard ..." script words to the service that owns them.
  std::function<bool(const std::string&)> serviceCommand;
  // Store lines from before the runtime's log existed (a damaged file moved aside, say);
  // startGame writes them first, once the caller has set the log's sink.
  std::vector<std::string> earlyLog;
};

// Throws std::runtime_error (with a message for the player) when the data directory or store
// cannot be used; the game never starts on a store it cannot write.
Game makeGame(const GameOptions& options, std::shared_ptr<AudioBackend> audio = nullptr);

// Loads the first scene: the one asked for (after the first-run defaults, as every launch
// applies them) or the start-up scene. Throws std::invalid_argument for an unknown scene.
void startGame(Game& game, const std::string& scene);

// "2026-06-01T10:30:00Z" or "...+02:00" to UTC seconds; throws std::invalid_argument.
std::int64_t parseIsoTime(const std::string& text);

}  // namespace velmora
