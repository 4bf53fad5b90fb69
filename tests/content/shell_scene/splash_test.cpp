// Start-up: the bar's timing, the lobby exactly at its end, the launch values and the launch volume.
#include "shell/splash.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "content/shell_content.h"
#include "profile/profile.h"
#include "shell_world.h"

namespace velmora {
namespace {

// These tests play the start-up scene in a headless shell world and follow it into the lobby. Both
// scenes are registered in SetUp but nothing is loaded there, so a test can first write stored
// settings or initialise the social layer. Calling launch then loads the scene and runs its first
// frame, in which the launch values, the volume and the social layer are set up. From there a test
// advances frames until the bar completes and the lobby replaces the scene.
struct SplashTest : ::testing::Test {
  testing::ShellWorld w;
  void SetUp() override {
    w.rt().registerScene("splash", [](Scene& s) { buildSplashScene(s); });
    w.rt().registerScene("lobby", [](Scene& s) { buildLobbyScene(s); });
  }
  // Loads the start-up scene and runs its first frame; returns that frame's game time.
  double launch() {
    w.rt().loadSceneNow("splash");
    w.t.frame();
    return w.rt().gameTime();
  }
};

TEST_F(SplashTest, TheLobbyOpensExactlyWhenTheBarsTweenCompletes) {
  const double started = launch();
  Object& bar = w.find("loadingBar");
  EXPECT_EQ(bar.localScale(), (Vec3{0, 1, 0}));
  w.t.run(1.5);
  // Halfway through the 3 s tween an out-quad gives 1 - (1 - 0.5)^2 = 0.75, where a linear bar
  // would stand at 0.5.
  EXPECT_NEAR(bar.localScale().x, 0.75f, 1e-4) << "out-quad halfway";
  EXPECT_EQ(w.sceneName(), "splash");

  double previousFrame = w.rt().gameTime();
  // Steps one frame at a time to catch the exact frame of the change. The limit of 10 s ends the
  // loop if the lobby never comes.
  while (w.sceneName() == "splash" && w.rt().gameTime() < started + 10) {
    previousFrame = w.rt().gameTime();
    w.t.frame();
  }
  ASSERT_EQ(w.sceneName(), "lobby");
  const double logged = w.t.logTime("finishedLoading");
  EXPECT_NEAR(logged - started, 3.0, 1e-6);
  EXPECT_DOUBLE_EQ(logged, w.rt().gameTime()) << "the lobby comes in the frame the bar completes";
  // previousFrame is the last frame still in the start-up scene. It must lie before the 3 s mark,
  // or the lobby came a frame late.
  EXPECT_LT(previousFrame - started, 3.0 - 1e-6) << "and not a frame earlier";
  EXPECT_EQ(w.logCount("finishedLoading"), 1);
}

TEST_F(SplashTest, TheFirstFrameAppliesTheLaunchValuesAndStartsTheSocialLayer) {
  launch();
  KeyValueStore& store = w.rt().store();
  EXPECT_EQ(store.getInt(profile::kLevelNumber), 1);
  EXPECT_EQ(store.getInt(profile::kBalance), 50000);
  EXPECT_EQ(store.getInt(profile::kDiamond), 1);
  EXPECT_EQ(store.getText(profile::kSoundStatus), "on");
  EXPECT_EQ(store.getText(profile::kNotificationStatus), "on");
  EXPECT_TRUE(w.social->isInitialized());
  EXPECT_EQ(w.social->initCalls(), 1);
}

TEST_F(SplashTest, AnInitialisedSocialLayerIsLeftAlone) {
  w.social->init();
  launch();
  // The count stays at the one call made by the test itself, so the launch did not initialise the
  // layer again.
  EXPECT_EQ(w.social->initCalls(), 1);
}

struct VolumeCase {
  std::optional<std::string> stored;  // nullopt: never written
  float volume;
  const char* storedAfter;
};

class LaunchVolumeTest : public SplashTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(LaunchVolumeTest, TheListenerVolumeFollowsTheStoredSetting) {
  const VolumeCase& c = GetParam();
  // With nullopt nothing is written, so the key is really absent and not merely holding an odd
  // value.
  if (c.stored) w.rt().store().setText(profile::kSoundStatus, *c.stored);
  launch();
  EXPECT_EQ(w.rt().listenerVolume(), c.volume);
  EXPECT_EQ(w.t.audio->volume, c.volume) << "the audio back end hears it too";
  EXPECT_EQ(w.rt().store().getText(profile::kSoundStatus), c.storedAfter) << "the setting itself is kept";
}

// A missing value and "noStatus" are both replaced by "on". Other values are kept as stored, and
// of those listed only "off" gives volume 0: "x" stays "x" and is heard at 1.
INSTANTIATE_TEST_SUITE_P(Settings, LaunchVolumeTest,
                         ::testing::Values(VolumeCase{std::nullopt, 1, "on"}, VolumeCase{"noStatus", 1, "on"},
                                           VolumeCase{"on", 1, "on"}, VolumeCase{"off", 0, "off"},
                                           VolumeCase{"x", 1, "x"}));

TEST_F(SplashTest, ARelaunchWithSoundOffStaysSilentIntoTheLobby) {
  w.rt().store().setText(profile::kSoundStatus, "off");
  launch();
  w.t.runUntil([&] { return w.sceneName() == "lobby"; }, 5);
  // Runs on for a second after the change, so that a lobby start which reset the volume would be
  // noticed.
  w.t.run(1);
  EXPECT_EQ(w.rt().listenerVolume(), 0);
}

}  // namespace
}  // namespace velmora
