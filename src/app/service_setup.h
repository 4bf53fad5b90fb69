// Provides the runtime's shared services: advertising, game services, social, notifications.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/runtime.h"

namespace velmora {

struct ServiceSettings {
  std::string adsMode = "fill";   // fill | fail | manual
  std::string signinMode = "ok";  // ok | fail
  std::filesystem::path dataDir;  // where services keep their tables (with the store)
  bool inMemory = false;
  // Where the services' own lines go (a table moved aside, say); the runtime's log when empty.
  std::function<void(const std::string&)> log;
};

// Returns the handler of the script's service commands ("ad ...", "leaderboard ...").
std::function<bool(const std::string&)> provideServices(Runtime& runtime, const ServiceSettings& settings);

}  // namespace velmora
