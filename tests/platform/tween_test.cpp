// Tests of the tween engine, stepped through explicit virtual time.
#include "platform/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Sixtieths have no exact double form, so a clock summed from them drifts slightly from round
// times. That is why the frame-by-frame tests compare times with a small margin.
constexpr double kFrame = 1.0 / 60;

// Shared fixture: one engine, one target and a virtual clock that moves only when a test calls
// runUntil or jumpTo. googletest builds a fresh fixture for each test, so the clock, the call
// count and the object's values start over each time.
class TweenTest : public ::testing::Test {
 protected:
  TweenEngine engine;
  double now = 0;
  // The fixture holds the owning reference. A spec does not keep its target alive, so resetting
  // this pointer destroys the object while its tween is still registered.
  ObjectPtr obj = std::make_shared<Object>("target");
  int calls = 0;
  // Starts at -1 so that a callback at time 0 can be told from no callback.
  double calledAt = -1;

  // Frames of 1/60 s up to `until`, the clock summed as the runtime sums it.
  void runUntil(double until) {
    // The tolerance keeps the last frame when the summed clock has crept a hair above the round
    // value. Without it, runUntil(0.2) could stop after 11 frames instead of 12.
    while (now + kFrame <= until + 1e-9) {
      now += kFrame;
      engine.advance(now);
    }
  }
  // One frame, however long, ending at `t`.
  void jumpTo(double t) {
    // The clock is set before the step because callbacks run inside advance and read `now`, both
    // to record their time and to start follow-up tweens.
    now = t;
    engine.advance(now);
  }

  // Builds a one-leg spec with no delay set. The end value goes into the x component, which is
  // where scalar properties read it; tests of vector properties overwrite `to` afterwards.
  TweenSpec linear(TweenProperty property, float to, double duration, const ObjectPtr& target = nullptr) {
    TweenSpec s;
    s.target = target ? target : obj;
    s.property = property;
    s.to = {to, 0, 0};
    s.duration = duration;
    s.ease = Ease::Linear;
    return s;
  }
  // The time recorded is that of the frame in which the callback ran, not the tween's exact end.
  // After one long jump the two can differ widely.
  std::function<void()> counter() {
    return [this] {
      ++calls;
      calledAt = now;
    };
  }
  float y() const { return obj->localPosition().y; }
  float x() const { return obj->localPosition().x; }
};

// --- loops ---

TEST_F(TweenTest, TwoPingPongLegsRiseAndFallOnceAndCallBackOnceAtTheEnd) {
  // The tween takes its start value from the object, so alpha is set before the first advance. Two
  // legs of 0.2 s then rise from 0 to 1 and fall back, 0.4 s in all.
  obj->setAlpha(0);
  TweenSpec s = linear(TweenProperty::Alpha, 1, 0.2);
  s.loops = 2;
  s.loopMode = LoopMode::PingPong;
  s.onComplete = counter();
  const TweenId id = engine.start(std::move(s), now);
  ASSERT_NE(id, 0u);

  runUntil(0.1);
  EXPECT_NEAR(obj->alpha(), 0.5, 1e-4);
  runUntil(0.2);
  EXPECT_NEAR(obj->alpha(), 1, 1e-4);
  runUntil(0.3);
  EXPECT_NEAR(obj->alpha(), 0.5, 1e-4);
  // Stops on the last frame before the end, to show that the turn at 0.2 s did not count as a
  // completion.
  runUntil(0.4 - kFrame);
  EXPECT_EQ(calls, 0);
  runUntil(0.4);
  EXPECT_EQ(obj->alpha(), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(calledAt, 0.4, 1e-9);
  EXPECT_FALSE(engine.running(id));
  // Running on past the end shows that the finished tween neither calls back again nor comes back
  // to life.
  runUntil(1);
  EXPECT_EQ(calls, 1);
}

// Eighteen legs of 0.1 s make nine rise-and-fall pairs. An even number of back-and-forth legs
// comes to rest at the start value, here 0.
TEST_F(TweenTest, EighteenFlashLegsEndDarkAtOnePointEightSeconds) {
  obj->setAlpha(0);
  TweenSpec s = linear(TweenProperty::Alpha, 1, 0.1);
  s.loops = 18;
  s.loopMode = LoopMode::PingPong;
  s.onComplete = counter();
  engine.start(std::move(s), now);
  int peaks = 0;
  bool rising = true;
  float last = 0;
  while (now + kFrame <= 1.8 + 1e-9) {
    runUntil(now + kFrame);
    // A peak is counted on the first falling frame after a rise. Each leg is 6 frames long, so the
    // first peak is at frame 6 and is counted at frame 7, where alpha has dropped to about 5/6.
    if (rising && obj->alpha() < last) ++peaks;
    rising = obj->alpha() >= last;
    last = obj->alpha();
  }
  EXPECT_EQ(peaks, 9);
  EXPECT_EQ(obj->alpha(), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(calledAt, 1.8, 1e-9);
}

// One advance over the whole span must land where many small ones do.
struct LoopCase {
  std::string name;
  int loops;
  LoopMode mode;
  double at;  // one frame from 0 to here
  float expected;
  // Decides two expectations at once: an ended tween is no longer running and has called back
  // exactly once, while a live one has not called back.
  bool ended;
};

class TweenLoops : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

// The spec starts at 0 and gets a single advance, so the engine must work out the leg from the
// total time. However many legs the jump covers, completion is reported once, not once per leg.
TEST_P(TweenLoops, OneLongFrameAccountsForEveryLeg) {
  const LoopCase& c = GetParam();
  TweenSpec s = linear(TweenProperty::LocalY, 10, 1);
  s.loops = c.loops;
  s.loopMode = c.mode;
  s.onComplete = counter();
  const TweenId id = engine.start(std::move(s), 0);
  jumpTo(c.at);
  EXPECT_NEAR(y(), c.expected, 1e-4);
  EXPECT_EQ(engine.running(id), !c.ended);
  EXPECT_EQ(calls, c.ended ? 1 : 0);
}

// Worked cases, moving 0 to 10 in one-second legs: restart at 2.5 is halfway through the third
// leg, giving 5. Ping-pong at 1.25 is a quarter into the way back, giving 7.5. At 1001.25 an odd
// number of legs, 1001, has passed, so the endless one is also on its way back at 7.5. A loop
// count of 0 plays one leg.
INSTANTIATE_TEST_SUITE_P(
    Cases, TweenLoops,
    ::testing::Values(LoopCase{"plain_midway", 1, LoopMode::Restart, 0.25, 2.5f, false},
                      LoopCase{"plain_past_end", 1, LoopMode::Restart, 7, 10, true},
                      LoopCase{"restart_third_leg", 3, LoopMode::Restart, 2.5, 5, false},
                      LoopCase{"restart_ends_at_end_value", 3, LoopMode::Restart, 3, 10, true},
                      LoopCase{"pingpong_back_leg", 3, LoopMode::PingPong, 1.25, 7.5f, false},
                      LoopCase{"pingpong_odd_ends_at_end_value", 3, LoopMode::PingPong, 3.5, 10, true},
                      LoopCase{"pingpong_even_ends_at_start", 2, LoopMode::PingPong, 100, 0, true},
                      LoopCase{"pingpong_18_ends_at_start", 18, LoopMode::PingPong, 18, 0, true},
                      LoopCase{"endless_restart_far_on", -1, LoopMode::Restart, 1000.25, 2.5f, false},
                      LoopCase{"endless_pingpong_far_on", -1, LoopMode::PingPong, 1001.25, 7.5f, false},
                      LoopCase{"zero_count_means_one", 0, LoopMode::PingPong, 1, 10, true}),
    [](const auto& info) { return info.param.name; });

// The times 0.25 and 1.75 lie equally far from the turn at 1, so both must give 43.75. Easing the
// return afresh from the far end would give 6.25 at 1.75 instead, since out-quad has covered
// 0.9375 by then.
TEST_F(TweenTest, BackLegIsTheForwardLegPlayedBackwards) {
  TweenSpec s = linear(TweenProperty::LocalY, 100, 1);
  s.ease = Ease::OutQuad;
  s.loops = 2;
  s.loopMode = LoopMode::PingPong;
  engine.start(std::move(s), 0);
  jumpTo(0.25);
  const float forward = y();
  jumpTo(1.75);
  EXPECT_NEAR(y(), forward, 1e-3);
  EXPECT_NEAR(forward, 100 * (1 - 0.75 * 0.75), 1e-3);
}

TEST_F(TweenTest, TheFirstFrameShowsExactlyTheStartValueWhateverTheLengthAndCurve) {
  // Lengths whose reciprocal a double does not hold exactly; curves that are exactly 0 at 0
  // (out-back's formula comes to 2e-16 there).
  for (const double duration : {0.3, 0.7, 1.0 / 3, 2.9})
    for (const Ease ease : {Ease::Linear, Ease::OutQuad}) {
      obj->setLocalPosition({0, 0, 0});
      TweenSpec s = linear(TweenProperty::LocalX, 5, duration);
      s.ease = ease;
      s.loops = -1;
      s.loopMode = LoopMode::PingPong;
      engine.start(std::move(s), now);
      // Advances to the very time of the start, so the elapsed time is zero. The comparison after
      // it is exact: a tiny rounding residue in the leg position would show up here.
      engine.advance(now);
      EXPECT_EQ(x(), 0.0f) << duration << " s, curve " << static_cast<int>(ease);
      // Without this the endless tween of this round would still be writing x during the next one.
      engine.clear();
    }
}

TEST_F(TweenTest, EndlessLoopNeverCompletes) {
  TweenSpec s = linear(TweenProperty::Rotation, -180, 1);
  s.loops = -1;
  s.onComplete = counter();
  const TweenId id = engine.start(std::move(s), now);
  // Ten full turns of the loop pass without a callback. Half a leg later the rotation is at half
  // of -180, with a margin for the summed clock.
  runUntil(10);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(engine.running(id));
  runUntil(10.5);
  EXPECT_NEAR(obj->rotation(), -90, 0.5);
}

// Zero length repeated without end could never finish or have a position within a leg, so start
// refuses it. Id 0 is the refusal value, and nothing is added to the engine.
TEST_F(TweenTest, ZeroLengthEndlessIsRejected) {
  TweenSpec s = linear(TweenProperty::LocalY, 10, 0);
  s.loops = -1;
  EXPECT_EQ(engine.start(std::move(s), now), 0u);
  EXPECT_EQ(engine.activeCount(), 0u);
}

// The counterpart of the rejected case above: with a speed the length comes from the distance, and
// the start value is read only when the tween begins. Here the object is already at 10, so the
// distance and the length are 0. The tween is dropped then, without a callback.
TEST_F(TweenTest, SpeedBasedEndlessWithNowhereToGoEndsQuietly) {
  obj->setLocalPosition({0, 10, 0});
  TweenSpec s = linear(TweenProperty::LocalY, 10, 0);
  s.speed = 100;
  s.loops = -1;
  s.onComplete = counter();
  const TweenId id = engine.start(std::move(s), now);
  ASSERT_NE(id, 0u);  // its length is only known when it begins
  runUntil(1);
  EXPECT_FALSE(engine.running(id));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(y(), 10);
}

TEST_F(TweenTest, ZeroDurationEndsAtTheFirstAdvanceAfterItsDelay) {
  TweenSpec s = linear(TweenProperty::LocalY, 42, 0);
  s.delay = 0.5;
  s.onComplete = counter();
  engine.start(std::move(s), now);
  // One frame short of the delay, nothing may be written. On the next frame the delay and the zero
  // length are both over, so the value jumps to 42 and the callback runs in the same step.
  runUntil(0.5 - kFrame);
  EXPECT_EQ(y(), 0);
  EXPECT_EQ(calls, 0);
  runUntil(0.5);
  EXPECT_EQ(y(), 42);
  EXPECT_EQ(calls, 1);
}

// --- values ---

TEST_F(TweenTest, SnapRoundsEveryStepAndTheEnd) {
  // The end value is rounded as well, so the object rests at 11 rather than at the 10.6 asked for.
  TweenSpec s = linear(TweenProperty::LocalY, 10.6f, 1);
  s.snap = true;
  engine.start(std::move(s), 0);
  jumpTo(0.3);  // 3.18
  EXPECT_EQ(y(), 3);
  jumpTo(0.35);  // 3.71
  EXPECT_EQ(y(), 4);
  jumpTo(1);
  EXPECT_EQ(y(), 11);
}

// The start components 1 to 6 and the end components 9, 8, 7 are all distinct, so a value landing
// in the wrong component shows up in the comparison.
struct PropertyCase {
  std::string name;
  TweenProperty property;
  Vec3 to;
  Vec3 position;  // expected at the end
  Vec3 scale;
};

class TweenProperties : public TweenTest, public ::testing::WithParamInterface<PropertyCase> {};

TEST_P(TweenProperties, MovesOnlyItsOwnComponents) {
  const PropertyCase& c = GetParam();
  obj->setLocalPosition({1, 2, 3});
  obj->setLocalScale({4, 5, 6});
  TweenSpec s = linear(c.property, 0, 1);
  // Replaces the single x value set by the helper. Scalar properties still use only x: local_y
  // ends with y at 9, not 8.
  s.to = c.to;
  engine.start(std::move(s), 0);
  jumpTo(1);
  EXPECT_EQ(obj->localPosition(), c.position);
  EXPECT_EQ(obj->localScale(), c.scale);
}

// Each row lists the whole position and scale after the tween, so components the property does not
// own must still hold their start values.
INSTANTIATE_TEST_SUITE_P(
    Cases, TweenProperties,
    ::testing::Values(PropertyCase{"local_x", TweenProperty::LocalX, {9, 8, 7}, {9, 2, 3}, {4, 5, 6}},
                      PropertyCase{"local_y", TweenProperty::LocalY, {9, 8, 7}, {1, 9, 3}, {4, 5, 6}},
                      PropertyCase{"local_position", TweenProperty::LocalPosition, {9, 8, 7}, {9, 8, 7}, {4, 5, 6}},
                      PropertyCase{"local_scale", TweenProperty::LocalScale, {9, 8, 7}, {1, 2, 3}, {9, 8, 7}},
                      PropertyCase{"local_scale_x", TweenProperty::LocalScaleX, {9, 8, 7}, {1, 2, 3}, {9, 5, 6}}),
    [](const auto& info) { return info.param.name; });

// An alpha tween writes the alpha channel of the image's colour. From 0 to 1 it is at 0.5 halfway,
// and red, green and blue must stay exactly as set.
TEST_F(TweenTest, AlphaKeepsTheColour) {
  obj->image().color = {0.2f, 0.3f, 0.4f, 0};
  engine.start(linear(TweenProperty::Alpha, 1, 1), 0);
  jumpTo(0.5);
  EXPECT_EQ(obj->image().color, (Color{0.2f, 0.3f, 0.4f, 0.5f}));
}

TEST_F(TweenTest, SpeedGivesTheDurationFromTheDistance) {
  TweenSpec s = linear(TweenProperty::LocalPosition, 0, 0);
  s.to = {30, 40, 0};
  s.speed = 10;  // 50 units: 5 s
  s.onComplete = counter();
  engine.start(std::move(s), 0);
  jumpTo(2.5);
  EXPECT_NEAR(x(), 15, 1e-3);
  EXPECT_NEAR(y(), 20, 1e-3);
  // One millisecond before the computed end the tween must still be running; at 5 s it lands
  // exactly on the target, without rounding error.
  jumpTo(5 - 1e-3);
  EXPECT_EQ(calls, 0);
  jumpTo(5);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(obj->localPosition(), (Vec3{30, 40, 0}));
}

// The distance is 10, so at speed 10 the tween lasts 1 s. Measuring the whole vector would give
// about 707 units and some 70 s, and the callback would not come at 1.
TEST_F(TweenTest, SpeedOfAScalarCountsOnlyItsOwnComponent) {
  TweenSpec s = linear(TweenProperty::LocalY, 0, 0);
  s.to = {10, 500, 500};  // only x is the end value of a scalar
  s.speed = 10;
  s.onComplete = counter();
  engine.start(std::move(s), 0);
  jumpTo(1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(obj->localPosition(), (Vec3{0, 10, 0}));
}

// Moving the object during the delay shows when the start is read. From 50 to 100, half the
// duration gives 75; a start captured when the tween was registered would give 50.
TEST_F(TweenTest, DelayWaitsThenBeginsFromTheValueAtThatMoment) {
  TweenSpec s = linear(TweenProperty::LocalX, 100, 1);
  s.delay = 1;
  engine.start(std::move(s), 0);
  jumpTo(0.5);
  EXPECT_EQ(x(), 0);
  obj->setLocalPosition({50, 0, 0});
  jumpTo(0.9);
  EXPECT_EQ(x(), 50);  // untouched during the delay
  jumpTo(1.5);
  EXPECT_NEAR(x(), 75, 1e-3);
}

// --- rotation ---

TEST_F(TweenTest, WheelTurnsRawFullTurnsOvershootsAndRestsExactly) {
  obj->setRotation(132 + 720);  // read as 132
  // In raw mode the end angle is used as given, with no search for a shorter way. From 132 to
  // -1398 is 1530 degrees downwards, four and a quarter turns.
  TweenSpec s = linear(TweenProperty::Rotation, 42 - 1440, 4);
  s.rotationMode = RotationMode::Raw;
  s.ease = Ease::OutBack;
  // With the usual out-back curve an overshoot of 0.3 passes the end by about 0.24 % of the
  // change, roughly 3.6 degrees here. That is the value the two bounds at the end of the test
  // enclose.
  s.overshoot = 0.3;
  s.onComplete = counter();
  engine.start(std::move(s), now);
  runUntil(kFrame);
  float lowest = obj->rotation();
  EXPECT_LT(lowest, 132);  // starts from 132, not from 852
  EXPECT_GT(lowest, 100);
  // The angle falls, passes the rest angle and returns, so the minimum over all frames captures
  // the overshoot. The time limit ends the loop even if the callback does not come.
  while (calls == 0 && now < 5) {
    runUntil(now + kFrame);
    lowest = std::min(lowest, obj->rotation());
  }
  EXPECT_EQ(obj->rotation(), -1398);
  EXPECT_NEAR(calledAt, 4, 1e-9);
  // Past the rest angle by 0.2-0.3 % of the 1530-degree change, then back.
  EXPECT_LT(lowest, -1398 - 1530 * 0.002);
  EXPECT_GT(lowest, -1398 - 1530 * 0.003);
}

// Angles are written unwrapped, so `half` and `end` may lie above 360 or below 0 even though they
// mean the same direction as `to`.
struct ShortestCase {
  std::string name;
  float start;
  float to;
  float half;  // value at half time, linear
  float end;
};

class TweenShortest : public TweenTest, public ::testing::WithParamInterface<ShortestCase> {};

// Uses the rotation mode a spec has by default. The halfway value shows the direction taken, which
// the end value alone could hide when compared as a direction.
TEST_P(TweenShortest, TakesTheShorterWay) {
  const ShortestCase& c = GetParam();
  obj->setRotation(c.start);
  engine.start(linear(TweenProperty::Rotation, c.to, 1), 0);
  jumpTo(0.5);
  EXPECT_NEAR(obj->rotation(), c.half, 1e-3);
  jumpTo(1);
  EXPECT_NEAR(obj->rotation(), c.end, 1e-3);
}

// The start is read within one turn, then the shorter signed change is added. 350 to 10 is +20,
// ending at 370. 810 is read as 90, and -180 is reached by +90, ending at 180. -30 is read as 330
// and goes +60 to 390. An exact half turn is a tie and goes downwards, so 180 and -180 both end at
// -180.
INSTANTIATE_TEST_SUITE_P(Cases, TweenShortest,
                         ::testing::Values(ShortestCase{"half_turn_clockwise", 0, -180, -90, -180},
                                           ShortestCase{"positive_half_turn_too", 0, 180, -90, -180},
                                           ShortestCase{"across_zero", 350, 10, 360, 370},
                                           ShortestCase{"start_read_in_one_turn", 720 + 90, -180, 135, 180},
                                           ShortestCase{"negative_start", -30, 30, 360, 390}),
                         [](const auto& info) { return info.param.name; });

TEST_F(TweenTest, EndlessSpinLightJumpsBackToItsStartEachTurn) {
  TweenSpec s = linear(TweenProperty::Rotation, -180, 1);
  s.loops = -1;
  engine.start(std::move(s), 0);
  jumpTo(0.999);
  EXPECT_NEAR(obj->rotation(), -179.82f, 1e-2);
  // A quarter into the second leg gives -45 because each restart goes back to the value read at
  // the beginning. The start is not read again from the object when a leg ends.
  jumpTo(1.25);
  EXPECT_NEAR(obj->rotation(), -45, 1e-3);  // still from 0, not from -180
}

// --- stopping ---

struct StopCase {
  std::string name;
  bool complete;
  int loops;
  LoopMode mode;
  float expected;
  int calls;
};

class TweenStop : public TweenTest, public ::testing::WithParamInterface<StopCase> {};

// The stop comes a quarter of the way into the first leg. Leaving keeps the current value with no
// callback; completing writes the resting value and calls back once.
TEST_P(TweenStop, ByKeyLeavesOrCompletes) {
  const StopCase& c = GetParam();
  TweenSpec s = linear(TweenProperty::LocalY, 100, 1);
  s.key = obj->id();
  s.loops = c.loops;
  s.loopMode = c.mode;
  s.onComplete = counter();
  const TweenId id = engine.start(std::move(s), 0);
  jumpTo(0.25);
  engine.stopByKey(kNoTweenKey, true);  // matches nothing
  EXPECT_TRUE(engine.running(id));
  engine.stopByKey(obj->id(), c.complete);
  EXPECT_FALSE(engine.running(id));
  EXPECT_NEAR(y(), c.expected, 1e-3);
  EXPECT_EQ(calls, c.calls);
  // Steps past the natural end to show that a stopped tween neither writes its value nor calls
  // back later.
  jumpTo(5);
  EXPECT_NEAR(y(), c.expected, 1e-3);
  EXPECT_EQ(calls, c.calls);
  EXPECT_EQ(engine.activeCount(), 0u);
}

// Leaving holds 25, the value at 0.25. Completing gives the value the full run would rest at: 0
// after two ping-pong legs, 100 after three. An endless tween has no last leg, and completing it
// takes the end value.
INSTANTIATE_TEST_SUITE_P(
    Cases, TweenStop,
    ::testing::Values(StopCase{"leave", false, 1, LoopMode::Restart, 25, 0},
                      StopCase{"complete", true, 1, LoopMode::Restart, 100, 1},
                      StopCase{"complete_even_pingpong_at_start", true, 2, LoopMode::PingPong, 0, 1},
                      StopCase{"complete_odd_pingpong_at_end", true, 3, LoopMode::PingPong, 100, 1},
                      StopCase{"complete_endless_at_end", true, -1, LoopMode::PingPong, 100, 1}),
    [](const auto& info) { return info.param.name; });

TEST_F(TweenTest, CompletingADelayedTweenReadsItsStartFirst) {
  obj->setLocalPosition({5, 0, 0});
  TweenSpec rise = linear(TweenProperty::LocalX, 20, 1);
  rise.delay = 1;
  rise.loops = 2;
  rise.loopMode = LoopMode::PingPong;
  rise.onComplete = counter();
  const TweenId id = engine.start(std::move(rise), 0);
  // The delay runs until 1, so the tween has not begun and its start has not been read. Completing
  // must read it first: two ping-pong legs rest at the start, which is 5 here.
  jumpTo(0.5);
  engine.stop(id, true);
  EXPECT_EQ(x(), 5);  // even back-and-forth: where it was
  EXPECT_EQ(calls, 1);
}

// These tweens have no key and are matched by target alone. The two on `obj` freeze halfway, so y
// is still 5 at time 1, while the other object's tween runs on to 10.
TEST_F(TweenTest, StopByTargetEndsOnlyThatTargetsTweens) {
  auto other = std::make_shared<Object>("other");
  engine.start(linear(TweenProperty::LocalX, 10, 1), 0);
  engine.start(linear(TweenProperty::LocalY, 10, 1), 0);
  engine.start(linear(TweenProperty::LocalY, 10, 1, other), 0);
  EXPECT_EQ(engine.countForTarget(*obj), 2u);
  jumpTo(0.5);
  engine.stopByTarget(*obj, false);
  EXPECT_EQ(engine.countForTarget(*obj), 0u);
  EXPECT_EQ(engine.countForTarget(*other), 1u);
  jumpTo(1);
  EXPECT_NEAR(y(), 5, 1e-3);
  EXPECT_EQ(other->localPosition().y, 10);
}

TEST_F(TweenTest, StopByChildrenEndsTheChildrensTweensAndNoOthers) {
  // A coin burst: many children, stopped in one call; the parent's own tween and a stranger's go on.
  std::vector<ObjectPtr> coins;
  // The parent owns its children; the extra owning pointers let the test use each coin as a tween
  // target and check it afterwards.
  for (int i = 0; i < 5; ++i) coins.push_back(obj->addChild("coin" + std::to_string(i)).shared_from_this());
  auto stranger = std::make_shared<Object>("stranger");
  std::vector<int> completed;
  for (int i = 0; i < 5; ++i) {
    TweenSpec s = linear(TweenProperty::LocalY, 10, 1, coins[static_cast<std::size_t>(i)]);
    s.onComplete = [&completed, i] { completed.push_back(i); };
    engine.start(std::move(s), 0);
  }
  engine.start(linear(TweenProperty::LocalX, 10, 1), 0);
  engine.start(linear(TweenProperty::LocalX, 10, 1, stranger), 0);
  jumpTo(0.5);
  engine.stopByChildren(*obj, false);
  for (const ObjectPtr& c : coins) EXPECT_EQ(engine.countForTarget(*c), 0u);
  jumpTo(1);
  EXPECT_TRUE(completed.empty());
  EXPECT_NEAR(coins[0]->localPosition().y, 5, 1e-3);
  EXPECT_EQ(obj->localPosition().x, 10);
  EXPECT_EQ(stranger->localPosition().x, 10);

  // With complete=true each takes its end value and the callbacks run in start order.
  for (int i = 4; i >= 0; --i) {
    // Started from the last coin to the first, so the expected order 4 to 0 can only come from
    // start order and not from the order of the children. At 1.25 they are a quarter of the way
    // along, so the stop does the completing.
    TweenSpec s = linear(TweenProperty::LocalY, 20, 1, coins[static_cast<std::size_t>(i)]);
    s.onComplete = [&completed, i] { completed.push_back(i); };
    engine.start(std::move(s), 1);
  }
  jumpTo(1.25);
  engine.stopByChildren(*obj, true);
  EXPECT_EQ(completed, (std::vector<int>{4, 3, 2, 1, 0}));
  for (const ObjectPtr& c : coins) EXPECT_EQ(c->localPosition().y, 20);
  EXPECT_EQ(engine.activeCount(), 0u);
}

TEST_F(TweenTest, DestroyedTargetEndsQuietly) {
  TweenSpec s = linear(TweenProperty::LocalY, 10, 1);
  s.onComplete = counter();
  const TweenId id = engine.start(std::move(s), 0);
  jumpTo(0.5);
  // Releases the last owner, which destroys the object in mid-tween. From here on the fixture's
  // x() and y() must not be called, as they dereference this pointer.
  obj.reset();
  // Known gone before the next step: no event waits for it, and the step writes nothing.
  EXPECT_EQ(engine.nextEventTime(), std::numeric_limits<double>::infinity());
  jumpTo(2);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(engine.running(id));
  EXPECT_EQ(engine.activeCount(), 0u);
  EXPECT_EQ(engine.nextEventTime(), std::numeric_limits<double>::infinity());
}

// Both tweens end within the single frame to 1, at 0.5 and 0.6. The first callback frees the coin
// after the frame has begun, so the target has to be checked again just before the second
// callback.
TEST_F(TweenTest, TargetFreedByAnEarlierCallbackOfTheSameFrameGetsNoCallback) {
  auto coin = std::make_shared<Object>("coin");
  TweenSpec first = linear(TweenProperty::LocalX, 10, 0.5);
  first.onComplete = [&coin] { coin.reset(); };
  engine.start(std::move(first), 0);
  TweenSpec second = linear(TweenProperty::LocalY, 10, 0.6, coin);
  second.onComplete = counter();
  engine.start(std::move(second), 0);
  jumpTo(1);
  EXPECT_EQ(calls, 0);
}

// Covers a spec that never had a target and one whose target was freed between building the spec
// and starting it. Both give id 0.
TEST_F(TweenTest, StartWithoutTargetIsRejected) {
  TweenSpec s;
  EXPECT_EQ(engine.start(std::move(s), 0), 0u);
  auto gone = std::make_shared<Object>("gone");
  TweenSpec t = linear(TweenProperty::LocalY, 1, 1, gone);
  gone.reset();
  EXPECT_EQ(engine.start(std::move(t), 0), 0u);
}

// Unlike stopping with completion, clear writes no end values and runs no callbacks. The three
// tweens share one property, so y simply stays at its halfway value.
TEST_F(TweenTest, ClearDropsEverythingWithoutCallbacks) {
  for (int i = 0; i < 3; ++i) {
    TweenSpec s = linear(TweenProperty::LocalY, 10, 1);
    s.onComplete = counter();
    engine.start(std::move(s), 0);
  }
  jumpTo(0.5);
  const float atClear = y();
  engine.clear();
  jumpTo(2);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(engine.activeCount(), 0u);
  EXPECT_EQ(y(), atClear);
}

// --- callbacks ---

// A reel's scroll: each pass jumps back up and restarts itself from its completion callback.
struct Reel {
  TweenEngine& engine;
  ObjectPtr reel = std::make_shared<Object>("reel1");
  // A reference to the fixture's clock, so each restart uses the time of the frame that is calling
  // back.
  const double& now;
  int passes = 0;

  // The completion callback captures `this`, so the struct must stay in place for as long as its
  // tween runs. The height is set before the next advance, because that is when the new tween
  // begins and reads its start.
  void restartSpin() {
    ++passes;
    Vec3 p = reel->localPosition();
    reel->setLocalPosition({p.x, 2500, p.z});
    TweenSpec s;
    s.target = reel;
    s.property = TweenProperty::LocalY;
    s.to = {-300, 0, 0};
    s.speed = 2300;
    s.ease = Ease::Linear;
    s.key = reel->id();
    s.onComplete = [this] { restartSpin(); };
    engine.start(std::move(s), now);
  }
};

TEST_F(TweenTest, SelfRestartingScrollKeepsGoingUntilStoppedByKey) {
  Reel reel{engine, std::make_shared<Object>("reel1"), now};
  reel.restartSpin();
  int frameOfEnd = 0;
  while (now < 5) {
    const int before = reel.passes;
    runUntil(now + kFrame);
    const float y = reel.reel->localPosition().y;
    EXPECT_GE(y, -300);
    EXPECT_LE(y, 2500);
    // The count stays at one even on a frame where a pass ends: the finished tween is gone and its
    // replacement is already registered.
    EXPECT_EQ(engine.activeCount(), 1u);
    if (reel.passes != before) {
      // The new pass is waiting for the next frame; the reel sits at its start height.
      EXPECT_EQ(y, 2500);
      ++frameOfEnd;
    }
  }
  // A pass lasts about 1.217 s, just over 73 frames, so its end is seen on the 74th. The next one
  // starts from that frame's clock, so four passes take 296 of the roughly 300 frames.
  EXPECT_EQ(frameOfEnd, 4);  // 2800 units at 2300 u/s: passes end near 1.22, 2.45, 3.67, 4.89 s

  // Each pass is a new tween with a new id, but all carry the reel's key, so stopping by key finds
  // whichever one is current. Without completion there is no callback and the chain ends.
  engine.stopByKey(reel.reel->id(), false);
  const float stoppedAt = reel.reel->localPosition().y;
  const int passes = reel.passes;
  runUntil(7);
  EXPECT_EQ(reel.reel->localPosition().y, stoppedAt);
  EXPECT_EQ(reel.passes, passes);
  EXPECT_EQ(engine.activeCount(), 0u);
}

TEST_F(TweenTest, TweenStartedByACallbackBeginsNextAdvanceFromTheValueThen) {
  TweenSpec first = linear(TweenProperty::LocalX, 10, 1);
  TweenId second = 0;
  first.onComplete = [&] {
    // The callback runs after the end value 10 has been written, so 20 stands. The new tween then
    // covers 20 to 40 from time 1 and is at 30 at 1.5.
    obj->setLocalPosition({20, 0, 0});
    second = engine.start(linear(TweenProperty::LocalX, 40, 1), now);
  };
  engine.start(std::move(first), 0);
  jumpTo(1);
  EXPECT_TRUE(engine.running(second));
  EXPECT_EQ(x(), 20);  // untouched in the frame that started it
  jumpTo(1.5);         // its clock started at 1, the frame that started it
  EXPECT_NEAR(x(), 30, 1e-3);
}

class TweenCallbackStops : public TweenTest, public ::testing::WithParamInterface<bool> {};

// The stop comes from inside advance, while the other tween is a quarter through its 2 s. It holds
// at 25 or jumps to 100, and its callback runs at most once.
TEST_P(TweenCallbackStops, CallbackStopsATweenStillRunning) {
  const bool complete = GetParam();
  auto light = std::make_shared<Object>("light");
  TweenSpec fade = linear(TweenProperty::LocalY, 100, 2, light);
  fade.key = light->id();
  fade.onComplete = counter();
  engine.start(std::move(fade), 0);
  TweenSpec trigger = linear(TweenProperty::LocalX, 1, 0.5);
  trigger.onComplete = [&] { engine.stopByKey(light->id(), complete); };
  engine.start(std::move(trigger), 0);
  runUntil(0.5);
  EXPECT_EQ(engine.activeCount(), 0u);
  EXPECT_EQ(calls, complete ? 1 : 0);
  if (complete)
    EXPECT_EQ(light->localPosition().y, 100);
  else
    EXPECT_NEAR(light->localPosition().y, 25, 1e-3);
  runUntil(3);
  EXPECT_EQ(calls, complete ? 1 : 0);
}

// The tween with the later end is started first, so it is the end time that puts the other
// callback ahead. By then its own end is already due in this frame: stopping without completion
// must cancel that callback, and completing must not make it run twice.
TEST_P(TweenCallbackStops, CallbackStopsATweenThatEndedLaterInTheSameFrame) {
  const bool complete = GetParam();
  auto light = std::make_shared<Object>("light");
  TweenSpec later = linear(TweenProperty::LocalY, 100, 0.6, light);
  later.key = light->id();
  later.onComplete = counter();
  engine.start(std::move(later), 0);
  TweenSpec earlier = linear(TweenProperty::LocalX, 1, 0.5);
  earlier.onComplete = [&] { engine.stopByKey(light->id(), complete); };
  engine.start(std::move(earlier), 0);
  jumpTo(1);  // both end in this frame; the earlier end comes first
  EXPECT_EQ(calls, complete ? 1 : 0);
  jumpTo(2);
  EXPECT_EQ(calls, complete ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TweenCallbackStops, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "complete" : "leave"; });

// Ends at 0.2, 0.4, 0.4 and 0.9 all fall in one frame. Callbacks go by end time, and the two at
// 0.4 keep the order in which they were started.
TEST_F(TweenTest, CallbacksRunInEndOrderThenStartOrder) {
  std::vector<std::string> order;
  auto add = [&](const char* name, double duration) {
    TweenSpec s = linear(TweenProperty::LocalY, 1, duration);
    s.onComplete = [&order, name] { order.push_back(name); };
    engine.start(std::move(s), 0);
  };
  add("late", 0.9);
  add("tie-first", 0.4);
  add("early", 0.2);
  add("tie-second", 0.4);
  jumpTo(1);
  EXPECT_EQ(order, (std::vector<std::string>{"early", "tie-first", "tie-second", "late"}));
}

// The new tween is stopped before it has had a step. It must leave no entry behind and must not
// begin on a later advance, so y stays 0.
TEST_F(TweenTest, CallbackMayStartAndStopTheSameNewTween) {
  TweenSpec s = linear(TweenProperty::LocalX, 10, 0.5);
  s.onComplete = [&] {
    const TweenId id = engine.start(linear(TweenProperty::LocalY, 10, 1), now);
    engine.stop(id, false);
  };
  engine.start(std::move(s), 0);
  jumpTo(1);
  EXPECT_EQ(engine.activeCount(), 0u);
  jumpTo(2);
  EXPECT_EQ(y(), 0);
}

// The second tween has also reached its end in this frame and its callback is still to come.
// Clearing from the first callback must drop it and leave the engine usable for the rest of the
// step.
TEST_F(TweenTest, ClearFromACallbackDropsTheRestOfTheFrame) {
  TweenSpec first = linear(TweenProperty::LocalX, 10, 0.2);
  first.onComplete = [&] { engine.clear(); };
  engine.start(std::move(first), 0);
  TweenSpec second = linear(TweenProperty::LocalY, 10, 0.4);
  second.onComplete = counter();
  engine.start(std::move(second), 0);
  jumpTo(1);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(engine.activeCount(), 0u);
}

// --- frame skipping ---

// A leg's turn is no event (values come from the total time); an endless tween, once begun, has
// none left.
TEST_F(TweenTest, NextEventTimeIsTheEarliestBeginOrEnd) {
  constexpr double kNone = std::numeric_limits<double>::infinity();
  EXPECT_EQ(engine.nextEventTime(), kNone);
  // Begins at 0.5 and runs two legs of 0.2, so its end is at 0.9. Infinity stands for no event at
  // all.
  TweenSpec flash = linear(TweenProperty::Alpha, 1, 0.2);
  flash.loops = 2;
  flash.loopMode = LoopMode::PingPong;
  flash.delay = 0.5;
  engine.start(std::move(flash), 0);
  EXPECT_DOUBLE_EQ(engine.nextEventTime(), 0.5);  // the delay ends
  jumpTo(0.55);
  EXPECT_DOUBLE_EQ(engine.nextEventTime(), 0.9);  // the end, past the turn at 0.7
  jumpTo(0.9);
  EXPECT_EQ(engine.nextEventTime(), kNone);

  TweenSpec spin = linear(TweenProperty::Rotation, -180, 1);
  spin.loops = -1;
  spin.delay = 0.5;
  engine.start(std::move(spin), 1);
  EXPECT_DOUBLE_EQ(engine.nextEventTime(), 1.5);  // it begins
  jumpTo(3.5);
  EXPECT_EQ(engine.nextEventTime(), kNone);
}

// The next events follow what happens between frames: a stop, a start, a freed target, and
// which of them has a callback.
TEST_F(TweenTest, NextEventsFollowStopsStartsAndFreedTargetsBetweenFrames) {
  constexpr double kNone = std::numeric_limits<double>::infinity();
  ObjectPtr other = std::make_shared<Object>("other");
  const TweenId soon = engine.start(linear(TweenProperty::LocalX, 5, 1.0), 0);
  TweenSpec later = linear(TweenProperty::LocalY, 5, 2.0, other);
  later.onComplete = counter();
  engine.start(std::move(later), 0);
  jumpTo(0.5);
  EXPECT_DOUBLE_EQ(engine.nextEvents().any, 1.0);
  EXPECT_DOUBLE_EQ(engine.nextEvents().callback, 2.0);
  engine.stop(soon, false);
  EXPECT_DOUBLE_EQ(engine.nextEvents().any, 2.0);
  TweenSpec delayed = linear(TweenProperty::Alpha, 0, 1.0);
  delayed.delay = 0.25;
  engine.start(std::move(delayed), 0.5);
  EXPECT_DOUBLE_EQ(engine.nextEvents().any, 0.75);  // it begins
  EXPECT_DOUBLE_EQ(engine.nextEvents().callback, 2.0);
  // Freeing the target removes its callback from the answer at once, without an advance. The
  // delayed tween's begin at 0.75 remains.
  other.reset();
  EXPECT_EQ(engine.nextEvents().callback, kNone);
  EXPECT_DOUBLE_EQ(engine.nextEvents().any, 0.75);
}

// An endless tween of a hidden object is not stepped; once the object shows, before the step or
// from a callback of the same step, it has the value it would have had if stepped all along.
TEST_F(TweenTest, AnEndlessTweenOfAHiddenObjectWaitsAndShowsWithTheValueOfItsTime) {
  auto screen = std::make_shared<Object>("screen");
  Object& lit = screen->addChild("lit");
  auto shown = std::make_shared<Object>("shown");  // the same tween, never hidden
  for (Object* o : {&lit, shown.get()}) {
    TweenSpec blink = linear(TweenProperty::Alpha, 0, 0.7);
    // The loop has only raw pointers, so the target is taken from the object itself. The child
    // stays alive because `screen` owns it.
    blink.target = o->weak_from_this();
    blink.loops = -1;
    blink.loopMode = LoopMode::PingPong;
    engine.start(std::move(blink), 0);
  }
  // The screen shows again from the callback of a tween that ends at 2.5.
  TweenSpec opener = linear(TweenProperty::LocalX, 1, 2.5);
  opener.onComplete = [&] { screen->setShown(true); };
  engine.start(std::move(opener), 0);
  runUntil(0.5);
  screen->setShown(false);
  const float held = lit.alpha();
  runUntil(1.2);
  // Exact equality: while an ancestor is hidden, the tween must not write the alpha at all.
  EXPECT_EQ(lit.alpha(), held);
  screen->setShown(true);  // before a step, as a sequence or a tap would
  jumpTo(1.3);
  EXPECT_EQ(lit.alpha(), shown->alpha());
  screen->setShown(false);
  runUntil(2.4);
  // The hidden light still holds its value from 1.3, which shows that the match checked below
  // comes from catching up.
  EXPECT_NE(lit.alpha(), shown->alpha());
  // The light is hidden when this step begins and shown by a callback within it, so its value has
  // to be brought up to date after the callback, in the same step.
  jumpTo(2.5);  // the opener ends and shows the screen
  EXPECT_TRUE(lit.shownInHierarchy());
  EXPECT_EQ(lit.alpha(), shown->alpha());
}

// A frame that skips a leg's turn sets the value a frame at the turn would have led to: skipping
// the turn changes nothing.
TEST_F(TweenTest, AValueAfterALegsTurnIsTheSameWhetherOrNotAFrameRanAtTheTurn) {
  auto stepped = std::make_shared<Object>("stepped");
  TweenEngine skipping;
  auto skipped = std::make_shared<Object>("skipped");
  // Two engines run identical tweens on separate objects. Advancing both at 0 makes them begin at
  // the same moment with the same start value.
  for (auto [e, o] : {std::pair{&engine, stepped}, std::pair{&skipping, skipped}}) {
    TweenSpec s;
    s.target = o->weak_from_this();
    s.property = TweenProperty::LocalX;
    s.to = {10, 0, 0};
    s.duration = 0.3;
    s.ease = Ease::OutBack;
    s.loops = 5;
    s.loopMode = LoopMode::PingPong;
    e->start(std::move(s), 0);
    e->advance(0);
  }
  // At 0.7 both are a third of the way into the third leg. The comparison is exact, so a value
  // built up from frame to frame could fail it, while one worked out from the total time does not
  // depend on earlier frames.
  for (double t : {0.3, 0.6, 0.7}) engine.advance(t);  // frames at the turns
  skipping.advance(0.7);                                // one frame over them
  EXPECT_EQ(stepped->localPosition().x, skipped->localPosition().x);
}

}  // namespace
}  // namespace velmora
