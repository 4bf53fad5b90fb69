// The tween engine: values from total elapsed time, deferred joins, callbacks in end order.
#include "platform/tween.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace velmora {

namespace {

// Frame clocks are sums of float steps; an event this close to the frame's time is due in it.
constexpr double kEps = 1e-9;
constexpr double kInf = std::numeric_limits<double>::infinity();

bool isScalar(TweenProperty p) { return p != TweenProperty::LocalPosition && p != TweenProperty::LocalScale; }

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

Vec3 lerp(Vec3 a, Vec3 b, double f) {
  return {static_cast<float>(a.x + (double(b.x) - a.x) * f), static_cast<float>(a.y + (double(b.y) - a.y) * f),
          static_cast<float>(a.z + (double(b.z) - a.z) * f)};
}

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

  Tween t;
  const TweenId id = nextId_++;
  t.id = id;
  t.raw = obj.get();
  t.targetId = obj->id();
  t.startTime = now;
  t.spec = std::move(spec);
  (advancing_ ? pending_ : tweens_).push_back(std::move(t));
  return id;
}

void TweenEngine::apply(const Tween& t, Object& obj, Vec3 value) { write(t.spec.property, t.spec.snap, obj, value); }

void TweenEngine::begin(Tween& t, Object& obj) {
  t.begun = true;
  t.from = read(t.spec.property, obj);
  t.to = t.spec.to;
  if (isScalar(t.spec.property)) t.to.y = t.to.z = 0;
  if (t.spec.property == TweenProperty::Rotation && t.spec.rotationMode == RotationMode::Shortest)
    t.to.x = static_cast<float>(t.from.x + wrappedDelta(double(t.to.x) - t.from.x));

  t.duration = t.spec.duration;
  if (t.spec.speed > 0) {
    const double dx = double(t.to.x) - t.from.x, dy = double(t.to.y) - t.from.y, dz = double(t.to.z) - t.from.z;
    t.duration = std::sqrt(dx * dx + dy * dy + dz * dz) / t.spec.speed;
  }
  if (!(t.duration > 0)) t.duration = 0;
  t.perLeg = t.duration > 0 ? 1 / t.duration : 0;
  t.span = t.spec.loops < 0 ? kInf : t.duration * t.spec.loops;
  // A speed-based endless tween that has nowhere to go ends quietly, as if rejected at start.
  if (t.spec.loops == -1 && t.duration == 0) {
    apply(t, obj, t.to);
    t.done = true;
    dirty_ = true;
  }
}

Vec3 TweenEngine::finalValue(const Tween& t) {
  if (t.spec.loopMode == LoopMode::PingPong && t.spec.loops > 0 && t.spec.loops % 2 == 0) return t.from;
  return t.to;
}

double TweenEngine::endTime(const Tween& t) { return t.startTime + t.spec.delay + t.span; }

bool TweenEngine::step(Tween& t, Object& obj, double elapsed) {
  if (!(elapsed > 0)) elapsed = 0;  // a clock set back (or NaN) holds the start
  if (elapsed + kEps >= t.span) {  // a zero span (no duration) ends at once
    apply(t, obj, finalValue(t));
    return true;
  }
  // Legs done so far; the integer conversion is floor() for these non-negative counts and
  // far cheaper. An absurd count (a vanishing duration, aeons of play) takes the slow way.
  const double legs = (elapsed + kEps) * t.perLeg;
  double leg;
  bool odd;
  if (legs < 9.0e15) {
    const auto n = static_cast<std::uint64_t>(legs);
    leg = static_cast<double>(n);
    odd = (n & 1) != 0;
  } else {
    leg = std::floor(legs);
    odd = std::fmod(leg, 2.0) != 0;
  }
  const double within = std::clamp((elapsed - leg * t.duration) * t.perLeg, 0.0, 1.0);
  const bool forward = t.spec.loopMode == LoopMode::Restart || !odd;
  const double f = ease(t.spec.ease, forward ? within : 1 - within, t.spec.overshoot);
  apply(t, obj, lerp(t.from, t.to, f));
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
  for (std::size_t i = 0; i < n; ++i) {
    Tween& t = tweens_[i];
    if (t.done) continue;
    // Single thread: nothing can free the target between this check and the value being set,
    // so the raw pointer stands in for a lock() (which would cost two atomic operations).
    if (t.spec.target.expired()) {
      t.done = true;  // quietly: the callback would reach a destroyed object
      dirty_ = true;
      continue;
    }
    assert(t.spec.target.lock().get() == t.raw && "a tween writes only the target it holds");
    Object& obj = *t.raw;
    const double t0 = t.startTime + t.spec.delay;
    if (!t.begun) {
      if (now + kEps < t0) continue;
      ++events_;
      begin(t, obj);
      if (t.done) continue;
    }
    if (step(t, obj, now - t0)) {
      ++events_;
      t.done = true;
      dirty_ = true;
      if (t.spec.onComplete) {
        t.callbackOwed = true;
        endings_.push_back({endTime(t), t.id, i});
      }
    }
  }

  // Ids grow with start order, so (time, id) is a total order and an unstable sort suffices.
  std::sort(endings_.begin(), endings_.end(),
            [](const Ending& a, const Ending& b) { return a.time != b.time ? a.time < b.time : a.id < b.id; });
  // By index: callbacks may stop tweens (which only marks them) or start tweens (into pending_).
  for (std::size_t k = 0; k < endings_.size(); ++k) {
    Tween& t = tweens_[endings_[k].index];
    if (!t.callbackOwed) continue;  // cancelled or already run by a stop
    t.callbackOwed = false;
    if (t.spec.target.expired()) continue;  // an earlier callback freed the target: quietly
    auto fn = std::move(t.spec.onComplete);
    fn();
  }
}

void TweenEngine::finishAdvance() {
  // Only a throwing callback leaves debts behind; they are dropped with it.
  for (const auto& e : endings_) tweens_[e.index].callbackOwed = false;
  endings_.clear();
  compact();
  for (auto& t : pending_) tweens_.push_back(std::move(t));
  pending_.clear();
  advancing_ = false;
}

void TweenEngine::compact() {
  if (!dirty_) return;
  dirty_ = false;
  std::size_t w = 0;
  for (std::size_t r = 0; r < tweens_.size(); ++r) {
    if (tweens_[r].done) continue;
    if (w != r) tweens_[w] = std::move(tweens_[r]);
    ++w;
  }
  tweens_.erase(tweens_.begin() + static_cast<std::ptrdiff_t>(w), tweens_.end());
}

template <class Match>
void TweenEngine::stopWhere(const Match& match, bool complete) {
  // Values are settled for every match first; callbacks run after, so that what they start or
  // stop never meets this loop.
  std::vector<std::function<void()>> callbacks;
  auto settle = [&](Tween& t, bool inTweens) {
    if (t.done) {
      // Ended earlier in this advance(): the owed callback is dropped or run now, never twice.
      if (t.callbackOwed) {
        t.callbackOwed = false;
        if (complete && !t.spec.target.expired()) callbacks.push_back(std::move(t.spec.onComplete));
      }
      return;
    }
    t.done = true;
    if (inTweens) dirty_ = true;
    if (!complete || t.spec.target.expired()) return;
    assert(t.spec.target.lock().get() == t.raw && "a tween writes only the target it holds");
    Object& obj = *t.raw;
    if (!t.begun) {
      begin(t, obj);
      if (t.spec.loops == -1 && t.duration == 0) return;  // nowhere to go: no completion
    }
    apply(t, obj, finalValue(t));
    if (t.spec.onComplete) callbacks.push_back(std::move(t.spec.onComplete));
  };
  for (auto& t : tweens_)
    if (match(t)) settle(t, true);
  for (auto& t : pending_)
    if (match(t)) settle(t, false);
  if (!advancing_) {
    compact();
  } else {
    // Stopped pending tweens never join.
    std::erase_if(pending_, [](const Tween& t) { return t.done; });
  }
  for (auto& fn : callbacks) fn();
}

void TweenEngine::stopByKey(std::uint64_t key, bool complete) {
  if (key == kNoTweenKey) return;
  stopWhere([key](const Tween& t) { return t.spec.key == key; }, complete);
}

void TweenEngine::stopByTarget(const Object& target, bool complete) {
  const std::uint64_t id = target.id();
  stopWhere([id](const Tween& t) { return t.targetId == id; }, complete);
}

void TweenEngine::stop(TweenId id, bool complete) {
  if (id == 0) return;
  stopWhere([id](const Tween& t) { return t.id == id; }, complete);
}

void TweenEngine::clear() {
  pending_.clear();
  if (advancing_) {
    // advance() still walks tweens_ by index: mark, and let its end remove them.
    for (auto& t : tweens_) {
      t.done = true;
      t.callbackOwed = false;
    }
    dirty_ = true;
  } else {
    tweens_.clear();
    dirty_ = false;
  }
}

bool TweenEngine::running(TweenId id) const {
  if (id == 0) return false;
  for (const auto* list : {&tweens_, &pending_})
    for (const auto& t : *list)
      if (t.id == id) return !t.done;
  return false;
}

std::size_t TweenEngine::activeCount() const {
  std::size_t n = 0;
  for (const auto* list : {&tweens_, &pending_})
    for (const auto& t : *list) n += t.done ? 0 : 1;
  return n;
}

std::size_t TweenEngine::countForTarget(const Object& target) const {
  const std::uint64_t id = target.id();
  std::size_t n = 0;
  for (const auto* list : {&tweens_, &pending_})
    for (const auto& t : *list) n += !t.done && t.targetId == id ? 1 : 0;
  return n;
}

double TweenEngine::nextEventTime() const {
  double best = kInf;
  for (const auto* list : {&tweens_, &pending_}) {
    for (const auto& t : *list) {
      if (t.done || t.spec.target.expired()) continue;
      const double t0 = t.startTime + t.spec.delay;
      if (!t.begun || t.duration == 0) {
        best = std::min(best, t0);
        continue;
      }
      const double legs = std::floor((lastNow_ - t0 + kEps) * t.perLeg);
      best = std::min({best, t0 + (legs + 1) * t.duration, endTime(t)});
    }
  }
  return best;
}

}  // namespace velmora
