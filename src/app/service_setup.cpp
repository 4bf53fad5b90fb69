// Service wiring; each layer answers as the run's settings say.
#include "app/service_setup.h"

#include "platform/ads.h"
#include "platform/social.h"
#include "profile/data_dir.h"

namespace velmora {

// Opens the leaderboard and notification tables without needing a runtime, then installs the ad,
// game, social and notification services on one. The tables must be opened first, since
// provideServices takes them by value and moves both out into the services that use them.
ServiceTables openServiceTables(const ServiceSettings& settings) {
  if (settings.inMemory) return {LocalLeaderboard::inMemory(), NotificationService::inMemory(settings.log)};
  const auto storeFile = (settings.dataDir / profile::kStoreFileName).string();
  auto board = std::make_unique<LocalLeaderboard>(storeFile, settings.log);
  return {std::move(board), NotificationService::open(storeFile, settings.log)};
}

std::function<bool(const std::string&)> provideServices(Runtime& runtime, const ServiceSettings& settings,
                                                        ServiceTables tables) {
  auto ads = AdNetwork::install(runtime, parseAdAnswerMode(settings.adsMode));

  GameServicesOptions gs;
  gs.signIn = parseSignInMode(settings.signinMode);
  auto games = GameServices::install(runtime, std::move(tables.board), gs);

  runtime.provide(std::make_shared<Social>());

  provideNotifications(runtime, std::move(tables.notifications));

  return [ads, games](const std::string& words) {
    if (words.rfind("ad ", 0) == 0) return ads->handleScriptCommand(words);
    // The prefix with its space is 12 characters, so games gets only what follows it, while ads
    // gets its words whole. Other words return false.
    if (words.rfind("leaderboard ", 0) == 0) return games->handleScriptCommand(words.substr(12));
    return false;
  };
}

}  // namespace velmora
