// The scene's holder of sound effects, and the two operations that mute and unmute the game.
#pragma once

#include "platform/component.h"
#include "platform/sound_cues.h"

namespace velmora {

class soundManager : public Component, public SoundCues {
 public:
  // Sound sources of the scene (objects with a sound widget).
  Object* spinSound = nullptr;
  Object* spinStopSound = nullptr;
  Object* landSound = nullptr;
  Object* fastSpinSound = nullptr;
  Object* winCountSound = nullptr;
  Object* winCoundEndSound = nullptr;
  Object* wheelSpinSound = nullptr;
  Object* wheelSpinEndSound = nullptr;
  Object* nudgeSound = nullptr;
  Object* levelUpSound = nullptr;
  Object* hourlyBonusSound = nullptr;
  Object* boxRevealSound = nullptr;
  Object* wheelOpenSound = nullptr;
  Object* lockedSound = nullptr;
  Object* bigWinSound = nullptr;
  Object* megaWinSound = nullptr;
  Object* epicWinSound = nullptr;

  void playSpinSound();
  void playReelEndSound();
  void playLandSound();
  void playFastSpinSound();
  void playWinCountSound();
  void playWinCountEndSound();
  void playSpinWheelSound();
  void playSpinWheelEndSound();
  void playNudgeSound();

  // The cues by name, for the layers that know no sound player.
  void play(SoundCue cue) override;
  void stopWinCount() override;

  void turnOnSound();
  void turnOffSound();
};

}  // namespace velmora
