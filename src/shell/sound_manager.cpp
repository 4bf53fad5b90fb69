// The scene's sound player: one source per effect, and the game-wide mute.
#include "shell/sound_manager.h"

#include "platform/runtime.h"
#include "profile/profile.h"

namespace velmora {

namespace {
void play(Object* source) {
  if (source) source->playSound();
}
}  // namespace

void soundManager::playSpinSound() { play(spinSound); }
void soundManager::playReelEndSound() { play(spinStopSound); }
void soundManager::playLandSound() { play(landSound); }
void soundManager::playFastSpinSound() { play(fastSpinSound); }
void soundManager::playWinCountSound() { play(winCountSound); }
void soundManager::playWinCountEndSound() { play(winCoundEndSound); }
void soundManager::playSpinWheelSound() { play(wheelSpinSound); }
void soundManager::playSpinWheelEndSound() { play(wheelSpinEndSound); }
void soundManager::playNudgeSound() { play(nudgeSound); }

void soundManager::turnOnSound() {
  runtime().setListenerVolume(1);
  runtime().store().setText(profile::kSoundStatus, profile::kOn);
}

void soundManager::turnOffSound() {
  runtime().setListenerVolume(0);
  runtime().store().setText(profile::kSoundStatus, profile::kOff);
}

}  // namespace velmora
