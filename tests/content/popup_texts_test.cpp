// The text view of the level-up popup and of the box pick, over the real machine scene: what a
// screen reader or a test reads of each, topmost first.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "platform/text_view.h"

namespace velmora {
namespace {

using testing::GameFixture;
using Lines = std::vector<std::string>;

// The lines of the topmost screen: from the first "screen" line up to the next.
Lines topmostScreen(GameFixture& g) {
  const Lines all = screenTexts(g.t.scene().root(), ScreenGeometry{});
  Lines top;
  for (const std::string& line : all) {
    if (!top.empty() && line.rfind("screen ", 0) == 0) break;
    top.push_back(line);
  }
  return top;
}

TEST(PopupTexts, TheLevelUpPopupReadsTheLevelTheRewardAndTheMachineItOpens) {
  GameFixture g;
  g.t.store->setInt(profile::kDiamond, 41);  // one point past level 1: the next paid bet levels up
  g.open("machine1");
  g.tap("betOneBtn");
  g.tap("spinBtn");
  g.t.frame();
  const Lines want = {"screen machine/levelUpPop", "text LEVEL UP!", "text LEVEL", "text 2", "text REWARD",
                      "text 200",                  "text Emerald Nights is open!", "button COLLECT"};
  EXPECT_EQ(topmostScreen(g), want);
}

TEST(PopupTexts, TheBoxPickReadsItsOfferThenTheDrawnMultiplier) {
  GameFixture g({0, 0, 2, 4, 6, 7});  // a spin that pays nothing, then the box's draw
  g.open("machine2", 100000);
  g.cab().totalSpin = 24;
  g.tap("spinBtn");
  g.t.run(2.5);
  const Lines offered = {"screen machine/multiGame", "text PICK A BOX", "text Your next win is multiplied",
                         "button (openBox)",         "button (openBox)", "button (openBox)"};
  EXPECT_EQ(topmostScreen(g), offered);
  g.tap("openBox");
  const Lines opened = {"screen machine/multiGame", "text NEXT WIN", "text 7x", "button OK"};
  EXPECT_EQ(topmostScreen(g), opened);
}

}  // namespace
}  // namespace velmora
