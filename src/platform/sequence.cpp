// The step-sequence scheduler: starts, suspends, resumes and stops coroutines.
#include "platform/sequence.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace velmora {

namespace {
// A wait is due when the clock has reached its moment; the tolerance absorbs the rounding of
// summed frame lengths (42 frames of 1/60 s must reach 0.7 s).
constexpr double kDueTolerance = 1e-9;
}  // namespace

void WaitAwaiter::await_suspend(Sequence::Handle h) {
  h.promise().scheduler->suspendOn(h, seconds, clock);
}

SequenceScheduler::~SequenceScheduler() { stopAll(); }

SequenceHandle SequenceScheduler::start(Sequence seq, const void* owner) {
  // Every sequence has an owner, whose end stops it: none would run on past its scene.
  assert(owner && "a sequence is started by the component that owns it");
  Sequence::Handle coro = seq.release();
  if (!coro) return 0;
  SequenceHandle h = nextHandle_++;
  coro.promise().scheduler = this;
  coro.promise().handle = h;
  live_.push_back(Entry{h, coro, owner});
  run(live_.back());
  return find(h) ? h : 0;
}

void SequenceScheduler::run(Entry& entry) {
  SequenceHandle h = entry.handle;
  Sequence::Handle coro = entry.coro;
  SequenceHandle outer = running_;
  running_ = h;
  entry.waiting = false;
  coro.resume();  // may start or stop other sequences: `entry` may dangle from here on
  running_ = outer;
  std::exception_ptr error = coro.promise().error;
  Entry* e = find(h);
  if (e && (coro.done() || e->stopRequested)) destroyEntry(static_cast<std::size_t>(e - live_.data()));
  if (error) std::rethrow_exception(error);
}

void SequenceScheduler::suspendOn(Sequence::Handle h, double seconds, WaitClock clock) {
  Entry* e = find(h.promise().handle);
  if (!e) return;
  e->waiting = true;
  e->clock = clock;
  double now = clock == WaitClock::Game ? clocks_.game : clocks_.real;
  e->due = now + std::max(0.0, seconds);
  e->order = nextOrder_++;
}

SequenceScheduler::Entry* SequenceScheduler::find(SequenceHandle h) {
  for (auto& e : live_)
    if (e.handle == h) return &e;
  return nullptr;
}

const SequenceScheduler::Entry* SequenceScheduler::find(SequenceHandle h) const {
  for (auto& e : live_)
    if (e.handle == h) return &e;
  return nullptr;
}

void SequenceScheduler::destroyEntry(std::size_t index) {
  Sequence::Handle coro = live_[index].coro;
  live_.erase(live_.begin() + static_cast<std::ptrdiff_t>(index));
  coro.destroy();  // runs the frame's destructors; it may stop others, so it goes after the erase
}

void SequenceScheduler::stop(SequenceHandle h) {
  Entry* e = find(h);
  if (!e) return;
  if (h == running_ || e->stopRequested) {
    e->stopRequested = true;  // freed when it next suspends; never resumed again
    return;
  }
  destroyEntry(static_cast<std::size_t>(e - live_.data()));
}

std::size_t SequenceScheduler::liveCountOwnedBy(const void* owner) const {
  std::size_t n = 0;
  for (const Entry& e : live_) n += e.owner == owner ? 1 : 0;
  return n;
}

void SequenceScheduler::stopOwnedBy(const void* owner) {
  for (std::size_t i = 0; i < live_.size();) {
    if (live_[i].owner == owner && !live_[i].stopRequested) {
      if (live_[i].handle == running_) {
        live_[i].stopRequested = true;
        ++i;
        continue;
      }
      destroyEntry(i);
      i = 0;  // a destructor may have stopped others
    } else {
      ++i;
    }
  }
}

void SequenceScheduler::stopAll() {
  for (;;) {
    auto it = std::find_if(live_.begin(), live_.end(), [&](const Entry& e) { return e.handle != running_; });
    if (it == live_.end()) break;
    destroyEntry(static_cast<std::size_t>(it - live_.begin()));
  }
  for (auto& e : live_) e.stopRequested = true;  // the one running now ends when it suspends
}

bool SequenceScheduler::running(SequenceHandle h) const {
  const Entry* e = find(h);
  return e && !e->stopRequested;
}

void SequenceScheduler::resumeDue() {
  // Resume in due order; a wait that starts during this step and is already due waits for the
  // next frame, as waits are sampled against the frame's clocks.
  std::uint64_t orderLimit = nextOrder_;
  for (;;) {
    Entry* best = nullptr;
    for (auto& e : live_) {
      if (!e.waiting || e.stopRequested || e.order >= orderLimit) continue;
      double now = e.clock == WaitClock::Game ? clocks_.game : clocks_.real;
      if (e.due > now + kDueTolerance) continue;
      if (!best || e.due < best->due || (e.due == best->due && e.order < best->order)) best = &e;
    }
    if (!best) return;
    ++resumed_;
    run(*best);
  }
}

SequenceScheduler::NextDue SequenceScheduler::nextDue() const {
  constexpr double inf = std::numeric_limits<double>::infinity();
  NextDue next{inf, inf};
  for (auto& e : live_) {
    if (!e.waiting || e.stopRequested) continue;
    double& t = e.clock == WaitClock::Game ? next.game : next.real;
    t = std::min(t, e.due);
  }
  return next;
}

}  // namespace velmora
