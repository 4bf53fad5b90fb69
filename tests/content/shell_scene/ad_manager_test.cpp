// The advertising controller: double-win timer, watch button, banner answer, interstitials, handlers.
#include "shell/ad_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/shell_content.h"
#include "shell_world.h"

namespace velmora {
namespace {

// Earlier in tree order than the adManager: asks for ads before that one has started.
class earlyCaller : public Component {
 public:
  adManager* ads = nullptr;
  // The tree position decides who starts first, so these two requests reach the controller before
  // its own start() has run.
  void start() override {
    ads->showAdmobBanner();
    ads->loadAdmobInter();
  }
};

struct AdManagerTest : ::testing::Test {
  // In Manual mode ads are answered by the commands a test gives. Derived fixtures pass another
  // mode to have answers come by themselves.
  explicit AdManagerTest(AdAnswerMode mode = AdAnswerMode::Manual) : w(mode) {}
  testing::ShellWorld w;
  adManager* am = nullptr;

  void SetUp() override {
    w.rt().registerScene("ads", [](Scene& s) { buildAdManager(s, s.root(), true); });
    w.rt().registerScene("other", [](Scene&) {});
    launch();
  }
  // Can be called again within a test. Each load builds a new controller, so am must be fetched
  // anew, after the frame in which it starts.
  void launch() {
    w.rt().loadSceneNow("ads");
    w.t.frame();
    am = &w.component<adManager>("adManager");
  }
  Object& timer() { return *am->videoTimer; }
  bool watchable() { return am->watchBtn->button().interactable; }
  // A loaded video, shown from the watch button.
  void watch() {
    // The video must have loaded before the tap, since a tap without one only asks for a video.
    // The button going off is part of the result: it stays off until a timer has run out.
    w.ad("video loaded");
    w.tap("watchBtn");
    ASSERT_TRUE(w.ads->screen().video);
    ASSERT_FALSE(watchable());
  }
};

TEST_F(AdManagerTest, TheTimerObjectIsHiddenAtStartAndTheWatchButtonLive) {
  EXPECT_FALSE(timer().shownSelf());
  EXPECT_TRUE(watchable());
  EXPECT_EQ(w.ads->requestCount(), 1) << "the start-up asks for a video";
  EXPECT_EQ(w.ads->appId(), VELMORA_AD_APP_ID);
}

class RewardOrderTest : public AdManagerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RewardOrderTest, RewardAndCloseInEitherOrderStartTheTimerInTheNextFrame) {
  const bool rewardFirst = GetParam();
  watch();
  // Sends one of the two reports and lets a whole second pass, so the timer cannot be started by
  // that report or by a delay after it.
  w.ad(rewardFirst ? "video rewarded" : "video closed");
  w.t.run(1);
  EXPECT_FALSE(timer().shownSelf()) << "one report alone starts nothing";
  ASSERT_TRUE(w.ads->handleScriptCommand(rewardFirst ? "video closed" : "video rewarded"));
  w.t.frame();
  EXPECT_TRUE(timer().shownSelf());
  EXPECT_EQ(am->timeLeftText->text().value, "60 Sec");
  EXPECT_EQ(am->timeLeft, 60);
  // Both flags are cleared once the timer starts. A flag left set would let the next video start a
  // timer on a single report.
  EXPECT_FALSE(am->videoRewarded);
  EXPECT_FALSE(am->videoClosed);
  EXPECT_FALSE(watchable()) << "until the count is over";
  EXPECT_EQ(w.ads->requestCount(), 2) << "the next video is asked for";
}

INSTANTIATE_TEST_SUITE_P(Orders, RewardOrderTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "RewardFirst" : "CloseFirst"; });

TEST_F(AdManagerTest, ARewardWithoutACloseStartsNothing) {
  watch();
  w.ad("video rewarded");
  w.t.run(5);
  EXPECT_FALSE(timer().shownSelf());
  // The reward stays noted while the close is outstanding, which is what lets the two reports come
  // in either order.
  EXPECT_TRUE(am->videoRewarded);
}

TEST_F(AdManagerTest, AVideoClosedBeforeItsRewardLeavesTheWatchButtonOff) {
  watch();
  const int asked = w.ads->requestCount();
  w.ad("video closed");
  // 70 s is longer than a full count of 60, so a timer started by mistake would have finished by
  // now and turned the button back on.
  w.t.run(70);
  EXPECT_FALSE(timer().shownSelf());
  EXPECT_FALSE(watchable());
  EXPECT_EQ(w.ads->requestCount(), asked) << "no new video until the scene loads again";
}

TEST_F(AdManagerTest, WatchingWithNoVideoLoadedAsksForOneAndKeepsTheButton) {
  w.ad("video failed");
  // Counted after the failure, so the one extra request below comes from the tap and not from
  // start-up.
  const int asked = w.ads->requestCount();
  w.tap("watchBtn");
  EXPECT_EQ(w.ads->requestCount(), asked + 1);
  EXPECT_TRUE(watchable());
  EXPECT_FALSE(w.ads->screen().video);
}

TEST_F(AdManagerTest, TheTimerCountsFromSixtyToZeroThenHides) {
  watch();
  w.ads->handleScriptCommand("video rewarded");
  w.ads->handleScriptCommand("video closed");
  w.t.frame();
  const double started = w.rt().gameTime();
  // Begins with the text already showing, since the loop adds a text only when it differs from the
  // last one. "60 Sec" would otherwise be missing.
  std::vector<std::string> texts{am->timeLeftText->text().value};
  double hiddenAt = -1;
  // Runs 5 s past the end of the count, so a text that went below zero or began again would be
  // recorded too.
  while (w.rt().gameTime() < started + 65) {
    w.t.frame();
    if (texts.back() != am->timeLeftText->text().value) {
      texts.push_back(am->timeLeftText->text().value);
      if (texts.size() == 2) {
        EXPECT_NEAR(w.rt().gameTime() - started, 1.0, 1.5 / 60) << "59 one second in";
      }
      // The timer and the watch button swap over exactly at "0 Sec": until then the timer is shown
      // and the button off, and from then on the reverse.
      EXPECT_EQ(timer().shownSelf(), texts.back() != "0 Sec") << texts.back();
      EXPECT_EQ(watchable(), texts.back() == "0 Sec") << texts.back();
    }
    if (hiddenAt < 0 && !timer().shownSelf()) hiddenAt = w.rt().gameTime();
  }
  std::vector<std::string> want;
  // 61 texts, because both 60 and 0 are shown.
  for (int s = 60; s >= 0; --s) want.push_back(std::to_string(s) + " Sec");
  EXPECT_EQ(texts, want);
  EXPECT_NEAR(hiddenAt - started, 60.0, 0.5);
  EXPECT_EQ(am->timeLeft, 0);
  EXPECT_TRUE(watchable());
}

TEST_F(AdManagerTest, ShowInterWithNoInterstitialDoesNothing) {
  const int asked = w.ads->requestCount();
  am->showInter();
  // Destroying a banner that was never asked for must be as harmless as showing an interstitial
  // that is not there.
  am->destroyBanner();
  w.t.run(1);
  EXPECT_EQ(w.ads->requestCount(), asked);
  EXPECT_EQ(w.ads->interstitialCount(), 0u);
}

TEST_F(AdManagerTest, AnUnansweredBannerFailsWithinTwoSeconds) {
  am->showAdmobBanner();
  const double asked = w.rt().gameTime();
  EXPECT_FALSE(am->bannerDealt);
  double dealt = w.t.runUntil([&] { return am->bannerDealt; }, 5);
  // runUntil gives the game time at which the condition held, hence the subtraction. The limit of
  // 5 s lies well beyond the expected 2 s, and the tolerance is one and a half frames.
  EXPECT_NEAR(dealt - asked, 2.0, 1.5 / 60);
  EXPECT_FALSE(w.ads->screen().banner);
}

TEST_F(AdManagerTest, AScriptedBannerAnswerComesFirst) {
  am->showAdmobBanner();
  // Half a second is well inside the two seconds after which an unanswered banner counts as
  // failed.
  w.t.run(0.5);
  w.ad("banner loaded");
  EXPECT_TRUE(am->bannerDealt);
  EXPECT_TRUE(w.ads->screen().banner);
  am->destroyBanner();
  EXPECT_FALSE(w.ads->screen().banner);
  am->destroyBanner();  // a second time: silent
}

TEST_F(AdManagerTest, HandlersEndWithTheComponentAndTheSharedVideoLivesOn) {
  EXPECT_GT(w.ads->handlerCount(), 0u);
  // The video that this scene asked for is still loading when the scene ends.
  w.rt().loadScene("other");
  w.t.frame();
  // A handler left behind would refer to a destroyed controller, and the video events sent below
  // would call into it.
  EXPECT_EQ(w.ads->handlerCount(), 0u);
  w.ad("video loaded");
  // The video belongs to the ad service and not to the scene, so a request made by the old
  // controller can still be completed and shown. From the scene change until launch(), am points
  // to a destroyed component.
  ASSERT_TRUE(w.ads->rewardedVideo().isLoaded());
  w.ads->rewardedVideo().show();
  w.ad("video rewarded");
  w.ad("video closed");  // nobody listens: nothing is called

  // A new scene's controller hears the shared video's events.
  launch();
  watch();
  w.ad("video rewarded");
  w.ad("video closed");
  EXPECT_TRUE(timer().shownSelf());
}

struct FilledAdManagerTest : AdManagerTest {
  FilledAdManagerTest() : AdManagerTest(AdAnswerMode::Fill) {}
  earlyCaller* early = nullptr;
  // Replaces the base SetUp without calling it, so the scenes "ads" and "other" are not registered
  // here and launch() cannot be used.
  void SetUp() override {
    w.rt().registerScene("early", [this](Scene& s) {
      // The caller is added to the root before the controller, which puts it first in tree order.
      // Its ads pointer is set while the scene is built, before any start() runs.
      early = &s.root().addChild("early").addComponent<earlyCaller>();
      early->ads = buildAdManager(s, s.root(), true).getComponent<adManager>();
    });
    w.rt().loadSceneNow("early");
    w.t.frame();
    am = early->ads;
  }
};

TEST_F(FilledAdManagerTest, RequestsBeforeTheControllersStartAreAnswered) {
  // Nothing is scripted: 0.6 s is enough for the ad service to fill the banner and the
  // interstitial by itself.
  w.t.run(0.6);
  EXPECT_TRUE(am->bannerDealt);
  EXPECT_TRUE(w.ads->screen().banner);
  am->showInter();
  EXPECT_TRUE(w.ads->screen().interstitial);
}

TEST_F(FilledAdManagerTest, AFilledVideoStartsTheTimerAfterFiveSeconds) {
  w.t.run(0.6);
  w.tap("watchBtn");
  const double shown = w.rt().gameTime();
  double started = w.t.runUntil([&] { return am->videoTimer->shownSelf(); }, 10);
  // The video plays to its end, and its reward and close both come without a command. The timer
  // therefore starts 5 s after the tap.
  EXPECT_NEAR(started - shown, 5.0, 1.5 / 60);
}

TEST_F(FilledAdManagerTest, AFailedInterstitialIsAskedForAgainByTheNextShow) {
  w.ads->setMode(AdAnswerMode::Fail);
  am->loadAdmobInter();
  w.t.run(0.6);
  // Counted once the failure has come in, so the single request added below belongs to
  // showInter(). That request is still unanswered when the screen is checked, so no interstitial
  // can be up yet.
  const int asked = w.ads->requestCount();
  am->showInter();
  EXPECT_EQ(w.ads->requestCount(), asked + 1);
  EXPECT_FALSE(w.ads->screen().interstitial);
}

}  // namespace
}  // namespace velmora
