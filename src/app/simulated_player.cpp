// The simulated player: taps what a player would tap in the order the screen offers it, and
// counts every credit the game pays so that the stored balance can be checked against them.
#include "app/simulated_player.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "content/scenes.h"
#include "machines/cabinet.h"
#include "machines/rule_sets.h"
#include "platform/ads.h"
#include "platform/frame_driver.h"
#include "platform/game_services.h"
#include "platform/memory_store.h"
#include "platform/notifications.h"
#include "platform/number_format.h"
#include "platform/random.h"
#include "platform/runtime.h"
#include "platform/social.h"
#include "platform/wall_clock.h"
#include "profile/profile.h"
#include "progression/level_info.h"
#include "progression/multi_game.h"
#include "progression/spin_wheel.h"
#include "progression/spin_wheel_manager.h"
#include "shell/session_clock.h"

namespace velmora {

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr std::int64_t kStartUtc = 1767225600;  // 2026-01-01T00:00:00Z: the run does not depend on the day
// A game that goes this long in game time without a spin starting has stalled.
constexpr double kStallSeconds = 600;
// The wheel popup counts its prize up in ten steps of 0.05 s.
constexpr double kPopupCount = 0.5 - 1e-6;

bool receives(Object* o) {
  return o && o->hasButton() && o->button().interactable && o->shownInHierarchy() && !o->destroyPending();
}

class SimulatedPlayer {
 public:
  SimulatedPlayer(const FullGameOptions& options, std::shared_ptr<MemoryStore> store)
      : options_(options), bet_(options.sim.bet), store_(std::move(store)) {
    clock_ = std::make_shared<SettableWallClock>(kStartUtc, 0);
    runtime_ = std::make_unique<Runtime>(RuntimeParts{store_, std::make_shared<SeededRandom>(options.sim.seed), clock_,
                                                      std::make_shared<SilentAudio>()});
    Runtime& rt = *runtime_;
    AdNetwork::install(rt, AdAnswerMode::Fill);
    GameServices::install(rt, LocalLeaderboard::inMemory());
    rt.provide(std::make_shared<Social>());
    provideNotifications(rt, NotificationService::inMemory());
    registerScenes(rt);
    driver_ = std::make_unique<FrameDriver>(rt, kFrame, clock_.get());
    driver_->setSkipIdle(options.skipIdleFrames);
    // Nothing in a machine scene reads the wall clock to the nanosecond.
    driver_->setCoarseWallClock(true);
  }

  SimTotals play(const std::function<void(std::int64_t)>& progress) {
    Runtime& rt = *runtime_;
    profile::applyFirstRunDefaults(*store_);
    store_->setInt(profile::kBalance, options_.sim.startBalance);
    startBalance_ = options_.sim.startBalance;
    rt.loadSceneNow("machine" + std::to_string(options_.sim.machine));
    advance();
    findObjects();
    chooseBet();

    const std::int64_t spins = options_.sim.spins;
    double lastStart = rt.gameTime();
    while (!done_) {
      act();
      if (done_) break;
      advance();
      const std::int64_t before = started_;
      observe();
      if (started_ != before) {
        lastStart = rt.gameTime();
        if (progress && (started_ & 1023) == 0) progress(started_);
      }
      if (rt.gameTime() - lastStart > kStallSeconds)
        throw std::runtime_error("the game stopped spinning after spin " + std::to_string(started_) + " of " +
                                 std::to_string(spins) + " (" + stateText() + ")");
    }
    finishSpin();
    checkLedger();
    if (progress) progress(started_);
    return totals_;
  }

 private:
  void advance() { driver_->step(); }

  void findObjects() {
    Scene& scene = *runtime_->scene();
    Object* machine = scene.find("machine");
    cab_ = machine ? machine->getComponent<cabinet>() : nullptr;
    if (!cab_) throw std::runtime_error("the machine scene has no cabinet");
    levelInfo_ = cab_->levelInfoRef ? cab_->levelInfoRef->getComponent<levelInfo>() : nullptr;
    wheelBtn_ = scene.find("spinWheelBtn");
    collectPrize_ = scene.find("removeSpinPop");
    Object* manager = scene.find("spinWheelManager");
    wheelManager_ = manager ? manager->getComponent<spinWheelManager>() : nullptr;
    wheel_ = cab_->spinWheelGame ? cab_->spinWheelGame->getComponent<spinWheel>() : nullptr;
    Object* clock = scene.find("sessionClock");
    sessionLine_ = clock ? clock->getComponent<sessionClock>() : nullptr;
    if (!levelInfo_ || !wheel_ || !wheelBtn_ || !collectPrize_ || !wheelManager_ || !cab_->spinBtn || !cab_->spinStopButton ||
        !cab_->spinWheelPop)
      throw std::runtime_error("the machine scene lacks a part the simulated player uses");
  }

  void chooseBet() {
    // BET ONE steps up through the bets the balance covers, as a player picks one.
    for (int taps = 0; cab_->betAmount != bet_ && taps < 12; ++taps) {
      runtime_->queueTap(*cab_->betOneBtn);
      advance();
    }
    if (cab_->betAmount != bet_)
      throw std::invalid_argument("a start balance of " + std::to_string(startBalance_) + " does not cover a bet of " +
                                  std::to_string(bet_));
  }

  std::int32_t balance() { return store_->getInt(profile::kBalance); }

  void apply(std::int64_t change) {
    if (change == 0) return;
    store_->setInt(profile::kBalance, saturateToInt32(static_cast<std::int64_t>(balance()) + change));
  }

  void observe() {
    const bool turning = cab_->reelsTurning();
    const bool counting = cab_->countPending();
    if (turning && !wasTurning_) onSpinStart();
    if (counting && !wasCounting_) onScoring();
    wasTurning_ = turning;
    wasCounting_ = counting;
  }

  void onSpinStart() {
    finishSpin();
    if (cab_->betAmount != bet_)
      throw std::runtime_error("the cabinet changed the bet to " + std::to_string(cab_->betAmount));
    ++started_;
    ++totals_.spins;
    totals_.bets += cab_->betAmount;
    spinOpen_ = true;
    pay_ = 0;
  }

  // The cabinet has just scored: the win its count pays, as the spin model settled it.
  void onScoring() {
    const SpinWin& scored = cab_->lastWin();
    const std::int64_t win = scored.win;
    if (scored.usesMultiplier()) ++totals_.boxedSpins;
    totals_.wins += win;
    if (win > 0) ++totals_.hits;
    if (scored.outcome.wheel) {
      ++totals_.wheels;
      wheelOpen_ = true;
      wheelSpun_ = false;
    }
    pay_ += win;
    // The next spin starts in the same step as this win lands when auto spin goes on: settle
    // the balance it will find now. Otherwise the check runs before the player's next press;
    // only a large win is banked now, before it lands.
    const std::int64_t after = static_cast<std::int64_t>(balance()) + win;
    if (cab_->autoSpin && !boxGameDue(cab_->totalSpin))
      apply(Bankroll::adjust(after, bet_, totals_));
    else if (win > 0)
      apply(Bankroll::bank(after, totals_));
  }

  void finishSpin() {
    if (!spinOpen_) return;
    spinOpen_ = false;
    if (pay_ <= 0) return;
    totals_.sumSquares += static_cast<unsigned __int128>(pay_) * static_cast<unsigned __int128>(pay_);
    totals_.biggestPay = std::max(totals_.biggestPay, pay_);
  }

  static bool startedCopy(Object& root) {
    for (const auto& c : root.components())
      if (!c->started()) return false;
    return true;
  }

  void tap(Object& o) {
    runtime_->queueTap(o);
  }

  // One input at most per frame, in the order a player deals with what the screen shows.
  void act() {
    Runtime& rt = *runtime_;
    const std::int64_t spins = options_.sim.spins;
    if (pressing_) {
      // The long press holds until auto spin has started; then the finger comes up.
      if (cab_->autoSpin) {
        rt.queuePointerUp(*cab_->spinBtn);
        pressing_ = false;
      }
      return;
    }
    if (started_ >= spins && cab_->autoSpin) {
      if (receives(cab_->spinStopButton)) tap(*cab_->spinStopButton);
      return;
    }
    // A player taps only what has been drawn: a copy once it has started.
    if (Object* pop = levelInfo_->lastLevelUpPop(); pop && !pop->destroyPending() && startedCopy(*pop)) {
      Object* collect = pop->findChild("collectWin");
      if (receives(collect)) {
        const std::int64_t reward = std::int64_t{store_->getInt(profile::kLevelNumber)} * 100;
        ++totals_.levelUps;
        totals_.levelRewards += reward;
        tap(*collect);
        return;
      }
    }
    if (wheelOpen_) {
      if (!wheelSpun_) {
        if (wheel_->started() && receives(wheelBtn_)) {
          tap(*wheelBtn_);
          wheelSpun_ = true;
          popupSeenAt_.reset();
        }
        return;
      }
      Object* pop = cab_->spinWheelPop;
      const std::int32_t prize = wheelManager_->spinBonus();
      if (pop->shownSelf() && !popupSeenAt_) popupSeenAt_ = runtime_->gameTime();
      // The player collects once the popup has counted up to the prize (its count takes ten
      // steps of 0.05 s; an earlier prize of the same amount may still be showing before).
      if (popupSeenAt_ && runtime_->gameTime() >= *popupSeenAt_ + kPopupCount && wheelManager_->spinWin &&
          wheelManager_->spinWin->text().value == formatN0(std::int64_t{prize}) && receives(collectPrize_)) {
        totals_.wheelPrizes += prize;
        pay_ += prize;
        prizeLandsAt_ = static_cast<std::int64_t>(balance()) + prize;
        prizeLanding_ = true;
        wheelOpen_ = false;
        tap(*collectPrize_);
        return;
      }
    }
    const bool idle = !cab_->reelsTurning() && !cab_->countPending() && !cab_->autoSpin;
    if (!idle) return;
    // The box game opens as the count that sets the cabinet's spin counter back to 0 ends, and
    // is closed before the next spin: only then is it looked for among the cabinet's children.
    if (Object* box = cab_->totalSpin == 0 ? cab_->object().findChild("multiGame") : nullptr; box && started_ < spins) {
      auto* game = box->getComponent<multiGame>();
      if (!game || !game->started()) return;
      if (game->miniGamePop && game->miniGamePop->shownSelf()) {
        if (Object* first = game->miniGamePop->findChild("openBox"); receives(first)) {
          ++totals_.boxGames;
          tap(*first);
        }
      } else if (Object* close = game->miniGameWinPop ? game->miniGameWinPop->findChild("closeMiniGame") : nullptr;
                 receives(close)) {
        tap(*close);
      }
      return;
    }
    if (prizeLanding_) {
      // The prize's count ends on the balance before the next spin is pressed.
      if (balance() < prizeLandsAt_) return;
      prizeLanding_ = false;
    }
    if (wheelOpen_ || cab_->spinWheelActive) return;
    if (started_ < spins) {
      if (!receives(cab_->spinBtn)) return;
      apply(Bankroll::adjust(balance(), bet_, totals_));
      rt.queuePointerDown(*cab_->spinBtn);
      pressing_ = true;
      return;
    }
    // Done once the scene has settled: nothing runs but the session line's once-a-second tick.
    const SequenceScheduler& seqs = runtime_->scene()->sequences();
    if (seqs.liveCount() == (sessionLine_ ? seqs.liveCountOwnedBy(sessionLine_) : 0)) done_ = true;
  }

  std::string stateText() {
    Object* box = cab_->object().findChild("multiGame");
    auto flag = [](const char* name, bool on) { return std::string(on ? " " : " !") + name; };
    return flag("autoSpin", cab_->autoSpin) + flag("reelsTurning", cab_->reelsTurning()) +
           flag("countPending", cab_->countPending()) + flag("spinButton", receives(cab_->spinBtn)) +
           flag("wheelActive", cab_->spinWheelActive) + flag("wheelOpen", wheelOpen_) + flag("prizeLanding", prizeLanding_) +
           flag("pressing", pressing_) + flag("boxGame", box != nullptr) +
           flag("levelUpPopup", levelInfo_->lastLevelUpPop() != nullptr);
  }

  // Every credit the store received is one the simulator counted.
  void checkLedger() {
    const SimTotals& t = totals_;
    const std::int64_t expected = startBalance_ - t.bets + t.wins + t.wheelPrizes + t.levelRewards + t.refillCredits +
                                  t.topUpCredits - t.banked;
    if (balance() != expected)
      throw std::runtime_error("the stored balance is " + std::to_string(balance()) + " but the counted amounts give " +
                               std::to_string(expected));
  }

  FullGameOptions options_;
  std::int32_t bet_;
  const sessionClock* sessionLine_ = nullptr;
  std::shared_ptr<MemoryStore> store_;
  std::shared_ptr<SettableWallClock> clock_;
  std::unique_ptr<Runtime> runtime_;
  std::unique_ptr<FrameDriver> driver_;
  cabinet* cab_ = nullptr;
  levelInfo* levelInfo_ = nullptr;
  spinWheelManager* wheelManager_ = nullptr;
  spinWheel* wheel_ = nullptr;
  Object* wheelBtn_ = nullptr;
  Object* collectPrize_ = nullptr;

  SimTotals totals_;
  std::int64_t startBalance_ = 0;
  std::int64_t started_ = 0;
  bool wasTurning_ = false;
  bool wasCounting_ = false;
  bool spinOpen_ = false;
  std::int64_t pay_ = 0;
  bool pressing_ = false;
  bool wheelOpen_ = false;
  bool wheelSpun_ = false;
  std::optional<double> popupSeenAt_;
  bool prizeLanding_ = false;
  std::int64_t prizeLandsAt_ = 0;
  bool done_ = false;
};

SimTotals playOn(const FullGameOptions& options, std::shared_ptr<MemoryStore> store,
                 const std::function<void(std::int64_t)>& progress) {
  const SimOptions& o = options.sim;
  if (o.machine < 1 || o.machine > kMachineCount) throw std::invalid_argument("no machine " + std::to_string(o.machine));
  if (o.spins < 0) throw std::invalid_argument("a negative spin count");
  if (betIndex(o.bet) < 0) throw std::invalid_argument("a bet of " + std::to_string(o.bet) + " is not one of the cabinet's bets");
  SimulatedPlayer player(options, std::move(store));
  return player.play(progress);
}

}  // namespace

SimTotals runFullGame(const FullGameOptions& options, const std::function<void(std::int64_t)>& progress) {
  return playOn(options, std::make_shared<MemoryStore>(), progress);
}

SimTotals runFullGame(const FullGameOptions& options, std::shared_ptr<MemoryStore> store) {
  return playOn(options, std::move(store), {});
}

}  // namespace velmora
