// The leaderboard controller: sign-in first, the balance as the score, one interstitial on return.
#include "shell/leaderboard_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/shell_content.h"
#include "profile/profile.h"
#include "shell/ad_manager.h"
#include "shell_world.h"

namespace velmora {
namespace {

struct LeaderboardTest : ::testing::Test {
  explicit LeaderboardTest(GameServicesOptions options = {}) : w(AdAnswerMode::Fill, options) {}
  testing::ShellWorld w;
  leaderboardManager* lb = nullptr;

  void SetUp() override {
    w.rt().store().setInt(profile::kBalance, 5000);
    w.rt().registerScene("board", [](Scene& s) {
      Object& ads = buildAdManager(s, s.root(), false);
      buildLeaderboardManager(s, s.root(), ads.getComponent<adManager>());
    });
    w.rt().registerScene("other", [](Scene&) {});
    w.rt().loadSceneNow("board");
    w.t.frame();
    lb = &w.component<leaderboardManager>("leaderboardManager");
  }
  void signIn() {
    lb->showLeaderBoard();
    // The sign-in answer comes later, not within the call, so time has to pass before the state is
    // checked.
    w.t.run(0.6);
    ASSERT_TRUE(w.games->isSignedIn());
  }
  std::vector<std::int64_t> board() {
    std::vector<std::int64_t> out;
    // Up to 50 entries in the board's own order, which is how a test sees every score sent and not
    // just the latest.
    for (auto& e : w.games->board().top(VELMORA_LEADERBOARD_ID, 50)) out.push_back(e.score);
    return out;
  }
  int interstitialsShown() { return w.logCount("ad: inter shown"); }
};

TEST_F(LeaderboardTest, SignedOutARequestOnlySignsIn) {
  lb->showLeaderBoard();
  EXPECT_FALSE(w.games->leaderboardScreenShown());
  EXPECT_FALSE(lb->isLeaderboardOpened);
  w.t.run(0.6);
  EXPECT_EQ(w.logCount("(Pemberhook) Signed in!"), 1);
  EXPECT_TRUE(board().empty()) << "no score on this press";
  EXPECT_FALSE(w.games->leaderboardScreenShown());
  EXPECT_EQ(w.games->active(), true);
  // rfind with position 0 matches only at the start of the line, so npos means that the line does
  // not begin with this prefix.
  for (auto& line : w.t.logTexts()) EXPECT_EQ(line.rfind("(Pemberhook) Leaderboard update", 0), std::string::npos);
}

TEST_F(LeaderboardTest, SignedInTheBalanceOfTheMomentIsSentAndTheScreenOpens) {
  signIn();
  lb->showLeaderBoard();
  w.rt().store().setInt(profile::kBalance, 9999);  // after the request: not what was sent
  EXPECT_TRUE(w.games->leaderboardScreenShown());
  EXPECT_TRUE(lb->isLeaderboardOpened);
  EXPECT_EQ(board(), (std::vector<std::int64_t>{5000}));
  w.t.run(0.6);
  EXPECT_EQ(w.logCount("(Pemberhook) Leaderboard update success: True"), 1);

  // A lower balance later is sent as it is; the board keeps both.
  w.t.run(3);
  w.rt().store().setInt(profile::kBalance, 1200);
  lb->showLeaderBoard();
  // The second score is added and does not replace the first: 5000 stays on top and 1200 follows.
  EXPECT_EQ(board(), (std::vector<std::int64_t>{5000, 1200}));
}

TEST_F(LeaderboardTest, TheFocusReturnShowsAtMostOneInterstitial) {
  signIn();
  lb->showLeaderBoard();
  // The screen closes itself after 2 s; the interstitial asked for at opening has loaded by then.
  w.t.runUntil([&] { return !w.games->leaderboardScreenShown(); }, 5);
  w.t.frame();
  EXPECT_FALSE(lb->isLeaderboardOpened);
  EXPECT_EQ(interstitialsShown(), 1);
  EXPECT_TRUE(w.ads->screen().interstitial);
  // Each round is a full focus loss and gain. With the opened flag already cleared, none of the
  // three may add to the count of one.
  for (int i = 0; i < 3; ++i) {
    w.rt().queueFocus(false);
    w.rt().queueFocus(true);
    w.t.run(1);
  }
  EXPECT_EQ(interstitialsShown(), 1) << "until the screen opens again";
}

TEST_F(LeaderboardTest, AFocusGainWithoutTheScreenShowsNothing) {
  // Called directly, with no screen opened before, so the gain finds isLeaderboardOpened still
  // false.
  lb->onFocus(true);
  lb->onFocus(false);
  w.t.run(1);
  EXPECT_EQ(interstitialsShown(), 0);
}

TEST_F(LeaderboardTest, ASignInAnsweredAfterTheSceneEndedIsStillLogged) {
  lb->showLeaderBoard();
  // The scene is replaced while the sign-in is pending, so its answer arrives when the
  // controller's scene is gone.
  w.rt().loadScene("other");
  w.t.frame();
  w.t.run(0.6);
  EXPECT_EQ(w.logCount("(Pemberhook) Signed in!"), 1);
}

// The same fixture with a sign-in that fails. The options go through the base constructor because
// the world is built there, before SetUp runs.
struct FailingSignInTest : LeaderboardTest {
  static GameServicesOptions failing() {
    GameServicesOptions o;
    o.signIn = SignInMode::Fail;
    return o;
  }
  FailingSignInTest() : LeaderboardTest(failing()) {}
};

TEST_F(FailingSignInTest, AFailedSignInIsOnlyLogged) {
  lb->showLeaderBoard();
  w.t.run(0.6);
  EXPECT_EQ(w.logCount("(Pemberhook) Sign-in failed..."), 1);
  lb->showLeaderBoard();
  w.t.run(0.6);
  EXPECT_EQ(w.logCount("(Pemberhook) Sign-in failed..."), 2) << "each request tries again";
  EXPECT_FALSE(w.games->leaderboardScreenShown());
  EXPECT_TRUE(board().empty());
}

}  // namespace
}  // namespace velmora
