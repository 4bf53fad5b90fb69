// The keyboard at a machine, as a player meets it: keys reach the topmost screen first, a popup
// keeps them from the cabinet behind it, and Space or Enter press its main button.
#include <gtest/gtest.h>

#include <functional>

#include "game_fixture.h"
#include "progression/spin_wheel_manager.h"

namespace velmora {
namespace {

using testing::GameFixture;

void key(GameFixture& g, const std::string& name) {
  g.t.rt().queueKey(name);
  g.t.frame();
}

// Draws of one spin on machine2: odds, symbolOdd, the three stops (reel id x 2). Reel 3 on 7 is
// the wheel.
std::vector<std::int32_t> spin(float id1, float id2, float id3) {
  return {0, 0, static_cast<int>(id1 * 2), static_cast<int>(id2 * 2), static_cast<int>(id3 * 2)};
}

Object* shownChild(GameFixture& g, const std::string& name) {
  Object* o = g.t.scene().find(name);
  return o && o->shownInHierarchy() && !o->destroyPending() ? o : nullptr;
}

struct Covering {
  const char* what;
  std::function<void(GameFixture&)> open;
};

TEST(CabinetKeys, TheArrowsStepTheBetAndStopAtTheSmallest) {
  struct Case {
    std::vector<const char*> keys;
    std::int32_t bet;
  } cases[] = {
      {{"left"}, 3},  // the smallest stays the smallest (it once wrapped to 91 % of this balance)
      {{"down", "down"}, 3},
      {{"right", "up"}, 50},
      {{"right", "right", "left"}, 10},
      {{"m"}, 50000},
      {{"m", "left"}, 25000},
  };
  for (const Case& c : cases) {
    GameFixture g;
    g.open("machine2", 55000);
    for (const char* k : c.keys) key(g, k);
    EXPECT_EQ(g.cab().betAmount, c.bet) << c.keys.front() << " x" << c.keys.size();
  }
}

TEST(CabinetKeys, NoKeyReachesTheCabinetBehindAPopup) {
  const Covering cases[] = {
      {"settings", [](GameFixture& g) { g.tap("openMenu"); }},
      {"paytable", [](GameFixture& g) { g.tap("openPaytable"); }},
      {"level up",
       [](GameFixture& g) {
         g.t.store->setInt("diamond", 41);  // one point past level 1: the next spin levels up
         g.tap("betOneBtn");
         g.tap("spinBtn");
         g.t.run(4);  // the spin's own count ends
         ASSERT_NE(shownChild(g, "levelUpPop"), nullptr);
       }},
      {"wheel",
       [](GameFixture& g) {
         g.tap("spinBtn");
         g.t.run(2.5);
         ASSERT_NE(shownChild(g, "spinWheelGame"), nullptr);
       }},
      {"box pick",
       [](GameFixture& g) {
         g.cab().totalSpin = 24;
         g.tap("spinBtn");
         g.t.run(2.5);
         ASSERT_NE(shownChild(g, "multiGame"), nullptr);
       }},
  };
  for (const Covering& c : cases) {
    // The wheel case lands on it; the others on nothing.
    GameFixture g(std::string(c.what) == "wheel" ? spin(1, 2, 7) : spin(1, 2, 3));
    g.open("machine2", 100000);
    c.open(g);
    const std::int32_t spins = g.cab().totalSpin, bet = g.cab().betAmount, balance = g.balance();
    // Enter and Space would press a main button: leave them to the test below.
    for (const char* k : {"right", "up", "left", "down", "m"}) key(g, k);
    if (std::string(c.what) == "settings" || std::string(c.what) == "paytable")
      for (const char* k : {"space", "space-up", "enter", "enter-up"}) key(g, k);
    g.t.run(2);
    EXPECT_EQ(g.cab().totalSpin, spins) << c.what;
    EXPECT_EQ(g.cab().betAmount, bet) << c.what;
    EXPECT_EQ(g.balance(), balance) << c.what;
  }
}

TEST(CabinetKeys, SpaceAndEnterPressThePopupsMainButton) {
  for (const char* confirm : {"space", "enter"}) {
    SCOPED_TRACE(confirm);
    std::vector<std::int32_t> draws = spin(1, 2, 7);
    draws.push_back(3);  // the wheel's segment: 1,000
    GameFixture g(draws);
    g.open("machine2", 100000);
    g.tap("spinBtn");
    g.t.run(2.5);
    ASSERT_NE(shownChild(g, "spinWheelGame"), nullptr);
    const std::int32_t spins = g.cab().totalSpin;
    key(g, confirm);  // SPIN on the wheel
    g.t.run(4 + 2 + 1 + 1);
    ASSERT_NE(shownChild(g, "spinWheelPop"), nullptr) << "the wheel turned and its prize shows";
    key(g, confirm);  // COLLECT
    g.t.run(2);
    EXPECT_EQ(shownChild(g, "spinWheelPop"), nullptr);
    EXPECT_EQ(g.balance(), 100000 - 3 + 1000);
    EXPECT_EQ(g.cab().totalSpin, spins) << "no spin behind the wheel";

    // The level-up popup's COLLECT.
    g.t.store->setInt("diamond", 41);
    g.tap("betOneBtn");
    g.tap("spinBtn");
    g.t.run(2);
    ASSERT_NE(shownChild(g, "levelUpPop"), nullptr);
    const std::int32_t before = g.balance();
    key(g, confirm);
    g.t.run(1.5);
    EXPECT_EQ(shownChild(g, "levelUpPop"), nullptr);
    EXPECT_EQ(g.balance(), before + 200);
  }
}

TEST(CabinetKeys, SpaceOpensABoxAndThenPressesOk) {
  std::vector<std::int32_t> draws = spin(1, 2, 3);
  draws.push_back(7);  // the box's multiplier
  GameFixture g(draws);
  g.open("machine2", 100000);
  g.cab().totalSpin = 24;
  g.tap("spinBtn");
  g.t.run(2.5);
  ASSERT_NE(shownChild(g, "multiGame"), nullptr);
  key(g, "space");
  EXPECT_EQ(g.t.store->getInt("multiBoxVal"), 7);
  key(g, "space");
  g.t.frame();
  EXPECT_EQ(shownChild(g, "multiGame"), nullptr);
}

TEST(CabinetKeys, SpaceOrEnterDuringAutoSpinPressesStopAuto) {
  for (const char* confirm : {"space", "enter"}) {
    SCOPED_TRACE(confirm);
    GameFixture g;
    g.open("machine2", 100000);
    key(g, confirm);
    g.t.run(1.6);
    key(g, (std::string(confirm) + "-up").c_str());
    ASSERT_TRUE(g.cab().autoSpin) << "held for 1.5 s, the key starts auto spin";
    key(g, confirm);
    EXPECT_FALSE(g.cab().autoSpin);
    EXPECT_TRUE(g.cab().spinBtn->shownSelf());
    key(g, (std::string(confirm) + "-up").c_str());
    const std::int32_t spins = g.cab().totalSpin;
    g.t.run(8);
    EXPECT_EQ(g.cab().totalSpin, spins) << "the spin under way ends it; the release starts none";
    EXPECT_TRUE(g.cab().spinBtn->button().interactable);
  }
}

}  // namespace
}  // namespace velmora
