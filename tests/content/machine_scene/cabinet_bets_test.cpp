// Bets, the settings popup and the back key of the cabinet.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "shell/menu.h"

namespace velmora {
namespace {

using testing::GameFixture;

struct BetCase {
  std::int32_t balance;
  int betIdBefore;
  const char* button;
  std::int32_t betAfter;
  const char* textAfter;
};

TEST(CabinetBets, BetOneAndMaxBetTable) {
  const BetCase cases[] = {
      {40, 1, "betOneBtn", 3, "3"},           // the balance does not cover 50: back to 3
      {1000000, 9, "betOneBtn", 3, "3"},      // wrap after the largest
      {1000000, 6, "betOneBtn", 10000, "10,000"},
      {5000, 0, "betMaxBtn", 1000, "1000"},   // no separators after max-bet
      {10000, 0, "betMaxBtn", 10000, "10000"},  // an entry equal to the balance is affordable
      {2, 3, "betMaxBtn", 100, "100"},        // nothing affordable: the bet stays, shown plain
      {50000, 0, "betMaxBtn", 50000, "50000"},
  };
  for (const auto& k : cases) {
    GameFixture g;
    g.open("machine1", k.balance);
    cabinet& c = g.cab();
    c.betId = k.betIdBefore;
    c.betAmount = c.betVal[static_cast<std::size_t>(k.betIdBefore)];
    g.tap(k.button);
    EXPECT_EQ(c.betAmount, k.betAfter) << k.button << " at " << k.balance;
    EXPECT_EQ(c.betVal[static_cast<std::size_t>(c.betId)], c.betAmount);
    EXPECT_EQ(c.betText->text().value, k.textAfter);
  }
}

TEST(CabinetBets, SceneStartsWithTheStoredBalanceAndDarkLights) {
  GameFixture g;
  g.open("machine3", 1234567);
  cabinet& c = g.cab();
  EXPECT_EQ(c.creditText->text().value, "1,234,567");
  EXPECT_EQ(c.betAmount, 3);
  for (Object* light : c.jackpotLight) EXPECT_FLOAT_EQ(light->alpha(), 0);
  EXPECT_FLOAT_EQ(c.fastSpinLight->alpha(), 0);
  for (Object* h : c.animSymbol) EXPECT_FALSE(h->shownSelf());
}

TEST(CabinetBets, SpinWithTooLittleForTheSmallestBetIsRefused) {
  GameFixture g;
  g.open("machine1", 2);
  g.tap("spinBtn");
  EXPECT_EQ(g.balance(), 2);
  EXPECT_EQ(g.cab().totalSpin, 0);
  EXPECT_TRUE(g.cab().spinBtn->button().interactable);
}

TEST(CabinetBets, OpeningTheSettingsTwiceCreatesTwoPopups) {
  GameFixture g;
  g.open("machine1");
  g.tap("openMenu");
  // A player cannot reach the settings button behind the popup; the operation itself does not
  // check for an open one.
  g.tap("openMenu");
  EXPECT_EQ(g.t.logTexts().back(), "tap openMenu: taken by machine/menu");
  g.cab().openMenu();
  g.t.frame();
  int menus = 0;
  for (auto& child : g.cab().object().children()) menus += child->getComponent<menu>() != nullptr;
  EXPECT_EQ(menus, 2);
}

TEST(CabinetBets, BackKeyWaitsForTheBannerAndThePopup) {
  GameFixture g({}, 1, AdAnswerMode::Manual);
  g.open("machine1");
  g.t.rt().queueBackKey();
  g.t.frame();
  g.t.frame();
  EXPECT_EQ(g.t.scene().name(), "machine1") << "the banner has not answered";
  g.ads->handleScriptCommand("banner loaded");
  g.t.frame();
  g.tap("openMenu");
  g.t.rt().queueBackKey();
  g.t.frame();
  g.t.frame();
  EXPECT_EQ(g.t.scene().name(), "machine1") << "the popup closes on that key";
  g.t.rt().queueBackKey();
  g.t.frame();
  g.t.frame();
  EXPECT_EQ(g.t.scene().name(), "lobby");
}

TEST(CabinetBets, UnansweredBannerFailsAfterTwoSecondsSoThePlayerCanLeave) {
  GameFixture g({}, 1, AdAnswerMode::Manual);
  g.open("machine1");
  g.t.run(2.1);
  g.t.rt().queueBackKey();
  g.t.frame();
  g.t.frame();
  EXPECT_EQ(g.t.scene().name(), "lobby");
}

}  // namespace
}  // namespace velmora
