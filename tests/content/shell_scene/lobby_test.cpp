// The lobby: its start, the two pages, opening scenes, the menu, the back key and the rate box.
#include "shell/lobby.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/shell_content.h"
#include "profile/profile.h"
#include "shell/leaderboard_manager.h"
#include "shell/menu.h"
#include "shell/rate_box.h"
#include "shell_world.h"

namespace velmora {
namespace {

// These tests run the whole lobby scene in a headless shell world and press its buttons as a
// player would. SetUp stores the balance and level before loading, since the lobby reads them at
// its start, and registers empty scenes as targets for the machine buttons. Taps and back keys go
// through the world, each running the frame that delivers it, and the results are read from object
// visibility, positions, the ad screen and the scene name. Store links are collected in a list, so
// nothing leaves the test.
struct LobbyTest : ::testing::Test {
  testing::ShellWorld w;
  lobby* l = nullptr;
  std::vector<std::string> urls;

  void SetUp() override {
    w.rt().store().setInt(profile::kBalance, 1234567);
    w.rt().store().setInt(profile::kLevelNumber, 30);  // every machine open
    w.rt().registerScene("lobby", [](Scene& s) { buildLobbyScene(s); });
    w.rt().registerScene("machine3", [](Scene&) {});
    w.rt().registerScene("bonusRoom", [](Scene&) {});
    w.rt().setUrlOpener([this](const std::string& url) { urls.push_back(url); });
    w.rt().loadSceneNow("lobby");
    w.t.frame();
    l = &w.component<lobby>("lobby");
  }
  // Local x, measured from the parent. For lobbyIcon this is how far the strip of machines has
  // slid.
  float x(const std::string& name) { return w.find(name).localPosition().x; }
};

TEST_F(LobbyTest, StartsOnTheFirstPageWithTheBalance) {
  EXPECT_EQ(w.find("creditText").text().value, "1,234,567");
  EXPECT_FALSE(w.find("previousBtn").shownSelf());
  EXPECT_TRUE(w.find("nextBtn").shownSelf());
  EXPECT_FALSE(w.find("loadingPage").shownSelf());
  EXPECT_FALSE(w.find("ratePage").shownSelf());
  EXPECT_EQ(x("lobbyIcon"), 0);
  EXPECT_EQ(w.find("leaderboardBtn").localPosition(), (Vec3{-320, -200, 0}));
  EXPECT_EQ(w.ads->requestCount(), 2) << "the interstitial for a chosen machine, and the video";
}

TEST_F(LobbyTest, PagesSlideTheStripAndMoveTheLeaderboardButton) {
  const float y = w.find("leaderboardBtn").localPosition().y;
  w.tap("nextBtn");
  // The leaderboard button jumps in the frame of the tap, while the strip needs the half second
  // below to arrive.
  EXPECT_EQ(w.find("leaderboardBtn").localPosition(), (Vec3{320, y, 0})) << "at once";
  EXPECT_FALSE(w.find("nextBtn").shownSelf());
  EXPECT_TRUE(w.find("previousBtn").shownSelf());
  w.t.run(0.5);
  EXPECT_EQ(x("lobbyIcon"), -986);

  w.tap("previousBtn");
  EXPECT_EQ(w.find("leaderboardBtn").localPosition(), (Vec3{-320, y, 0}));
  EXPECT_TRUE(w.find("nextBtn").shownSelf());
  EXPECT_FALSE(w.find("previousBtn").shownSelf());
  w.t.run(0.5);
  EXPECT_EQ(x("lobbyIcon"), 0);
}

TEST_F(LobbyTest, EachStripPositionShowsOnePageInsideTheView) {
  Object& view = w.find("lobbyView");
  const float half = view.size().x / 2;
  // Adds the strip's offset to the button's own x and compares both edges with the view's half
  // width. With the strip at -986, a button at local x 986 would be centred at 0.
  auto inside = [&](int machine, float stripX) {
    Object& b = w.find("machine" + std::to_string(machine));
    float left = stripX + b.localPosition().x - b.size().x / 2;
    float right = stripX + b.localPosition().x + b.size().x / 2;
    return left >= -half && right <= half;
  };
  // Not the opposite of inside: a button cut by the view's edge fails both tests, so this asks for
  // no part of it to show.
  auto outside = [&](int machine, float stripX) {
    Object& b = w.find("machine" + std::to_string(machine));
    float left = stripX + b.localPosition().x - b.size().x / 2;
    float right = stripX + b.localPosition().x + b.size().x / 2;
    return right <= -half || left >= half;
  };
  // Without clipping, the other page's machines would be drawn beyond the view even though their
  // positions are right.
  ASSERT_TRUE(view.clipsChildren());
  EXPECT_LE(view.size().x, 1280);
  // Machines 1 to 4 belong to the first page, at strip x 0, and 5 to 8 to the second, at -986.
  // Each is checked at both positions.
  for (int m = 1; m <= 4; ++m) {
    EXPECT_TRUE(inside(m, 0)) << m;
    EXPECT_TRUE(outside(m, -986)) << m;
  }
  for (int m = 5; m <= 8; ++m) {
    EXPECT_TRUE(outside(m, 0)) << m;
    EXPECT_TRUE(inside(m, -986)) << m;
  }
}

// A scene to open, and whether opening it brings up both the interstitial and the loading page.
// One flag serves for both because they appear together or not at all in these cases.
struct OpenCase {
  const char* scene;
  bool interstitialAndLoadingPage;
};

class OpenSceneTest : public LobbyTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenSceneTest, LoadsOneSecondLater) {
  const OpenCase& c = GetParam();
  w.t.run(0.6);  // the lobby's interstitial has loaded
  l->openScene(c.scene);
  // Taken right after the request, so the delay below is measured in game time from the call
  // itself.
  const double asked = w.rt().gameTime();
  EXPECT_EQ(w.ads->screen().interstitial, c.interstitialAndLoadingPage);
  EXPECT_EQ(w.find("loadingPage").shownSelf(), c.interstitialAndLoadingPage);
  double loaded = w.t.runUntil([&] { return w.sceneName() == c.scene; }, 3);
  // Scenes change on frame boundaries, so the load may come up to one and a half frames of 1/60 s
  // late, about 0.025 s.
  EXPECT_NEAR(loaded - asked, 1.0, 1.5 / 60);
  // The lower bound is much tighter: the scene may not change before the full second, apart from
  // rounding.
  EXPECT_GE(loaded - asked, 1.0 - 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Names, OpenSceneTest,
                         ::testing::Values(OpenCase{"machine3", true}, OpenCase{"bonusRoom", false}));

TEST_F(LobbyTest, MachineButtonsOpenTheirScene) {
  // Goes through the button itself, where the test above calls openScene directly, so this covers
  // the link from button to scene name.
  w.tap("machine3");
  EXPECT_TRUE(w.find("loadingPage").shownSelf());
  w.t.run(1.1);
  EXPECT_EQ(w.sceneName(), "machine3");
}

TEST_F(LobbyTest, TheMenuCopyGetsTheLobbysLeaderboardManager) {
  w.tap("openMenu");
  w.t.frame();
  Object* copy = w.find("lobby").findChild("menu");
  ASSERT_NE(copy, nullptr);
  // The lobby's reference and the child found by name must be one object, so that closing through
  // either acts on the same popup.
  EXPECT_EQ(l->menuPage.lock().get(), copy);
  EXPECT_EQ(copy->getComponent<menu>()->leaderboardManagerRef, &w.component<leaderboardManager>("leaderboardManager"));
  // The lobby hands over no sound button to mirror, unlike a cabinet, so the popup has to work
  // with this left null.
  EXPECT_EQ(copy->getComponent<menu>()->machineSoundOn, nullptr);
}

TEST_F(LobbyTest, TheBackKeyWithTheMenuOpenShowsTheBoxAndClosesTheMenu) {
  w.tap("openMenu");
  w.t.frame();
  ASSERT_NE(w.find("lobby").findChild("menu"), nullptr);
  w.back();
  EXPECT_TRUE(w.find("ratePage").shownSelf());
  EXPECT_EQ(w.find("lobby").findChild("menu"), nullptr);
  // An expired reference shows that the popup was destroyed and not just hidden.
  EXPECT_TRUE(l->menuPage.expired());
}

TEST_F(LobbyTest, TheRateBoxStaysUntilExit) {
  w.back();
  ASSERT_TRUE(w.find("ratePage").shownSelf());
  w.tap("rateGame");
  EXPECT_EQ(urls, (std::vector<std::string>{VELMORA_STORE_URL}));
  EXPECT_TRUE(w.find("ratePage").shownSelf());
  // Opening the store page neither quits nor closes the box; only exitGame asks to quit.
  EXPECT_FALSE(w.rt().quitRequested());
  w.back();
  EXPECT_TRUE(w.find("ratePage").shownSelf()) << "a second back key only shows it again";
  w.tap("rateGame");
  EXPECT_EQ(urls.size(), 2u) << "still works after returning from the store";
  w.tap("exitGame");
  EXPECT_TRUE(w.rt().quitRequested());
}

// The web page has no process to end: its quit handler loads the lobby afresh instead.
TEST_F(LobbyTest, WithAQuitHandlerExitRunsItInsteadOfQuitting) {
  int handled = 0;
  w.rt().setQuitHandler([this, &handled] {
    ++handled;
    w.rt().loadScene("lobby");
  });
  w.back();
  ASSERT_TRUE(w.find("ratePage").shownSelf());
  w.tap("exitGame");
  // One more frame after the tap, so that the scene asked for by the handler is in place before it
  // is checked.
  w.t.frame();
  EXPECT_EQ(handled, 1);
  EXPECT_FALSE(w.rt().quitRequested());
  // The name is the same before and after the reload, so the hidden rate box below is the real
  // sign of a fresh scene.
  EXPECT_EQ(w.sceneName(), "lobby");
  EXPECT_FALSE(w.find("ratePage").shownSelf()) << "a fresh lobby, the box closed";
  w.back();
  EXPECT_TRUE(w.find("ratePage").shownSelf()) << "and its back key works again";
}

TEST_F(LobbyTest, TheLeaderboardButtonAsksToSignInFirst) {
  w.tap("leaderboardBtn");
  w.t.run(0.6);
  EXPECT_EQ(w.logCount("(Pemberhook) Signed in!"), 1);
  EXPECT_FALSE(w.games->leaderboardScreenShown());
  // The first tap was used up by the sign-in and opens nothing later, so a second one is needed to
  // bring up the screen.
  w.tap("leaderboardBtn");
  EXPECT_TRUE(w.games->leaderboardScreenShown());
}

}  // namespace
}  // namespace velmora
