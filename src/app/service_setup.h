// Provides the runtime's shared services: advertising, game services, social, notifications.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/game_services.h"
#include "platform/notifications.h"
#include "platform/runtime.h"

namespace velmora {

struct ServiceSettings {
  std::string adsMode = "fill";   // fill | fail | manual
  std::string signinMode = "ok";  // ok | fail
  std::filesystem::path dataDir;  // where services keep their tables (with the store)
  bool inMemory = false;
  // Where the services' own lines go (a table moved aside, say).
  std::function<void(const std::string&)> log;
};

// The tables the services keep beside the store (the leaderboard's, the notifications'), open.
// Opening them touches nothing but their file, so it may run on a thread of its own.
struct ServiceTables {
  std::unique_ptr<LocalLeaderboard> board;
  std::shared_ptr<NotificationService> notifications;
};
ServiceTables openServiceTables(const ServiceSettings& settings);

// Installs the services on their open tables. Returns the handler of the script's service
// commands ("ad ...", "leaderboard ...").
std::function<bool(const std::string&)> provideServices(Runtime& runtime, const ServiceSettings& settings,
                                                        ServiceTables tables);

}  // namespace velmora
