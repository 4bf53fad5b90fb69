// The scene's advertising controller on our advertising layer, and the double-win countdown.
#include "shell/ad_manager.h"

#include <string>

#include "platform/ads.h"
#include "platform/number_format.h"
#include "platform/runtime.h"

namespace velmora {

struct adManager::State {
  // Settings of the build, issued by the ad network.
  const std::string appId = VELMORA_AD_APP_ID;
  const std::string bannerId = VELMORA_AD_BANNER_ID;
  const std::string interId = VELMORA_AD_INTER_ID;
  const std::string videoId = VELMORA_AD_VIDEO_ID;

  AdHandle bannerView = 0;
  AdHandle interstitial = 0;
  RewardedVideo* rewardBasedVideo = nullptr;
  bool videoFailedHandlerSet = false;
};

namespace {
AdNetwork* networkOf(const Component& c) {
  Scene* s = c.object().scene();
  return s ? s->runtime().service<AdNetwork>() : nullptr;
}
}  // namespace

adManager::State& adManager::state() {
  if (!state_) state_ = new State;
  return *state_;
}

adManager::~adManager() {
  // The rewarded video is shared by every scene: take back every handler that points here.
  if (AdNetwork* net = networkOf(*this)) {
    net->removeHandlers(this);
    if (state_ && state_->interstitial) net->releaseInterstitial(state_->interstitial);
  }
  delete state_;
}

void adManager::start() {
  bannerDealt = false;
  AdNetwork* net = networkOf(*this);
  if (!net) return;
  State& st = state();
  net->initialize(st.appId);
  st.rewardBasedVideo = &net->rewardedVideo();
  st.rewardBasedVideo->onClosed(this, [this] { HandleRewardBasedVideoClosed(); });
  st.rewardBasedVideo->onRewarded(this, [this] { HandleRewardBasedVideoRewarded(); });
  loadAdmobVideo();
}

void adManager::update() {
  if (updateDue()) {
    loadAdmobVideo();
    if (videoTimer) videoTimer->setShown(true);
    videoRewarded = false;
    videoClosed = false;
    startSequence(StartCountdown(60));
    timeLeft = 60;
    if (timeLeftText) timeLeftText->setText("60 Sec");
  }
}

Sequence adManager::StartCountdown(float countdownValue) {
  timeLeft = countdownValue;
  while (timeLeft > 0) {
    co_await waitSeconds(1);
    timeLeft -= 1;
    if (timeLeftText) timeLeftText->setText(formatShortest(timeLeft) + " Sec");
    if (timeLeft <= 0) {
      if (videoTimer) videoTimer->setShown(false);
      if (watchBtn) watchBtn->button().interactable = true;
      if (watchCaption) watchCaption->setShown(true);
    }
  }
}

void adManager::RequestBanner() { showAdmobBanner(); }

void adManager::showAdmobBanner() {
  AdNetwork* net = networkOf(*this);
  if (!net) {
    // No network to ask: the request counts as failed at once, so no scene waits on it.
    bannerDealt = true;
    return;
  }
  State& st = state();
  st.bannerView = net->createBanner(st.bannerId, BannerSize::Smart, AdPosition::Bottom);
  // Handlers first, then the load, so that no answer can come before anyone listens.
  net->onBannerFailedToLoad(st.bannerView, this, [this] { BannerView_OnAdFailedToLoad(); });
  net->onBannerLoaded(st.bannerView, this, [this] { HandleOnAdLoaded(); });
  net->loadBanner(st.bannerView);
}

void adManager::destroyBanner() {
  try {
    AdNetwork* net = networkOf(*this);
    if (!net || !state_) return;
    net->destroyBanner(state_->bannerView);
    state_->bannerView = 0;
  } catch (...) {
    // No banner in this scene, or already destroyed: nothing to do.
  }
}

void adManager::HandleOnAdLoaded() { bannerDealt = true; }
void adManager::BannerView_OnAdFailedToLoad() { bannerDealt = true; }

void adManager::loadInter() { loadAdmobInter(); }

void adManager::loadAdmobInter() {
  try {
    AdNetwork* net = networkOf(*this);
    if (!net) return;
    State& st = state();
    AdHandle earlier = st.interstitial;
    st.interstitial = net->createInterstitial(st.interId);
    net->onInterstitialFailedToLoad(st.interstitial, this, [this] { HandleOnInterAdFailed(); });
    net->loadInterstitial(st.interstitial);
    // Dropped, not destroyed: one on screen plays out.
    if (earlier) net->releaseInterstitial(earlier);
  } catch (...) {
  }
}

void adManager::showInter() {
  try {
    AdNetwork* net = networkOf(*this);
    // None created in this scene yet: nothing happens and nothing is requested.
    if (!net || !state_ || !state_->interstitial) return;
    if (net->interstitialLoaded(state_->interstitial))
      net->showInterstitial(state_->interstitial);
    else
      loadAdmobInter();
  } catch (...) {
  }
}

void adManager::HandleOnInterAdFailed() {}

void adManager::loadVideo() { loadAdmobVideo(); }

void adManager::loadAdmobVideo() {
  AdNetwork* net = networkOf(*this);
  if (!net) return;
  State& st = state();
  if (!st.rewardBasedVideo) st.rewardBasedVideo = &net->rewardedVideo();
  if (!st.videoFailedHandlerSet) {
    st.rewardBasedVideo->onFailedToLoad(this, [this] { HandleRewardBasedVideoFailedToLoad(); });
    st.videoFailedHandlerSet = true;
  }
  st.rewardBasedVideo->load(st.videoId);
}

void adManager::showVideo() {
  AdNetwork* net = networkOf(*this);
  if (!net) return;
  State& st = state();
  if (!st.rewardBasedVideo) st.rewardBasedVideo = &net->rewardedVideo();
  if (st.rewardBasedVideo->isLoaded()) {
    st.rewardBasedVideo->show();
    if (watchBtn) watchBtn->button().interactable = false;
    if (watchCaption) watchCaption->setShown(false);
  } else {
    loadAdmobVideo();
  }
}

void adManager::showAdmobVideo() {}

void adManager::HandleRewardBasedVideoRewarded() { videoRewarded = true; }
void adManager::HandleRewardBasedVideoClosed() { videoClosed = true; }
void adManager::HandleRewardBasedVideoFailedToLoad() {}

}  // namespace velmora
