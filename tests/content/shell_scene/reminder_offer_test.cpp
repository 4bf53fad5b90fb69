// The one-time offer of the play-time reminder in the lobby after a launch.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "profile/play_settings.h"

namespace velmora {
namespace {

using testing::GameFixture;

// Launches as the player does: the start-up scene, then the lobby after its loading bar.
void launch(GameFixture& g) {
  g.t.rt().loadSceneNow("splash");
  g.t.frame();
  g.t.runUntil([&] { return g.t.scene().name() == "lobby"; }, 5);
  g.t.run(0.2);
}

bool offered(GameFixture& g) {
  Object* page = g.t.scene().find("reminderOfferPage");
  return page && page->shownInHierarchy();
}

TEST(ReminderOffer, APlayerFromBeforeIsAskedOnceAndTheChoiceIsStored) {
  GameFixture g;
  g.t.store->setInt(profile::kLevelNumber, 4);  // played before the reminder existed
  launch(g);
  ASSERT_TRUE(offered(g));
  g.tap("remindEvery30");
  EXPECT_FALSE(offered(g));
  EXPECT_EQ(g.t.store->getInt(profile::kReminderMinutes, -1), 30);
  EXPECT_EQ(g.t.logTexts().back(), "settings: reminderMinutes = every 30 minutes");
  launch(g);
  EXPECT_FALSE(offered(g)) << "offered a second time";
}

TEST(ReminderOffer, TheBackKeyMeansNeverAndDoesNotReachTheLobby) {
  GameFixture g;
  g.t.store->setInt(profile::kLevelNumber, 2);
  launch(g);
  ASSERT_TRUE(offered(g));
  g.t.rt().queueBackKey();
  g.t.run(0.2);
  EXPECT_FALSE(offered(g));
  EXPECT_EQ(g.t.store->getInt(profile::kReminderMinutes, -1), 0);
  EXPECT_FALSE(g.find("ratePage").shownSelf()) << "the back key went on to the lobby";
}

TEST(ReminderOffer, NeitherANewProfileNorOneThatHasChosenIsAsked) {
  GameFixture fresh;
  launch(fresh);
  EXPECT_FALSE(offered(fresh));
  EXPECT_EQ(fresh.t.store->getInt(profile::kReminderMinutes, -1), 0) << "a new profile keeps the default";
  launch(fresh);
  EXPECT_FALSE(offered(fresh));

  for (const std::int32_t stored : {60, 0, 7}) {  // a bad value is a choice made too: kept, not asked again
    GameFixture g;
    g.t.store->setInt(profile::kLevelNumber, 3);
    g.t.store->setInt(profile::kReminderMinutes, stored);
    launch(g);
    EXPECT_FALSE(offered(g)) << stored;
    EXPECT_EQ(g.t.store->getInt(profile::kReminderMinutes, -1), stored);
  }
}

}  // namespace
}  // namespace velmora
