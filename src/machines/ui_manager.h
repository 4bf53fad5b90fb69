// The machine scene's holder of widget references, filled in by the scene content.
#pragma once

#include <array>

#include "platform/component.h"

namespace velmora {

class adManager;

// No behaviour of its own: the cabinet, the level-up reward and the wheel read these.
class uiManager : public Component {
 public:
  Object* betText = nullptr;
  Object* creditText = nullptr;
  Object* winText = nullptr;
  std::array<Object*, 3> reel{};
  std::array<Object*, 3> jackpotLight{};
  Object* fastSpinLight = nullptr;
  Object* spinBtn = nullptr;
  Object* betMaxBtn = nullptr;
  Object* betOneBtn = nullptr;
  std::array<Object*, 3> animSymbol{};
  Object* levelInfo = nullptr;
  Object* spinWheelGame = nullptr;
  Object* spinWheelPop = nullptr;
  Object* spinStopButton = nullptr;
  Prefab menu;  // the stored settings popup
  adManager* adManagerRef = nullptr;
  Object* timerObj = nullptr;
  Object* soundManager = nullptr;  // the object that carries the scene's soundManager
  Prefab multiGame;                // the stored box-pick game
  Object* multiValText = nullptr;
};

}  // namespace velmora
