// The scene's advertising controller: banner, interstitials, rewarded video and double-win timer.
#pragma once

#include <string>

#include "platform/component.h"

namespace velmora {

class adManager : public Component {
 public:
  // Scene content.
  Object* videoTimer = nullptr;    // shown while wins are doubled (the cabinets' timerObj)
  Object* timeLeftText = nullptr;
  Object* watchBtn = nullptr;
  // "WATCH A VIDEO" under the button's label: shown only while the button can act, so that a
  // dimmed button does not offer what it cannot do.
  Object* watchCaption = nullptr;

  // Set once the banner request has been answered, loaded or failed.
  bool bannerDealt = false;
  bool videoRewarded = false;
  bool videoClosed = false;
  float timeLeft = 0;

  void start() override;
  void update() override;
  bool updateDue() const override { return videoRewarded && videoClosed; }
  ~adManager() override;

  void showAdmobBanner();
  void RequestBanner();
  void destroyBanner();
  void loadAdmobInter();
  void loadInter();
  void showInter();
  void loadVideo();
  void loadAdmobVideo();
  void showVideo();
  void showAdmobVideo();
  Sequence StartCountdown(float countdownValue);

  // Event handlers: they only set flags.
  void HandleOnAdLoaded();
  void BannerView_OnAdFailedToLoad();
  void HandleOnInterAdFailed();
  void HandleRewardBasedVideoRewarded();
  void HandleRewardBasedVideoClosed();
  void HandleRewardBasedVideoFailedToLoad();

 private:
  struct State;
  State* state_ = nullptr;  // handles of the advertising layer, owned
  // Created on first use: the scene's other components may call before this one has started.
  State& state();
};

}  // namespace velmora
