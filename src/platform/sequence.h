// Resumable step sequences: C++20 coroutines that wait in game or real seconds.
//
// Contract:
// - A sequence is a member coroutine returning Sequence; its parameters are values, never
//   references (a sequence outlives the call that started it). No capturing lambdas as bodies.
// - Started through Component::startSequence: it runs at once up to its first co_await, and
//   belongs to that component. It ends when its body returns, when stopped by its handle, or
//   when its owner ends; a stopped sequence never resumes and its frame is freed at once
//   (a sequence that stops itself is freed when it next suspends).
// - co_await waitSeconds(t) waits t seconds of game time (scaled by the time scale);
//   co_await waitRealSeconds(t) waits real seconds. A wait ends in the first frame whose
//   clock has reached the start of the wait plus t; due sequences resume in the order their
//   waits were due, ties in the order they began waiting.
#pragma once

#include "platform/coroutine.h"
#include "platform/sequence_frames.h"
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

namespace velmora {

class SequenceScheduler;

// 0 means "no sequence".
using SequenceHandle = std::uint64_t;

class Sequence {
 public:
  struct promise_type {
    SequenceScheduler* scheduler = nullptr;
    SequenceHandle handle = 0;
    Sequence get_return_object() {
      return Sequence{co::coroutine_handle<promise_type>::from_promise(*this)};
    }
    co::suspend_always initial_suspend() noexcept { return {}; }
    co::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    // An error escaping a sequence ends it and leaves the frame (the scheduler rethrows it).
    void unhandled_exception() { error = std::current_exception(); }
    std::exception_ptr error;
    // Frames are reused on their thread (sequence_frames.h).
    static void* operator new(std::size_t bytes) { return sequence_frames::take(bytes); }
    static void operator delete(void* frame, std::size_t bytes) noexcept { sequence_frames::give(frame, bytes); }
  };
  using Handle = co::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : h_(h) {}
  Sequence(Sequence&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = {};
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() {
    if (h_) h_.destroy();
  }
  Handle release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

 private:
  Handle h_;
};

enum class WaitClock { Game, Real };

struct WaitAwaiter {
  double seconds;
  WaitClock clock;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h);
  void await_resume() const noexcept {}
};

inline WaitAwaiter waitSeconds(double s) { return {s, WaitClock::Game}; }
inline WaitAwaiter waitRealSeconds(double s) { return {s, WaitClock::Real}; }

struct Clocks;

// Holds every live sequence of a scene and resumes the due ones once a frame.
class SequenceScheduler {
 public:
  explicit SequenceScheduler(const Clocks& clocks) : clocks_(clocks) {}
  ~SequenceScheduler();
  SequenceScheduler(const SequenceScheduler&) = delete;
  SequenceScheduler& operator=(const SequenceScheduler&) = delete;

  SequenceHandle start(Sequence seq, const void* owner);
  void stop(SequenceHandle h);
  void stopOwnedBy(const void* owner);
  void stopAll();
  bool running(SequenceHandle h) const;

  // Resumes every sequence whose wait has ended at the current clocks.
  void resumeDue();
  // Earliest game-time and real-time due moment of any waiting sequence (infinity when none).
  struct NextDue {
    double game, real;
  };
  NextDue nextDue() const;
  std::size_t liveCount() const { return live_.size(); }
  // Of those, the ones `owner` started (a component that ticks for as long as it lives).
  std::size_t liveCountOwnedBy(const void* owner) const;
  // Running totals for frame skipping: sequences started, and resumptions after a wait.
  std::uint64_t startedCount() const { return nextHandle_ - 1; }
  std::uint64_t resumedCount() const { return resumed_; }

 private:
  friend struct WaitAwaiter;
  struct Entry {
    SequenceHandle handle;
    Sequence::Handle coro;
    const void* owner;
    bool waiting = false;
    WaitClock clock = WaitClock::Game;
    double due = 0;
    std::uint64_t order = 0;  // when it began waiting, for ties
    bool stopRequested = false;
  };
  void suspendOn(Sequence::Handle h, double seconds, WaitClock clock);
  void run(Entry& e);
  Entry* find(SequenceHandle h);
  const Entry* find(SequenceHandle h) const;
  void destroyEntry(std::size_t index);

  const Clocks& clocks_;
  std::vector<Entry> live_;
  SequenceHandle nextHandle_ = 1;
  std::uint64_t nextOrder_ = 1;
  SequenceHandle running_ = 0;
  std::vector<std::size_t> dueScratch_;
  std::uint64_t resumed_ = 0;
};

// The two clocks of a frame, sampled once at its start.
struct Clocks {
  double game = 0;  // game seconds since the runtime started, scaled by timeScale
  double real = 0;  // real seconds since the runtime started
  double timeScale = 1;
  std::uint64_t frame = 0;
};

}  // namespace velmora
