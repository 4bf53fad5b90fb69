// The cabinet's spin cycle, headless and to the frame: stops, fast spin, nudge, long press, auto spin.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "content/ui_manager.h"
#include "shell/sound_manager.h"

namespace velmora {
namespace {

using testing::GameFixture;

// Draws of one spin: odds, symbolOdd, then the three stops as indexes (reel id x 2).
std::vector<std::int32_t> spin(float id1, float id2, float id3) {
  // The draws are whole numbers while reel ids move in halves, so doubling loses nothing: id 2.5
  // becomes draw 5. An odd draw is therefore a stop between two pictures. The two leading zeros
  // fill the odds and symbolOdd draws, which come before the stops.
  return {0, 0, static_cast<int>(id1 * 2), static_cast<int>(id2 * 2), static_cast<int>(id3 * 2)};
}

// Hands back a time on the game clock, so callers subtract the gameTime() they took right after
// the tap. The limit is in seconds and has to exceed the longest wait under test.
double firstTime(GameFixture& g, const std::function<bool()>& pred, double limit = 10) {
  return g.t.runUntil(pred, limit);
}

TEST(CabinetCycle, ReelsStopAtPointSevenOneAndOnePointThreeSeconds) {
  GameFixture g(spin(1, 2, 3));
  g.open("machine2");
  g.tap("spinBtn");
  double t0 = g.t.rt().gameTime();
  cabinet& c = g.cab();
  EXPECT_NEAR(firstTime(g, [&] { return c.reel1Id == 1; }) - t0, 0.7, 1e-6);
  EXPECT_NEAR(firstTime(g, [&] { return c.reel2Id == 2; }) - t0, 1.0, 1e-6);
  EXPECT_NEAR(firstTime(g, [&] { return c.reel3Id == 3; }) - t0, 1.3, 1e-6);
  EXPECT_NEAR(g.t.logTime("1<>2<>3") - t0, 1.3, 1e-6);  // machine2 scores at once
}

// The third reel stops at 1.3 s as in machine2. Scoring logs the three ids joined by "<>", so the
// log time of that text is the moment of scoring: 1.3 + 0.3 = 1.6.
TEST(CabinetCycle, ScoringWaitsPointThreeSecondsInMachinesFourAndFive) {
  for (const char* scene : {"machine4", "machine5"}) {
    GameFixture g(spin(1, 2, 3));
    g.open(scene);
    g.tap("spinBtn");
    double t0 = g.t.rt().gameTime();
    g.t.run(2);
    EXPECT_NEAR(g.t.logTime("1<>2<>3") - t0, 1.6, 1e-6) << scene;
  }
}

TEST(CabinetCycle, SpinDebitsTheBetLandsTheReelAndRestoresButtonsAfterTheCount) {
  GameFixture g(spin(2.5, 0.5, 0.5));
  g.open("machine2", 1000);
  g.tap("spinBtn");
  cabinet& c = g.cab();
  EXPECT_EQ(g.balance(), 997);
  EXPECT_FALSE(c.spinBtn->button().interactable);
  EXPECT_FALSE(c.betOneBtn->button().interactable);
  EXPECT_FALSE(c.betMaxBtn->button().interactable);
  // Comparing the float id exactly is sound because halves have exact binary values. The position
  // has to be read in this very frame, before the settling tween moves the reel off 475.
  firstTime(g, [&] { return c.reel1Id == 2.5f; });
  // A stop at 2.5 is placed 25 units short (475) and settles to 500 over 0.2 s.
  EXPECT_FLOAT_EQ(c.reel[0]->localPosition().y, 475);
  g.t.run(0.25);
  EXPECT_FLOAT_EQ(c.reel[0]->localPosition().y, 500);
  // Brings the clock to about 0.7 + 0.25 + 1.0 = 1.95 s after the tap, past the 1.4 s at which a
  // winless spin in this machine gives its buttons back.
  g.t.run(1.0);
  EXPECT_TRUE(c.spinBtn->button().interactable);
  EXPECT_EQ(c.winText->text().value, "0");
}

TEST(CabinetCycle, FastSpinDiscardsTheFirstThirdStopAndStopsFourSecondsLater) {
  // Reel 1 on 8 and reel 2 on 0 make the fast spin due; the third draw (5) is thrown away.
  GameFixture g({0, 0, 16, 0, 5, 6});
  g.open("machine1");
  g.tap("spinBtn");
  double t0 = g.t.rt().gameTime();
  cabinet& c = g.cab();
  // Id 3 can come only from the sixth draw (6 / 2); had the fifth been used, the reel would stand
  // on 2.5 and the wait would not be met. The time is the usual 1.3 s plus the 4 s of the fast
  // spin.
  double third = firstTime(g, [&] { return c.reel3Id == 3; });
  EXPECT_NEAR(third - t0, 5.3, 1e-6);
  EXPECT_FLOAT_EQ(c.fastSpinLight->alpha(), 0);
  EXPECT_FALSE(c.fastSpin);
  EXPECT_FLOAT_EQ(c.reelSpeed, 3500);
}

// The delay counts from the third stop, 1.3 s after the tap, and the text holds the ids after the
// nudge, as the scoring logs them.
struct NudgeCase {
  float ids[3];
  double scoredAfterThirdStop;
  const char* scoringSees;
};

TEST(CabinetCycle, NudgeDelaysTheScoringByTheReelsItMoves) {
  // The rows add up from a base of 0.6 s: a nudge of reel 1 or reel 2 costs 0.5 s more, one of
  // reel 3 nothing. The first row moves reels 1 and 2 (0.5 to 1, 2.5 to 2), hence 0.6 + 0.5 + 0.5
  // = 1.6. Its 7.5 stays, as not every gap is nudged.
  const NudgeCase cases[] = {
      {{0.5, 2.5, 7.5}, 1.6, "1<>2<>7.5"},
      {{3, 3.5, 12.5}, 1.1, "3<>3<>12.5"},
      {{1, 1.5, 9.5}, 0.6, "1<>1.5<>10"},
      {{1, 2, 3}, 0.6, "1<>2<>3"},
      {{4.5, 4.5, 4.5}, 1.6, "4<>4<>4"},
  };
  for (const auto& k : cases) {
    for (const char* scene : {"machine1", "machine6"}) {
      GameFixture g(spin(k.ids[0], k.ids[1], k.ids[2]));
      g.open(scene);
      g.tap("spinBtn");
      double t0 = g.t.rt().gameTime();
      g.t.run(4);
      EXPECT_NEAR(g.t.logTime(k.scoringSees) - t0, 1.3 + k.scoredAfterThirdStop, 1e-6) << scene << " " << k.scoringSees;
    }
  }
}

TEST(CabinetCycle, MachinesWithoutNudgeScoreTheStoppedIds) {
  GameFixture g(spin(0.5, 2.5, 4.5));
  g.open("machine3");
  g.tap("spinBtn");
  g.t.run(2);
  // Checks that the half ids reached the scoring unchanged, not when they did.
  EXPECT_GE(g.t.logTime("0.5<>2.5<>4.5"), 0);
}

TEST(CabinetCycle, PressShorterThanALongPressSpinsOnceOnRelease) {
  GameFixture g;
  g.open("machine2");
  g.press("spinBtn");
  g.t.run(1.4);
  EXPECT_EQ(g.cab().totalSpin, 0);
  g.release("spinBtn");
  EXPECT_EQ(g.cab().totalSpin, 1);
  EXPECT_FALSE(g.cab().autoSpin);
}

TEST(CabinetCycle, LongPressStartsAutoSpinAtOnePointFiveSecondsAndTheReleaseNothing) {
  GameFixture g;
  g.open("machine2");
  g.press("spinBtn");
  double t0 = g.t.rt().gameTime();
  cabinet& c = g.cab();
  double started = firstTime(g, [&] { return c.totalSpin == 1; });
  EXPECT_NEAR(started - t0, 1.5, 1e-6);
  EXPECT_TRUE(c.autoSpin);
  EXPECT_TRUE(c.spinStopButton->shownSelf());
  EXPECT_FALSE(c.spinBtn->shownSelf());
  g.t.run(0.1);
  g.release("spinBtn");
  EXPECT_EQ(c.totalSpin, 1);
}

// At double time scale 1.5 real seconds are 3 game seconds, so a timer running on game time would
// start the spin after 0.75 real seconds and fail here.
TEST(CabinetCycle, LongPressWaitsInRealSeconds) {
  GameFixture g;
  g.open("machine2");
  g.t.rt().setTimeScale(2);
  g.press("spinBtn");
  double real0 = g.t.rt().realTime();
  cabinet& c = g.cab();
  g.t.runUntil([&] { return c.totalSpin == 1; });
  EXPECT_NEAR(g.t.rt().realTime() - real0, 1.5, 1e-6);
}

TEST(CabinetCycle, SecondPressDuringTheTimerRestartsItInsteadOfOrphaningIt) {
  GameFixture g;
  g.open("machine2");
  g.press("spinBtn");
  double t0 = g.t.rt().gameTime();
  g.t.run(0.5);
  g.press("spinBtn");  // a second finger
  // Ends about 1.72 s after the first press but 1.2 s after the second: a first timer left running
  // would have fired by now, while the restarted one is still short of 1.5 s.
  g.t.run(1.2);
  cabinet& c = g.cab();
  EXPECT_EQ(c.totalSpin, 0);
  double started = firstTime(g, [&] { return c.totalSpin == 1; });
  // The 1/60 is the frame the second press itself takes; the full 1.5 s count from there.
  EXPECT_NEAR(started - t0, 0.5 + 1.0 / 60 + 1.5, 1e-6);
  g.t.run(1.0);
  EXPECT_LE(c.totalSpin, 1) << "an orphaned timer started a spin inside a spin";
}

TEST(CabinetCycle, PressesDuringASpinStartNothing) {
  GameFixture g;
  g.open("machine2");
  g.tap("spinBtn");
  g.press("spinBtn");
  // Long enough for both the spin to end and a long press to come due, so neither the held finger
  // nor its release may start anything once the button is enabled again.
  g.t.run(2);
  g.release("spinBtn");
  EXPECT_EQ(g.cab().totalSpin, 1);
  EXPECT_FALSE(g.cab().autoSpin);
}

TEST(CabinetCycle, StopButtonLetsTheSpinFinishAndEnablesOnlyAtTheCountsEnd) {
  GameFixture g;
  g.open("machine2");
  g.press("spinBtn");
  cabinet& c = g.cab();
  g.t.runUntil([&] { return c.autoSpin; });
  g.release("spinBtn");
  g.tap("spinStopButton");
  EXPECT_FALSE(c.autoSpin);
  EXPECT_TRUE(c.spinBtn->shownSelf());
  // The button is back in view at once, but the running spin still owns it until its count ends.
  EXPECT_FALSE(c.spinBtn->button().interactable);
  int spins = c.totalSpin;
  g.t.runUntil([&] { return c.spinBtn->button().interactable; });
  EXPECT_EQ(c.totalSpin, spins);
}

TEST(CabinetCycle, AutoSpinRunsOnAndLowersTheBetWhenTheBalanceFalls) {
  std::vector<std::int32_t> draws;
  for (int i = 0; i < 5; ++i) {
    auto s = spin(0.5, 0.5, 0.5);  // gaps: no win
    draws.insert(draws.end(), s.begin(), s.end());
  }
  GameFixture g(draws);
  g.open("machine2", 120);
  cabinet& c = g.cab();
  // Two steps up from the starting bet: 3 to 10, then 10 to 50, which the balance of 120 covers.
  g.tap("betOneBtn");
  g.tap("betOneBtn");  // 50
  g.press("spinBtn");
  g.t.runUntil([&] { return c.totalSpin == 3; });
  // 120 - 50 - 50 leaves 20: the third spin lowers the bet to 10, shown as plain digits.
  EXPECT_EQ(c.betAmount, 10);
  EXPECT_EQ(c.betText->text().value, "10");
  // The bet is debited at the start of the spin, so the third one has already taken its 10 from
  // the 20 left.
  EXPECT_EQ(g.balance(), 10);
}

TEST(CabinetCycle, BoxPickGameAfterTheTwentyFifthAndFiftiethSpin) {
  std::vector<std::int32_t> draws;
  for (int i = 0; i < 50; ++i) {
    auto s = spin(0.5, 0.5, 0.5);
    draws.insert(draws.end(), s.begin(), s.end());
    // Draws are used strictly in order. Indexes 0 to 24 serve the auto spins and index 25 the spin
    // from the lifted finger, so the box's draw must sit right behind that one; elsewhere it would
    // shift the stops of the spins after it.
    if (i == 25) draws.push_back(2);  // the box the player opens after the release's spin
  }
  GameFixture g(draws);
  g.open("machine2");
  cabinet& c = g.cab();
  auto boxGames = [&] {
    int n = 0;
    // A closed game may still be among the children while its destruction is pending, so it is
    // left out of the count.
    for (auto& child : c.object().children()) n += child->name() == "multiGame" && !child->destroyPending();
    return n;
  };
  g.press("spinBtn");
  // Twenty-five spins of well over a second each do not fit in the 10 s that firstTime allows,
  // hence the longer limit.
  g.t.runUntil([&] { return boxGames() == 1; }, 200);
  EXPECT_EQ(c.totalSpin, 0);
  EXPECT_FALSE(c.autoSpin);
  EXPECT_TRUE(c.spinBtn->button().interactable);
  g.release("spinBtn");  // auto spin is off: the lifted finger spins once more
  g.t.run(1.5);
  // The game covers the cabinet until the player has picked a box and closed it.
  g.tap("spinBtn");
  EXPECT_EQ(g.t.logTexts().back(), "tap spinBtn: taken by machine/multiGame/shade");
  g.tap("openBox");
  g.tap("closeMiniGame");
  g.t.frame();
  EXPECT_EQ(boxGames(), 0);
  // With the spin from the release these make 25 since the counter went back to 0. Each gets 1.5 s
  // because a winless spin holds the button for 1.4 s, and a tap before that would be lost.
  for (int i = 0; i < 24; ++i) {
    g.tap("spinBtn");
    g.t.run(1.5);
  }
  EXPECT_EQ(boxGames(), 1) << "the fiftieth spin";
  EXPECT_EQ(c.totalSpin, 0);
}

TEST(CabinetCycle, JackpotLightFlashesOnlyItsReelAndPlaysTheLandSoundOnce) {
  GameFixture g;
  g.open("machine2");
  cabinet& c = g.cab();
  auto* sounds = &g.sounds();
  int before = sounds->landSound->sound().plays;
  // Reel names count from 1 and the lights from 0, so "reel2" lights index 1.
  c.playJackpotLight("reel2");
  g.t.run(0.1);
  EXPECT_FLOAT_EQ(c.jackpotLight[0]->alpha(), 0);
  EXPECT_GT(c.jackpotLight[1]->alpha(), 0);
  EXPECT_FLOAT_EQ(c.jackpotLight[2]->alpha(), 0);
  EXPECT_EQ(sounds->landSound->sound().plays, before + 1);
  g.t.run(0.4);
  EXPECT_FLOAT_EQ(c.jackpotLight[1]->alpha(), 0);
}

TEST(CabinetCycle, ReelsRestartFromTheirMachinesStartHeight) {
  struct Case {
    const char* scene;
    float height;
  } cases[] = {{"machine1", 2500}, {"machine6", 2500}, {"machine4", 1900}, {"machine2", 1700}, {"machine8", 1700}};
  for (const auto& k : cases) {
    GameFixture g;
    g.open(k.scene);
    g.tap("spinBtn");
    // The scroll started in this frame's input step; the tween step has not moved it yet.
    EXPECT_FLOAT_EQ(g.cab().reel[0]->localPosition().y, k.height) << k.scene;
  }
}

TEST(CabinetCycle, RestartStopsAReelsNudgeStillMoving) {
  // Reel 3 on 9.5 is nudged without delay and still moving when the count of 0 ends and auto
  // spin restarts it: the new scroll must be the only tween on that reel.
  std::vector<std::int32_t> draws = spin(1, 1.5, 9.5);
  auto more = spin(1, 2, 3);
  draws.insert(draws.end(), more.begin(), more.end());
  GameFixture g(draws);
  g.open("machine1");
  cabinet& c = g.cab();
  g.press("spinBtn");
  // Stops in the frame where the second spin begins, while a nudge left alive would still be found
  // beside the new scroll and make the count 2.
  g.t.runUntil([&] { return c.totalSpin == 2; });
  EXPECT_EQ(g.t.scene().tweens().countForTarget(*c.reel[2]), 1u);
}

}  // namespace
}  // namespace velmora
