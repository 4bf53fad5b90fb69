// Step sequences: waits on the two clocks, ordering, stopping, and ending with their owner.
#include <gtest/gtest.h>

#include "platform/component.h"
#include "platform/scene.h"
#include "test_runtime.h"

namespace velmora {
namespace {

// Runs coroutine sequences on a component in a test scene and reads from a log which waits ended,
// in what order and when. Each sequence waits and then records its tag with the current game time;
// the tests start sequences, move the clock by frames and look the tags up. Waits on the real
// clock are logged in game time too, so their expected times depend on the time scale. The fixture
// sets the log pointer while building the scene, before any sequence can write to it.
struct Recorder : Component {
  std::vector<std::pair<std::string, double>>* events = nullptr;
  void mark(const std::string& what) { events->push_back({what, runtime().gameTime()}); }

  // The tag is taken by value so that the coroutine frame owns a copy; a reference to a temporary
  // would dangle after the first wait.
  Sequence waitGame(double s, std::string tag) {
    co_await waitSeconds(s);
    mark(tag);
  }
  Sequence waitReal(double s, std::string tag) {
    co_await waitRealSeconds(s);
    mark(tag);
  }
  Sequence chain(int steps) {
    co_await waitSeconds(0.1);
    mark("step" + std::to_string(steps));
    // Each link starts the next as a new sequence while it is itself being resumed: chain(3) logs
    // step3, step2 and step1, 0.1 s apart.
    if (steps > 1) startSequence(chain(steps - 1));
  }
  Sequence immediate() {
    mark("ran at once");
    co_await waitSeconds(1);
    mark("after 1");
  }
};

struct SequenceTest : ::testing::Test {
  testing::TestRuntime t;
  std::vector<std::pair<std::string, double>> events;
  Recorder* rec = nullptr;
  void SetUp() override {
    t.rt().registerScene("s", [this](Scene& s) {
      rec = &s.root().addChild("r").addComponent<Recorder>();
      rec->events = &events;
    });
    t.rt().registerScene("other", [](Scene&) {});
    t.rt().loadSceneNow("s");
    t.frame();
  }
  double timeOf(const std::string& tag) {
    for (auto& [what, when] : events)
      if (what == tag) return when;
    // -1 means the tag was never logged.
    return -1;
  }
};

TEST_F(SequenceTest, StartedSequenceRunsAtOnceUpToItsFirstWait) {
  // No frame runs before the checks, so the first mark must come from startSequence itself.
  rec->startSequence(rec->immediate());
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, "ran at once");
}

TEST_F(SequenceTest, WaitEndsInTheFirstFrameThatReachesIt) {
  double start = t.rt().gameTime();
  rec->startSequence(rec->waitGame(0.7, "a"));
  t.run(1);
  // 42 frames of 1/60 s reach 0.7 s exactly; summed rounding must not make it one frame late.
  EXPECT_NEAR(timeOf("a") - start, 0.7, 1e-6);
}

TEST_F(SequenceTest, GameWaitsFollowTheTimeScaleAndRealWaitsDoNot) {
  t.rt().setTimeScale(0.5);
  double gameStart = t.rt().gameTime();
  rec->startSequence(rec->waitGame(1.0, "game"));
  rec->startSequence(rec->waitReal(1.5, "real"));
  t.run(1.6);  // 1.6 real seconds, 0.8 game seconds
  EXPECT_EQ(timeOf("game"), -1);
  EXPECT_NEAR(timeOf("real") - gameStart, 0.75, 1e-6);  // 1.5 real seconds at half speed
  // Now 2.1 real seconds have passed, which is 1.05 game seconds, enough for the game wait of 1.0.
  t.run(0.5);
  EXPECT_NEAR(timeOf("game") - gameStart, 1.0, 1e-6);
}

TEST_F(SequenceTest, DueSequencesResumeInDueOrderThenStartOrder) {
  // The longest wait starts first, so start order alone would give the wrong result; the two equal
  // waits show that ties go by start order.
  rec->startSequence(rec->waitGame(0.5, "late"));
  rec->startSequence(rec->waitGame(0.2, "early"));
  rec->startSequence(rec->waitGame(0.2, "early-second"));
  t.run(1);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].first, "early");
  EXPECT_EQ(events[1].first, "early-second");
  EXPECT_EQ(events[2].first, "late");
}

TEST_F(SequenceTest, ChainOfWaitsCarriesItsStepsFrameByFrame) {
  double start = t.rt().gameTime();
  rec->startSequence(rec->chain(3));
  t.run(1);
  EXPECT_NEAR(timeOf("step3") - start, 0.1, 1e-6);
  EXPECT_NEAR(timeOf("step2") - start, 0.2, 1e-6);
  EXPECT_NEAR(timeOf("step1") - start, 0.3, 1e-6);
  // Finished sequences must not stay behind in the scene's count.
  EXPECT_EQ(t.scene().sequences().liveCount(), 0u);
}

TEST_F(SequenceTest, StoppedSequenceNeverResumes) {
  SequenceHandle h = rec->startSequence(rec->waitGame(0.2, "stopped"));
  EXPECT_TRUE(t.scene().sequences().running(h));
  rec->stopSequence(h);
  EXPECT_FALSE(t.scene().sequences().running(h));
  // Runs well past the 0.2 s wait, so a sequence still queued would have logged its tag.
  t.run(1);
  EXPECT_EQ(timeOf("stopped"), -1);
  rec->stopSequence(h);  // stopping twice is harmless
}

TEST_F(SequenceTest, DestroyedOwnerEndsItsSequencesAtTheEndOfTheFrame) {
  rec->startSequence(rec->waitGame(0.5, "never"));
  // From the next frame on rec points to a destroyed component, so only the scene and the
  // fixture's own log are read.
  rec->object().destroy();
  t.frame();
  EXPECT_EQ(t.scene().sequences().liveCount(), 0u);
  t.run(1);
  EXPECT_TRUE(events.empty());
}

TEST_F(SequenceTest, SceneChangeEndsEverySequenceWithoutResumingIntoFreedComponents) {
  // One wait on each clock, so the scene change has to end both kinds.
  rec->startSequence(rec->waitGame(0.5, "never"));
  rec->startSequence(rec->waitReal(0.5, "never-real"));
  t.rt().loadScene("other");
  t.frame();
  EXPECT_EQ(t.rt().scene()->name(), "other");
  t.run(1);  // under AddressSanitizer a resume into the freed component would be reported here
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace velmora
