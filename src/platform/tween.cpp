// The tween engine: values from total elapsed time, deferred joins, callbacks in end order.
#include "platform/tween.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <utility>

namespace velmora {

namespace {

// Frame clocks are sums of float steps; an event this close to the frame's time is due in it.
constexpr double kEps = 1e-9;
constexpr double kInf = std::numeric_limits<double>::infinity();

constexpr bool isScalar(TweenProperty p) { return p != TweenProperty::LocalPosition && p != TweenProperty::LocalScale; }

double normalisedAngle(double a) {
  a = std::fmod(a, 360.0);
  if (a < 0) a += 360.0;
  return a >= 360.0 ? 0.0 : a;
}

// Into [-180, 180): a half turn goes clockwise.
double wrappedDelta(double d) {
  d = std::fmod(d, 360.0);
  if (d >= 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  return d;
}

inline float lerp(float a, float b, double f) { return static_cast<float>(a + (double(b) - a) * f); }

Vec3 read(TweenProperty p, const Object& obj) {
  switch (p) {
    case TweenProperty::LocalX: return {obj.localPosition().x, 0, 0};
    case TweenProperty::LocalY: return {obj.localPosition().y, 0, 0};
    case TweenProperty::LocalPosition: return obj.localPosition();
    case TweenProperty::LocalScale: return obj.localScale();
    case TweenProperty::LocalScaleX: return {obj.localScale().x, 0, 0};
    case TweenProperty::Rotation: return {static_cast<float>(normalisedAngle(obj.rotation())), 0, 0};
    case TweenProperty::Alpha: return {obj.alpha(), 0, 0};
  }
  return {};
}

// Writes one value into the target; only the components the property names are touched.
inline void write(TweenProperty property, bool snap, Object& obj, Vec3 v) {
  if (snap) v = {std::round(v.x), std::round(v.y), std::round(v.z)};
  switch (property) {
    case TweenProperty::LocalX: {
      Vec3 p = obj.localPosition();
      p.x = v.x;
      obj.setLocalPosition(p);
      break;
    }
    case TweenProperty::LocalY: {
      Vec3 p = obj.localPosition();
      p.y = v.x;
      obj.setLocalPosition(p);
      break;
    }
    case TweenProperty::LocalPosition: obj.setLocalPosition(v); break;
    case TweenProperty::LocalScale: obj.setLocalScale(v); break;
    case TweenProperty::LocalScaleX: {
      Vec3 s = obj.localScale();
      s.x = v.x;
      obj.setLocalScale(s);
      break;
    }
    case TweenProperty::Rotation: obj.setRotation(v.x); break;
    case TweenProperty::Alpha: obj.setAlpha(v.x); break;
  }
}

// A step's value, eased by f, set into the target: one function per property and snapping,
// chosen when the tween starts, so that a step makes one call instead of testing both.
template <TweenProperty P, bool Snap>
void setEased(Object& obj, const Vec3& from, const Vec3& to, double f) {
  if constexpr (isScalar(P))
    write(P, Snap, obj, {lerp(from.x, to.x, f), 0, 0});
  else
    write(P, Snap, obj, {lerp(from.x, to.x, f), lerp(from.y, to.y, f), lerp(from.z, to.z, f)});
}

template <TweenProperty P>
constexpr std::array<TweenSetter, 2> settersOf = {setEased<P, false>, setEased<P, true>};

TweenSetter setterFor(TweenProperty p, bool snap) {
  switch (p) {
    case TweenProperty::LocalX: return settersOf<TweenProperty::LocalX>[snap];
    case TweenProperty::LocalY: return settersOf<TweenProperty::LocalY>[snap];
    case TweenProperty::LocalPosition: return settersOf<TweenProperty::LocalPosition>[snap];
    case TweenProperty::LocalScale: return settersOf<TweenProperty::LocalScale>[snap];
    case TweenProperty::LocalScaleX: return settersOf<TweenProperty::LocalScaleX>[snap];
    case TweenProperty::Rotation: return settersOf<TweenProperty::Rotation>[snap];
    case TweenProperty::Alpha: return settersOf<TweenProperty::Alpha>[snap];
  }
  return settersOf<TweenProperty::LocalY>[snap];
}

}  // namespace

TweenId TweenEngine::start(TweenSpec spec, double now) {
  const auto obj = spec.target.lock();
  if (!obj) return 0;
  // Negative or NaN times mean none; counts below 1 (other than endless) mean one leg.
  if (!(spec.duration > 0)) spec.duration = 0;
  if (!(spec.speed > 0)) spec.speed = 0;
  if (!(spec.delay > 0)) spec.delay = 0;
  if (spec.loops != -1 && spec.loops < 1) spec.loops = 1;
  // An endless tween of no length would turn forever within one instant.
  if (spec.loops == -1 && spec.duration == 0 && spec.speed == 0) return 0;

  const TweenId id = nextId_++;
  // Made in place at the end of its list: a tween is not moved on its way in.
  TweenList& list = advancing_ ? pending_ : tweens_;
  Tween& t = list.hot.emplace_back();
  TweenInfo& info = list.info.emplace_back();
  t.raw = obj.get();
  t.target = std::move(spec.target);
  t.t0 = now + spec.delay;
  t.duration = spec.duration;
  t.overshoot = spec.overshoot;
  t.property = spec.property;
  t.ease = spec.ease;
  t.set = setterFor(spec.property, spec.snap);
  t.pingPong = spec.loopMode == LoopMode::PingPong;
  t.endsAtStart = t.pingPong && spec.loops > 0 && spec.loops % 2 == 0;
  t.snap = spec.snap;
  info.id = id;
  info.key = spec.key;
  info.targetId = obj->id();
  info.to = spec.to;
  info.speed = spec.speed;
  info.loops = spec.loops;
  info.rotationMode = spec.rotationMode;
  info.onComplete = std::move(spec.onComplete);
  t.callsBack = static_cast<bool>(info.onComplete);
  if (nextKnown_) {  // it begins at t0
    next_.any = std::min(next_.any, t.t0);
    if (t.callsBack) next_.callback = std::min(next_.callback, t.t0);
  }
  return id;
}

void TweenEngine::begin(Tween& t, const TweenInfo& info, Object& obj) {
  t.begun = true;
  t.from = read(t.property, obj);
  t.to = info.to;
  if (isScalar(t.property)) t.to.y = t.to.z = 0;
  if (t.property == TweenProperty::Rotation && info.rotationMode == RotationMode::Shortest)
    t.to.x = static_cast<float>(t.from.x + wrappedDelta(double(t.to.x) - t.from.x));

  if (info.speed > 0) {
    const double dx = double(t.to.x) - t.from.x, dy = double(t.to.y) - t.from.y, dz = double(t.to.z) - t.from.z;
    t.duration = std::sqrt(dx * dx + dy * dy + dz * dz) / info.speed;
  }
  if (!(t.duration > 0)) t.duration = 0;
  t.perLeg = t.duration > 0 ? 1 / t.duration : 0;
  t.span = info.loops < 0 ? kInf : t.duration * info.loops;
  // A speed-based endless tween that has nowhere to go ends quietly, as if rejected at start.
  if (info.loops == -1 && t.duration == 0) {
    write(t.property, t.snap, obj, t.to);
    t.done = true;
    ++done_;
  }
}

Vec3 TweenEngine::finalValue(const Tween& t) { return t.endsAtStart ? t.from : t.to; }

inline bool TweenEngine::step(Tween& t, Object& obj, double elapsed) {
  elapsed = elapsed > 0 ? elapsed : 0;  // a clock set back (or NaN) holds the start
  if (elapsed + kEps >= t.span) [[unlikely]] {  // a zero span (no duration) ends at once
    write(t.property, t.snap, obj, finalValue(t));
    return true;
  }
  // Legs done so far; the integer conversion is floor() for these non-negative counts and
  // far cheaper. An absurd count (a vanishing duration, aeons of play) takes the slow way.
  const double legs = (elapsed + kEps) * t.perLeg;
  double leg;
  std::int64_t odd;
  if (legs < 9.0e15) [[likely]] {
    const auto n = static_cast<std::int64_t>(legs);
    leg = static_cast<double>(n);
    odd = n & 1;
  } else {
    leg = std::floor(legs);
    odd = std::fmod(leg, 2.0) != 0;
  }
  // Clamped to 0..1 (a NaN becomes 0); plain comparisons, which cost no call in a debug build.
  // Worked out beside `legs` rather than from it, so that a tween's first frame reads exactly 0
  // (legs has the epsilon in it) and the longest chain of dependent operations stays short.
  double within = elapsed * t.perLeg - leg;
  within = within > 0 ? within : 0;
  within = within < 1 ? within : 1;
  // A back leg runs the forward leg backwards in time. GCC picks between the two with a branch,
  // which predicts well (a tween's leg turns every few dozen frames); a pick by bit mask, with
  // no branch, made the step slower.
  const double back = 1 - within;
  const double f = easeWithin(t.ease, (odd & t.pingPong) ? back : within, t.overshoot);
  t.set(obj, t.from, t.to, f);
  return false;
}

void TweenEngine::advance(double now) {
  if (advancing_) return;
  advancing_ = true;
  lastNow_ = now;
  // Leaves the engine consistent even if a callback throws.
  struct Finish {
    TweenEngine& e;
    ~Finish() { e.finishAdvance(); }
  } finish{*this};

  const std::size_t n = tweens_.size();
  Tween* const hot = tweens_.hot.data();
  // Until this thread frees an object, every target that was alive at the last look still is:
  // the test of each target's shared count (a cache line of its own) waits for a free.
  const std::uint64_t freed = Object::freedOnThisThread();
  const bool mayHaveExpired = freed != freedSeen_;
  bool held = false;  // an endless tween of a hidden target left unstepped
  // The next events, worked out on the way (see nextEvents()).
  NextEvents next{kInf, kInf};
  auto note = [&next](const Tween& t, double at) {
    if (at < next.any) next.any = at;
    if (t.callsBack && at < next.callback) next.callback = at;
  };
  for (std::size_t i = 0; i < n; ++i) {
    Tween& t = hot[i];
    if (t.done) continue;
    // Single thread: nothing can free the target between this check and the value being set,
    // so the raw pointer stands in for a lock() (which would cost two atomic operations).
    if (mayHaveExpired && t.target.expired()) [[unlikely]] {
      t.done = true;  // quietly: the callback would reach a destroyed object
      ++done_;
      continue;
    }
    if (!t.begun) [[unlikely]] {
      if (now + kEps < t.t0) {
        note(t, t.t0);
        continue;
      }
      // Checked once a tween, where it begins: the step below writes through the raw pointer.
      assert(t.target.lock().get() == t.raw && "a tween writes only the target it holds");
      ++events_;
      begin(t, tweens_.info[i], *t.raw);
      if (t.done) continue;
    }
    if (t.span == kInf) {
      // An endless tween never ends, so it notes no event, and its value comes from the total
      // time: while its target is hidden (a screen not up) nothing would see a step, which waits
      // until it shows.
      if (t.raw->shownInHierarchy()) {
        t.heldHidden = false;
        step(t, *t.raw, now - t.t0);
      } else {
        t.heldHidden = true;
        held = true;
      }
      continue;
    }
    if (step(t, *t.raw, now - t.t0)) [[unlikely]] {
      ++events_;
      t.done = true;
      ++done_;
      if (tweens_.info[i].onComplete) {
        t.callbackOwed = true;
        endings_.push_back({t.t0 + t.span, tweens_.info[i].id, i});
      }
    } else {
      note(t, t.t0 + t.span);
    }
  }

  freedSeen_ = freed;  // every target has been looked at; callbacks may free more
  // What the callbacks start joins this (start()); what they stop or free makes the next
  // question look again.
  next_ = next;
  nextKnown_ = true;
  nextFreed_ = freed;

  // Ids grow with start order, so (time, id) is a total order and an unstable sort suffices.
  std::sort(endings_.begin(), endings_.end(),
            [](const Ending& a, const Ending& b) { return a.time != b.time ? a.time < b.time : a.id < b.id; });
  // By index: callbacks may stop tweens (which only marks them) or start tweens (into pending_).
  for (std::size_t k = 0; k < endings_.size(); ++k) {
    const std::size_t i = endings_[k].index;
    Tween& t = tweens_.hot[i];
    if (!t.callbackOwed) continue;  // cancelled or already run by a stop
    t.callbackOwed = false;
    if (t.target.expired()) continue;  // an earlier callback freed the target: quietly
    auto fn = std::move(tweens_.info[i].onComplete);
    fn();
  }
  // A callback may have shown what a held tween moves: it takes this frame's value, as if stepped.
  if (held && !endings_.empty())
    for (std::size_t i = 0; i < n; ++i) {
      Tween& t = tweens_.hot[i];
      if (!t.heldHidden || t.done || t.target.expired() || !t.raw->shownInHierarchy()) continue;
      t.heldHidden = false;
      step(t, *t.raw, now - t.t0);
    }
}

void TweenEngine::finishAdvance() {
  // Only a throwing callback leaves debts behind; they are dropped with it.
  for (const auto& e : endings_) tweens_.hot[e.index].callbackOwed = false;
  endings_.clear();
  compact();
  for (std::size_t i = 0; i < pending_.size(); ++i) tweens_.push(std::move(pending_.hot[i]), std::move(pending_.info[i]));
  pending_.clear();
  advancing_ = false;
}

void TweenEngine::TweenList::removeDone() {
  std::size_t w = 0;
  for (std::size_t r = 0; r < size(); ++r) {
    if (hot[r].done) continue;
    if (w != r) {
      hot[w] = std::move(hot[r]);
      info[w] = std::move(info[r]);
    }
    ++w;
  }
  hot.resize(w);
  info.resize(w);
}

void TweenEngine::compact() {
  // Removing moves every tween after the first done one, so it waits until the done ones are
  // half the list: a burst of tweens ending one frame after another then costs a few passes
  // rather than one each, and a done tween costs a reader no more than a test of its flag.
  if (done_ == 0 || done_ * 2 < tweens_.size()) return;
  done_ = 0;
  tweens_.removeDone();
}

template <class Match>
void TweenEngine::stopWhere(const Match& match, bool complete) {
  // Values are settled for every match first; callbacks run after, so that what they start or
  // stop never meets this loop. The list reuses the last one's room (a stop from inside one of
  // these callbacks finds none and makes its own), so that a stop allocates nothing.
  std::vector<std::function<void()>> callbacks;
  callbacks.swap(spareCallbacks_);
  auto settle = [&](Tween& t, TweenInfo& info, bool inTweens) {
    if (t.done) {
      // Ended earlier in this advance(): the owed callback is dropped or run now, never twice.
      if (t.callbackOwed) {
        t.callbackOwed = false;
        if (complete && !t.target.expired()) callbacks.push_back(std::move(info.onComplete));
      }
      return;
    }
    t.done = true;
    nextKnown_ = false;  // it may have been the next event
    if (inTweens) ++done_;
    if (!complete || t.target.expired()) return;
    assert(t.target.lock().get() == t.raw && "a tween writes only the target it holds");
    Object& obj = *t.raw;
    if (!t.begun) {
      begin(t, info, obj);
      if (info.loops == -1 && t.duration == 0) return;  // nowhere to go: no completion
    }
    write(t.property, t.snap, obj, finalValue(t));
    if (info.onComplete) callbacks.push_back(std::move(info.onComplete));
  };
  for (std::size_t i = 0; i < tweens_.size(); ++i)
    if (match(tweens_.hot[i], tweens_.info[i])) settle(tweens_.hot[i], tweens_.info[i], true);
  for (std::size_t i = 0; i < pending_.size(); ++i)
    if (match(pending_.hot[i], pending_.info[i])) settle(pending_.hot[i], pending_.info[i], false);
  if (!advancing_) {
    compact();
  } else {
    pending_.removeDone();  // stopped pending tweens never join
  }
  struct GiveBack {  // also when a callback throws
    std::vector<std::function<void()>>& list;
    std::vector<std::function<void()>>& spare;
    ~GiveBack() {
      list.clear();
      if (list.capacity() > spare.capacity()) list.swap(spare);
    }
  } giveBack{callbacks, spareCallbacks_};
  for (auto& fn : callbacks) fn();
}

void TweenEngine::stopByKey(std::uint64_t key, bool complete) {
  if (key == kNoTweenKey) return;
  stopWhere([key](const Tween&, const TweenInfo& i) { return i.key == key; }, complete);
}

void TweenEngine::stopByTarget(const Object& target, bool complete) {
  const std::uint64_t id = target.id();
  stopWhere([id](const Tween&, const TweenInfo& i) { return i.targetId == id; }, complete);
}

void TweenEngine::stopByChildren(const Object& parent, bool complete) {
  childIds_.clear();
  for (const ObjectPtr& child : parent.children()) childIds_.push_back(child->id());
  if (childIds_.empty()) return;
  std::sort(childIds_.begin(), childIds_.end());
  // The ids are read only while matching, before any callback could call here again.
  stopWhere([this](const Tween&, const TweenInfo& i) { return std::binary_search(childIds_.begin(), childIds_.end(), i.targetId); },
            complete);
}

void TweenEngine::stop(TweenId id, bool complete) {
  if (id == 0) return;
  stopWhere([id](const Tween&, const TweenInfo& i) { return i.id == id; }, complete);
}

void TweenEngine::clear() {
  nextKnown_ = false;
  pending_.clear();
  if (advancing_) {
    // advance() still walks tweens_ by index: mark, and let its end remove them.
    for (auto& t : tweens_.hot) {
      t.done = true;
      t.callbackOwed = false;
    }
    done_ = tweens_.size();
  } else {
    tweens_.clear();
    done_ = 0;
  }
}

bool TweenEngine::running(TweenId id) const {
  if (id == 0) return false;
  for (const auto* list : {&tweens_, &pending_})
    for (std::size_t i = 0; i < list->size(); ++i)
      if (list->info[i].id == id) return !list->hot[i].done;
  return false;
}

std::size_t TweenEngine::activeCount() const {
  std::size_t n = 0;
  for (const auto* list : {&tweens_, &pending_})
    for (const auto& t : list->hot) n += t.done ? 0 : 1;
  return n;
}

std::size_t TweenEngine::countForTarget(const Object& target) const {
  const std::uint64_t id = target.id();
  std::size_t n = 0;
  for (const auto* list : {&tweens_, &pending_})
    for (std::size_t i = 0; i < list->size(); ++i) n += !list->hot[i].done && list->info[i].targetId == id ? 1 : 0;
  return n;
}

TweenEngine::NextEvents TweenEngine::nextEvents() const {
  const std::uint64_t freed = Object::freedOnThisThread();
  // Known since the latest advance() or scan, unless a tween was stopped or an object freed.
  if (nextKnown_ && freed == nextFreed_) return next_;
  NextEvents next{kInf, kInf};
  const bool mayHaveExpired = freed != freedSeen_;
  for (const auto* list : {&tweens_, &pending_}) {
    for (const auto& t : list->hot) {
      if (t.done) continue;
      // A leg's turn is no event: a value is worked out from the total time, so a frame at the
      // turn sets nothing that a later frame would not set the same.
      const double at = t.begun ? t.t0 + t.span : t.t0;
      // A tween whose target has gone ends quietly: no event. Tested last, where it matters.
      if (at >= next.any && (!t.callsBack || at >= next.callback)) continue;
      if (mayHaveExpired && t.target.expired()) continue;
      if (at < next.any) next.any = at;
      if (t.callsBack && at < next.callback) next.callback = at;
    }
  }
  next_ = next;
  nextKnown_ = true;
  nextFreed_ = freed;
  return next;
}

TweenSpec linearAlpha(Object& target, float alpha, double seconds, int loops) {
  TweenSpec spec;
  spec.target = target.weak_from_this();
  spec.property = TweenProperty::Alpha;
  spec.to = {alpha, 0, 0};
  spec.duration = seconds;
  spec.ease = Ease::Linear;
  spec.loops = loops;
  if (loops != 1) spec.loopMode = LoopMode::PingPong;
  return spec;
}

std::function<void()> hideWhenDone(Object& target) {
  return [done = target.weak_from_this()] {
    if (ObjectPtr o = done.lock()) o->setShown(false);
  };
}

}  // namespace velmora
