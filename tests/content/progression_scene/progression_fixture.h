// Small scenes for the progression tests: a cabinet with only what the features need, a lobby.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "content/progression_content.h"
#include "content/ui_manager.h"
#include "platform/finger.h"
#include "platform/number_format.h"
#include "progression/coin_manager.h"
#include "progression/hourly_bonus.h"
#include "progression/level_info.h"
#include "progression/level_up_pop.h"
#include "progression/spin_wheel.h"
#include "progression/spin_wheel_manager.h"
#include "shell/sound_manager.h"
#include "support/test_runtime.h"

namespace velmora::testing {

// The objects of a loaded test scene that the tests read; refreshed at every load.
struct ProgressionScene {
  uiManager* ui = nullptr;
  soundManager* sounds = nullptr;
  levelInfo* level = nullptr;
  spinWheel* wheel = nullptr;
  spinWheelManager* wheelManager = nullptr;
  hourlyBonus* bonus = nullptr;
  coinManager* coins = nullptr;
  Object* creditText = nullptr;
  Object* winText = nullptr;
  std::vector<Object*> machineButtons;
};

inline Object& addSound(Object& parent, const std::string& name) {
  Object& o = parent.addChild(name);
  o.sound().clip = name;
  return o;
}

// The scene's sound player, with one source per effect.
inline soundManager& addSoundManager(Object& root) {
  Object& holder = root.addChild("soundManager");
  auto& s = holder.addComponent<soundManager>();
  s.spinSound = &addSound(holder, "spinSound");
  s.spinStopSound = &addSound(holder, "spinStopSound");
  s.landSound = &addSound(holder, "landSound");
  s.fastSpinSound = &addSound(holder, "fastSpinSound");
  s.winCountSound = &addSound(holder, "winCountSound");
  s.winCoundEndSound = &addSound(holder, "winCoundEndSound");
  s.wheelSpinSound = &addSound(holder, "wheelSpinSound");
  s.wheelSpinEndSound = &addSound(holder, "wheelSpinEndSound");
  s.nudgeSound = &addSound(holder, "nudgeSound");
  return s;
}

// A cabinet scene without the cabinet: "uiManager" with the two meters and the sound player,
// the level bar and the bonus wheel, as the machine scenes build them.
inline void buildCabinetFixture(Scene& scene, ProgressionScene& out) {
  Object& root = scene.root();
  Object& uiObj = root.addChild("uiManager");
  auto& ui = uiObj.addComponent<uiManager>();
  ui.creditText = &root.addChild("creditText");
  ui.winText = &root.addChild("winText");
  soundManager& sounds = addSoundManager(root);
  ui.soundManager = &sounds.object();
  ui.levelInfo = &buildLevelInfo(scene, root);
  buildSpinWheel(scene, root, ui);
  out = {};
  out.ui = &ui;
  out.sounds = &sounds;
  out.level = ui.levelInfo->getComponent<levelInfo>();
  out.wheel = ui.spinWheelGame->getComponent<spinWheel>();
  out.wheelManager = root.findChild("spinWheelManager")->getComponent<spinWheelManager>();
  out.creditText = ui.creditText;
  out.winText = ui.winText;
}

// A lobby with a credit text, a sound player, machine buttons and the progression on top.
inline void buildLobbyFixture(Scene& scene, ProgressionScene& out, const std::vector<int>& requiredLevels) {
  Object& root = scene.root();
  Object& credit = root.addChild("creditText");
  soundManager& sounds = addSoundManager(root);
  std::vector<std::pair<Object*, int>> buttons;
  out = {};
  for (std::size_t i = 0; i < requiredLevels.size(); ++i) {
    Object& b = root.addChild("machine" + std::to_string(i + 1));
    b.setSize({200, 200});
    b.button();
    buttons.emplace_back(&b, requiredLevels[i]);
    out.machineButtons.push_back(&b);
  }
  addLobbyProgression(scene, root, credit, &sounds, buttons);
  out.sounds = &sounds;
  out.creditText = &credit;
  out.bonus = root.findChild("hourlyBonus")->getComponent<hourlyBonus>();
  out.coins = root.findChild("coinManager")->getComponent<coinManager>();
}

// A test runtime with the two fixture scenes and an empty one to leave to.
struct ProgressionWorld {
  TestRuntime t;
  Finger finger{t.rt()};
  ProgressionScene parts;
  std::vector<int> lobbyLevels;

  explicit ProgressionWorld(std::vector<std::int32_t> draws = {}, std::uint64_t seed = 1) : t(std::move(draws), seed) {
    t.rt().registerScene("cabinet", [this](Scene& s) { buildCabinetFixture(s, parts); });
    t.rt().registerScene("lobby", [this](Scene& s) { buildLobbyFixture(s, parts, lobbyLevels); });
    t.rt().registerScene("elsewhere", [](Scene&) {});
  }

  Runtime& rt() { return t.rt(); }
  KeyValueStore& store() { return *t.store; }
  std::int32_t balance() { return t.store->getInt("balance"); }

  void load(const std::string& name) { t.rt().loadSceneNow(name); }
  void frame() { t.frame(); }
  void run(double seconds) { t.run(seconds); }
  // Frames that leave the wall clock where it is, so that a set moment stays exact.
  void runStill(double seconds) {
    const long long n = static_cast<long long>(seconds / t.frameSeconds + 0.5);
    for (long long i = 0; i < n; ++i) t.rt().frame(t.frameSeconds);
  }
  // Taps where the object is drawn, as a finger does: whatever is on top there takes it.
  void tap(Object* o) {
    ASSERT_NE(o, nullptr);
    finger.tap(Finger::pathOf(*o));
    frame();
  }

  // The level-up popups under the cabinet's root, oldest first (destroyed ones excluded).
  std::vector<Object*> popups() {
    std::vector<Object*> out;
    for (auto& c : t.scene().root().children())
      if (c->name() == "levelUpPop" && !c->destroyPending()) out.push_back(c.get());
    return out;
  }

  // Runs frames and records every new value of a text, until `seconds` have passed.
  std::vector<std::string> recordText(Object* text, double seconds) {
    std::vector<std::string> seen;
    std::string last = text->text().value;
    const long long n = static_cast<long long>(seconds / t.frameSeconds + 0.5);
    for (long long i = 0; i < n; ++i) {
      frame();
      if (text->text().value != last) {
        last = text->text().value;
        seen.push_back(last);
      }
    }
    return seen;
  }

  std::vector<std::string> logTexts() const { return t.logTexts(); }
  std::size_t logCount(const std::string& text) const {
    std::size_t n = 0;
    for (auto& l : t.logTexts())
      if (l == text) ++n;
    return n;
  }
};

}  // namespace velmora::testing
