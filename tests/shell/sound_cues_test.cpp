// The sound player alone: each cue plays its own source, and the win count's loop stops.
#include "shell/sound_manager.h"

#include <gtest/gtest.h>

#include "platform/scene.h"
#include "test_runtime.h"

namespace velmora {
namespace {

// Builds a scene holding one player with 17 separate sources, then fires the 17 cues one by one
// and reads the play counter of the source each should reach.
TEST(SoundCues, EachCuePlaysItsSourceAndTheCountsLoopStops) {
  testing::TestRuntime t;
  // Filled in by the scene builder through the reference capture, so it stays null until the
  // builder has run; everything that dereferences it comes after the scene load.
  soundManager* player = nullptr;
  t.rt().registerScene("s", [&](Scene& s) {
    Object& holder = s.root().addChild("soundManager");
    player = &holder.addComponent<soundManager>();
    // Pointers to members let one loop fill the fields. A source named in the cases below must be
    // listed here too, because the checks dereference it.
    Object* soundManager::*fields[] = {&soundManager::spinSound,        &soundManager::spinStopSound,
                                       &soundManager::landSound,        &soundManager::fastSpinSound,
                                       &soundManager::winCountSound,    &soundManager::winCoundEndSound,
                                       &soundManager::wheelSpinSound,   &soundManager::wheelSpinEndSound,
                                       &soundManager::nudgeSound,       &soundManager::levelUpSound,
                                       &soundManager::hourlyBonusSound, &soundManager::boxRevealSound,
                                       &soundManager::wheelOpenSound,   &soundManager::lockedSound,
                                       &soundManager::bigWinSound,      &soundManager::megaWinSound,
                                       &soundManager::epicWinSound};
    int k = 0;
    for (auto field : fields) {
      Object& source = holder.addChild("source" + std::to_string(k++));
      // The sources share one clip name, so the checks tell them apart by each object's own play
      // count.
      source.sound().clip = "clip";
      player->*field = &source;
    }
  });
  t.rt().loadSceneNow("s");
  t.frame();
  struct Case {
    SoundCue cue;
    Object* soundManager::*source;
  };
  // The pairing is written out by hand, so it does not depend on the numeric order of the cues.
  const Case cases[] = {{SoundCue::Spin, &soundManager::spinSound},
                        {SoundCue::ReelEnd, &soundManager::spinStopSound},
                        {SoundCue::Land, &soundManager::landSound},
                        {SoundCue::FastSpin, &soundManager::fastSpinSound},
                        {SoundCue::WinCount, &soundManager::winCountSound},
                        {SoundCue::WinCountEnd, &soundManager::winCoundEndSound},
                        {SoundCue::SpinWheel, &soundManager::wheelSpinSound},
                        {SoundCue::SpinWheelEnd, &soundManager::wheelSpinEndSound},
                        {SoundCue::Nudge, &soundManager::nudgeSound},
                        {SoundCue::LevelUp, &soundManager::levelUpSound},
                        {SoundCue::HourlyBonus, &soundManager::hourlyBonusSound},
                        {SoundCue::BoxReveal, &soundManager::boxRevealSound},
                        {SoundCue::WheelOpen, &soundManager::wheelOpenSound},
                        {SoundCue::Locked, &soundManager::lockedSound},
                        {SoundCue::BigWin, &soundManager::bigWinSound},
                        {SoundCue::MegaWin, &soundManager::megaWinSound},
                        {SoundCue::EpicWin, &soundManager::epicWinSound}};
  SoundCues& cues = *player;
  for (const Case& c : cases) {
    // Comparing with the count just before the call keeps the check valid even if the source has
    // already played, for example during the first frame.
    const int before = (player->*c.source)->sound().plays;
    cues.play(c.cue);
    EXPECT_EQ((player->*c.source)->sound().plays, before + 1) << static_cast<int>(c.cue);
  }
  // This must follow the loop, which played WinCount. No frame runs in between or afterwards, so
  // the flag has to clear within the call itself.
  cues.stopWinCount();
  EXPECT_FALSE(player->winCountSound->sound().playing);
}

}  // namespace
}  // namespace velmora
