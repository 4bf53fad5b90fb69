// The screens that cover a scene, as a player meets them: the rate box, the leaderboard screen
// and the house ads catch every press on their backdrop, and take the keys they answer.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "platform/ads.h"
#include "shell/leaderboard_screen.h"

namespace velmora {
namespace {

using testing::GameFixture;

bool shown(GameFixture& g, const std::string& name) {
  Object* o = g.t.scene().find(name);
  return o && o->shownInHierarchy();
}
std::string textOf(GameFixture& g, const std::string& path) { return g.find(path).text().value; }

void back(GameFixture& g) {
  g.t.rt().queueBackKey();
  g.t.frame();
}

// Signed in, then the second press opens the screen (the first only signs in).
void openLeaderboard(GameFixture& g) {
  g.tap("openMenu");
  g.tap("openLeaderBoard");
  g.t.run(1);
  g.tap("openLeaderBoard");
  g.t.frame();
  ASSERT_TRUE(shown(g, "leaderboardScreen"));
}

TEST(CoveringScreens, TheRateBoxCatchesPressesOnItsBackdrop) {
  GameFixture g;
  g.open("lobby");
  ASSERT_TRUE(shown(g, "collectBonus")) << "the first hourly bonus waits";
  back(g);
  ASSERT_TRUE(shown(g, "ratePage"));
  g.tap("collectBonus");
  EXPECT_EQ(g.t.logTexts().back(), "tap collectBonus: taken by ratePage");
  g.t.run(1.5);
  EXPECT_EQ(g.balance(), profile::kStartBalance);
  EXPECT_TRUE(shown(g, "ratePage"));
  g.tap("closeRatePage");
  g.tap("collectBonus");
  g.t.run(1.5);
  EXPECT_EQ(g.balance(), profile::kStartBalance + 5000);
}

TEST(CoveringScreens, TheLeaderboardListsTheBestScoresAndMarksThePlayersBest) {
  GameFixture g;
  g.open("lobby", 50000);
  const std::int64_t day = 1767225600;  // 2026-01-01Z
  g.games->board().report(VELMORA_LEADERBOARD_ID, "Ada", 90000, day);
  g.games->board().report(VELMORA_LEADERBOARD_ID, "You", 60000, day + 86400);
  g.games->board().report(VELMORA_LEADERBOARD_ID, "You", 40000, day);
  openLeaderboard(g);  // reports the balance, 50,000, as it opens
  const std::vector<std::vector<std::string>> want = {
      {"1", "90,000", ""}, {"2", "60,000", "YOUR BEST"}, {"3", "50,000", ""}, {"4", "40,000", ""}};
  for (std::size_t i = 0; i < want.size(); ++i) {
    const std::string row = "serviceScreens/leaderboardScreen/panel/row" + std::to_string(i + 1);
    ASSERT_TRUE(g.find(row).shownInHierarchy()) << row;
    EXPECT_EQ(textOf(g, row + "/rank"), want[i][0]);
    EXPECT_EQ(textOf(g, row + "/score"), want[i][1]);
    EXPECT_EQ(g.find(row + "/yourBest").shownSelf(), !want[i][2].empty()) << row;
  }
  EXPECT_EQ(textOf(g, "serviceScreens/leaderboardScreen/panel/row2/date"), "2026-01-02");
  EXPECT_FALSE(g.find("serviceScreens/leaderboardScreen/panel/row5").shownSelf());
  EXPECT_FALSE(g.find("serviceScreens/leaderboardScreen/panel/noScores").shownSelf());
}

TEST(CoveringScreens, TheLeaderboardTakesPressesAndTheBackKeyAndClosesItselfHeadless) {
  GameFixture g;
  g.open("lobby");
  openLeaderboard(g);
  g.tap("collectBonus");
  EXPECT_EQ(g.t.logTexts().back(), "tap collectBonus: taken by serviceScreens/leaderboardScreen");
  back(g);
  g.t.frame();
  EXPECT_FALSE(shown(g, "leaderboardScreen"));
  EXPECT_FALSE(shown(g, "ratePage")) << "the screen took the back key";
  EXPECT_TRUE(shown(g, "menu")) << "and the settings popup under it stays";

  g.tap("openLeaderBoard");
  g.t.frame();
  ASSERT_TRUE(shown(g, "leaderboardScreen"));
  g.t.run(2.1);
  EXPECT_FALSE(shown(g, "leaderboardScreen")) << "headless, the screen closes itself after 2 s";
}

TEST(CoveringScreens, TheInterstitialCoversTheSceneWithItsCountdownAndItsXClosesIt) {
  GameFixture g;
  g.open("lobby");
  g.t.run(0.6);  // the lobby's interstitial has loaded
  g.tap("machine1");
  g.t.frame();
  ASSERT_TRUE(shown(g, "houseAd"));
  EXPECT_EQ(textOf(g, "serviceScreens/houseAd/interCountdown"), "CLOSES IN 2");
  g.tap("nextBtn");
  EXPECT_EQ(g.t.logTexts().back(), "tap nextBtn: taken by serviceScreens/houseAd");
  g.t.run(1.0);  // the machine scene has loaded under it
  ASSERT_EQ(g.t.scene().name(), "machine1");
  ASSERT_TRUE(shown(g, "houseAd"));
  EXPECT_EQ(textOf(g, "serviceScreens/houseAd/interCountdown"), "CLOSES IN 1");
  g.tap("closeAd");
  g.t.frame();
  EXPECT_FALSE(shown(g, "houseAd"));
  EXPECT_FALSE(g.ads->screen().interstitial);
}

// Headless runs skip frames while the interstitial counts down (its text follows the clock
// alone), yet every frame that runs reads what running every frame reads.
TEST(CoveringScreens, TheInterstitialsCountdownReadsTheSameWhenIdleFramesAreSkipped) {
  GameFixture plain, fast;
  for (GameFixture* g : {&plain, &fast}) {
    g->open("lobby");
    g->t.run(0.6);  // the lobby's interstitial has loaded
    g->tap("machine1");
    ASSERT_TRUE(shown(*g, "houseAd"));
  }
  fast.t.driver->setSkipIdle(true);
  const std::uint64_t end = fast.t.rt().frameCount() + 240;  // past its close, 2 s after it opened
  // Frames run in full in which nothing happened but the page's showing or hiding.
  long idleRan = 0, pageTurns = 0;
  while (fast.t.rt().frameCount() < end) {
    fast.t.driver->skipIdleFrames(end - 1 - fast.t.rt().frameCount());
    const bool before = shown(fast, "houseAd");
    fast.t.frame();
    if (!fast.t.rt().lastFrameBusy()) ++idleRan;
    if (shown(fast, "houseAd") != before) ++pageTurns;
    while (plain.t.rt().frameCount() < fast.t.rt().frameCount()) plain.t.frame();
    ASSERT_EQ(shown(fast, "houseAd"), shown(plain, "houseAd")) << "frame " << fast.t.rt().frameCount();
    if (shown(fast, "houseAd")) {
      ASSERT_EQ(textOf(fast, "serviceScreens/houseAd/interCountdown"), textOf(plain, "serviceScreens/houseAd/interCountdown"));
    }
  }
  EXPECT_FALSE(shown(fast, "houseAd"));
  EXPECT_EQ(fast.t.logTexts(), plain.t.logTexts());
  EXPECT_LE(idleRan, pageTurns) << "the countdown kept the frames after busy ones";
}

TEST(CoveringScreens, TheVideoShowsItsProgressAndItsRewardAndCloseEndsItWithoutTheReward) {
  for (bool byBackKey : {false, true}) {
    SCOPED_TRACE(byBackKey ? "the back key" : "the X");
    GameFixture g;
    g.open("machine1");
    g.t.run(0.6);  // the video has loaded
    g.tap("watchBtn");
    g.t.run(2.5);
    ASSERT_TRUE(shown(g, "houseVideo"));
    EXPECT_EQ(textOf(g, "serviceScreens/houseVideo/reward"), "2X WINS FOR 60 SECONDS");
    EXPECT_EQ(textOf(g, "serviceScreens/houseVideo/videoCountdown"), "REWARD IN 3");
    EXPECT_NEAR(g.find("serviceScreens/houseVideo/videoBar").localScale().x, 0.5, 0.01);
    g.tap("spinBtn");
    EXPECT_EQ(g.t.logTexts().back(), "tap spinBtn: taken by serviceScreens/houseVideo");
    EXPECT_EQ(g.cab().totalSpin, 0);
    if (byBackKey)
      back(g);
    else
      g.tap("closeVideo");
    g.t.run(6);
    EXPECT_FALSE(shown(g, "houseVideo"));
    EXPECT_EQ(g.t.scene().name(), "machine1") << "the back key closed the ad, not the machine";
    EXPECT_FALSE(shown(g, "videoTimer")) << "closed early: no doubling";
  }
}

}  // namespace
}  // namespace velmora
