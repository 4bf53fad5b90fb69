// The scene's sound player: one source per effect, and the game-wide mute.
#include "shell/sound_manager.h"

#include "platform/runtime.h"
#include "profile/profile.h"

namespace velmora {

namespace {
// Every effect this class plays goes through here, so a scene may leave a source null: its cue is
// then silent.
void playSource(Object* source) {
  if (source) source->playSound();
}
}  // namespace

void soundManager::playSpinSound() { playSource(spinSound); }
void soundManager::playReelEndSound() { playSource(spinStopSound); }
void soundManager::playLandSound() { playSource(landSound); }
void soundManager::playFastSpinSound() { playSource(fastSpinSound); }
void soundManager::playWinCountSound() { playSource(winCountSound); }
void soundManager::playWinCountEndSound() { playSource(winCoundEndSound); }
void soundManager::playSpinWheelSound() { playSource(wheelSpinSound); }
void soundManager::playSpinWheelEndSound() { playSource(wheelSpinEndSound); }
void soundManager::playNudgeSound() { playSource(nudgeSound); }

// The first nine cues go through the named methods, the rest straight to their sources. There is
// no default: a value outside the list falls out of the switch and plays nothing, so a new cue
// needs its own case here.
void soundManager::play(SoundCue cue) {
  switch (cue) {
    case SoundCue::Spin: playSpinSound(); return;
    case SoundCue::ReelEnd: playReelEndSound(); return;
    case SoundCue::Land: playLandSound(); return;
    case SoundCue::FastSpin: playFastSpinSound(); return;
    case SoundCue::WinCount: playWinCountSound(); return;
    case SoundCue::WinCountEnd: playWinCountEndSound(); return;
    case SoundCue::SpinWheel: playSpinWheelSound(); return;
    case SoundCue::SpinWheelEnd: playSpinWheelEndSound(); return;
    case SoundCue::Nudge: playNudgeSound(); return;
    case SoundCue::LevelUp: playSource(levelUpSound); return;
    case SoundCue::HourlyBonus: playSource(hourlyBonusSound); return;
    case SoundCue::BoxReveal: playSource(boxRevealSound); return;
    case SoundCue::WheelOpen: playSource(wheelOpenSound); return;
    case SoundCue::Locked: playSource(lockedSound); return;
    case SoundCue::BigWin: playSource(bigWinSound); return;
    case SoundCue::MegaWin: playSource(megaWinSound); return;
    case SoundCue::EpicWin: playSource(epicWinSound); return;
  }
}

// Stops the source that playWinCountSound started; the end sound has its own source and is left
// alone.
void soundManager::stopWinCount() {
  if (winCountSound) winCountSound->stopSound();
}

// The volume changes at once, and the stored text carries the choice to the next launch, where
// splash::start reads it.
void soundManager::turnOnSound() {
  runtime().setListenerVolume(1);
  runtime().store().setText(profile::kSoundStatus, profile::kOn);
}

// Sources are not stopped, only made inaudible. kOff is the one stored text that makes
// splash::start launch at volume 0.
void soundManager::turnOffSound() {
  runtime().setListenerVolume(0);
  runtime().store().setText(profile::kSoundStatus, profile::kOff);
}

}  // namespace velmora
