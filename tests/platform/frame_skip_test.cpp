// Skipping idle frames: the same events on the same frames as running every frame, only sooner.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/headless/script.h"
#include "platform/headless/script_runner.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "test_runtime.h"

namespace velmora {
namespace {

// A service that answers once, `delay` seconds of game time after it was asked, by setting a flag.
struct LateService {
  double due = std::numeric_limits<double>::infinity();
  bool answered = false;
  void ask(double now, double delay) { due = now + delay; }
  void pump(const Clocks& c) {
    if (c.game + 1e-9 >= due) {
      due = std::numeric_limits<double>::infinity();
      answered = true;
    }
  }
};

// A tween of one scalar property of `o`, with the default ease.
TweenSpec tweenOf(Object& o, TweenProperty p, float to, double duration, double delay = 0) {
  TweenSpec s;
  s.target = o.weak_from_this();
  s.property = p;
  s.to = {to, 0, 0};
  s.duration = duration;
  s.delay = delay;
  return s;
}

// Every kind of due moment the runtime knows, each stamped with its frame when it happens.
struct Busy : Component {
  LateService* service = nullptr;
  Object* mover = nullptr;
  int polls = 0;

  void note(const std::string& what) {
    log(what + " @" + std::to_string(runtime().frameCount()));
  }
  void start() override {
    startSequence(chain(5));
    startSequence(realWait());
    // A delayed fade that bounces twice, then a move started from its callback.
    TweenSpec fade = tweenOf(object(), TweenProperty::Alpha, 0, 0.35, 0.8);
    fade.loops = 2;
    fade.loopMode = LoopMode::PingPong;
    fade.onComplete = [this] {
      note("fade done alpha " + std::to_string(object().alpha()));
      TweenSpec move = tweenOf(*mover, TweenProperty::LocalX, 100, 0);
      move.speed = 37;
      move.onComplete = [this] { note("move done x " + std::to_string(mover->localPosition().x)); };
      tweens().start(std::move(move), runtime().gameTime());
    };
    tweens().start(std::move(fade), runtime().gameTime());
    service->ask(runtime().gameTime(), 2.05);
  }
  // Reacts to the service's flag in the first frame that sees it, as the game's per-frame steps do.
  void update() override {
    ++polls;
    if (service->answered) {
      service->answered = false;
      note("service answered");
      startSequence(afterAnswer());
    }
    if (runtime().backKeyDown()) note("back key");
  }
  Sequence chain(int n) {
    co_await waitSeconds(0.37);
    note("chain " + std::to_string(n));
    if (n > 1) startSequence(chain(n - 1));
  }
  Sequence realWait() {
    co_await waitRealSeconds(1.5);
    note("real wait over");
  }
  Sequence afterAnswer() {
    co_await waitSeconds(0.0);
    note("next frame after the answer");
    co_await waitSeconds(1.234);
    note("late");
  }
};

struct World {
  testing::TestRuntime t;
  LateService service;
  Busy* busy = nullptr;
  explicit World(double timeScale = 1) {
    t.rt().setTimeScale(timeScale);
    t.rt().addServicePump([this](const Clocks& c) { service.pump(c); },
                          [this](const Clocks&) { return service.due; });
    t.rt().registerScene("s", [this](Scene& s) {
      Object& o = s.root().addChild("busy");
      busy = &o.addComponent<Busy>();
      busy->service = &service;
      busy->mover = &s.root().addChild("mover");
    });
    t.rt().loadSceneNow("s");
  }
  // Runs `frames` frames, skipping idle ones when asked; returns how many ran in full.
  long run(long frames, bool skip) {
    long ran = 0;
    for (long i = 0; i < frames; ++i) {
      if (skip) {
        const auto skipped = static_cast<long>(t.rt().skipIdleFrames(t.frameSeconds, static_cast<std::uint64_t>(frames - i)));
        for (long k = 0; k < skipped; ++k) t.clock->advance(t.frameSeconds);
        i += skipped;
        if (i >= frames) break;
      }
      t.frame();
      ++ran;
    }
    return ran;
  }
  std::vector<std::string> stamped() {
    std::vector<std::string> out;
    for (const auto& l : t.rt().log().lines()) out.push_back(Log::stamp(l));
    return out;
  }
};

struct FrameSkip : ::testing::TestWithParam<double> {};

TEST_P(FrameSkip, EveryEventLandsOnTheSameFrameAsWithoutSkipping) {
  World plain(GetParam()), fast(GetParam());
  // Enough frames for 8 s of game time at every scale.
  const long frames = static_cast<long>(8 / GetParam() * 60);
  const long ranPlain = plain.run(frames, false);
  const long ranFast = fast.run(frames, true);
  EXPECT_EQ(plain.stamped(), fast.stamped());
  EXPECT_EQ(plain.t.rt().frameCount(), fast.t.rt().frameCount());
  EXPECT_EQ(plain.t.rt().gameTime(), fast.t.rt().gameTime());  // the same sums, bit for bit
  EXPECT_EQ(plain.t.rt().realTime(), fast.t.rt().realTime());
  EXPECT_EQ(plain.t.clock->now().utcNanos, fast.t.clock->now().utcNanos);
  EXPECT_EQ(plain.busy->mover->localPosition().x, fast.busy->mover->localPosition().x);
  EXPECT_EQ(ranPlain, frames);
  EXPECT_LT(ranFast, frames / 3) << "idle frames were not skipped";
  // Everything the component does happened, in both runs.
  for (const char* what : {"chain 1", "real wait over", "fade done", "move done", "service answered", "late"}) {
    bool seen = false;
    for (const auto& line : fast.stamped()) seen = seen || line.find(what) != std::string::npos;
    EXPECT_TRUE(seen) << what;
  }
}

// At twice the speed a real-time wait is converted to game time; at a quarter it is the game
// clock that lags.
INSTANTIATE_TEST_SUITE_P(TimeScales, FrameSkip, ::testing::Values(1.0, 2.0, 0.25));

struct Idle : ::testing::Test {
  World w;
  void SetUp() override {
    w.run(3, false);  // start-ups done, the first waits running
  }
};

TEST_F(Idle, NothingIsSkippedRightAfterABusyFrame) {
  w.run(20, false);  // reaches the first chain step at 0.37 s
  w.t.rt().queueBackKey();
  w.t.frame();
  EXPECT_TRUE(w.t.rt().lastFrameBusy());
  EXPECT_EQ(w.t.rt().skipIdleFrames(w.t.frameSeconds, 100), 0u);
}

TEST_F(Idle, QueuedInputOrAStartedSequenceMeansNoSkip) {
  w.t.frame();
  w.t.frame();
  ASSERT_FALSE(w.t.rt().lastFrameBusy());
  w.t.rt().queueBackKey();
  EXPECT_EQ(w.t.rt().skipIdleFrames(w.t.frameSeconds, 100), 0u);
  w.t.frame();  // delivers it
  w.t.frame();
  ASSERT_FALSE(w.t.rt().lastFrameBusy());
  // A sequence started between frames by a test or a tool counts as a change too.
  w.busy->startSequence(w.busy->chain(1));
  EXPECT_EQ(w.t.rt().skipIdleFrames(w.t.frameSeconds, 100), 0u);
}

TEST_F(Idle, SkipsStopJustBeforeTheNextDueMoment) {
  w.t.frame();
  w.t.frame();
  const auto next = w.t.rt().nextEventTime();
  ASSERT_TRUE(next.has_value());
  // The chain's first wait (begun in the first frame, which ran the start-ups) comes before
  // the fade's delay ends.
  const double due = w.t.frameSeconds + 0.37;
  EXPECT_NEAR(*next, due, 1e-9);
  const auto skipped = w.t.rt().skipIdleFrames(w.t.frameSeconds, 1000);
  EXPECT_GT(skipped, 0u);
  // The next frame is the first whose clock reaches the due moment: the one that runs it.
  EXPECT_LT(w.t.rt().gameTime() + 1e-9, due);
  EXPECT_GE(w.t.rt().gameTime() + w.t.frameSeconds + 1e-9, due);
  w.t.frame();
  EXPECT_EQ(w.t.logTexts().back(), "chain 5 @" + std::to_string(w.t.rt().frameCount()));
  // And never past the limit given.
  w.t.frame();
  EXPECT_LE(w.t.rt().skipIdleFrames(w.t.frameSeconds, 2), 2u);
}

TEST_F(Idle, APumpThatCannotSayWhenItIsDueStopsSkipping) {
  w.t.rt().addServicePump([](const Clocks&) {});
  w.t.frame();
  w.t.frame();
  EXPECT_EQ(w.t.rt().skipIdleFrames(w.t.frameSeconds, 100), 0u);
  ASSERT_TRUE(w.t.rt().nextEventTime().has_value());
  EXPECT_EQ(*w.t.rt().nextEventTime(), w.t.rt().gameTime());
}

TEST(FrameSkipEmpty, NothingDueAtAllHasNoNextEvent) {
  testing::TestRuntime t;
  t.rt().registerScene("empty", [](Scene&) {});
  t.rt().loadSceneNow("empty");
  t.frame();
  t.frame();
  EXPECT_FALSE(t.rt().nextEventTime().has_value());
  EXPECT_EQ(t.rt().skipIdleFrames(t.frameSeconds, 500), 500u);
  EXPECT_EQ(t.rt().frameCount(), 502u);
}

// Runs until the frame count reaches `frames`, skipping through the driver when asked; returns
// the frames run in full.
long runThrough(testing::TestRuntime& t, std::uint64_t frames, bool skip) {
  long ran = 0;
  t.driver->setSkipIdle(skip);
  while (t.rt().frameCount() < frames) {
    t.driver->skipIdleFrames(frames - 1 - t.rt().frameCount());
    t.frame();
    ++ran;
  }
  return ran;
}

// A per-frame step that can say when it would act: it reacts to a flag a sequence raises.
struct Watcher : Component {
  bool armed = false;
  Object* late = nullptr;  // hidden until the second raise shows it
  void start() override {
    startSequence(raise());
    // A tween whose end makes a busy frame in which the watcher has nothing to do.
    TweenSpec fade = tweenOf(object(), TweenProperty::Alpha, 0, 0.25);
    fade.onComplete = [] {};
    tweens().start(std::move(fade), runtime().gameTime());
  }
  Sequence raise() {
    for (int i = 0; i < 4; ++i) {
      co_await waitSeconds(0.5);
      armed = true;
      if (i == 1) late->setShown(true);
    }
  }
  void update() override {
    if (!armed) return;
    armed = false;
    log("watcher saw it @" + std::to_string(runtime().frameCount()));
  }
  bool updateDue() const override { return armed; }
};

// Starts in the first frame after its object is shown.
struct LateStarter : Component {
  void start() override { log("late start @" + std::to_string(runtime().frameCount())); }
};

struct QuietWorld {
  testing::TestRuntime t;
  Watcher* watcher = nullptr;
  QuietWorld() {
    t.rt().registerScene("q", [this](Scene& s) {
      watcher = &s.root().addChild("watcher").addComponent<Watcher>();
      Object& late = s.root().addChild("late");
      late.addComponent<LateStarter>();
      late.setShown(false);
      watcher->late = &late;
    });
    t.rt().loadSceneNow("q");
  }
  long run(std::uint64_t frames, bool skip) { return runThrough(t, frames, skip); }
};

TEST(FrameSkipAfterBusy, PerFrameStepsThatSayTheyWouldActSeeTheFrameAfterABusyOne) {
  QuietWorld plain, fast;
  plain.run(200, false);
  const long ran = fast.run(200, true);
  EXPECT_EQ(plain.t.logTexts(), fast.t.logTexts());
  EXPECT_EQ(fast.t.logTexts().size(), 5u);  // four raises seen, one late start
  // The first frame, each raise and the frame after it, the tween's end, the late start-up:
  // at most two frames per event.
  EXPECT_LE(ran, 14) << ran;
}

TEST(FrameSkipAfterBusy, AQuietFrameAfterABusyOneIsSkipped) {
  QuietWorld w;
  w.t.frame();  // start-ups
  w.t.runUntil([&] { return w.t.rt().lastFrameBusy() && w.t.rt().gameTime() > 0.2; });
  ASSERT_FALSE(w.watcher->armed);  // the tween's end: nothing for the watcher
  EXPECT_GT(w.t.rt().skipIdleFrames(w.t.frameSeconds, 100), 0u);
}

TEST(FrameSkipAfterBusy, AStepThatWouldActOrAStartUpThatWaitsKeepsTheNextFrame) {
  QuietWorld w;
  w.t.frame();
  w.t.runUntil([&] { return w.watcher->armed; });  // the first raise
  EXPECT_EQ(w.t.rt().skipIdleFrames(w.t.frameSeconds, 100), 0u);
  w.t.runUntil([&] { return w.watcher->late->shownSelf(); });  // the second, which shows "late"
  w.watcher->armed = false;  // only the waiting start-up is left to keep the frame
  EXPECT_EQ(w.t.rt().skipIdleFrames(w.t.frameSeconds, 100), 0u);
  w.t.frame();
  EXPECT_EQ(w.t.logTexts().back(), "late start @" + std::to_string(w.t.rt().frameCount()));
}

// The script runner's fast waits: the same log as frame by frame.
TEST(FrameSkipScript, AScriptLogsTheSameWithAndWithoutSkipping) {
  const auto script = parseScript("wait 1.2\nback\nwait 2.5\nback\nwait 3\n");
  std::vector<std::string> logs[2];
  for (int fast = 0; fast < 2; ++fast) {
    World w;
    ScriptRunner runner(w.t.rt(), w.t.frameSeconds, w.t.clock.get());
    runner.setFast(fast == 1);
    runner.frame();
    runner.run(script);
    logs[fast] = w.stamped();
  }
  EXPECT_EQ(logs[0], logs[1]);
  EXPECT_GT(logs[0].size(), 8u);
}

// Tweens without callbacks fade one object and, after a delay, move another; a per-frame step
// notices the fade's end; a last tween's callback reads both.
struct FadeWatcher : Component {
  Object* faded = nullptr;
  Object* moved = nullptr;
  bool noted = false;
  void start() override {
    const double now = runtime().gameTime();
    tweens().start(tweenOf(*faded, TweenProperty::Alpha, 0, 0.3), now);
    tweens().start(tweenOf(*moved, TweenProperty::LocalX, 50, 0.4, 0.5), now);
    TweenSpec last = tweenOf(object(), TweenProperty::LocalY, 1, 1.2);
    last.onComplete = [this] {
      log("done alpha " + std::to_string(faded->alpha()) + " x " + std::to_string(moved->localPosition().x) + " @" +
          std::to_string(runtime().frameCount()));
    };
    tweens().start(std::move(last), now);
  }
  bool fadedOut() const { return !noted && faded->alpha() == 0; }
  void update() override {
    if (!fadedOut()) return;
    noted = true;
    log("faded @" + std::to_string(runtime().frameCount()));
  }
  bool updateDue() const override { return fadedOut(); }
};

TEST(FrameSkipTweenOnly, AFrameInWhichOnlyTweensWithoutCallbacksBeginOrEndRunsAsItsTweenStepAlone) {
  struct FadeWorld {
    testing::TestRuntime t;
    FadeWatcher* watcher = nullptr;
    FadeWorld() {
      t.rt().registerScene("f", [this](Scene& s) {
        watcher = &s.root().addChild("watcher").addComponent<FadeWatcher>();
        watcher->faded = &s.root().addChild("faded");
        watcher->moved = &s.root().addChild("moved");
      });
      t.rt().loadSceneNow("f");
    }
    long run(std::uint64_t frames, bool skip) { return runThrough(t, frames, skip); }
  } plain, fast;
  plain.run(120, false);
  const long ran = fast.run(120, true);
  EXPECT_EQ(plain.t.logTexts(), fast.t.logTexts());
  ASSERT_EQ(fast.t.logTexts().size(), 2u);
  EXPECT_EQ(fast.t.logTexts()[1].rfind("done alpha 0.000000 x 50.000000", 0), 0u) << fast.t.logTexts()[1];
  // In full: the start-ups, the frame after the fade's end (the watcher acts), the callback's
  // frame and the last one asked for. The fade's end, the move's beginning and its end are
  // tween steps alone.
  EXPECT_EQ(ran, 4);
}

}  // namespace
}  // namespace velmora
