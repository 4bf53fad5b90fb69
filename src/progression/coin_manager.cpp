// The coin shower: copies of the coin, each swaying and rising after its own delay.
#include "progression/coin_manager.h"

#include "platform/number_format.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace velmora {

namespace {
constexpr double kStagger = 0.1;
constexpr float kSwayX = -200;
constexpr double kSwaySeconds = 0.38;
constexpr float kRiseY = 808;
constexpr double kRiseSeconds = 0.8;
}  // namespace

void coinManager::createCoinAnim() {
  if (!coin) {
    log("coinManager: no coin to copy");
    return;
  }
  const double now = runtime().gameTime();
  for (int i = 0; i < kCoinsPerShower; ++i) {
    Object& copy = scene().instantiate(coin, object());
    copy.setShown(true);
    // Names stay unique across showers, so each rise removes its own coin.
    const std::string name = "coin" + formatPlain(coinNumber_);
    copy.setName(name);
    ++coinNumber_;

    TweenSpec sway;
    sway.target = copy.weak_from_this();
    sway.property = TweenProperty::LocalX;
    sway.to = {kSwayX, 0, 0};
    sway.duration = kSwaySeconds;
    sway.ease = Ease::Linear;
    sway.loops = 2;
    sway.loopMode = LoopMode::PingPong;
    sway.delay = i * kStagger;
    tweens().start(std::move(sway), now);

    TweenSpec rise;
    rise.target = copy.weak_from_this();
    rise.property = TweenProperty::LocalY;
    rise.to = {kRiseY, 0, 0};
    rise.duration = kRiseSeconds;
    rise.delay = i * kStagger;
    // The coin is a child of this object, so the callback never outlives the component.
    rise.onComplete = [this, name] { killCoin(name); };
    tweens().start(std::move(rise), now);
  }
}

void coinManager::killCoin(std::string coinName) {
  if (Object* c = object().findChild(coinName)) c->destroy();
}

}  // namespace velmora
