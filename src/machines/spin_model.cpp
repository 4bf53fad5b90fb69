// The spin model: the bet ladder, the stop schedule with its draws, the fast spin, the nudge and
// the win.
#include "machines/spin_model.h"

#include <algorithm>
#include <cassert>

#include "machines/nudge.h"

namespace velmora {

namespace bets {

// From 1000 (index 6) a balance of 9999 does not cover 10000, so the bet wraps to index 0. That
// index is returned even when the balance is below 3; stake() handles that case.
int up(int index, std::int32_t balance) {
  const int last = static_cast<int>(kBetSizes.size()) - 1;
  if (index < last && balance >= kBetSizes[static_cast<std::size_t>(index + 1)]) return index + 1;
  return 0;
}

int max(int index, std::int32_t balance) {
  // The sizes ascend, so the last one that fits is the largest: a balance of 600 ends at index 5,
  // which is 500.
  for (std::size_t i = 0; i < kBetSizes.size(); ++i)
    if (kBetSizes[i] <= balance) index = static_cast<int>(i);
  return index;
}

int down(int index) { return index > 0 ? index - 1 : index; }

int indexOf(std::int32_t bet) {
  const auto it = std::find(kBetSizes.begin(), kBetSizes.end(), bet);
  return it == kBetSizes.end() ? -1 : static_cast<int>(it - kBetSizes.begin());
}

// A balance of 40 at index 3 (100) is lowered to index 1 (10). With a balance of 2, max() leaves
// the index alone, so the second comparison still fails and the stake comes back both lowered and
// refused.
Stake stake(int index, std::int32_t balance) {
  Stake s;
  s.index = index;
  s.lowered = balance < kBetSizes[static_cast<std::size_t>(index)];
  if (s.lowered) s.index = max(index, balance);
  s.refused = balance < kBetSizes[static_cast<std::size_t>(s.index)];
  return s;
}

}  // namespace bets

SpinWin winOf(const Outcome& outcome, std::int32_t bet, bool doubled, std::int32_t pendingMultiplier) {
  SpinWin w;
  w.outcome = outcome;
  w.doubled = doubled;
  // A pending value of 1 or less is recorded as 1, so usesMultiplier() is false exactly when
  // winAmount applies no multiplier.
  w.multiplier = pendingMultiplier > 1 ? pendingMultiplier : 1;
  w.win = winAmount(w.outcome.wheel ? 0 : w.outcome.multiple, bet, doubled, pendingMultiplier);
  return w;
}

namespace {
// Bits 0 to 2 of a stop's flags are the jackpot bits of the three reels, so the fast spin's bits
// start at 3.
constexpr std::uint8_t kFastSpinReel1 = 1u << 3;
constexpr std::uint8_t kFastSpinReel2 = 1u << 4;
}  // namespace

// Keeps a pointer to the rule set, which must outlive the model. A negative stop count is raised
// to 0 before the cast, which would otherwise turn it into a huge size.
SpinModel::SpinModel(const RuleSet& rules) : rules_(&rules) {
  stopFlags_.resize(static_cast<std::size_t>(std::max(rules.stopCount, 0)));
  for (HalfId id = 0; id < rules.stopCount; ++id) {
    std::uint8_t& f = stopFlags_[static_cast<std::size_t>(id)];
    for (int r = 0; r < kReels; ++r)
      if (isJackpotStop(rules, r, id)) f = static_cast<std::uint8_t>(f | (1u << r));
    if (isFastSpinStop(rules, 0, id)) f |= kFastSpinReel1;
    if (isFastSpinStop(rules, 1, id)) f |= kFastSpinReel2;
  }
}

bool SpinModel::jackpotAt(int reel, HalfId stop) const {
  if (stop < 0 || stop >= rules_->stopCount) return isJackpotStop(*rules_, reel, stop);  // its error
  return (stopFlags_[static_cast<std::size_t>(stop)] >> reel & 1u) != 0;
}

bool SpinModel::fastSpinAt(HalfId id1, HalfId id2) const {
  const auto stop = [this](HalfId id) { return id >= 0 && id < rules_->stopCount; };
  if (!stop(id1) || !stop(id2)) return fastSpinDue(*rules_, id1, id2);  // its error
  return (stopFlags_[static_cast<std::size_t>(id1)] & kFastSpinReel1) != 0 &&
         (stopFlags_[static_cast<std::size_t>(id2)] & kFastSpinReel2) != 0;
}

void SpinModel::begin(SpinDraws& draws) {
  // The spin button stays off from a spin's start to the end of its count.
  assert(!running() && "one spin at a time");
  // Both draws advance the random stream, so leaving one out or moving it would shift every stop
  // drawn after it.
  odds_ = draws.draw(kOddsRange);
  symbolOdd_ = draws.draw(kOddsRange);
  fastSpin_ = false;
  step_ = Step::Reel1;
  wait_ = spin_timing::kFirstStop;
}

double SpinModel::nextWait() const {
  assert(running() && "no spin under way");
  return wait_;
}

// Plays one step, then sets step_ and wait_ for the one after. The returned reference is to
// event_, which the following call overwrites, so a caller that needs an event for longer must
// copy it.
const SpinEvent& SpinModel::next(SpinDraws& draws) {
  assert(running() && "no spin under way");
  SpinEvent& e = event_;
  e = SpinEvent{};
  // Copied before the switch replaces wait_ with the delay of the following event.
  e.wait = wait_;
  switch (step_) {
    case Step::Idle:
      break;
    case Step::Reel1:
    case Step::Reel2: {
      const int reel = step_ == Step::Reel1 ? 0 : 1;
      const HalfId stop = drawStop(draws);
      ids_[static_cast<std::size_t>(reel)] = stop;
      e.kind = SpinEvent::Kind::ReelStopped;
      e.reel = reel;
      e.stop = stop;
      e.jackpot = jackpotAt(reel, stop);
      if (reel == 1) {
        // Decided once both ids are known, and kept in fastSpin_ for the Reel3 step to act on.
        fastSpin_ = fastSpinAt(ids_[0], ids_[1]);
        e.fastSpinDue = fastSpin_;
      }
      step_ = reel == 0 ? Step::Reel2 : Step::Reel3;
      wait_ = spin_timing::kNextStop;
      break;
    }
    case Step::Reel3:
    case Step::FastReel3: {
      // The first stop of a fast spin is drawn and shown, then discarded: the reel spins again.
      const HalfId stop = drawStop(draws);
      e.reel = 2;
      e.stop = stop;
      // This stop goes into the event but not into ids_, so neither the nudge nor the scoring sees
      // it. The FastReel3 step then draws again and takes the path below.
      if (step_ == Step::Reel3 && fastSpin_) {
        e.kind = SpinEvent::Kind::FastSpinBegun;
        fastSpin_ = false;
        step_ = Step::FastReel3;
        wait_ = spin_timing::kFastSpin;
        break;
      }
      ids_[2] = stop;
      e.kind = SpinEvent::Kind::ReelStopped;
      // Read before afterThirdStop() moves step_ on.
      e.afterFastSpin = step_ == Step::FastReel3;
      e.jackpot = jackpotAt(2, stop);
      afterThirdStop();
      break;
    }
    case Step::Nudge: {
      e.kind = SpinEvent::Kind::Nudged;
      // The delay grows only for reels that move. If all three do, they start at 0, 0.5 and 1 s
      // and scoring follows after 1.2 s; if only reel 3 does, it starts at 0 and scoring follows
      // after 0.2 s.
      float delay = 0;
      for (int i = 0; i < 3; ++i) {
        const auto move = nudgeFor(ids_[static_cast<std::size_t>(i)]);
        if (!move) continue;
        // Moves are packed from the front, so an entry's place in the array is not its reel; read
        // its reel field.
        e.nudges[static_cast<std::size_t>(e.nudgeCount++)] = {i, move->moveY, move->to, delay};
        ids_[static_cast<std::size_t>(i)] = move->to;
        // A nudge of reel 3 does not hold the scoring back.
        if (i < 2) delay += spin_timing::kNudgeStep;
      }
      step_ = Step::Score;
      wait_ = double{delay} + spin_timing::kNudgeSettle;
      break;
    }
    case Step::Score:
      e.kind = SpinEvent::Kind::Scored;
      e.ids = ids_;
      // Idle is set before the event is returned, so running() is already false when the presenter
      // handles the win, and begin() may be called again.
      step_ = Step::Idle;
      wait_ = 0;
      break;
  }
  return e;
}

void SpinModel::afterThirdStop() {
  switch (rules_->thirdStop) {
    case ThirdStopFollowUp::Nudge:
      step_ = Step::Nudge;
      wait_ = spin_timing::kNudgeDecision;
      return;
    case ThirdStopFollowUp::ScoreNow:
      step_ = Step::Score;
      wait_ = 0;
      return;
    case ThirdStopFollowUp::ScoreAfterWait:
      step_ = Step::Score;
      wait_ = rules_->scoreWaitSeconds;
      return;
  }
}

std::vector<RandomSource::Range> SpinModel::drawsAhead(std::optional<std::int32_t> firstStop,
                                                       std::optional<std::int32_t> secondStop) const {
  const std::int32_t stops = rules_->stopCount;
  std::vector<RandomSource::Range> draws{{0, kOddsRange}, {0, kOddsRange}, {0, stops}, {0, stops}, {0, stops}};
  const auto valid = [stops](std::optional<std::int32_t> s) { return s && *s >= 0 && *s < stops; };
  // Forced values are range-checked before fastSpinDue sees them. With either one absent or out of
  // range, the list stays at five draws, even though the spin itself may turn out to need a sixth.
  if (valid(firstStop) && valid(secondStop) && fastSpinDue(*rules_, *firstStop, *secondStop)) draws.push_back({0, stops});
  return draws;
}

}  // namespace velmora
