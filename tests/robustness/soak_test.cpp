// Soak: long automatic play across the eight machines with every feature, checking credits and leaks as it goes.
//
// A player program drives the real scenes headless, frame by frame: bets up and down, single
// spins and auto-spin runs, the bonus wheel spun and its prize collected, box games opened and
// closed, level-up popups collected, the hourly bonus collected in the lobby, trips to the lobby
// and into another machine (the highest one unlocked when the next is still locked), and a new
// launch (the start-up refill) whenever the balance cannot cover the smallest bet.
//
// Bookkeeping apart from the game: every bet is taken off when its spin starts; every spin's
// win is worked out from the stopped reels with the scoring rules (doubled while the double-win
// timer shows, multiplied by a pending box multiplier) and added when the cabinet's count ends;
// wheel prizes come from the prize table by the drawn segment, level-up rewards are 100 per
// level reached, the hourly bonus 5,000, and the refill sets 50,000. Credits stop at INT32_MAX
// as the store's do. After every spin's count (auto spin included) the stored balance must equal
// the books, and the meter must show it once the cabinet rests.
//
// Leaks: the numbers of live objects, running tweens and live step sequences must come back to
// the scene's baseline (taken at its first visit, once it has settled) after every spin at rest
// and after every scene change. The bonus wheel's endless lights start at its first showing and
// run for the rest of the scene; they are counted apart.
//
// VELMORA_SOAK_SPINS (default 3000) sets the number of spins, VELMORA_SOAK_SEED the seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <map>
#include <random>
#include <sstream>

#include "machines/rule_sets.h"
#include "machines/scoring.h"
#include "platform/number_format.h"
#include "progression/spin_wheel.h"
#include "robust_world.h"

namespace velmora::robust {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kSmallestBet = 3;

long envNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  return end && *end == '\0' && n > 0 ? n : fallback;
}

struct Counts {
  std::uint64_t objects = 0;
  std::size_t tweens = 0;
  std::size_t sequences = 0;
  bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Counts& c) {
  return os << c.objects << " objects, " << c.tweens << " tweens, " << c.sequences << " sequences";
}

struct Figures {
  long players = 0, spins = 0, autoSpinRuns = 0, autoSpins = 0, wheels = 0, boxGames = 0, levelUps = 0, refills = 0,
       hourlyBonuses = 0, sceneChanges = 0, boundedCredits = 0, refused = 0;
  std::array<long, 8> spinsPerMachine{};
};

class Soak {
 public:
  explicit Soak(std::uint64_t seed) : rng_(seed) {}

  void run(long spins) {
    while (figures_.spins < spins && failures_.size() < 20) {
      if (figures_.spins >= nextPlayerAt_) newPlayer();
      if (!inMachine()) enterNextMachine();
      const long leaveAfter = figures_.spins + 15 + static_cast<long>(rng_() % 45);
      while (inMachine() && figures_.spins < std::min(spins, leaveAfter) && failures_.size() < 20) playOnce();
      if (inMachine()) leaveToLobby();
    }
  }

  const Figures& figures() const { return figures_; }
  // A new install every so many spins: balances and levels start over.
  static constexpr long kSpinsPerPlayer = 5000;
  const std::vector<std::string>& failures() const { return failures_; }

 private:
  void newPlayer() {
    w_.reset();  // the old game ends first: the live-object counts are global
    store_ = std::make_shared<MemoryStore>();
    w_ = std::make_unique<World>(store_, rng_());
    w_->rt().log().setCapture(false);  // a million spins of log lines are not kept
    watched_ = nullptr;
    owedRewards_.clear();
    lastLevel_ = 0;
    nextPlayerAt_ = figures_.spins + kSpinsPerPlayer;
    ++figures_.players;
    relaunch(false);
  }

  // --- frames and observation ----------------------------------------------------------------
  void frame() {
    w_->frame();
    observe();
  }
  bool runUntil(const std::function<bool()>& pred, double limit) {
    const long long n = static_cast<long long>(limit / w_->frameSeconds + 0.5);
    for (long long i = 0; i < n; ++i) {
      if (pred()) return true;
      frame();
    }
    return pred();
  }
  void wait(double seconds) {
    runUntil([] { return false; }, seconds);
  }
  void tap(Object& o) {
    w_->rt().queueTap(o);
    frame();
  }
  void fail(const std::string& what) {
    std::ostringstream s;
    s << "spin " << figures_.spins << " in " << (w_->rt().scene() ? w_->sceneName() : "?") << ": " << what;
    failures_.push_back(s.str());
  }

  cabinet* cab() {
    Object* m = w_->tryFind("machine");
    return m ? m->getComponent<cabinet>() : nullptr;
  }
  bool inMachine() { return w_->rt().scene() && w_->sceneName().rfind("machine", 0) == 0; }
  std::int64_t stored() { return store_->getInt(profile::kBalance); }

  // Called after every frame: the books follow the cabinet's spin, scoring and count.
  void observe() {
    cabinet* c = inMachine() ? cab() : nullptr;
    if (c != watched_) {
      watched_ = c;
      wasTurning_ = wasPending_ = false;
    }
    const std::int32_t level = store_->getInt(profile::kLevelNumber);
    for (std::int32_t l = lastLevel_ + 1; l <= level && lastLevel_ >= 1; ++l) {
      owedRewards_.push_back(saturateToInt32(std::int64_t{l} * 100));
      ++figures_.levelUps;
    }
    lastLevel_ = level;
    if (!c) return;
    const bool turning = c->reelsTurning(), pending = c->countPending();
    // In auto spin one frame ends a count and starts the next spin: credit first, then debit.
    if (wasPending_ && !pending) {
      books_ = std::min(kMax, books_ + spinWin_);
      if (spinWin_ > 0 && books_ == kMax) ++figures_.boundedCredits;
      countsEnded_ = true;
    }
    if (turning && !wasTurning_) {
      spinBet_ = c->betAmount;
      books_ -= spinBet_;
      spinMultiplier_ = store_->getInt(profile::kMultiBoxVal);
      ++figures_.spins;
      ++figures_.spinsPerMachine[static_cast<std::size_t>(c->machine() - 1)];
      if (c->autoSpin) ++figures_.autoSpins;
    }
    if (pending && !wasPending_) {
      const Outcome o = score(c->rules(), c->reel1Id, c->reel2Id, c->reel3Id);
      const bool doubled = c->timerObj && c->timerObj->shownSelf();
      spinWin_ = winAmount(o.wheel ? 0 : o.multiple, spinBet_, doubled, spinMultiplier_);
      if (o.wheel) ++figures_.wheels;
    }
    if (countsEnded_) {
      countsEnded_ = false;
      if (stored() != books_) {
        fail("stored balance " + std::to_string(stored()) + " but the books say " + std::to_string(books_));
        books_ = stored();  // one report per fault, not one per spin after it
      }
    }
    wasTurning_ = turning;
    wasPending_ = pending;
  }

  // --- leak checks -----------------------------------------------------------------------------
  // The wheel's endless lights, which run from its first showing to the scene's end.
  std::size_t wheelLightTweens() {
    Object* game = w_->tryFind("spinWheelGame");
    spinWheel* wheel = game ? game->getComponent<spinWheel>() : nullptr;
    if (!wheel) return 0;
    std::size_t n = 0;
    for (Object* light : {wheel->spinLight, wheel->light1, wheel->wheelInsideLight})
      if (light) n += w_->scene().tweens().countForTarget(*light);
    return n;
  }
  Counts counts() {
    return {Object::liveCount(), w_->scene().tweens().activeCount() - wheelLightTweens(),
            w_->scene().sequences().liveCount()};
  }
  // Waits for the scene's counts to come back to its baseline; the first visit sets it.
  void settle(const std::string& when) {
    std::string scene = w_->sceneName();
    // The lobby runs a countdown sequence while the hourly bonus is locked.
    if (scene == kLobbyScene) {
      Object* offered = w_->tryFind("collectAfter");
      scene += offered && offered->shownSelf() ? " (bonus offered)" : " (bonus locked)";
    }
    auto it = baselines_.find(scene);
    if (it == baselines_.end()) {
      wait(3);  // banners, first level bar, anything a fresh scene starts
      baselines_[scene] = counts();
      return;
    }
    const Counts& want = it->second;
    if (!runUntil([&] { return counts() == want; }, 8)) {
      std::ostringstream s;
      s << when << ": " << counts() << " where the scene's baseline is " << want;
      fail(s.str());
      baselines_[scene] = counts();
    }
  }
  void expectMeter() {
    Object* meter = w_->tryFind("creditText");
    if (meter && meter->text().value != formatN0(stored()))
      fail("the meter shows " + meter->text().value + " with " + std::to_string(stored()) + " stored");
    if (stored() != books_) {
      fail("at rest the store holds " + std::to_string(stored()) + " but the books say " + std::to_string(books_));
      books_ = stored();
    }
  }

  // --- the player -------------------------------------------------------------------------------
  void relaunch(bool refill) {
    w_->rt().loadSceneNow(std::string(kStartScene));
    watched_ = nullptr;
    frame();
    if (!runUntil([&] { return w_->sceneName() == kLobbyScene; }, 10)) fail("the start-up scene never opened the lobby");
    frame();
    ++figures_.sceneChanges;
    lastLevel_ = store_->getInt(profile::kLevelNumber);
    books_ = stored();  // 50,000 when it was 0 or less; the books start from what a launch leaves
    if (refill) ++figures_.refills;
    lobbyVisit();
  }

  void lobbyVisit() {
    settle("arriving in the lobby");
    // Now and then an hour passes: the bonus is offered again.
    if (rng_() % 3 == 0) w_->clock->advance(3601);
    frame();
    Object* collect = w_->tryFind("collectBonus");
    if (collect && collect->shownInHierarchy()) {
      tap(*collect);
      books_ = std::min(kMax, books_ + 5000);
      ++figures_.hourlyBonuses;
      wait(1.5);
      if (stored() != books_) fail("after the hourly bonus the store holds " + std::to_string(stored()));
      books_ = stored();
      settle("after the hourly bonus");
    }
  }

  void enterNextMachine() {
    const int wanted = nextMachine_;
    nextMachine_ = nextMachine_ % 8 + 1;
    for (int m = wanted; m >= 1; --m) {
      if (w_->enterMachine(m)) {
        watched_ = nullptr;
        ++figures_.sceneChanges;
        settle("arriving in machine" + std::to_string(m));
        expectMeter();
        return;
      }
    }
    fail("no machine could be entered from the lobby");
  }

  void leaveToLobby() {
    // The back key is ignored until the banner request has been answered: press it again.
    bool left = false;
    for (int press = 0; press < 5 && !left; ++press) {
      w_->rt().queueBackKey();
      frame();
      left = runUntil([&] { return w_->sceneName() == kLobbyScene; }, 1);
    }
    if (!left) {
      fail("the back key did not lead to the lobby");
      return;
    }
    frame();
    ++figures_.sceneChanges;
    lobbyVisit();
  }

  void chooseBet(cabinet& c) {
    // Mostly the largest bet the balance covers, so that balances run out and get refilled.
    const auto r = rng_() % 10;
    if (r < 6) tap(*c.betMaxBtn);
    else if (r < 8) tap(*c.betOneBtn);
  }

  void collectLevelUps() {
    int collected = 0;
    while (Object* button = w_->tryFind("collectWin")) {
      if (!button->shownInHierarchy()) break;
      tap(*button);
      ++collected;
    }
    if (collected == 0 && owedRewards_.empty()) return;
    if (collected != static_cast<int>(owedRewards_.size()))
      fail(std::to_string(collected) + " level-up popups for " + std::to_string(owedRewards_.size()) + " levels");
    for (std::int32_t reward : owedRewards_) books_ = std::min(kMax, books_ + reward);
    owedRewards_.clear();
    wait(1.3);  // the reward counts end
  }

  void playWheel(cabinet& c) {
    Object* button = c.spinWheelGame ? c.spinWheelGame->findChild("spinWheelBtn") : nullptr;
    if (!button || !runUntil([&] { return button->shownInHierarchy() && button->button().interactable; }, 3)) {
      fail("the wheel opened without a usable spin button");
      return;
    }
    tap(*button);
    if (!runUntil([&] { return c.spinWheelPop && c.spinWheelPop->shownSelf(); }, 10)) {
      fail("the wheel's prize popup never showed");
      return;
    }
    const std::int32_t prize =
        kWheelPrizes[static_cast<std::size_t>(c.spinWheelGame->getComponent<spinWheel>()->randomNo())];
    wait(1.0);  // the popup counts up to the prize
    Object* shown = c.spinWheelPop->findChild("spinWin");
    if (shown && shown->text().value != formatN0(static_cast<std::int64_t>(prize)))
      fail("the wheel popup shows " + shown->text().value + " for a prize of " + std::to_string(prize));
    tap(*c.spinWheelPop->findChild("removeSpinPop"));
    books_ = std::min(kMax, books_ + prize);
    wait(1.3);
  }

  void playBoxGame() {
    Object* game = w_->tryFind("multiGame");
    if (!game) return;
    std::vector<Object*> boxes;
    if (Object* pop = game->findChild("miniGamePop"))
      for (const auto& b : pop->children())
        if (b->name() == "openBox") boxes.push_back(b.get());
    if (boxes.empty()) {
      fail("a box game without boxes");
      return;
    }
    // At once, in the frame the game appears, as a script's tap can.
    tap(*boxes[rng_() % boxes.size()]);
    const std::int32_t m = store_->getInt(profile::kMultiBoxVal);
    if (m < 2 || m > 19) fail("the box game stored a multiplier of " + std::to_string(m));
    wait(0.3);
    Object* close = game->findPath("miniGameWinPop/closeMiniGame");
    if (!close || !close->shownInHierarchy()) {
      fail("the box game shows no close button after a box was opened");
      return;
    }
    tap(*close);
    ++figures_.boxGames;
    wait(0.2);
  }

  // Everything a spin can leave open, then the checks at rest.
  void finishSpin(cabinet& c, const std::string& what) {
    if (!runUntil([&] { return !c.reelsTurning() && !c.countPending(); }, 20)) fail(what + " never came to rest");
    if (c.spinWheelActive) playWheel(c);
    collectLevelUps();
    playBoxGame();
    if (!runUntil([&] { return w_->machineIdle(); }, 5)) fail(what + ": the cabinet does not take a spin again");
    settle("after " + what);
    expectMeter();
  }

  void playOnce() {
    cabinet* c = cab();
    if (!c || !w_->machineIdle()) {
      fail("the machine is not at rest before a spin");
      leaveToLobby();
      return;
    }
    if (stored() < kSmallestBet) {
      broke();
      return;
    }
    chooseBet(*c);
    const long before = figures_.spins;
    if (rng_() % 25 == 0) {
      autoSpinRun(*c);
      return;
    }
    tap(*c->spinBtn);
    if (figures_.spins == before) {
      ++figures_.refused;
      fail("a spin with " + std::to_string(stored()) + " credits was refused");
      return;
    }
    finishSpin(*c, "a spin");
  }

  void autoSpinRun(cabinet& c) {
    ++figures_.autoSpinRuns;
    w_->rt().queuePointerDown(*c.spinBtn);
    frame();
    wait(1.6);
    w_->rt().queuePointerUp(*c.spinBtn);
    frame();
    // Auto spin ends by itself at a box game or the wheel; otherwise the stop button ends it.
    const long stopAt = figures_.spins + 3 + static_cast<long>(rng_() % 20);
    runUntil([&] { return !c.autoSpin || figures_.spins >= stopAt; }, 200);
    if (c.autoSpin && c.spinStopButton && c.spinStopButton->shownInHierarchy()) tap(*c.spinStopButton);
    finishSpin(c, "an auto-spin run");
  }

  void broke() {
    // Nothing covers the smallest bet: a launch refills a balance of 0 or less; 1 or 2 credits
    // wait for the hourly bonus.
    if (stored() <= 0) {
      relaunch(true);
      return;
    }
    leaveToLobby();
    w_->clock->advance(3601);
    lobbyVisit();
  }

  std::mt19937_64 rng_;
  std::shared_ptr<MemoryStore> store_;
  std::unique_ptr<World> w_;
  long nextPlayerAt_ = 0;
  Figures figures_;
  std::vector<std::string> failures_;
  std::map<std::string, Counts> baselines_;
  int nextMachine_ = 1;

  cabinet* watched_ = nullptr;
  bool wasTurning_ = false, wasPending_ = false, countsEnded_ = false;
  std::int64_t books_ = 0;
  std::int32_t spinBet_ = 0, spinMultiplier_ = 0, spinWin_ = 0, lastLevel_ = 0;
  std::vector<std::int32_t> owedRewards_;
};

TEST(Soak, AutoPlayKeepsTheBooksAndLeaksNothing) {
  const long spins = envNumber("VELMORA_SOAK_SPINS", 3000);
  const auto seed = static_cast<std::uint64_t>(envNumber("VELMORA_SOAK_SEED", 8));
  const auto t0 = std::chrono::steady_clock::now();
  Soak soak(seed);
  soak.run(spins);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const Figures& f = soak.figures();

  std::cout << "soak: " << f.players << " players, " << f.spins << " spins (" << f.autoSpins << " in " << f.autoSpinRuns << " auto-spin runs) in "
            << seconds << " s, " << static_cast<long>(static_cast<double>(f.spins) / seconds) << " spins/s; " << f.wheels
            << " wheels, " << f.boxGames << " box games, " << f.levelUps << " level-ups, " << f.hourlyBonuses
            << " hourly bonuses, " << f.refills << " refills, " << f.sceneChanges << " scene changes, "
            << f.boundedCredits << " credits bounded at INT32_MAX; spins per machine:";
  for (long n : f.spinsPerMachine) std::cout << " " << n;
  std::cout << "; seed " << seed << "\n";
  for (const auto& failure : soak.failures()) ADD_FAILURE() << failure;
  EXPECT_GE(f.spins, spins);
}

}  // namespace
}  // namespace velmora::robust
