// The rules of one spin as a plain model: bets, draws, the stop schedule, the fast spin, the
// nudge and the win, with no scene, widget or clock.
//
// A presenter (the cabinet) starts a spin with begin(), then repeatedly waits nextWait() game
// seconds and takes next(): each event says what happened to the reels at that moment, in the
// order the game shows it. Draws are taken lazily, when the event that needs them is taken, so
// the random stream is consumed in the same order and at the same frames as the events play.
// The last event of every spin is Scored; the presenter then settles the win with winOf().
//
// Everything is exact: reel positions are half ids (integers), credits 32-bit integers. The
// model allocates nothing: a spin's state is a few integers held by value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "machines/rule_set.h"
#include "machines/scoring.h"
#include "platform/random.h"

namespace velmora {

// The bet sizes of every cabinet, ascending; 1000 is followed by 10000.
inline constexpr std::array<std::int32_t, 10> kBetSizes{3, 10, 50, 100, 250, 500, 1000, 10000, 25000, 50000};
// The box-pick game is offered at the end of the count of every 25th spin.
inline constexpr int kSpinsPerBoxGame = 25;
// odds and symbolOdd are drawn in [0, 100) at each spin's start; no rule reads them.
inline constexpr std::int32_t kOddsRange = 100;

// The schedule of a spin, in game seconds.
namespace spin_timing {
inline constexpr double kFirstStop = 0.7;       // reel 1 after the spin's start
inline constexpr double kNextStop = 0.3;        // reels 2 and 3 after the reel before
inline constexpr double kFastSpin = 4;          // reel 3's second stop after the fast spin begun
inline constexpr double kNudgeDecision = 0.4;   // after reel 3: its landing has ended
inline constexpr float kNudgeStep = 0.5f;       // each nudged reel among reels 1 and 2 delays the next
inline constexpr double kNudgeSettle = 0.2;     // after the last nudge delay, the scoring
}  // namespace spin_timing

// The bet ladder, as indexes into kBetSizes.
namespace bets {
// BET ONE: one step up while the balance covers it, otherwise (and from the top) back to 3.
int up(int index, std::int32_t balance);
// MAX BET: the largest bet the balance covers; the index unchanged when none is covered.
int max(int index, std::int32_t balance);
// The keyboard's step down: the smallest bet stays.
int down(int index);
// The index of a bet, or -1 when it is none of kBetSizes.
int indexOf(std::int32_t bet);

// What a spin stakes from `balance` at the bet `index`: a balance below the bet first lowers it
// as MAX BET does; one that covers no bet at all refuses the spin (rather than go below zero).
struct Stake {
  int index = 0;
  bool lowered = false;
  bool refused = false;
};
Stake stake(int index, std::int32_t balance);
}  // namespace bets

// Whether the end of a count, with `spins` spins since the last box game, offers the next one.
inline bool boxGameDue(int spins) { return spins >= kSpinsPerBoxGame; }

// Where a spin takes its random draws: a uniform integer in [0, below).
class SpinDraws {
 public:
  virtual std::int32_t draw(std::int32_t below) = 0;

 protected:
  ~SpinDraws() = default;
};

// The draws of a spin from a runtime's random source.
class RandomSpinDraws final : public SpinDraws {
 public:
  explicit RandomSpinDraws(RandomSource& random) : random_(&random) {}
  std::int32_t draw(std::int32_t below) override { return random_->range(0, below); }

 private:
  RandomSource* random_;
};

// The draws of a spin from a runtime's random source, kept in the order taken for the spin's
// record (a spin takes at most six: odds, symbolOdd, three stops, reel 3 again).
class RecordedSpinDraws final : public SpinDraws {
 public:
  static constexpr std::size_t kMost = 8;
  // Starts a spin's list over, drawing from `random`.
  void begin(RandomSource& random) {
    random_ = &random;
    count_ = 0;
  }
  std::int32_t draw(std::int32_t below) override {
    const std::int32_t value = random_->range(0, below);
    if (count_ < kMost) values_[count_++] = value;
    return value;
  }
  std::vector<std::int32_t> values() const { return {values_.begin(), values_.begin() + static_cast<std::ptrdiff_t>(count_)}; }

 private:
  RandomSource* random_ = nullptr;
  std::array<std::int32_t, kMost> values_{};
  std::size_t count_ = 0;
};

struct SpinEvent {
  enum class Kind : std::uint8_t {
    ReelStopped,    // `reel` landed on `stop`; `jackpot` flashes its light
    FastSpinBegun,  // reel 3 drew `stop`, showed it, and spins again, faster, for 4 s
    Nudged,         // the nudge was decided: `nudges` moves (possibly none), ids changed at once
    Scored,         // the ids the scoring sees are `ids`; the spin has ended
  };
  struct Nudge {
    int reel = 0;
    int moveY = 0;     // change of the reel's local y
    HalfId to = 0;     // the reel id after the move
    float delay = 0;   // the move's start delay after the decision
  };
  Kind kind = Kind::ReelStopped;
  double wait = 0;  // game seconds after the event before (the first: after the spin's start)
  int reel = 0;
  HalfId stop = 0;
  bool jackpot = false;
  bool fastSpinDue = false;    // ReelStopped of reel 2: the third reel will spin again
  bool afterFastSpin = false;  // ReelStopped of reel 3: the stop that ends a fast spin
  std::array<Nudge, 3> nudges{};
  int nudgeCount = 0;
  HalfIds ids{};
};

// The win of a scored spin and what made it.
struct SpinWin {
  Outcome outcome;
  bool doubled = false;
  std::int32_t multiplier = 1;  // the pending box multiplier applied; 1 when none was pending
  std::int32_t win = 0;         // exact credits, bounded at INT32_MAX
  bool usesMultiplier() const { return multiplier > 1; }
};

// The win of a scored outcome: the paytable's multiple of the bet (0 when the wheel opens),
// doubled while the timer shows, times a pending multiplier above 1.
SpinWin winOf(const Outcome& outcome, std::int32_t bet, bool doubled, std::int32_t pendingMultiplier);

class SpinModel {
 public:
  explicit SpinModel(const RuleSet& rules);

  const RuleSet& rules() const { return *rules_; }

  // Starts a spin: draws odds and symbolOdd, in that order.
  void begin(SpinDraws& draws);
  // True from begin() until the Scored event has been taken.
  bool running() const { return step_ != Step::Idle; }
  // The game seconds to wait before the next event (0: at once).
  double nextWait() const;
  // Takes the next event, drawing what it needs. Only while running().
  const SpinEvent& next(SpinDraws& draws);

  std::int32_t odds() const { return odds_; }
  std::int32_t symbolOdd() const { return symbolOdd_; }
  // The reels' ids so far (stops, then the nudge).
  const HalfIds& ids() const { return ids_; }

  // The draws a spin asks for, in order, as far as the forced values tell (a fast spin adds
  // reel 3's second stop): for checking forced values before the bet is taken.
  std::vector<RandomSource::Range> drawsAhead(std::optional<std::int32_t> firstStop,
                                              std::optional<std::int32_t> secondStop) const;

 private:
  enum class Step : std::uint8_t { Idle, Reel1, Reel2, Reel3, FastReel3, Nudge, Score };
  HalfId drawStop(SpinDraws& draws) { return draws.draw(rules_->stopCount); }
  void afterThirdStop();
  // isJackpotStop and fastSpinDue, read from the flags for a stop of the machine.
  bool jackpotAt(int reel, HalfId stop) const;
  bool fastSpinAt(HalfId id1, HalfId id2) const;

  const RuleSet* rules_;
  // Every stop's flags, read once from the rule set: bit r a jackpot stop of reel r, bits 3 and
  // 4 the fast spin's stops of reels 1 and 2.
  std::vector<std::uint8_t> stopFlags_;
  Step step_ = Step::Idle;
  double wait_ = 0;
  std::int32_t odds_ = 0;
  std::int32_t symbolOdd_ = 0;
  HalfIds ids_{};
  bool fastSpin_ = false;
  SpinEvent event_;
};

}  // namespace velmora
