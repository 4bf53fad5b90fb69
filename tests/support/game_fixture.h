// A headless game for tests: the real scenes and services over a memory store.
#pragma once

#include <string>
#include <vector>

#include "content/scenes.h"
#include "machines/cabinet.h"
#include "platform/ads.h"
#include "platform/finger.h"
#include "platform/game_services.h"
#include "platform/notifications.h"
#include "platform/social.h"
#include "profile/profile.h"
#include "shell/sound_manager.h"
#include "test_runtime.h"

namespace velmora::testing {

struct GameFixture {
  TestRuntime t;
  std::shared_ptr<AdNetwork> ads;
  std::shared_ptr<GameServices> games;

  explicit GameFixture(std::vector<std::int32_t> draws = {}, std::uint64_t seed = 1,
                       AdAnswerMode adMode = AdAnswerMode::Fill)
      : t(std::move(draws), seed) {
    ads = AdNetwork::install(t.rt(), adMode);
    games = GameServices::install(t.rt(), LocalLeaderboard::inMemory());
    t.rt().provide(std::make_shared<Social>());
    t.rt().provide(NotificationService::inMemory());
    registerScenes(t.rt());
  }

  // Opens a scene as --scene does: the first-run defaults first, then the scene, one frame run.
  void open(const std::string& scene, std::int32_t balance = profile::kStartBalance) {
    profile::applyFirstRunDefaults(*t.store);
    t.store->setInt(profile::kBalance, balance);
    t.rt().loadSceneNow(scene);
    t.frame();
  }

  Object& find(const std::string& name) {
    Object* o = t.scene().find(name);
    if (!o) throw std::runtime_error("no object " + name);
    return *o;
  }
  cabinet& cab() { return *find("machine").getComponent<cabinet>(); }
  // The scene's sound player, whose sources count their plays.
  soundManager& sounds() { return *find("soundManager").getComponent<soundManager>(); }
  std::int32_t balance() { return t.store->getInt(profile::kBalance); }
  // A player's finger: aimed at where the object is drawn, taken by whatever is on top there.
  void tap(const std::string& name) {
    finger.tap(name);
    t.frame();
  }
  void press(const std::string& name) {
    finger.press(name);
    t.frame();
  }
  void release(const std::string& name) {
    finger.release(name);
    t.frame();
  }
  Finger finger{t.rt()};
};

}  // namespace velmora::testing
