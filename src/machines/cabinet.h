// The cabinet controller of a machine scene: the presenter of the spin model.
//
// The rules of a spin (bets, draws, stops, fast spin, nudge, win) are the SpinModel's; the
// cabinet plays its events as tweens, sounds and texts, counts the win onto the meters, and runs
// the buttons, keys and popups around it. It knows the rest of its scene only through the
// references and ports of cabinet_widgets.h, which the content fills in.
//
// One implementation serves all eight machines; everything that differs is the machine's rule
// set (rule_sets.h). The classes machine1..machine8 only pick their rule set.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "machines/auto_spin_run.h"
#include "machines/cabinet_widgets.h"
#include "machines/scoring.h"
#include "machines/spin_model.h"
#include "platform/component.h"
#include "platform/sound_cues.h"
#include "profile/credit_count.h"

namespace velmora {

namespace profile {
class Wallet;
struct PlayEntry;
}
class winCelebration;
class spinHints;

class cabinet : public Component {
 public:
  explicit cabinet(int machine);
  ~cabinet() override;

  // How long SPIN is held, in real seconds, before auto spin starts.
  static constexpr double kLongPressSeconds = 1.5;

  // Filled in by the scene.
  std::vector<std::string> anim;  // symbol pictures of the win presentation, by index
  CabinetWidgets* uiMgr = nullptr;
  CabinetPorts* ports = nullptr;  // the advertising, experience, popups and hourly bonus
  Object* coinAnim = nullptr;
  // The notice that the balance covers no bet, and its text of when the lobby's hourly bonus
  // can be collected; shown from the scene's start or a refused spin until a spin is played.
  Object* outOfCredits = nullptr;
  Object* outOfCreditsWhen = nullptr;
  // The win tiers' overlay and the marks beside the meters; told of each spin's start and score.
  winCelebration* celebration = nullptr;
  spinHints* hints = nullptr;  // the SPIN hint and the long press's ring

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
  std::vector<std::int32_t> betVal{kBetSizes.begin(), kBetSizes.end()};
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
  SoundCues* soundManagerRef = nullptr;
  std::int32_t totalSpin = 0;

  void start() override;
  void update() override;
  bool updateDue() const override;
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
  // The stop schedule: waits for and plays every event of the spin model, from the first stop
  // to the scoring.
  Sequence endReel();
  void playJackpotLight(const std::string& whichReel);
  void doFastSpin(const SpinEvent& begun);
  void stopAutoSpin();
  // Auto spin paused by the scene (a reminder) goes on where it stopped, its limits' count kept.
  void resumeAutoSpin();
  bool autoSpinPaused() const { return autoSpinPaused_; }
  // Back to the lobby, as the back key leaves.
  void leaveForLobby();

  // Stops, nudge and scoring: the spin model's events, played.
  void stopSpin(const SpinEvent& stopped);
  void calculateNudge(const SpinEvent& nudged);
  void checkPayout();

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
  // The last scored spin's win, as the count pays it.
  const SpinWin& lastWin() const { return lastWin_; }

 private:
  enum class WheelPhase { None, Opened, PopupShown };
  // The wheel's prize popup has been shown, or closed after it was: the phase moves on.
  bool wheelPhaseDue() const;
  void stepBetDown();
  void checkForcedDraws();
  // Stops whatever still moves the three reels and starts their scrolls.
  void restartReels();
  // One pass of a reel's scroll from its start height, which starts the next when it ends.
  void scrollPass(Object& reelObject);
  void landReel(Object* reelName, HalfId stop);
  void play(SoundCue cue);
  profile::Wallet& wallet();
  std::int32_t balance();
  void setCredit(std::int64_t value);
  void backKey();
  void showOutOfCredits(bool shown);
  void showPendingMultiplier();
  bool popupOpen() const;
  void beginAutoSpin();
  void endOfCycle();
  profile::PlayEntry takeSpinEntry();
  PlayTotals timeAtMachine();

  int machine_;
  const RuleSet* rules_;
  StopClasses stopClasses_;  // the scoring's classes of every stop, read once
  bool reelsTurning_ = false;
  bool backHeld_ = false;
  bool spinKeyHeld_ = false;  // Space or Enter went down on SPIN: its release lets go of it
  // The exact win of the count under way, which its last step stores; what its destructor
  // pays when the scene ends first.
  bool countPending_ = false;
  std::int32_t pendingWin_ = 0;
  bool multiplierUsed_ = false;  // the count under way pays a multiplied win
  profile::Wallet* wallet_ = nullptr;
  WheelPhase wheelPhase_ = WheelPhase::None;
  // The spin's rules and its last win, read only while a spin runs or scores.
  SpinModel spin_;
  SpinWin lastWin_;
  // The record of the spin under way: its draws as taken, its row once scored.
  RecordedSpinDraws drawn_;
  SpinRecord spinRecord_;
  double timeNoted_ = 0;  // real time up to which the machine's time played is counted
  AutoSpinRun autoRun_;
  bool autoSpinPaused_ = false;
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
