// Tests of the lobby's lock overlays over the machine buttons.
#include "progression/level_lock.h"

#include <gtest/gtest.h>

#include "progression_fixture.h"

namespace velmora {
namespace {

using testing::ProgressionWorld;

// One lobby holding a single machine button: required is that button's entry in lobbyLevels and
// playerLevel goes into the store. The button opens once playerLevel is at least required, so 4
// against 4 is open and 3 against 4 is locked. name only forms the test's suffix.
struct LockCase {
  const char* name;
  std::int32_t playerLevel;
  int required;
  bool unlocked;
};

class Locks : public ::testing::TestWithParam<LockCase> {};

TEST_P(Locks, ButtonAndOverlayFollowThePlayersLevel) {
  const LockCase& c = GetParam();
  ProgressionWorld w;
  // The lobby builder reads lobbyLevels while the scene loads, so it must be filled before load().
  w.lobbyLevels = {c.required};
  w.store().setInt("levelNumber", c.playerLevel);
  w.load("lobby");
  w.frame();
  Object* btn = w.parts.machineButtons[0];
  Object* overlay = btn->findChild("levelLock");
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(btn->button().interactable, c.unlocked);
  EXPECT_EQ(overlay->shownSelf(), !c.unlocked);
  EXPECT_EQ(overlay->findChild("levelDisplay")->text().value, std::to_string(c.required));
  // logCount matches whole lines, so with one button the player's level must be logged as a line
  // of its own exactly once.
  EXPECT_EQ(w.logCount(std::to_string(c.playerLevel)), 1u);
}

INSTANTIATE_TEST_SUITE_P(Lobby, Locks,
                         ::testing::Values(LockCase{"RequiredLevelReached", 4, 4, true},
                                           LockCase{"OneLevelShort", 3, 4, false},
                                           LockCase{"PastTheLevel", 9, 4, true},
                                           LockCase{"FirstMachineAlwaysOpen", 1, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Locks, ALevelReachedElsewhereUnlocksAtTheNextLobbyLoad) {
  ProgressionWorld w;
  w.lobbyLevels = {kMachineRequiredLevels.begin(), kMachineRequiredLevels.end()};
  w.store().setInt("levelNumber", 3);
  w.load("lobby");
  w.frame();
  auto unlocked = [&] {
    std::vector<bool> out;
    for (Object* b : w.parts.machineButtons) out.push_back(b->button().interactable);
    return out;
  };
  // Level 3 opens two of the eight machines, so the third needs more than 3. At level 10 below,
  // six are open and the last two need more than 10.
  EXPECT_EQ(unlocked(), (std::vector<bool>{true, true, false, false, false, false, false, false}));

  w.store().setInt("levelNumber", 10);  // reached in a cabinet
  w.frame();
  EXPECT_FALSE(w.parts.machineButtons[2]->button().interactable);  // checked only when shown
  w.load("lobby");
  w.frame();
  EXPECT_EQ(unlocked(), (std::vector<bool>{true, true, true, true, true, true, false, false}));
}

TEST(Locks, TappingALockedButtonDoesNothing) {
  ProgressionWorld w;
  w.lobbyLevels = {5};
  w.store().setInt("levelNumber", 2);
  w.load("lobby");
  w.frame();
  int pressed = 0;
  // The counter hangs on the button itself, so any press that got through the lock would raise it.
  w.parts.machineButtons[0]->button().onClick.push_back([&] { ++pressed; });
  w.tap(w.parts.machineButtons[0]);
  EXPECT_EQ(pressed, 0);
}

}  // namespace
}  // namespace velmora
