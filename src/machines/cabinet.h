// The cabinet controller of a machine scene: bets, the spin cycle, scoring and the win count.
//
// One implementation serves all eight machines; everything that differs is the machine's rule
// set (rule_sets.h). The classes machine1..machine8 only pick their rule set.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"

namespace velmora {

class uiManager;
class adManager;
class soundManager;
class levelInfo;
struct RuleSet;
namespace profile {
class Wallet;
}

class cabinet : public Component {
 public:
  explicit cabinet(int machine);
  ~cabinet() override;

  // Filled in by the scene.
  std::vector<std::string> anim;  // symbol pictures of the win presentation, by index
  uiManager* uiMgr = nullptr;
  Object* coinAnim = nullptr;
  // The notice that the balance covers no bet, and its text of when the lobby's hourly bonus
  // can be collected; shown from the scene's start or a refused spin until a spin is played.
  Object* outOfCredits = nullptr;
  Object* outOfCreditsWhen = nullptr;

  // Taken over from uiMgr at start-up.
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
  Object* levelInfoRef = nullptr;  // the object that carries levelInfo
  Object* spinWheelGame = nullptr;
  Object* spinWheelPop = nullptr;
  Object* spinStopButton = nullptr;
  adManager* adManagerRef = nullptr;
  std::vector<std::int32_t> betVal{3, 10, 50, 100, 250, 500, 1000, 10000, 25000, 50000};
  std::int32_t betAmount = 3;
  std::int32_t betId = 0;
  float reelSpeed = 2300;
  float odds = 0;
  float symbolOdd = 0;
  float reel1Id = 0;
  float reel2Id = 0;
  float reel3Id = 0;
  bool fastSpin = false;
  float winAnim = 0;
  ObjectRef menuPage;
  ObjectRef paytablePage;  // the paytable screen's copy while it is open (the content opens it)
  Object* timerObj = nullptr;
  bool spinWheelActive = false;
  bool autoSpin = false;
  SequenceHandle spinCoroutine = 0;
  soundManager* soundManagerRef = nullptr;
  std::int32_t totalSpin = 0;

  void start() override;
  void update() override;
  // Keys, when no popup over the cabinet took them: the back key, Space or Enter on SPIN (STOP
  // AUTO during auto spin), the arrows on the bet, M on MAX BET.
  bool onKey(const KeyEvent& key) override;

  // Bets and buttons.
  void betOne();
  void betMax();
  void disableButton();
  void enableBtn();
  void openMenu();

  // Spin cycle.
  void spinButtonPressed();
  void spinButtonReleased();
  Sequence longPressTimer();
  void spinReel();
  void restartSpin(Object* reelName);
  Sequence endReel();
  void playJackpotLight(const std::string& whichReel);
  void doFastSpin();
  Sequence stopFastSpin();
  void stopAutoSpin();

  // Stops, nudge and scoring.
  void stopSpin(Object* reelName);
  Sequence calculateNudge();
  Sequence nudgeOver(float nudgeDelay);
  void checkPayout();
  Sequence checkPayoutAfterWait();

  // Win count and presentation.
  Sequence countWin(float amt);
  void animateReels(int id1, int id2, int id3, bool reel1Active, bool reel2Active, bool reel3Active);
  void createCoinAnim();
  Sequence closeCoinAnim();
  void activateSpinWheel();

  int machine() const { return machine_; }
  const RuleSet& rules() const { return *rules_; }
  // True from spinReel until the scoring has started the count.
  bool reelsTurning() const { return reelsTurning_; }
  bool countPending() const { return countPending_; }

 private:
  enum class WheelPhase { None, Opened, PopupShown };
  void stepBetDown();
  void checkForcedDraws();
  profile::Wallet& wallet();
  std::int32_t balance();
  void setCredit(std::int64_t value);
  void backKey();
  void showOutOfCredits(bool shown);
  bool popupOpen() const;
  void leaveForLobby();

  int machine_;
  const RuleSet* rules_;
  bool reelsTurning_ = false;
  bool backHeld_ = false;
  bool spinKeyHeld_ = false;  // Space or Enter went down on SPIN: its release lets go of it
  // The exact win of the count under way, which its last step stores.
  bool countPending_ = false;
  std::int32_t pendingWin_ = 0;
  bool multiplierUsed_ = false;  // the count under way pays a multiplied win
  profile::Wallet* wallet_ = nullptr;
  WheelPhase wheelPhase_ = WheelPhase::None;
};

// The eight named cabinets.
#define VELMORA_CABINET(n)            \
  class machine##n : public cabinet { \
   public:                            \
    machine##n() : cabinet(n) {}      \
  };
VELMORA_CABINET(1)
VELMORA_CABINET(2)
VELMORA_CABINET(3)
VELMORA_CABINET(4)
VELMORA_CABINET(5)
VELMORA_CABINET(6)
VELMORA_CABINET(7)
VELMORA_CABINET(8)
#undef VELMORA_CABINET

}  // namespace velmora
