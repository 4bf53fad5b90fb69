// Shows the interstitial and the rewarded video while the advertising layer shows them.
#include "shell/house_ad_screen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ads.h"
#include "platform/runtime.h"

namespace velmora {

namespace {
void show(Object* o, bool shown) {
  if (o) o->setShown(shown);
}
// Whole seconds left, rounded up; -1 when the layer does not close the page itself (no countdown).
int secondsLeft(const AdNetwork& net, double shownAt, double length, double now) {
  if (net.mode() != AdAnswerMode::Fill) return -1;
  return std::max(0, static_cast<int>(std::ceil(shownAt + length - now - 1e-9)));
}
// The network's screen and which page shows of it.
struct Pages {
  AdNetwork::Screen screen;
  bool inter = false, video = false;
};
Pages pagesOf(const AdNetwork* net) {
  Pages p;
  p.screen = net ? net->screen() : AdNetwork::Screen{};
  // One page at a time: a video asked for over an interstitial shows once that has closed.
  p.inter = p.screen.interstitial;
  p.video = p.screen.video && !p.screen.interstitial;
  return p;
}
}  // namespace

bool houseAdScreen::showing() const {
  return (interstitial && interstitial->shownSelf()) || (video && video->shownSelf());
}

bool houseAdScreen::quiet() const { return !showing() && !(net_ && net_->pageUp()); }

void houseAdScreen::start() { net_ = runtime().service<AdNetwork>(); }

bool houseAdScreen::updateDue() const {
  // A page to show or to hide. The countdowns and the video's bar follow the clock alone: the
  // next frame that runs sets them for its own time.
  if (quiet()) return false;
  const Pages p = pagesOf(net_);
  return (interstitial && interstitial->shownSelf() != p.inter) || (video && video->shownSelf() != p.video);
}

void houseAdScreen::update() {
  if (quiet()) return;
  AdNetwork* net = net_;
  const Pages p = pagesOf(net);
  const AdNetwork::Screen& s = p.screen;
  const bool inter = p.inter, vid = p.video;
  show(interstitial, inter);
  show(video, vid);
  const double now = runtime().gameTime();
  if (inter && interCountdown)
    showCountdown(*interCountdown, interLeft_, secondsLeft(*net, s.interstitialShownAt, net->timing().interstitialLength, now),
                  "CLOSES IN");
  if (vid) {
    const double length = net->timing().videoLength;
    const double played = length > 0 ? std::clamp((now - s.videoShownAt) / length, 0.0, 1.0) : 1.0;
    if (videoBar) {
      Vec3 sc = videoBar->localScale();
      videoBar->setLocalScale({static_cast<float>(played), sc.y, sc.z});
    }
    if (videoCountdown) showCountdown(*videoCountdown, videoLeft_, secondsLeft(*net, s.videoShownAt, length, now), "REWARD IN");
  }
}

void houseAdScreen::showCountdown(Object& text, int& shownLeft, int left, const char* what) {
  // "CLOSES IN 2"; empty without a countdown. Made only when the seconds change, not every frame
  // a page shows.
  if (left == shownLeft) return;
  shownLeft = left;
  text.setText(left < 0 ? std::string() : std::string(what) + " " + std::to_string(left));
}

bool houseAdScreen::onKey(const KeyEvent& key) {
  if (!showing()) return false;
  if (key.key == Key::Back && key.down) closeAd();
  return true;
}

void houseAdScreen::closeAd() {
  AdNetwork* net = net_;
  if (!net) return;
  const AdNetwork::Screen s = net->screen();
  if (s.interstitial)
    net->closeInterstitial();
  else if (s.video)
    net->closeVideo();
}

}  // namespace velmora
