// The bonus wheel: its lights, the one-press spin, the uniform draw of a segment and the turn.
#pragma once

#include <array>
#include <cstdint>

#include "platform/component.h"

namespace velmora {

class spinWheelManager;

// The prize table: segment r pays kWheelPrizes[r] and comes to rest at kWheelRestAngles[r]
// degrees (12 + 30 r). The content draws segment r where the pointer finds it at that angle.
inline constexpr std::array<std::int32_t, 12> kWheelPrizes{20000, 12000, 50000, 1000, 3000, 10000,
                                                           4000,  5000,  2000,  25000, 3000, 7000};
inline constexpr std::array<float, 12> kWheelRestAngles{12, 42, 72, 102, 132, 162, 192, 222, 252, 282, 312, 342};

class spinWheel : public Component {
 public:
  Object* spinLight = nullptr;
  Object* light1 = nullptr;
  Object* wheelInsideLight = nullptr;
  Object* wheel = nullptr;
  Object* spinWheelBtn = nullptr;
  Object* spinSound = nullptr;
  Object* spinSoundEnd = nullptr;
  spinWheelManager* myScript = nullptr;

  // Full turns added to every spin, and its length.
  static constexpr float kExtraTurnDegrees = 1440;
  static constexpr double kTurnSeconds = 4;
  static constexpr double kOvershoot = 0.3;

  void onShown() override;
  void start() override;
  void spinTheWheel();
  void makePayout();

  std::int32_t randomNo() const { return randomNo_; }

 private:
  std::array<std::int32_t, 12> winArray_ = kWheelPrizes;
  std::array<float, 12> winPos_ = kWheelRestAngles;
  std::int32_t randomNo_ = 0;
  bool turning_ = false;
};

}  // namespace velmora
