// The cabinet's presentation of a win: the symbol highlights, the coin effect, the wheel's opening.
#include "machines/cabinet.h"

#include "machines/scoring.h"
#include "platform/runtime.h"

namespace velmora {

// Lights the win symbols in two steps: each active reel's symbol gets its picture and is made
// transparent, then alpha tweens blink the symbols in turn and finally together.
void cabinet::animateReels(int id1, int id2, int id3, bool reel1Active, bool reel2Active, bool reel3Active) {
  logMade([&] { return std::to_string(id1) + "<>" + std::to_string(id2) + "<>" + std::to_string(id3); });
  std::array<int, 3> ids{id1, id2, id3};
  std::array<bool, 3> active{reel1Active, reel2Active, reel3Active};
  for (int i = 0; i < 3; ++i) {
    Object* h = animSymbol[static_cast<std::size_t>(i)];
    if (!h || !active[static_cast<std::size_t>(i)]) continue;
    // The rule set knows reel 3's excluded index and machine7's reel-2 picture.
    auto picture = highlightPicture(*rules_, i, ids[static_cast<std::size_t>(i)]);
    // The cast turns a negative index into a huge one, so this one comparison rejects both ends of
    // the range and the reel is simply left out.
    if (!picture || static_cast<std::size_t>(*picture) >= anim.size()) continue;
    h->setShown(true);
    h->image().sprite = anim[static_cast<std::size_t>(*picture)];
    h->setAlpha(0);
  }
  // The tween gets only a weak reference to the symbol, so it does not keep the object alive.
  auto fade = [&](Object* h, double seconds, int loops, double delay) {
    if (!h) return;
    TweenSpec spec;
    spec.target = h->weak_from_this();
    spec.property = TweenProperty::Alpha;
    spec.to = {1, 0, 0};
    spec.duration = seconds;
    spec.loops = loops;
    spec.loopMode = LoopMode::PingPong;
    spec.delay = delay;
    tweens().start(std::move(spec), runtime().gameTime());
  };
  fade(animSymbol[0], 0.2, 2, 0);
  fade(animSymbol[1], 0.2, 2, 0.2);
  fade(animSymbol[2], 0.2, 2, 0.4);
  // The single blinks start at 0, 0.2 and 0.4 s; this joint one waits until 0.9 s because it
  // drives the same alpha.
  for (Object* h : animSymbol) fade(h, 0.3, 4, 0.9);
}

void cabinet::createCoinAnim() {
  if (!coinAnim) return;
  coinAnim->setShown(true);
  startSequence(closeCoinAnim());
}

// Runs as its own sequence, so the wait does not hold up createCoinAnim's caller.
Sequence cabinet::closeCoinAnim() {
  co_await waitSeconds(4);
  if (coinAnim) coinAnim->setShown(false);
}

void cabinet::activateSpinWheel() {
  stopAutoSpin();
  if (spinWheelGame) {
    spinWheelGame->setShown(true);
    TweenSpec slide;
    slide.target = spinWheelGame->weak_from_this();
    slide.property = TweenProperty::LocalY;
    slide.to = {0, 0, 0};
    slide.duration = 0.5;
    slide.snap = true;
    tweens().start(std::move(slide), runtime().gameTime());
  }
  // Set even when the scene has no wheel object to slide in.
  spinWheelActive = true;
  wheelPhase_ = WheelPhase::Opened;
  play(SoundCue::WheelOpen);
  // Only the exact text "loadInter" selects that call; any other value, an empty one included,
  // falls to loadAdmobInter.
  if (ports) ports->callAds(rules_->interstitialCall == "loadInter" ? AdCall::loadInter : AdCall::loadAdmobInter);
}

}  // namespace velmora
