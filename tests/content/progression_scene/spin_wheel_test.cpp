// Tests of the bonus wheel: the draw, the turn, the artwork under the pointer, the popup and the payout.
#include "progression/spin_wheel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "progression/spin_wheel_manager.h"
#include "progression_fixture.h"

namespace velmora {
namespace {

using testing::ProgressionWorld;

// Brings an angle of any size or sign into one turn from 0. fmod keeps the sign of its first
// argument, so -1398 gives -318, and adding 360 makes it 42.
double normalised(double degrees) {
  double a = std::fmod(degrees, 360.0);
  return a < 0 ? a + 360.0 : a;
}

// Carries the steps of a wheel episode: load, openWheel, spin, popup, collect. TEST_F constructs
// its fixture without arguments, so a test that needs fixed draws uses a derived fixture that
// passes them here.
class WheelTest : public ::testing::Test {
 protected:
  explicit WheelTest(std::vector<std::int32_t> draws = {}) : w(std::move(draws)) {}

  // The store is filled before the scene loads, and the frame afterwards lets the components
  // start. A levelNumber that a test stored earlier is overwritten with 1.
  void load(std::int32_t balance = 1000) {
    w.store().setInt("balance", balance);
    // Level 1: no level-up popup opens over the wheel when the scene starts.
    w.store().setInt("levelNumber", 1);
    w.load("cabinet");
    w.frame();
  }
  // What the cabinet does when the wheel symbol lands, without its slide in.
  void openWheel() {
    Object* game = w.parts.ui->spinWheelGame;
    game->setLocalPosition({0, 0, 0});
    game->setShown(true);
    w.frame();
  }
  Object* wheelObj() { return w.parts.wheel->wheel; }
  Object* spinButton() { return w.parts.wheel->spinWheelBtn; }
  Object* popup() { return w.parts.ui->spinWheelPop; }
  Object* collectButton() { return popup()->findChild("removeSpinPop"); }
  // Spin, rest, slide out and count the popup up: the popup then waits for the collect button.
  void spinToPopup() {
    w.tap(spinButton());
    // Turn 4 s, rest 2 s, slide 1 s, then 0.6 s for a count of ten steps 0.05 s apart. A failed
    // assertion below leaves only this helper, not the calling test.
    w.run(4.0 + 2.0 + 1.0 + 0.6);
    ASSERT_TRUE(popup()->shownSelf());
  }
  // The label of the segment that lies under the pointer at the top.
  std::string prizeUnderPointer() {
    Object* wheel = wheelObj();
    std::string found;
    for (auto& seg : wheel->children()) {
      // A segment's rotation is relative to the wheel, so the sum is its angle on screen. Rounding
      // may leave it just under 360, which is why the distance is measured both ways round:
      // 359.9999 counts as 0.0001.
      const double a = normalised(static_cast<double>(seg->rotation()) + wheel->rotation());
      if (std::min(a, 360.0 - a) < 1e-3) {
        EXPECT_TRUE(found.empty()) << "two segments under the pointer";
        found = seg->findChild("segmentPrize")->text().value;
      }
    }
    return found;
  }

  ProgressionWorld w;
};

// The parameter is the scripted draw itself. It can already be read in the constructor, before the
// world is built with it.
class RestAngles : public WheelTest, public ::testing::WithParamInterface<int> {
 protected:
  RestAngles() : WheelTest({GetParam()}) {}
};

TEST_P(RestAngles, RestsOnTheDrawnSegmentWhosePrizeIsPaid) {
  const int r = GetParam();
  load();
  openWheel();
  w.tap(spinButton());
  w.run(4.05);
  EXPECT_NEAR(normalised(wheelObj()->rotation()), kWheelRestAngles[static_cast<std::size_t>(r)], 1e-3);
  EXPECT_EQ(prizeUnderPointer(), formatN0(static_cast<std::int64_t>(kWheelPrizes[static_cast<std::size_t>(r)])));
  // Together with the 4.05 s above this makes 7.15 s, just past the turn, the rest and the slide
  // that come before the popup.
  w.run(3.1);
  ASSERT_TRUE(popup()->shownSelf());
  EXPECT_EQ(w.parts.wheelManager->spinBonus(), kWheelPrizes[static_cast<std::size_t>(r)]);
}

// Range leaves out its upper end, so the draws run from 0 to 11, one for each prize.
INSTANTIATE_TEST_SUITE_P(Wheel, RestAngles, ::testing::Range(0, 12));

TEST(WheelTable, TwelvePrizesOnRestAnglesThirtyDegreesApart) {
  // Draw 0 rests at 12 degrees, draw 1 at 42 and draw 11 at 342, so the angles stay within one
  // turn.
  for (std::size_t r = 0; r < 12; ++r) EXPECT_FLOAT_EQ(kWheelRestAngles[r], 12.0f + 30.0f * static_cast<float>(r));
  EXPECT_EQ(kWheelPrizes[2], 50000);
  EXPECT_EQ(kWheelPrizes[3], 1000);
  EXPECT_EQ(kWheelPrizes[4], kWheelPrizes[10]);
}

class TurnFrom132 : public WheelTest {
 protected:
  TurnFrom132() : WheelTest({1}) {}
};

TEST_F(TurnFrom132, TurnsClockwiseToMinus1398WithASmallOvershoot) {
  load();
  openWheel();
  // Draw 1 rests at 42 degrees. From 132 the wheel goes 90 degrees down to 42 and then four whole
  // turns further, 1530 in all, ending at -1398.
  wheelObj()->setRotation(132);
  w.tap(spinButton());
  w.frame();
  EXPECT_LT(wheelObj()->rotation(), 132.0f);  // clockwise from the first frame
  double lowest = wheelObj()->rotation();
  // The overshoot is over before the wheel rests, so the lowest angle has to be gathered frame by
  // frame. The final angle alone would not show it.
  for (int frame = 0; frame < 240; ++frame) {
    w.frame();
    lowest = std::min(lowest, static_cast<double>(wheelObj()->rotation()));
  }
  EXPECT_FLOAT_EQ(wheelObj()->rotation(), -1398.0f);
  EXPECT_LT(lowest, -1398.0);                   // it passes the rest angle...
  // 0.0025 of 1530 is 3.825 degrees, so the wheel may not fall below -1401.825.
  EXPECT_GT(lowest, -1398.0 - 0.0025 * 1530.0);  // ...by at most about 0.24 % of the change
}

class PrizeTest : public WheelTest {
 protected:
  PrizeTest() : WheelTest({0, 3}) {}  // 20,000 then 1,000
};

TEST_F(PrizeTest, PopupCountsTenValuesEndingOnThePrize) {
  load();
  openWheel();
  w.tap(spinButton());
  w.run(7.02);  // turn, rest and slide
  ASSERT_TRUE(popup()->shownSelf());
  EXPECT_FALSE(w.parts.ui->spinWheelGame->shownSelf());
  // Drops the lines of the spin, leaving only what the count logs for the checks below.
  w.rt().log().clear();
  const std::vector<std::string> shown = w.recordText(popup()->findChild("spinWin"), 0.7);
  EXPECT_EQ(shown, (std::vector<std::string>{"2,000", "4,000", "6,000", "8,000", "10,000", "12,000", "14,000", "16,000",
                                             "18,000", "20,000"}));
  const auto& lines = w.rt().log().lines();
  ASSERT_EQ(lines.size(), 10u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Each step logs the value before it is raised: 0 while the text turns to 2,000, and 18000 on
    // the last step, when the text reaches 20,000.
    EXPECT_EQ(lines[i].text, std::to_string(2000 * i));
    if (i > 0) {
      // Steps can only happen on a frame, so a gap may differ from 0.05 s by up to one frame.
      EXPECT_NEAR(lines[i].gameTime - lines[i - 1].gameTime, 0.05, 1.0 / 60 + 1e-9);
    }
  }
}

TEST_F(PrizeTest, SoundsOfTheWheelItself) {
  load();
  openWheel();
  Object* spin = w.parts.wheel->spinSound;
  Object* end = w.parts.wheel->spinSoundEnd;
  w.tap(spinButton());
  EXPECT_TRUE(spin->sound().playing);
  EXPECT_FALSE(spinButton()->button().interactable);
  w.run(4.05);
  EXPECT_FALSE(spin->sound().playing);
  EXPECT_EQ(end->sound().plays, 1);
  // The scene's sound player has wheel sounds of its own. They must stay silent, or each effect
  // would be heard twice.
  EXPECT_EQ(w.parts.sounds->wheelSpinSound->sound().plays, 0);
  EXPECT_EQ(w.parts.sounds->wheelSpinEndSound->sound().plays, 0);
}

TEST_F(PrizeTest, CollectPaysOntoTheBalanceAndASecondEpisodeCountsFromTheFirstPrize) {
  load(1000);
  openWheel();
  spinToPopup();
  Object* countSound = w.parts.sounds->winCountSound;
  Object* endSound = w.parts.sounds->winCoundEndSound;
  w.tap(collectButton());
  EXPECT_FALSE(popup()->shownSelf());
  EXPECT_EQ(countSound->sound().plays, 1);
  const std::vector<std::string> first = w.recordText(w.parts.winText, 1.2);
  EXPECT_EQ(first.size(), 10u);
  EXPECT_EQ(first.back(), "20,000");
  EXPECT_EQ(w.balance(), 21000);
  EXPECT_EQ(w.parts.creditText->text().value, "21,000");
  EXPECT_FALSE(countSound->sound().playing);
  EXPECT_EQ(endSound->sound().plays, 1);

  openWheel();
  EXPECT_TRUE(spinButton()->button().interactable);
  spinToPopup();
  EXPECT_EQ(w.parts.wheelManager->spinBonus(), 1000);
  w.tap(collectButton());
  // 0.12 s is far shorter than a full count of ten steps, so the whole 1,000 must already be on
  // the credit text.
  const std::vector<std::string> second = w.recordText(w.parts.creditText, 0.12);
  EXPECT_EQ(second, (std::vector<std::string>{"22,000"}));  // in the first step, no values between
  EXPECT_EQ(w.balance(), 22000);
  EXPECT_EQ(w.parts.winText->text().value, "1,000");
}

TEST_F(PrizeTest, CollectingTwiceInOneFramePaysOnce) {
  load(1000);
  openWheel();
  spinToPopup();
  // Both calls come before any frame and bypass the button, so hiding the popup cannot stop the
  // second one. Paying twice would give 41,000.
  w.parts.wheelManager->removeSpinPop();
  w.parts.wheelManager->removeSpinPop();
  w.run(1.5);
  EXPECT_EQ(w.balance(), 21000);
}

TEST_F(PrizeTest, LeavingMidCountStillStoresThePrize) {
  load(1000);
  openWheel();
  spinToPopup();
  w.tap(collectButton());
  // 0.35 s falls inside the half second of counting. The balance still reads 1000 here, so the
  // prize can only be stored by the scene change that follows.
  w.run(0.35);
  ASSERT_EQ(w.balance(), 1000);
  w.load("elsewhere");
  EXPECT_EQ(w.balance(), 21000);
}

TEST_F(PrizeTest, LeavingBeforeCollectForfeitsThePrize) {
  load(1000);
  openWheel();
  spinToPopup();
  w.load("elsewhere");
  EXPECT_EQ(w.balance(), 1000);
}

TEST_F(PrizeTest, WheelPrizeAndLevelRewardCountingTogetherAreBothStored) {
  w.store().setInt("levelNumber", 1);
  w.store().setInt("diamond", 40);
  load(1000);
  openWheel();
  spinToPopup();
  w.parts.level->updateLevel(1);  // level 2: a reward of 200
  w.frame();
  Object* levelPop = nullptr;
  // popups() lists the oldest first, so the loop ends on the newest popup.
  for (Object* o : w.popups()) levelPop = o;
  ASSERT_NE(levelPop, nullptr);
  // Queuing both taps before one frame makes the two counts overlap. Each must add its own amount,
  // because storing a total worked out at its start would lose the other's.
  w.rt().queueTap(*collectButton());
  w.rt().queueTap(*levelPop->findChild("collectWin"));
  w.frame();
  w.run(1.5);
  EXPECT_EQ(w.balance(), 1000 + 20000 + 200);
}

TEST_F(PrizeTest, LightsRunFromTheFirstShowing) {
  load();
  EXPECT_EQ(w.rt().scene()->tweens().countForTarget(*w.parts.wheel->spinLight), 0u);
  openWheel();
  EXPECT_EQ(w.rt().scene()->tweens().countForTarget(*w.parts.wheel->spinLight), 1u);
  w.run(0.5);
  EXPECT_NEAR(w.parts.wheel->spinLight->rotation(), -90.0f, 1.0f);  // half a turn clockwise a second
  // Halfway through a fade from 1 to 0, out-quad has covered 1 - 0.5 * 0.5 = 0.75 of it, which
  // leaves 0.25.
  EXPECT_NEAR(w.parts.wheel->wheelInsideLight->alpha(), 0.25, 0.05);  // out-quad: 3/4 of the fade
}

}  // namespace
}  // namespace velmora
