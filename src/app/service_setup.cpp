// Service wiring; each layer answers as the run's settings say.
#include "app/service_setup.h"

#include "platform/ads.h"
#include "platform/game_services.h"
#include "platform/notifications.h"
#include "platform/social.h"
#include "profile/data_dir.h"

namespace velmora {

std::function<bool(const std::string&)> provideServices(Runtime& runtime, const ServiceSettings& settings) {
  auto ads = AdNetwork::install(runtime, parseAdAnswerMode(settings.adsMode));

  GameServicesOptions gs;
  gs.signIn = parseSignInMode(settings.signinMode);
  auto storeFile = (settings.dataDir / profile::kStoreFileName).string();
  std::function<void(const std::string&)> log = settings.log;
  if (!log) log = [&runtime](const std::string& line) { runtime.writeLog(line); };
  auto board = settings.inMemory ? LocalLeaderboard::inMemory() : std::make_unique<LocalLeaderboard>(storeFile, log);
  auto games = GameServices::install(runtime, std::move(board), gs);

  runtime.provide(std::make_shared<Social>());

  auto notifications = settings.inMemory ? NotificationService::inMemory(log) : NotificationService::open(storeFile, log);
  provideNotifications(runtime, notifications);

  return [ads, games](const std::string& words) {
    if (words.rfind("ad ", 0) == 0) return ads->handleScriptCommand(words);
    if (words.rfind("leaderboard ", 0) == 0) return games->handleScriptCommand(words.substr(12));
    return false;
  };
}

}  // namespace velmora
