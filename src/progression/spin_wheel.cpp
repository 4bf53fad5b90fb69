// The bonus wheel: endless lights, and a 4-second out-back turn onto a uniformly drawn segment.
#include "progression/spin_wheel.h"

#include <algorithm>

#include "platform/runtime.h"
#include "progression/spin_wheel_manager.h"

namespace velmora {

void spinWheel::onShown() {
  // Once per showing: the button is disabled again by the press.
  if (spinWheelBtn) spinWheelBtn->button().interactable = true;
}

void spinWheel::start() {
  const double now = runtime().gameTime();
  if (spinLight) {
    TweenSpec ring;
    ring.target = spinLight->weak_from_this();
    ring.property = TweenProperty::Rotation;
    ring.to = {-180, 0, 0};  // the shorter way from 0 degrees is half a turn clockwise
    ring.duration = 1;
    ring.ease = Ease::Linear;
    ring.loops = -1;
    ring.rotationMode = RotationMode::Shortest;
    tweens().start(std::move(ring), now);
  }
  auto pulse = [&](Object* light, double seconds) {
    if (!light) return;
    TweenSpec fade;
    fade.target = light->weak_from_this();
    fade.property = TweenProperty::Alpha;
    fade.to = {0, 0, 0};
    fade.duration = seconds;
    fade.loops = -1;
    fade.loopMode = LoopMode::PingPong;
    tweens().start(std::move(fade), now);
  };
  pulse(light1, 2);
  pulse(wheelInsideLight, 1);
}

void spinWheel::spinTheWheel() {
  if (turning_) return;  // the button allows one press per showing; so does a direct call
  if (spinSound) spinSound->playSound();
  if (spinWheelBtn) spinWheelBtn->button().interactable = false;
  randomNo_ = std::clamp(runtime().random().range(0, 12), 0, 11);
  if (!wheel) {
    makePayout();
    return;
  }
  turning_ = true;
  TweenSpec turn;
  turn.target = wheel->weak_from_this();
  turn.property = TweenProperty::Rotation;
  turn.rotationMode = RotationMode::Raw;  // full turns count: always clockwise, three to five turns
  turn.to = {winPos_[static_cast<std::size_t>(randomNo_)] - kExtraTurnDegrees, 0, 0};
  turn.duration = kTurnSeconds;
  turn.ease = Ease::OutBack;
  turn.overshoot = kOvershoot;
  // The wheel may sit outside this component's object; the callback checks that it is still here.
  turn.onComplete = [this, self = object().weak_from_this()] {
    if (self.expired()) return;
    turning_ = false;
    makePayout();
  };
  tweens().start(std::move(turn), runtime().gameTime());
}

void spinWheel::makePayout() {
  if (spinSound) spinSound->stopSound();
  if (spinSoundEnd) spinSoundEnd->playSound();
  if (myScript) myScript->makePayout(winArray_[static_cast<std::size_t>(randomNo_)]);
}

}  // namespace velmora
