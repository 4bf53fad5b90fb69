// Start-up: grows the loading bar, readies the profile, sound and social layer, then opens the lobby.
#include "shell/splash.h"

#include "platform/runtime.h"
#include "platform/social.h"
#include "platform/tween.h"
#include "profile/profile.h"
#include "shell/reminder_offer.h"

namespace velmora {

void splash::start() {
  if (loadingBar) {
    loadingBar->setLocalScale({0, 1, 0});
    TweenSpec spec;
    spec.target = loadingBar->weak_from_this();
    spec.property = TweenProperty::LocalScale;
    spec.to = {1, 1, 1};
    spec.duration = 3;
    spec.onComplete = [this] { finishedLoading(); };
    tweens().start(std::move(spec), runtime().gameTime());
  }
  reminderOffer::noteLaunch(runtime());  // before the defaults make every profile look played
  profile::applyFirstRunDefaults(runtime().store());
  // A player who turned the sound off stays silent after a relaunch; any other stored text
  // keeps the full volume that a launch starts with.
  bool soundOff = runtime().store().getText(profile::kSoundStatus) == profile::kOff;
  runtime().setListenerVolume(soundOff ? 0.0f : 1.0f);
  initFb();
}

void splash::finishedLoading() {
  log("finishedLoading");
  runtime().loadScene("lobby");
}

void splash::initFb() {
  Social* social = runtime().service<Social>();
  if (social && !social->isInitialized()) social->init();
}

}  // namespace velmora
