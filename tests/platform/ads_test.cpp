// The advertising layer: answers by mode and time, the banner deadline, scripts and handler removal.
#include "platform/ads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_runtime.h"

namespace velmora {
namespace {

constexpr double kStep = 1.0 / 60;

// Pumps the layer frame by frame, as the runtime does, up to `until` seconds.
struct Clock {
  AdNetwork& net;
  double now = 0;
  void runTo(double until) {
    // until is a point in time, not a length, so successive calls carry on from now. The small
    // tolerance absorbs the rounding of repeated 1/60 steps; without it the frame that lands on
    // until could be skipped.
    while (now + kStep <= until + 1e-9) {
      // Time moves before the pump, so a handler called from inside it reads the time of its own
      // frame.
      now += kStep;
      net.pump(now);
    }
  }
};

struct Seen {
  std::vector<std::string> events;
  std::vector<double> times;
  // The handler copies the word but keeps pointers to this Seen and to the clock. Both must stay
  // in place for as long as the network may still call it.
  AdHandler record(const std::string& what, const Clock& c) {
    return [this, what, &c] {
      events.push_back(what);
      times.push_back(c.now);
    };
  }
};

struct BannerCase {
  AdAnswerMode mode;
  const char* answer;
  double at;  // game seconds after the load
};

class BannerAnswerTest : public ::testing::TestWithParam<BannerCase> {};

TEST_P(BannerAnswerTest, EveryModeAnswersWithinTwoSeconds) {
  const BannerCase& c = GetParam();
  AdNetwork net(c.mode);
  Clock clock{net};
  Seen seen;
  AdHandle b = net.createBanner(VELMORA_AD_BANNER_ID, BannerSize::Smart, AdPosition::Bottom);
  // The second argument is the owner under which the handler is filed, the same key
  // removeHandlers() takes; the address is all that matters.
  net.onBannerLoaded(b, &seen, seen.record("loaded", clock));
  net.onBannerFailedToLoad(b, &seen, seen.record("failed", clock));
  net.loadBanner(b);
  EXPECT_TRUE(seen.events.empty()) << "never inside the call";
  // Runs well past the two-second deadline, so a second, late answer would be caught by the count
  // below.
  clock.runTo(5);
  ASSERT_EQ(seen.events.size(), 1u) << "one answer, and only one";
  EXPECT_EQ(seen.events[0], c.answer);
  // The answer comes on the first frame at or after its time: up to one step late here, and by the
  // next check not early.
  EXPECT_NEAR(seen.times[0], c.at, kStep);
  EXPECT_GE(seen.times[0], c.at - 1e-9);
  EXPECT_EQ(net.screen().banner, std::string(c.answer) == "loaded");
}

// In manual mode no script command is given, so the banner's failure comes from the deadline at
// 2.0 seconds, not from the answer delay of 0.5.
INSTANTIATE_TEST_SUITE_P(Modes, BannerAnswerTest,
                         ::testing::Values(BannerCase{AdAnswerMode::Fill, "loaded", 0.5},
                                           BannerCase{AdAnswerMode::Fail, "failed", 0.5},
                                           BannerCase{AdAnswerMode::Manual, "failed", 2.0}));

TEST(AdNetworkTest, ScriptAnswersABannerBeforeTheDeadlineAndTheDeadlineStaysQuiet) {
  AdNetwork net(AdAnswerMode::Manual);
  Clock clock{net};
  Seen seen;
  AdHandle b = net.createBanner("b", BannerSize::Smart, AdPosition::Bottom);
  net.onBannerLoaded(b, &seen, seen.record("loaded", clock));
  net.onBannerFailedToLoad(b, &seen, seen.record("failed", clock));
  net.loadBanner(b);
  clock.runTo(1.0);
  // The command is accepted at 1.0 but only queued; the handler runs in the following pump, which
  // is why the time expected below is 1.0 plus one step.
  EXPECT_TRUE(net.handleScriptCommand("banner loaded"));
  EXPECT_TRUE(seen.events.empty()) << "answered at the next pump";
  // Passes the deadline at 2.0 to show that the script's answer has cancelled the failure.
  clock.runTo(4.0);
  std::vector<std::string> want{"loaded"};
  EXPECT_EQ(seen.events, want);
  EXPECT_NEAR(seen.times[0], 1.0 + kStep, 1e-6);
}

TEST(AdNetworkTest, RemovedHandlersAreNeverCalled) {
  AdNetwork net(AdAnswerMode::Fill);
  Clock clock{net};
  Seen gone, kept;
  // The values are never read; two distinct variables give two distinct owner addresses.
  int goneOwner = 0, keptOwner = 0;
  net.rewardedVideo().onRewarded(&goneOwner, gone.record("rewarded", clock));
  net.rewardedVideo().onClosed(&goneOwner, gone.record("closed", clock));
  net.rewardedVideo().onClosed(&keptOwner, kept.record("closed", clock));
  net.rewardedVideo().load("v");
  clock.runTo(1);
  net.rewardedVideo().show();
  // Removal comes while the video is playing, with its reward and close still due at about 6
  // seconds. Two of the three handlers go, and the other owner's must still be called.
  net.removeHandlers(&goneOwner);
  EXPECT_EQ(net.handlerCount(), 1u);
  clock.runTo(7);
  EXPECT_TRUE(gone.events.empty());
  std::vector<std::string> want{"closed"};
  EXPECT_EQ(kept.events, want);
}

TEST(AdNetworkTest, RequestsBeforeInitialisationAreAnswered) {
  AdNetwork net(AdAnswerMode::Fill);
  Clock clock{net};
  AdHandle i = net.createInterstitial("i");
  net.loadInterstitial(i);
  net.rewardedVideo().load("v");
  clock.runTo(0.6);
  // Nothing in this test initialises the layer, yet both loads are answered after the usual half
  // second: requests do not wait for initialisation.
  EXPECT_FALSE(net.initialized());
  EXPECT_TRUE(net.interstitialLoaded(i));
  EXPECT_TRUE(net.rewardedVideo().isLoaded());
}

TEST(AdNetworkTest, FilledVideoRewardsThenClosesFiveSecondsAfterItShows) {
  AdNetwork net(AdAnswerMode::Fill);
  Clock clock{net};
  Seen seen;
  net.rewardedVideo().onRewarded(&seen, seen.record("rewarded", clock));
  net.rewardedVideo().onClosed(&seen, seen.record("closed", clock));
  net.rewardedVideo().load("v");
  clock.runTo(1);
  net.rewardedVideo().show();
  EXPECT_TRUE(net.screen().video);
  EXPECT_FALSE(net.rewardedVideo().isLoaded()) << "a shown video is spent";
  // Shown at 1, the video ends at 6; stops at 5.9 and 6.1 bracket that moment. The reward must
  // come before the close, since a listener may settle the payout when the video closes.
  clock.runTo(5.9);
  EXPECT_TRUE(seen.events.empty());
  clock.runTo(6.1);
  std::vector<std::string> want{"rewarded", "closed"};
  EXPECT_EQ(seen.events, want);
  EXPECT_FALSE(net.screen().video);
}

TEST(AdNetworkTest, AVideoClosedBeforeItsRewardPaysNone) {
  AdNetwork net(AdAnswerMode::Fill);
  Clock clock{net};
  Seen seen;
  net.rewardedVideo().onRewarded(&seen, seen.record("rewarded", clock));
  net.rewardedVideo().onClosed(&seen, seen.record("closed", clock));
  net.rewardedVideo().load("v");
  clock.runTo(1);
  net.rewardedVideo().show();
  clock.runTo(3);
  net.closeVideo();
  // The video would have paid at 6, so running on to 10 shows that closing it at 3 drops the
  // pending reward rather than delaying it.
  clock.runTo(10);
  std::vector<std::string> want{"closed"};
  EXPECT_EQ(seen.events, want);
}

TEST(AdNetworkTest, FilledInterstitialShowsOnceAndClosesAfterTwoSeconds) {
  AdNetwork net(AdAnswerMode::Fill);
  Clock clock{net};
  Seen seen;
  AdHandle i = net.createInterstitial("i");
  net.onInterstitialClosed(i, &seen, seen.record("closed", clock));
  net.loadInterstitial(i);
  // The load is answered at exactly 0.5, so the interstitial is ready on this very frame and, once
  // shown, is due to close at 2.5; 2.49 is still inside that span.
  clock.runTo(0.5);
  net.showInterstitial(i);
  EXPECT_TRUE(net.screen().interstitial);
  EXPECT_FALSE(net.interstitialLoaded(i));
  net.loadInterstitial(i);  // one load, one showing
  clock.runTo(2.49);
  EXPECT_TRUE(net.screen().interstitial);
  clock.runTo(3.0);
  EXPECT_FALSE(net.screen().interstitial);
  EXPECT_EQ(seen.events.size(), 1u);
  // A second load that had been taken would have been answered by 1.0, so still being unloaded at
  // 3.0 shows it was ignored.
  EXPECT_FALSE(net.interstitialLoaded(i));
}

TEST(AdNetworkTest, FailModeFailsEveryRequest) {
  AdNetwork net(AdAnswerMode::Fail);
  Clock clock{net};
  Seen seen;
  AdHandle i = net.createInterstitial("i");
  net.onInterstitialFailedToLoad(i, &seen, seen.record("inter failed", clock));
  net.rewardedVideo().onFailedToLoad(&seen, seen.record("video failed", clock));
  net.loadInterstitial(i);
  net.rewardedVideo().load("v");
  clock.runTo(1);
  // Both failures fall due together and are delivered in the order of the requests.
  std::vector<std::string> want{"inter failed", "video failed"};
  EXPECT_EQ(seen.events, want);
  EXPECT_FALSE(net.interstitialLoaded(i));
  EXPECT_FALSE(net.rewardedVideo().isLoaded());
}

TEST(AdNetworkTest, ManualModeWaitsForTheScript) {
  AdNetwork net(AdAnswerMode::Manual);
  Clock clock{net};
  Seen seen;
  net.rewardedVideo().onRewarded(&seen, seen.record("rewarded", clock));
  net.rewardedVideo().onClosed(&seen, seen.record("closed", clock));
  AdHandle i = net.createInterstitial("i");
  net.loadInterstitial(i);
  net.rewardedVideo().load("v");
  // Thirty seconds pass without an answer: unlike a banner, an interstitial or a video has no
  // deadline in manual mode.
  clock.runTo(30);
  EXPECT_FALSE(net.interstitialLoaded(i));
  EXPECT_FALSE(net.rewardedVideo().isLoaded());

  // The leading "ad" is optional, as the next command shows. It may appear once only; the doubled
  // form is refused in the test of unknown words.
  EXPECT_TRUE(net.handleScriptCommand("ad inter loaded"));
  EXPECT_TRUE(net.handleScriptCommand("video loaded"));
  clock.runTo(30.1);
  EXPECT_TRUE(net.interstitialLoaded(i));
  ASSERT_TRUE(net.rewardedVideo().isLoaded());
  net.rewardedVideo().show();
  clock.runTo(60);
  EXPECT_TRUE(seen.events.empty()) << "a manual video never ends by itself";
  EXPECT_TRUE(net.handleScriptCommand("video closed"));
  EXPECT_TRUE(net.handleScriptCommand("video rewarded"));
  // The repeated command is accepted as valid, but the video pays a single reward. The close
  // arriving first does not forfeit it.
  EXPECT_TRUE(net.handleScriptCommand("video rewarded"));
  clock.runTo(60.1);
  std::vector<std::string> want{"closed", "rewarded"};
  EXPECT_EQ(seen.events, want) << "a late reward still counts, once";
}

TEST(AdNetworkTest, ScriptWordsItDoesNotKnowAreRefused) {
  AdNetwork net(AdAnswerMode::Manual);
  // Covers an empty text, a subject without a verb, verbs that do not belong to their subject, a
  // doubled prefix and a foreign subject.
  for (const char* words : {"", "banner", "banner shown", "video", "inter rewarded", "ad ad banner loaded", "sound off"})
    EXPECT_FALSE(net.handleScriptCommand(words)) << words;
  // Known words with nothing open are accepted and change nothing.
  EXPECT_TRUE(net.handleScriptCommand("video rewarded"));
  EXPECT_TRUE(net.handleScriptCommand("inter closed"));
}

TEST(AdNetworkTest, UnknownHandlesAreClearErrors) {
  AdNetwork net;
  EXPECT_THROW(net.destroyBanner(0), std::invalid_argument);
  AdHandle b = net.createBanner("b", BannerSize::Smart, AdPosition::Bottom);
  net.destroyBanner(b);
  // Destroying forgets the handle, so using it twice is an error and not a silent no-op.
  EXPECT_THROW(net.destroyBanner(b), std::invalid_argument);
  EXPECT_THROW(net.showInterstitial(12345), std::invalid_argument);
  // Asking about an unknown interstitial answers false, whereas acting on one throws.
  EXPECT_FALSE(net.interstitialLoaded(12345));
}

TEST(AdNetworkTest, ReleasedInterstitialsAreForgottenOnceOffScreen) {
  AdNetwork net(AdAnswerMode::Fill);
  Clock clock{net};
  AdHandle a = net.createInterstitial("i");
  net.loadInterstitial(a);
  clock.runTo(0.5);
  net.showInterstitial(a);
  // Released while showing, it has to be kept until it closes at 2.5, or the layer would lose
  // track of what is on screen. The count falls to 0 only after that.
  net.releaseInterstitial(a);
  EXPECT_EQ(net.interstitialCount(), 1u) << "still on screen";
  clock.runTo(3);
  EXPECT_EQ(net.interstitialCount(), 0u);
}

TEST(AdNetworkTest, ParsesModeWords) {
  EXPECT_EQ(parseAdAnswerMode("fill"), AdAnswerMode::Fill);
  EXPECT_EQ(parseAdAnswerMode("fail"), AdAnswerMode::Fail);
  EXPECT_EQ(parseAdAnswerMode("manual"), AdAnswerMode::Manual);
  // Words match in exact lower case, and an empty one is an error, not a request for a default.
  EXPECT_THROW(parseAdAnswerMode("Fill"), std::invalid_argument);
  EXPECT_THROW(parseAdAnswerMode(""), std::invalid_argument);
}

TEST(AdNetworkTest, InstalledLayerIsPumpedByTheFrameAndLogs) {
  testing::TestRuntime t;
  t.rt().registerScene("empty", [](Scene&) {});
  t.rt().loadSceneNow("empty");
  auto net = AdNetwork::install(t.rt(), AdAnswerMode::Fill);
  EXPECT_EQ(t.rt().service<AdNetwork>(), net.get());
  AdHandle b = net->createBanner("b", BannerSize::Smart, AdPosition::Bottom);
  net->loadBanner(b);
  // Here the argument is a length, not an end time as in Clock::runTo: 0.49 and then 0.05 more
  // reach 0.54, just past the answer at 0.5. No pump is called by hand, so the banner can only
  // appear through the runtime's own frames.
  t.run(0.49);
  EXPECT_FALSE(net->screen().banner);
  t.run(0.05);
  EXPECT_TRUE(net->screen().banner);
  EXPECT_NEAR(t.logTime("ad: banner loaded"), 0.5, kStep);
}

}  // namespace
}  // namespace velmora
