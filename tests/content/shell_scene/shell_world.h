// A headless runtime with our advertising, game-services and social layers installed, for shell tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ads.h"
#include "platform/finger.h"
#include "platform/game_services.h"
#include "platform/social.h"
#include "test_runtime.h"

namespace velmora::testing {

struct ShellWorld {
  TestRuntime t;
  std::shared_ptr<AdNetwork> ads;
  std::shared_ptr<GameServices> games;
  std::shared_ptr<Social> social = std::make_shared<Social>();
  Finger finger{t.rt()};

  explicit ShellWorld(AdAnswerMode adMode = AdAnswerMode::Fill, GameServicesOptions gameOptions = {}) {
    ads = AdNetwork::install(t.rt(), adMode);
    games = GameServices::install(t.rt(), LocalLeaderboard::inMemory(), gameOptions);
    t.rt().provide<Social>(social);
  }

  Runtime& rt() { return t.rt(); }
  Scene& scene() { return t.scene(); }
  const std::string& sceneName() { return t.scene().name(); }

  // The object by name or path; fails the test when the scene has none.
  Object& find(const std::string& name) {
    Object* o = t.scene().find(name);
    if (!o) {
      ADD_FAILURE() << "no object \"" << name << "\" in scene " << t.scene().name();
      throw std::runtime_error("missing object " + name);
    }
    return *o;
  }
  template <class C>
  C& component(const std::string& objectName) {
    C* c = find(objectName).getComponent<C>();
    if (!c) throw std::runtime_error("no such component on " + objectName);
    return *c;
  }
  // Taps where the button is drawn, as a finger does, and runs the frame that delivers it.
  void tap(const std::string& name) {
    finger.tap(name);
    t.frame();
  }
  void back() {
    t.rt().queueBackKey();
    t.frame();
  }
  // Script words for the advertising layer, answered in the next frame.
  void ad(const std::string& words) {
    ASSERT_TRUE(ads->handleScriptCommand(words)) << words;
    t.frame();
  }
  int logCount(const std::string& text) const {
    int n = 0;
    for (auto& l : t.runtime->log().lines())
      if (l.text == text) ++n;
    return n;
  }
};

}  // namespace velmora::testing
