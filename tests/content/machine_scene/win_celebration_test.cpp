// The win tiers' overlay, the WIN flash and the marks beside the meters, played through the real
// machine scene: what each win shows, and that none of it moves the count, its store write or
// auto spin by a frame.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "machines/win_celebration.h"
#include "machines/win_tiers.h"
#include "profile/profile.h"

namespace velmora {
namespace {

using testing::GameFixture;

// Machine 1's draws for one spin: odds, symbolOdd, the stops in half steps. Reels 1 and 2 on 0
// arm the fast spin, which draws reel 3 twice.
const std::vector<std::int32_t> kBig{0, 0, 0, 6, 6};           // 7, bar, bar: 18x
const std::vector<std::int32_t> kMega{0, 0, 0, 0, 6, 6};       // 7, 7, bar: 54x
const std::vector<std::int32_t> kEpic{0, 0, 0, 0, 18, 18};     // 7, 7, diamond: 270x
const std::vector<std::int32_t> kSmall{0, 0, 0, 12, 12};       // 7, cherry, cherry: 9x
const std::vector<std::int32_t> kNothing{0, 0, 2, 3, 5};       // gaps: no win

std::vector<std::int32_t> twice(std::vector<std::int32_t> a, const std::vector<std::int32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A long press on SPIN: auto spin, until the first tier win's overlay is a moment old.
void autoSpinToTheOverlay(GameFixture& g) {
  g.open("machine1");
  g.press("spinBtn");
  g.t.run(1.6);
  g.release("spinBtn");
  g.t.runUntil([&] { return g.find("winOverlay").shownSelf(); });
  g.t.run(0.1);
}

std::string textOf(GameFixture& g, const std::string& path) {
  Object* o = g.t.scene().root().findPath("machine/" + path);
  if (!o) throw std::runtime_error("no object " + path);
  return o->text().value;
}

TEST(WinCelebration, EachTierShowsItsTitleCountsUpAndPlaysItsFanfare) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> draws;
    const char* title;  // nullptr: no overlay
    std::int32_t win;
    Object* soundManager::*fanfare;
  } cases[] = {
      {"big", kBig, "BIG WIN", 54, &soundManager::bigWinSound},
      {"mega", kMega, "MEGA WIN", 162, &soundManager::megaWinSound},
      {"epic", kEpic, "EPIC WIN", 810, &soundManager::epicWinSound},
      {"below the lowest tier", kSmall, nullptr, 27, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFixture g(c.draws);
    g.open("machine1");
    g.tap("spinBtn");
    g.t.runUntil([&] { return g.cab().countPending(); });
    Object& overlay = g.find("winOverlay");
    EXPECT_EQ(overlay.shownSelf(), c.title != nullptr);
    EXPECT_EQ(g.find("winFlash").shownSelf(), c.title == nullptr);
    if (!c.title) continue;
    EXPECT_EQ(textOf(g, "winOverlay/winTitle"), c.title);
    EXPECT_EQ(textOf(g, "winOverlay/winAmount"), "0");
    EXPECT_EQ((g.sounds().*c.fanfare)->sound().plays, 1);
    EXPECT_TRUE(g.find("coins").shownSelf());
    g.t.run(0.5);
    const std::string halfway = textOf(g, "winOverlay/winAmount");
    EXPECT_NE(halfway, "0");
    EXPECT_NE(halfway, std::to_string(c.win));
    g.t.run(0.6);
    EXPECT_EQ(textOf(g, "winOverlay/winAmount"), std::to_string(c.win));
  }
}

TEST(WinCelebration, TheOverlayEndsAfterItsTierAndTheFlashAfterItsBlinks) {
  GameFixture g(twice(kBig, kSmall));
  g.open("machine1");
  g.tap("spinBtn");
  const double scored = g.t.runUntil([&] { return g.cab().countPending(); });
  const double ended = g.t.runUntil([&] { return !g.find("winOverlay").shownSelf(); });
  EXPECT_NEAR(ended - scored, kWinTiers[0].seconds, 0.02);
  EXPECT_FALSE(g.find("coins").shownSelf());

  g.tap("spinBtn");
  const double flashed = g.t.runUntil([&] { return g.find("winFlash").shownSelf(); });
  const double gone = g.t.runUntil([&] { return !g.find("winFlash").shownSelf(); });
  EXPECT_NEAR(gone - flashed, winCelebration::kFlashSeconds, 0.02);
  EXPECT_FALSE(g.find("winOverlay").shownSelf());
}

// What a player's spin does, frame by frame: every change of the stored balance, of the meters
// and of SPIN's state, with its game time.
std::vector<std::string> cycleTrace(GameFixture& g, double seconds, const std::function<void(GameFixture&)>& during) {
  std::vector<std::string> trace;
  std::string last;
  for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
    during(g);
    g.t.frame();
    cabinet& c = g.cab();
    const std::string now = std::to_string(g.balance()) + " " + c.creditText->text().value + " " +
                            c.winText->text().value + (c.spinBtn->button().interactable ? " idle" : " busy") +
                            (c.autoSpin ? " auto" : "");
    if (now != last) trace.push_back(std::to_string(g.t.rt().frameCount()) + ": " + now);
    last = now;
  }
  for (const std::string& line : g.t.logTexts())
    if (line.find("<>") != std::string::npos) trace.push_back(line);
  return trace;
}

TEST(WinCelebration, CountStoreAndAutoSpinKeepTheirFramesWhetherTheOverlayStaysOrIsDismissed) {
  // Auto spin over a tier win, a win below the tiers and a tier win again.
  const auto draws = twice(twice(kMega, kSmall), kEpic);
  auto play = [&](const std::function<void(GameFixture&)>& during) {
    GameFixture g(draws);
    g.open("machine1");
    g.press("spinBtn");
    g.t.run(1.6);
    g.release("spinBtn");
    return cycleTrace(g, 12, during);
  };
  const auto leftAlone = play([](GameFixture&) {});
  const auto tapped = play([](GameFixture& g) {
    if (g.find("winOverlay").shownSelf()) g.finger.tap("dismissWin");
  });
  const auto keyed = play([](GameFixture& g) {
    if (g.find("winOverlay").shownSelf()) g.t.rt().queueKey(KeyEvent{Key::Right, true});
  });
  EXPECT_EQ(tapped, leftAlone);
  EXPECT_EQ(keyed, leftAlone);
  ASSERT_GE(leftAlone.size(), 3u);
}

TEST(WinCelebration, ATapOnTheReelsOrAKeyDismissesItAndTheKeyStillReachesTheCabinet) {
  GameFixture g(kEpic);
  g.open("machine1");
  g.tap("spinBtn");
  g.t.runUntil([&] { return g.cab().countPending(); });
  g.t.run(0.1);
  Object& coins = g.find("coins");
  auto coinsFalling = [&] {
    std::size_t n = 0;
    for (const ObjectPtr& coin : coins.children()) n += g.t.scene().tweens().countForTarget(*coin);
    return n;
  };
  ASSERT_GT(coinsFalling(), 0u);
  g.tap("dismissWin");
  EXPECT_FALSE(g.find("winOverlay").shownSelf());
  EXPECT_EQ(coinsFalling(), 0u);  // no coin goes on falling under the hidden layer

  // During auto spin Space is STOP AUTO: it ends the overlay and auto spin alike.
  GameFixture k(twice(kEpic, kSmall));
  autoSpinToTheOverlay(k);
  k.t.rt().queueKey(KeyEvent{Key::Space, true});
  k.t.frame();
  EXPECT_FALSE(k.find("winOverlay").shownSelf());
  EXPECT_FALSE(k.cab().autoSpin);
}

TEST(WinCelebration, STOPAUTOAndTheTopBarStayInReachUnderTheOverlay) {
  GameFixture g(twice(kEpic, kSmall));
  autoSpinToTheOverlay(g);
  g.tap("spinStopButton");
  EXPECT_FALSE(g.cab().autoSpin);
  EXPECT_TRUE(g.find("winOverlay").shownSelf());  // the press went to the button, not the overlay
  g.tap("openMenu");
  EXPECT_FALSE(g.cab().menuPage.expired());
  for (const std::string& line : g.t.logTexts()) EXPECT_EQ(line.find("taken by"), std::string::npos) << line;
}

TEST(WinCelebration, ALevelUpPopupOpenedByTheSameSpinStaysOnTopAndInReach) {
  GameFixture g(kEpic);
  g.t.store->setInt(profile::kDiamond, 40);  // at level 1's threshold: the spin's point passes it
  g.open("machine1");
  g.tap("betOneBtn");
  g.tap("spinBtn");
  g.t.runUntil([&] { return g.cab().countPending(); });
  g.t.run(0.1);
  ASSERT_TRUE(g.find("winOverlay").shownSelf());
  ASSERT_NE(g.t.scene().find("levelUpPop"), nullptr);
  g.tap("collectWin");
  for (const std::string& line : g.t.logTexts()) EXPECT_EQ(line.find("taken by"), std::string::npos) << line;
  g.t.run(3);
  EXPECT_EQ(g.t.store->getInt(profile::kLevelNumber), 2);
}

TEST(WinCelebration, TheNextSpinEndsTheOverlayAndTheMarks) {
  GameFixture g(twice(kBig, kNothing));
  g.open("machine1");
  g.tap("spinBtn");
  g.t.runUntil([&] { return g.cab().spinBtn->button().interactable; });
  ASSERT_TRUE(g.find("winOverlay").shownSelf());
  g.tap("spinBtn");
  EXPECT_FALSE(g.find("winOverlay").shownSelf());
  g.t.run(2);
  EXPECT_FALSE(g.find("winOverlay").shownSelf());
  EXPECT_FALSE(g.find("winFlash").shownSelf());
}

TEST(WinCelebration, ADoubledWinIsMarkedBesideTheWinMeterUntilTheNextSpin) {
  GameFixture g(twice(kSmall, kNothing));
  g.open("machine1");
  g.t.run(1);
  g.tap("watchBtn");  // a filled video rewards and closes after 5 s
  g.t.run(6);
  ASSERT_TRUE(g.cab().timerObj->shownSelf());
  g.tap("spinBtn");
  g.t.runUntil([&] { return g.cab().countPending(); });
  EXPECT_TRUE(g.find("doubledMark").shownSelf());
  EXPECT_EQ(textOf(g, "doubledMark/text"), "x2");
  EXPECT_TRUE(g.cab().lastWin().doubled);
  g.t.runUntil([&] { return g.cab().spinBtn->button().interactable; });
  g.tap("spinBtn");
  EXPECT_FALSE(g.find("doubledMark").shownSelf());
}

TEST(WinCelebration, AMultiplierFromAnEarlierVisitShowsUntilTheWinUsesIt) {
  GameFixture g(kSmall);
  g.t.store->setInt(profile::kMultiBoxVal, 7);
  g.open("machine1");
  g.t.run(0.5);
  EXPECT_EQ(textOf(g, "multiValText"), "7x");
  EXPECT_TRUE(g.find("multiValCaption").shownSelf());
  EXPECT_EQ(g.t.store->getInt(profile::kMultiBoxVal), 7);
  g.tap("spinBtn");
  g.t.runUntil([&] { return g.cab().countPending(); });
  EXPECT_EQ(textOf(g, "multiValText"), "");
  EXPECT_FALSE(g.find("multiValCaption").shownSelf());
  g.t.run(1.5);
  EXPECT_EQ(g.t.store->getInt(profile::kMultiBoxVal), 1);
}

}  // namespace
}  // namespace velmora
