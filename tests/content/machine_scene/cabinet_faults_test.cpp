// Faults the cabinet mends: lost wins, a wheel that could not be spun, wrapped credits.
#include <gtest/gtest.h>

#include <limits>

#include <functional>

#include "game_fixture.h"
#include "progression/bonus_time.h"
#include "platform/headless/script_runner.h"

namespace velmora {
namespace {

using testing::GameFixture;

// Builds the draws of one spin: two leading zeros, then each reel id doubled. Stops lie half an id
// apart, so doubling gives a whole number: id 7 draws 14, and id 0.5 would draw 1. A test whose
// spin draws more, for a second stop of reel 3 or for the wheel, appends those values in the order
// they are used.
std::vector<std::int32_t> spin(float id1, float id2, float id3) {
  return {0, 0, static_cast<int>(id1 * 2), static_cast<int>(id2 * 2), static_cast<int>(id3 * 2)};
}

TEST(CabinetFaults, LeavingDuringTheCountStillStoresTheWholeWin) {
  // machine2 ids 7, 2, 2 read 2, 2, 2 and win 4 times the bet.
  GameFixture g(spin(7, 2, 2));
  g.open("machine2", 1000);
  g.tap("spinBtn");
  g.t.run(1.3 + 0.25);  // two count steps in
  // Without this check the test could pass with the count already over, and would then say nothing
  // about leaving in the middle of it.
  ASSERT_TRUE(g.cab().countPending());
  g.t.rt().queueBackKey();
  g.t.frame();
  g.t.frame();
  ASSERT_EQ(g.t.scene().name(), "lobby");
  // The bet of 3 is gone and the whole 4 x 3 = 12 has arrived, not just the part counted when the
  // key went down.
  EXPECT_EQ(g.balance(), 1000 - 3 + 12);
}

TEST(CabinetFaults, BackKeyDuringTheSpinIsHeldUntilTheCountHasStarted) {
  GameFixture g(spin(7, 2, 2));
  g.open("machine2", 1000);
  g.tap("spinBtn");
  // Taken right after the tap, so the check below measures from the start of the spin: the key
  // goes down at about 0.3 s, yet the lobby may come no sooner than 1.3 s.
  double t0 = g.t.rt().gameTime();
  g.t.run(0.3);
  g.t.rt().queueBackKey();
  g.t.frame();
  EXPECT_EQ(g.t.scene().name(), "machine2");
  g.t.runUntil([&] { return g.t.scene().name() == "lobby"; });
  EXPECT_GE(g.t.rt().gameTime() - t0, 1.3);
  EXPECT_EQ(g.balance(), 1000 - 3 + 12);
}

TEST(CabinetFaults, AHeldBackKeyKeepsTheVerdictOfTheFrameItWentDownIn) {
  struct Case {
    const char* what;
    AdAnswerMode ads;
    const char* script;
    const char* endsIn;
  } cases[] = {
      {"the press that closes the settings popup during a spin", AdAnswerMode::Fill,
       "wait 0.6\ntap spinBtn\ntap openMenu\nwait 0.3\nback\nwait 4\n", "machine2"},
      {"a press while the banner is unanswered", AdAnswerMode::Manual,
       "tap spinBtn\nwait 0.3\nback\nad banner loaded\nwait 4\n", "machine2"},
      // Settled: a popup opened after the press and still open when the count starts keeps the
      // player at the machine, as a press made then would.
      {"a press that would leave, then the settings opened before the count", AdAnswerMode::Fill,
       "wait 0.6\ntap spinBtn\nwait 0.3\nback\ntap openMenu\nwait 4\n", "machine2"},
      {"a press that would leave, with the popup closed again before the count", AdAnswerMode::Fill,
       "wait 0.6\ntap spinBtn\nwait 0.3\nback\ntap openMenu\ntap removeMenu\nwait 4\n", "lobby"},
      {"a press that would leave", AdAnswerMode::Fill, "wait 0.6\ntap spinBtn\nwait 0.3\nback\nwait 4\n",
       "lobby"},
  };
  for (const Case& c : cases) {
    // The stops 3, 5 and 9 are the half ids 1.5, 2.5 and 4.5, which win nothing, so the balance
    // must end at 997 in whichever scene the case ends.
    GameFixture g({0, 0, 3, 5, 9}, 1, c.ads);
    g.open("machine2", 1000);
    ScriptRunner runner(g.t.rt(), g.t.frameSeconds, g.t.clock.get());
    ScriptHooks hooks;
    // Passes a script line such as "ad banner loaded" on to the fixture's ads; the Manual case
    // needs it to answer the banner after the key press.
    hooks.service = [&g](const std::string& words) { return g.ads->handleScriptCommand(words); };
    runner.run(parseScript(c.script), hooks);
    EXPECT_EQ(g.t.scene().name(), c.endsIn) << c.what;
    EXPECT_EQ(g.balance(), 1000 - 3) << c.what << ": the spin was scored and counted either way";
  }
}

TEST(CabinetFaults, ABalanceBelowTheSmallestBetSaysSoAtTheMachineWithTheNextBonus) {
  struct Case {
    const char* what;
    std::function<void(GameFixture&)> bonus;
    const char* when;
  } cases[] = {
      {"never collected", [](GameFixture&) {}, "The hourly bonus is ready in the lobby"},
      {"collected 20 min 30 s ago, at 23:39:30",
       [](GameFixture& g) {
         LocalTime at = g.t.clock->now();
         // An hour after 23:39:30 is 00:39:30, and the notice is to say 00:40: rounded up, so that
         // a player who comes at the named minute is not too early. Rounding down would give 00:39
         // and fail.
         at.utcSeconds -= 20 * 60 + 30;
         g.t.store->setText(profile::kBonusOldTime, encodeBonusTimeText(at));
       },
       "The next hourly bonus is ready in the lobby at 00:40"},
  };
  for (const Case& c : cases) {
    GameFixture g;
    g.t.clock->set(1767225600);  // 2026-01-01 00:00:00Z
    c.bonus(g);
    g.open("machine2", 2);
    Object& notice = g.find("outOfCredits");
    EXPECT_TRUE(notice.shownInHierarchy()) << c.what;
    EXPECT_EQ(g.find("machine/outOfCredits/when").text().value, c.when) << c.what;
    g.tap("spinBtn");
    g.t.run(2);
    EXPECT_EQ(g.balance(), 2) << "no credit is given, none taken";
    EXPECT_TRUE(notice.shownInHierarchy());
  }
  // The same limit from the other side: a balance equal to the smallest bet can still be played,
  // so the notice stays hidden.
  GameFixture g;
  g.open("machine2", 3);
  EXPECT_FALSE(g.find("outOfCredits").shownInHierarchy()) << "3 covers the smallest bet";
}

TEST(CabinetFaults, WheelKeepsTheButtonsOffUntilItsPopupHasClosed) {
  // Reel 3 on 7 opens machine2's wheel; the wheel then draws its segment (3: 1,000 credits).
  auto draws = spin(1, 2, 7);
  draws.push_back(3);
  GameFixture g(draws);
  g.open("machine2", 1000);
  cabinet& c = g.cab();
  g.tap("spinBtn");
  g.t.run(1.3 + 0.2);
  EXPECT_TRUE(c.spinWheelActive);
  EXPECT_FALSE(c.spinBtn->button().interactable) << "the count of 0 must not re-enable the buttons";
  g.t.run(0.6);
  g.tap("spinWheelBtn");
  g.t.runUntil([&] { return g.find("spinWheelPop").shownSelf(); });
  g.t.run(0.6);
  // Still off with the prize on show: closing the popup is what gives the buttons back, not the
  // wheel coming to rest.
  EXPECT_FALSE(c.spinBtn->button().interactable);
  EXPECT_TRUE(c.spinWheelActive);
  g.tap("removeSpinPop");
  g.t.frame();
  EXPECT_FALSE(c.spinWheelActive);
  EXPECT_TRUE(c.spinBtn->button().interactable);
  g.t.run(1.5);
  EXPECT_EQ(g.balance(), 1000 - 3 + 1000);
}

TEST(CabinetFaults, WinsBeyondThirtyTwoBitsAreBoundedNotWrapped) {
  // machine2 ids 0, 1, 6 pay 3750 times the bet; at 50,000 doubled with a pending 19 that is
  // 7,125,000,000 credits. Reels 1 and 2 on 0 and 1 make the fast spin due: reel 3 draws twice.
  auto draws = spin(0, 1, 6);
  // Both draws of reel 3 are 12, so it stands on id 6 whichever of the two is used.
  draws.push_back(12);
  GameFixture g(draws);
  g.open("machine2", 50000);
  // 3750 x 50,000 is 187,500,000, doubled 375,000,000, and times 19 makes the 7,125,000,000. Cut
  // to 32 bits that would read -1,464,934,592, so a wrapped win cannot pass for the expected
  // balance.
  g.t.store->setInt(profile::kMultiBoxVal, 19);
  cabinet& c = g.cab();
  g.tap("betMaxBtn");
  c.timerObj->setShown(true);
  g.tap("spinBtn");
  g.t.run(7);
  EXPECT_EQ(g.balance(), std::numeric_limits<std::int32_t>::max());
}

// Here the win is small and the sum is what overflows: after the bet of 3 the balance is 103 below
// the largest count, and adding 300 would pass it by 197.
TEST(CabinetFaults, CreditThatWouldCarryPastTheLargestCountStopsThere) {
  auto draws = spin(0, 0, 6);  // 100 times the bet, after a fast spin
  draws.push_back(12);
  GameFixture g(draws);
  g.open("machine2", std::numeric_limits<std::int32_t>::max() - 100);
  g.tap("spinBtn");
  g.t.run(7);
  EXPECT_EQ(g.balance(), std::numeric_limits<std::int32_t>::max());
}

}  // namespace
}  // namespace velmora
