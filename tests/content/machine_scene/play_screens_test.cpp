// The player's settings in the settings popup, and the statistics and history screens opened from it.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "profile/play_settings.h"

namespace velmora {
namespace {

using testing::GameFixture;

// Reads the text of the button's child named "label", where a step button shows its current
// choice. The child is used without a check, so call this only for buttons that have one.
std::string label(GameFixture& g, const std::string& button) { return g.find(button).findChild("label")->text().value; }

TEST(SettingsPopup, EachPressStepsASettingToItsNextChoiceAndStoresIt) {
  GameFixture g;
  g.open("machine1");
  g.tap("openMenu");
  EXPECT_EQ(label(g, "stepAutoSpinSpins"), "UNTIL STOPPED");
  // Five presses go once round, from UNTIL STOPPED through the four counts and back, so the last
  // one tests the step from the end of the list to its start.
  const char* shown[] = {"10 SPINS", "25 SPINS", "50 SPINS", "100 SPINS", "UNTIL STOPPED"};
  const std::int32_t stored[] = {10, 25, 50, 100, 0};
  for (int i = 0; i < 5; ++i) {
    g.tap("stepAutoSpinSpins");
    EXPECT_EQ(label(g, "stepAutoSpinSpins"), shown[i]);
    // The fallback of -1 tells a stored 0, which stands for UNTIL STOPPED, from a value that was
    // never written.
    EXPECT_EQ(g.t.store->getInt(profile::kAutoSpinSpins, -1), stored[i]);
  }
  g.tap("stepReminder");
  EXPECT_EQ(label(g, "stepReminder"), "EVERY 15 MIN");
  g.tap("stepAutoSpinWinStop");
  EXPECT_EQ(label(g, "stepAutoSpinWinStop"), "10X THE BET");
  g.tap("stepAutoSpinLossStop");
  EXPECT_EQ(label(g, "stepAutoSpinLossStop"), "1,000 CREDITS");
  EXPECT_EQ(g.t.logTexts().back(), "settings: autoSpinLossStop = a fall of 1,000");
}

TEST(SettingsPopup, ABadStoredValueShowsTheDefaultAndThePressGoesOnFromIt) {
  GameFixture g;
  // 7 is not one of the choices. It shows as OFF, and the press stores 10, the choice after OFF,
  // so the bad value has no say in where the step lands.
  g.t.store->setInt(profile::kAutoSpinWinStop, 7);
  g.open("machine1");
  g.tap("openMenu");
  EXPECT_EQ(label(g, "stepAutoSpinWinStop"), "OFF");
  g.tap("stepAutoSpinWinStop");
  EXPECT_EQ(g.t.store->getInt(profile::kAutoSpinWinStop), 10);
}

// Three spins on the first machine, then its settings popup.
void playThreeSpins(GameFixture& g) {
  g.open("machine1");
  g.t.run(1);
  for (int i = 0; i < 3; ++i) {
    g.tap("spinBtn");
    // Six seconds let the spin and its count end, so the next tap finds the button ready and the
    // popup opens with three spins on record.
    g.t.run(6);
  }
  g.tap("openMenu");
}

TEST(RecordsScreens, TheHistoryListsTheSpinsNewestFirstWithTheirStopsAsPictures) {
  // The first spin takes the first five draws: two for the odds, then 2 for each reel, which is id
  // 1 three times.
  GameFixture g({0, 0, 2, 2, 2, 0, 0, 0, 4, 6});
  playThreeSpins(g);
  g.tap("openHistory");
  Object& page = g.find("historyPage");
  // The store returns the records oldest first and the page lists them newest first, so rows[0]
  // belongs to the last child, spin1.
  const std::vector<SpinRecord> rows = g.t.store->spins({});
  ASSERT_EQ(rows.size(), 3u);
  Object* first = page.findChild("page1");
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->children().size(), 3u);
  EXPECT_EQ(first->children()[0]->name(), "spin3");
  EXPECT_EQ(first->children()[2]->name(), "spin1");
  Object& spin1 = *first->children()[2];
  for (const char* stop : {"stop1", "stop2", "stop3"}) {
    Object* picture = spin1.findChild(stop);
    ASSERT_NE(picture, nullptr) << stop;
    EXPECT_FALSE(picture->image().sprite.empty()) << stop;
  }
  EXPECT_EQ(spin1.findChild("c5")->text().value, std::to_string(rows[0].win));
}

TEST(RecordsScreens, TheScreensKeepTheKeysAndBackReturnsToTheSettings) {
  GameFixture g;
  playThreeSpins(g);
  for (const char* screen : {"openStatistics", "openHistory"}) {
    g.tap(screen);
    const std::int32_t bet = g.cab().betAmount;
    // Space goes down and is not released, and the 2 s below outlast the 1.5 s hold that starts
    // auto spin, so a key that slipped through would have time to act.
    g.t.rt().queueKey(KeyEvent{Key::Space, true});
    g.t.rt().queueKey(KeyEvent{Key::Up, true});
    g.t.run(2);
    EXPECT_FALSE(g.cab().reelsTurning()) << screen;
    EXPECT_EQ(g.cab().betAmount, bet) << screen;
    // One back key closes one layer. The settings popup must remain, and the next pass opens its
    // screen from there.
    g.t.rt().queueBackKey();
    g.t.run(0.2);
    EXPECT_EQ(g.t.scene().find("statisticsPage"), nullptr) << screen;
    EXPECT_EQ(g.t.scene().find("historyPage"), nullptr) << screen;
    EXPECT_NE(g.t.scene().find("menu"), nullptr) << "the back key went past the screen to the popup";
  }
}

TEST(RecordsScreens, TheStatisticsShowTheMachineAndTheTotal) {
  // No draws are given: the three spins and the 9 credits bet are the same whatever the reels
  // show.
  GameFixture g;
  playThreeSpins(g);
  g.tap("openStatistics");
  Object& page = g.find("statisticsPage");
  ASSERT_NE(page.findChild("machine1"), nullptr);
  ASSERT_NE(page.findChild("total"), nullptr);
  EXPECT_EQ(page.findChild("machine1")->findChild("c0")->text().value, "Velmora Classic");
  EXPECT_EQ(page.findChild("machine1")->findChild("c1")->text().value, "3");
  EXPECT_EQ(page.findChild("total")->findChild("c2")->text().value, "9");  // three bets of 3
}

}  // namespace
}  // namespace velmora
