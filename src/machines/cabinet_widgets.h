// The widget references a cabinet takes over when its scene starts, and what it asks of the
// rest of its scene: both declared here, filled in and implemented by the scene's content (its
// uiManager), so that the machines know no other layer of the game.
#pragma once

#include <array>
#include <string>

#include "platform/component.h"

namespace velmora {

// The scene's references for the cabinet, in the order the cabinet copies them.
struct CabinetWidgets {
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
  Object* timerObj = nullptr;
  Object* soundManager = nullptr;  // the object that carries the scene's sound player
  Prefab multiGame;                // the stored box-pick game
  Object* multiValText = nullptr;
};

// The advertising controller's operations the cabinet calls, by their names.
enum class AdCall : std::uint8_t { showAdmobBanner, RequestBanner, destroyBanner, loadAdmobInter, loadInter, showInter };

// What the cabinet tells the rest of its scene.
class CabinetPorts {
 public:
  virtual void callAds(AdCall call) = 0;
  // The banner request has been answered (loaded or failed): the back key may leave.
  virtual bool bannerAnswered() const = 0;
  // A spin started with the bet at `betIndex`: its experience.
  virtual void spinStarted(int betIndex) = 0;
  // The copies the cabinet made of the stored settings popup and box-pick game, to be wired to
  // the scene's sound buttons, leaderboard and advertising.
  virtual void settingsOpened(Object& popup, Object& cabinetObject) = 0;
  virtual void boxGameOpened(Object& game) = 0;
  // The out-of-credits notice's line of when the lobby's hourly bonus can be collected.
  virtual std::string hourlyBonusLine() = 0;
  // A spin's count has ended (its win paid); true when the scene holds play here (a reminder
  // opened over the cabinet): auto spin then pauses, to go on only through resumeAutoSpin.
  virtual bool spinCycleEnded() { return false; }

 protected:
  ~CabinetPorts() = default;
};

}  // namespace velmora
