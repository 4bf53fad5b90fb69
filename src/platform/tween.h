// The tween engine of a scene: timed changes of an object's transform or alpha.
//
// Semantics worth a warning:
// - loops: a count of n means n legs of `duration` each. Restart: every leg runs from the
//   start value to the end value. PingPong: legs alternate forward and back, so 2 loops rise
//   and fall once and end where they started. -1 loops forever (a zero-length endless tween
//   is rejected: start() returns 0).
// - The start value is read from the target when the start delay has passed; the end value
//   is fixed when the tween is started. Speed-based tweens compute their duration then too.
// - stopping: stop(..., complete=false) ends the tween where it is, without its callback;
//   complete=true first sets the final value and runs the callback. A tween whose target is
//   destroyed ends quietly, without callback.
// - Tweens started by a callback begin in the next frame's tween step, from the target's
//   value at that moment.
// - A back leg is the forward leg played backwards in time (an out-quad fade returns slowly
//   first and fast at the end). Counts below 1 other than -1 mean 1.
// - Time is total elapsed time, not a sum of steps: one long frame accounts for every leg it
//   spans. Events within a nanosecond of the frame's time count as due (float clocks drift).
// - An endless tween whose target is hidden in the hierarchy is not stepped (it has no event,
//   and nothing shows it); once the target shows, before the step or from a callback of the
//   same step, it gets the value of its time.
// - Callbacks run after every value of the frame is set, in the order in which the tweens
//   ended (ties: start order). A callback that stops a tween which also ended in this frame
//   but has not called back yet cancels that callback (complete=false) or runs it at once
//   (complete=true); either way it runs at most once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "platform/easing.h"
#include "platform/math.h"
#include "platform/object.h"

namespace velmora {

enum class TweenProperty : std::uint8_t { LocalX, LocalY, LocalPosition, LocalScale, LocalScaleX, Rotation, Alpha };
enum class LoopMode { Restart, PingPong };
enum class RotationMode {
  Shortest,  // from the current angle (0..360) the shorter way to the end angle; -180 stays -180
  Raw        // interpolate the angle value itself from the current angle (0..360); full turns count
};

using TweenId = std::uint64_t;  // 0: none
// Sets a tween's property of an object to from + (to - from) * f (snapped when asked).
using TweenSetter = void (*)(Object& target, const Vec3& from, const Vec3& to, double f);
constexpr std::uint64_t kNoTweenKey = 0;

struct TweenSpec {
  ObjectRef target;
  TweenProperty property = TweenProperty::LocalY;
  Vec3 to{};                  // scalar properties use to.x
  double duration = 0;        // seconds of game time, or
  double speed = 0;           // units per second when > 0 (duration derived)
  Ease ease = Ease::OutQuad;  // the default: out-quad
  double overshoot = 1.70158; // for OutBack
  double delay = 0;
  int loops = 1;              // legs; -1 endless
  LoopMode loopMode = LoopMode::Restart;
  bool snap = false;          // round values to whole units
  std::uint64_t key = kNoTweenKey;  // identifier, usually an object's id()
  RotationMode rotationMode = RotationMode::Shortest;
  std::function<void()> onComplete;
};

// A linear fade of `target`'s alpha to `alpha` over `seconds`; with more than one leg the legs
// go there and back (a blink).
TweenSpec linearAlpha(Object& target, float alpha, double seconds, int loops = 1);
// An onComplete that hides `target` once the tween ends, if it still exists.
std::function<void()> hideWhenDone(Object& target);

class TweenEngine {
 public:
  TweenEngine() = default;
  TweenEngine(const TweenEngine&) = delete;
  TweenEngine& operator=(const TweenEngine&) = delete;

  // Starts a tween at game time `now`. Returns 0 for a rejected spec (no target, endless and empty).
  TweenId start(TweenSpec spec, double now);

  // Advances every tween to game time `now`: sets values, ends tweens, runs callbacks.
  // A call from inside one of its own callbacks is ignored.
  void advance(double now);

  // Stops the matching tweens (key 0 matches nothing). With complete=true each one first
  // takes its final value (a tween still in its delay reads its start value for that), then
  // the callbacks run in start order. Safe from inside a callback.
  void stopByKey(std::uint64_t key, bool complete);
  void stopByTarget(const Object& target, bool complete);
  // The tweens of every child of `parent` (not its own), in one pass over the list.
  void stopByChildren(const Object& parent, bool complete);
  void stop(TweenId id, bool complete);
  void clear();  // ends all without callbacks (scene end)

  bool running(TweenId id) const;
  std::size_t activeCount() const;
  std::size_t countForTarget(const Object& target) const;
  // Earliest game time at which some tween begins or ends (infinity when none: an endless tween
  // that has begun never ends); for frame skipping. The turn of a leg is not an event: values
  // come from the total time, whatever frames ran before. A time at or before the latest
  // advance() means due at the next one.
  double nextEventTime() const { return nextEvents().any; }
  struct NextEvents {
    double any;       // nextEventTime()
    // The earliest at which a tween with a callback may end (infinity when none): before it an
    // advance() runs no game code. A tween that has not begun counts from its beginning, since
    // its length may be known only then.
    double callback;
  };
  NextEvents nextEvents() const;
  // Running totals for frame skipping: tweens started, and tweens that began (read their start
  // value after the delay) or ended in an advance().
  std::uint64_t startedCount() const { return nextId_ - 1; }
  std::uint64_t eventCount() const { return events_; }

 private:
  // A tween is two records at the same index of two lists: what every frame's step reads, kept
  // small and together so that a frame walks memory in order, and what only starting, beginning,
  // ending and stopping read.
  struct Tween {
    Object* raw = nullptr;      // only dereferenced while target has not expired
    TweenSetter set = nullptr;  // sets the property eased by a fraction
    ObjectRef target;
    double t0 = 0;              // when the first leg begins: the start time plus the delay
    double span = 0;            // all legs: duration * loops, infinity when endless
    double duration = 0;        // of one leg
    double perLeg = 0;          // 1 / duration (0 when the duration is 0)
    double overshoot = 0;       // for OutBack
    Vec3 from{};
    Vec3 to{};                  // the end value once begun
    TweenProperty property = TweenProperty::LocalY;
    Ease ease = Ease::OutQuad;
    bool pingPong = false;
    bool endsAtStart = false;   // an even count of back-and-forth legs
    bool snap = false;
    bool begun = false;         // start value read
    bool done = false;          // ended or stopped; removed at the next compaction
    bool callbackOwed = false;  // ended in the current advance(), callback not run yet
    bool callsBack = false;     // has an onComplete
    bool heldHidden = false;    // endless, its target hidden: not stepped in the latest advance()
  };
  struct TweenInfo {
    TweenId id = 0;
    std::uint64_t key = kNoTweenKey;
    std::uint64_t targetId = 0;  // what stopByTarget matches: an address may be reused, an id never
    Vec3 to{};                   // as asked; scalar properties use to.x
    double speed = 0;
    int loops = 1;
    RotationMode rotationMode = RotationMode::Shortest;
    std::function<void()> onComplete;
  };
  // The two lists of a tween set, kept in step.
  struct TweenList {
    std::vector<Tween> hot;
    std::vector<TweenInfo> info;
    std::size_t size() const { return hot.size(); }
    void push(Tween&& t, TweenInfo&& i) {
      hot.push_back(std::move(t));
      info.push_back(std::move(i));
    }
    void clear() {
      hot.clear();
      info.clear();
    }
    void removeDone();  // keeps the order of the others
  };
  // A tween that ended in the current advance() and owes its callback.
  struct Ending {
    double time;
    TweenId id;
    std::size_t index;  // into tweens_, which does not grow or shrink during advance()
  };
  void begin(Tween& t, const TweenInfo& info, Object& obj);
  // Sets the value after `elapsed` seconds since the delay ended; true when the tween has ended.
  static bool step(Tween& t, Object& obj, double elapsed);
  static Vec3 finalValue(const Tween& t);
  template <class Match>
  void stopWhere(const Match& match, bool complete);
  void compact();
  void finishAdvance();

  TweenList tweens_;
  TweenList pending_;  // started during advance(); joins tweens_ at its end
  std::vector<Ending> endings_;
  std::vector<std::function<void()>> spareCallbacks_;  // stopWhere()'s list, kept for its room
  std::vector<std::uint64_t> childIds_;                // stopByChildren()'s sorted ids, kept for their room
  bool advancing_ = false;
  std::size_t done_ = 0;        // tweens marked done since the last compaction (none missed, a pending one may count)
  double lastNow_ = 0;          // the time of the latest advance()
  // Object::freedOnThisThread() when advance() last found every target alive: targets are
  // freed on the engine's own thread, as every object of its scene.
  std::uint64_t freedSeen_ = ~std::uint64_t{0};
  // nextEvents() as last worked out (by advance() or a scan), with the tweens started since
  // merged in; good while no tween has been stopped and no object freed (nextFreed_).
  mutable NextEvents next_{};
  mutable bool nextKnown_ = false;
  mutable std::uint64_t nextFreed_ = 0;
  TweenId nextId_ = 1;
  std::uint64_t events_ = 0;
};

}  // namespace velmora
