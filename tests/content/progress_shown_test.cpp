// Progress a player can see, through the real lobby and machine scenes: the lobby's level badge,
// the answer to a press on a locked machine, "+N XP" and its hint, and the level-up popup that
// names the machine its level opens.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "progression/level_info.h"

namespace velmora {
namespace {

using testing::GameFixture;

std::string textAt(GameFixture& g, const std::string& path) {
  Object* o = g.t.scene().root().findPath(path);
  if (!o) throw std::runtime_error("no object " + path);
  return o->text().value;
}

TEST(ProgressShown, TheLobbyShowsTheLevelAndItsBarAndWritesNothing) {
  struct Case {
    std::int32_t level, points;
    const char* caption;
    float bar;
  } cases[] = {
      {6, 120, "LEVEL 6   120 / 240 XP", 0.5f},
      {1, 0, "LEVEL 1   0 / 40 XP", 0},
      {-3, -5, "LEVEL 1   0 / 40 XP", 0},  // damaged values count as the machines count them
      {2, 500, "LEVEL 2   500 / 80 XP", 1},  // a bar never overflows
  };
  for (const Case& c : cases) {
    GameFixture g;
    profile::applyFirstRunDefaults(*g.t.store);
    g.t.store->setInt(profile::kLevelNumber, c.level);
    g.t.store->setInt(profile::kDiamond, c.points);
    g.t.rt().loadSceneNow("lobby");
    g.t.frame();
    EXPECT_EQ(textAt(g, "levelBadge/levelCaption"), c.caption);
    EXPECT_EQ(textAt(g, "levelBadge/levelStar/levelText"), std::to_string(std::max(c.level, 1)));
    EXPECT_FLOAT_EQ(g.find("levelBadge").findChild("levelBar")->localScale().x, c.bar);
    EXPECT_EQ(g.t.store->getInt(profile::kLevelNumber), c.level);
    EXPECT_EQ(g.t.store->getInt(profile::kDiamond), c.points);
  }
}

TEST(ProgressShown, APressOnALockedMachineSaysWhichLevelOpensItAndOpensNothing) {
  GameFixture g;
  g.t.rt().setAnnouncing(true);
  profile::applyFirstRunDefaults(*g.t.store);
  g.t.store->setInt(profile::kLevelNumber, 2);
  g.t.rt().loadSceneNow("lobby");
  g.t.run(0.5);
  const int lockedBefore = g.sounds().lockedSound->sound().plays;
  g.tap("machine4");
  EXPECT_TRUE(g.find("lockNotice").shownSelf());
  EXPECT_EQ(textAt(g, "lockNotice/text"), "Reach level 6 to open Grand Tiara");
  EXPECT_EQ(g.sounds().lockedSound->sound().plays, lockedBefore + 1);
  EXPECT_GE(g.t.logTime("say: Grand Tiara opens at level 6."), 0);
  g.t.run(3);
  EXPECT_FALSE(g.find("lockNotice").shownSelf());
  EXPECT_EQ(g.t.scene().root().name(), "lobby");
  EXPECT_FALSE(g.find("machine4").button().interactable);  // the rule's lock stays as it was

  // An open machine takes its own press: no notice, and its scene loads.
  g.tap("machine2");
  EXPECT_FALSE(g.find("lockNotice").shownSelf());
  g.t.run(1.5);
  EXPECT_EQ(g.t.scene().root().name(), "machine2");
}

TEST(ProgressShown, ASpinShowsTheExperienceItsBetEarnedOrThatTheSmallestEarnsNone) {
  GameFixture g;
  g.open("machine2");
  g.t.run(0.5);
  Object& gain = g.find("xpGain");
  Object& hint = g.find("xpHint");
  EXPECT_FALSE(gain.shownSelf());  // the scene's start earns nothing to show
  EXPECT_FALSE(hint.shownSelf());
  g.tap("spinBtn");
  EXPECT_TRUE(hint.shownSelf());
  EXPECT_EQ(hint.text().value, "Larger bets earn XP");
  EXPECT_FALSE(gain.shownSelf());
  g.t.run(3);
  EXPECT_FALSE(hint.shownSelf());

  for (int i = 0; i < 3; ++i) g.tap("betOneBtn");  // a bet of 100, index 3
  g.tap("spinBtn");
  EXPECT_TRUE(gain.shownSelf());
  EXPECT_EQ(gain.text().value, "+3 XP");
  EXPECT_FALSE(hint.shownSelf());
  g.t.run(2.5);
  EXPECT_FALSE(gain.shownSelf());
}

TEST(ProgressShown, ASpinWhileTheHintFadesOrWaitsShowsItAgainForItsWholeTime) {
  GameFixture g;
  g.open("machine2");
  Object& hint = g.find("xpHint");
  auto spin = [&] {
    g.t.runUntil([&] { return g.cab().spinBtn->button().interactable; });
    g.tap("spinBtn");
    ASSERT_TRUE(hint.shownSelf());
    EXPECT_EQ(hint.alpha(), 1.0f);
  };
  spin();
  g.t.runUntil([&] { return hint.alpha() < 1.0f; });  // its fade has begun
  spin();
  g.t.run(1);  // past where the first fade would have hidden it
  EXPECT_TRUE(hint.shownSelf());
  EXPECT_EQ(hint.alpha(), 1.0f);
  spin();  // the second one still waits to fade
  g.t.run(1.5);
  EXPECT_TRUE(hint.shownSelf());
  EXPECT_EQ(hint.alpha(), 1.0f);
  g.t.run(1);
  EXPECT_FALSE(hint.shownSelf());
}

TEST(ProgressShown, TheLevelUpPopupNamesTheMachineItsLevelOpens) {
  struct Case {
    std::int32_t from;
    const char* opens;  // nullptr: the level opens none
    const char* said;
  } cases[] = {
      {1, "Emerald Nights is open!", "say: Level 2 reached: collect 200 credits. Emerald Nights is open."},
      {2, nullptr, "say: Level 3 reached: collect 300 credits."},
      {3, "Twin Stars is open!", "say: Level 4 reached: collect 400 credits. Twin Stars is open."},
      {14, "Twin Stars Deluxe is open!", "say: Level 15 reached: collect 1,500 credits. Twin Stars Deluxe is open."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    GameFixture g;
    g.t.rt().setAnnouncing(true);
    g.t.store->setInt(profile::kLevelNumber, c.from);
    // At the level's threshold: the first spin above the smallest bet passes it.
    g.t.store->setInt(profile::kDiamond, 40 * c.from);
    g.open("machine1");
    g.t.run(0.5);
    g.tap("betOneBtn");
    g.tap("spinBtn");
    g.t.frame();
    auto* info = g.find("levelInfo").getComponent<levelInfo>();
    Object* pop = info->lastLevelUpPop();
    ASSERT_NE(pop, nullptr);
    Object* unlock = pop->findChild("unlockText");
    EXPECT_EQ(unlock->shownSelf(), c.opens != nullptr);
    if (c.opens) {
      EXPECT_EQ(unlock->text().value, c.opens);
    }
    EXPECT_EQ(g.sounds().levelUpSound->sound().plays, 1);
    EXPECT_GE(g.t.logTime(c.said), 0) << c.said;
  }
}

}  // namespace
}  // namespace velmora
