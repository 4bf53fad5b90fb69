// The win count: tenths every 0.1 s from where the last count ended, then the exact win stored.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "shell/sound_manager.h"

namespace velmora {
namespace {

using testing::GameFixture;

// Runs a count and returns what the win meter showed at each of its steps.
std::vector<std::string> countShows(GameFixture& g, float startFrom, float amt) {
  cabinet& c = g.cab();
  c.winAnim = startFrom;
  std::vector<std::string> shown;
  c.winText->setText("");
  std::string last;
  c.startSequence(c.countWin(amt));
  for (int i = 0; i < 200; ++i) {
    g.t.frame();
    // Each step writes the meter; record the texts as they change.
    if (c.winText->text().value != last) {
      last = c.winText->text().value;
      shown.push_back(last);
    }
    if (c.spinBtn->button().interactable && !c.countPending()) break;
  }
  return shown;
}

TEST(CabinetCount, StepsAreTenthsOfTheWholeWinFromWhereTheLastCountEnded) {
  struct Case {
    float from, amt;
    std::vector<std::string> shows;
  } cases[] = {
      {0, 95, {"10", "20", "30", "40", "50", "60", "70", "80", "90", "100", "95"}},
      {0, 30, {"3", "6", "9", "12", "15", "18", "21", "24", "27", "30"}},
      {500, 300, {"300"}},
      {300, 1000, {"400", "500", "600", "700", "800", "900", "1,000"}},
  };
  for (const auto& k : cases) {
    GameFixture g;
    g.open("machine2", 1000);
    g.cab().disableButton();
    auto shows = countShows(g, k.from, k.amt);
    EXPECT_EQ(shows, k.shows) << k.amt << " from " << k.from;
  }
}

TEST(CabinetCount, CreditMeterRisesWithTheCountAndTheStoreOnlyAtItsEnd) {
  GameFixture g;
  g.open("machine2", 1000);
  cabinet& c = g.cab();
  c.winAnim = 300;
  c.disableButton();
  c.startSequence(c.countWin(1000));
  g.t.run(0.1);
  EXPECT_EQ(c.creditText->text().value, "1,400");
  EXPECT_EQ(g.balance(), 1000);
  g.t.run(1.0);
  EXPECT_EQ(c.creditText->text().value, "2,000");
  EXPECT_EQ(g.balance(), 2000);
}

TEST(CabinetCount, ASpinWithoutAWinEndsItsCountAPointOneSecondAfterScoring) {
  GameFixture g({0, 0, 1, 1, 1});
  g.open("machine2", 1000);
  g.tap("spinBtn");
  double t0 = g.t.rt().gameTime();
  cabinet& c = g.cab();
  int endSounds = g.sounds().winCoundEndSound->sound().plays;
  double enabled = g.t.runUntil([&] { return c.spinBtn->button().interactable; });
  EXPECT_NEAR(enabled - t0, 1.4, 1e-6);
  EXPECT_EQ(c.winText->text().value, "0");
  EXPECT_EQ(g.balance(), 997);
  EXPECT_EQ(g.sounds().winCoundEndSound->sound().plays, endSounds);
}

}  // namespace
}  // namespace velmora
