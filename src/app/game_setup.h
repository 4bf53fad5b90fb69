// Builds a ready-to-run game: store, randomness, clock, services and scenes, from the options.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/service_setup.h"
#include "platform/runtime.h"
#include "platform/store.h"
#include "platform/wall_clock.h"
#include "profile/profile_lock.h"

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
  // The "say:" announcements in the log; unset: on where a player plays (the window, the page),
  // off in scripted runs, whose expected logs have none.
  std::optional<bool> announce;
  std::function<void()> afterStoreCommit;  // runs after each committed write of the disk store
};

struct Game {
  // First, so that it is released last: no other game opens the profile while this one still
  // closes its store.
  std::optional<profile::ProfileLock> lock;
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

// The lines of the store and the services' tables before the run's log exists, kept in order
// (a damaged file moved aside, say); then passed to the log.
struct EarlyLog;

// A profile open and checked: its lock, the store and the services' tables beside it. Nothing
// is written to the store until a game is made on it.
struct ProfileFiles {
  std::optional<profile::ProfileLock> lock;
  std::filesystem::path dataDir;
  std::shared_ptr<KeyValueStore> store;
  ServiceTables tables;
  std::shared_ptr<EarlyLog> early;
};

// Prepares the data directory of the options and takes its single-writer lock (none for a
// memory store). Throws profile::ProfileInUse when another game holds it, DataDirError when the
// directory cannot be used.
std::optional<profile::ProfileLock> lockProfile(const GameOptions& options);

// Throws std::runtime_error (with a message for the player) when the data directory or store
// cannot be used, profile::ProfileInUse when another game plays on it; the game never starts on
// a store it cannot write. A lock taken beforehand (lockProfile) is handed in.
Game makeGame(const GameOptions& options, std::shared_ptr<AudioBackend> audio = nullptr,
              std::optional<profile::ProfileLock> lock = std::nullopt);
// The two halves of makeGame. openProfile opens the store and the tables (throwing as makeGame
// does) and touches nothing else, so that it may run on a thread of its own while the window
// opens; makeGame then builds the game on them.
ProfileFiles openProfile(const GameOptions& options, std::optional<profile::ProfileLock> lock = std::nullopt);
Game makeGame(const GameOptions& options, std::shared_ptr<AudioBackend> audio, ProfileFiles files);

// Ends a game: its scene ends whole (a count under way is paid), then whatever the wallet still
// owes is stored, with a few tries over about two seconds. Returns 0, or 1 after one line on `err`
// that says how many credits could not be saved, where, and why.
int finishGame(Game& game, std::ostream& err);

// Loads the first scene: the one asked for (after the first-run defaults, as every launch
// applies them) or the start-up scene. Throws std::invalid_argument for an unknown scene.
void startGame(Game& game, const std::string& scene);

// "2026-06-01T10:30:00Z" or "...+02:00" to UTC seconds; throws std::invalid_argument.
std::int64_t parseIsoTime(const std::string& text);

}  // namespace velmora
