// The player's own limits in a machine: auto spin ended by the spins, win and loss limits, and the play-time reminder.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "game_fixture.h"
#include "profile/play_settings.h"
#include "shell/play_reminder.h"

namespace velmora {
namespace {

using testing::GameFixture;

std::vector<SpinRecord> history(GameFixture& g) {
  SpinQuery all;
  all.last = kSpinHistoryLimit;
  return g.t.store->spins(all);
}

bool idle(cabinet& c) { return !c.autoSpin && !c.reelsTurning() && !c.countPending(); }

// Holds SPIN until auto spin starts, as a finger does.
void startAutoSpin(GameFixture& g) {
  g.press("spinBtn");
  g.t.runUntil([&] { return g.cab().autoSpin; }, 3);
  g.release("spinBtn");
}

void chooseBet(GameFixture& g, std::int32_t bet) {
  for (int taps = 0; g.cab().betAmount != bet && taps < 12; ++taps) g.tap("betOneBtn");
  ASSERT_EQ(g.cab().betAmount, bet);
}

struct LimitCase {
  const char* what;
  std::int32_t spins, winMultiple, lossCredits;
  std::int32_t bet;
  std::uint64_t seed;
  const char* endsWith;  // the log line's reason
};

class AutoSpinLimit : public ::testing::TestWithParam<LimitCase> {};

// Each run ends on the first spin at which its limit is met, and not one spin later; the rules'
// own ends (the wheel, the box game after the 25th spin) stay. The spin it ends at is found from
// the history, so the case names the limit that must be the one to end it.
TEST_P(AutoSpinLimit, EndsAutoSpinAtTheSpinThatMeetsIt) {
  const LimitCase& c = GetParam();
  GameFixture g({}, c.seed);
  g.t.store->setInt(profile::kAutoSpinSpins, c.spins);
  g.t.store->setInt(profile::kAutoSpinWinStop, c.winMultiple);
  g.t.store->setInt(profile::kAutoSpinLossStop, c.lossCredits);
  g.open("machine2");
  g.t.run(0.5);
  chooseBet(g, c.bet);
  const std::int32_t start = g.balance();
  startAutoSpin(g);
  ASSERT_GT(g.t.runUntil([&] { return idle(g.cab()); }, 900), 0) << c.what;
  g.t.run(10);  // no spin after the end
  const std::vector<SpinRecord> rows = history(g);
  ASSERT_FALSE(rows.empty());

  std::size_t expected = 0;
  for (std::size_t i = 0; i < rows.size() && expected == 0; ++i) {
    const SpinRecord& r = rows[i];
    const bool won = c.winMultiple > 0 && std::int64_t{r.win} >= std::int64_t{c.winMultiple} * r.bet;
    const bool lost = c.lossCredits > 0 && start - r.balanceAfter >= c.lossCredits;
    const bool counted = c.spins > 0 && static_cast<std::int32_t>(i + 1) == c.spins;
    const bool rules = r.wheel || r.boxGame;
    if (won || lost || counted || rules) expected = i + 1;
  }
  EXPECT_EQ(rows.size(), expected) << c.what;
  bool logged = false;
  for (const std::string& line : g.t.logTexts())
    if (line.rfind("auto spin ends: ", 0) == 0) logged = line.find(c.endsWith) != std::string::npos;
  EXPECT_TRUE(logged) << c.what << ": no line \"auto spin ends: ..." << c.endsWith << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoSpinLimit,
    ::testing::Values(LimitCase{"ten spins", 10, 0, 0, 100, 4, "10 spins played"},
                      LimitCase{"a win of 10x the bet", 0, 10, 0, 100, 9, "x the bet"},
                      LimitCase{"a fall of 1,000", 0, 0, 1000, 100, 10, "since auto spin began"},
                      LimitCase{"ten spins before a fall of 1,000", 10, 0, 1000, 100, 21, "10 spins played"},
                      LimitCase{"a fall of 1,000 before 100 spins", 100, 0, 1000, 100, 23, "since auto spin began"},
                      LimitCase{"a fall of 1,000 before a win of 10x", 0, 10, 1000, 100, 35, "since auto spin began"},
                      LimitCase{"a win of 10x before a fall of 1,000", 0, 10, 1000, 100, 14, "x the bet"}),
    [](const ::testing::TestParamInfo<LimitCase>& info) {
      std::string name;
      for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

TEST(AutoSpinLimit, UntilStoppedTheRulesOwnEndsStayAndNoLimitEndsIt) {
  for (const std::uint64_t seed : {2, 4}) {  // ended by the wheel; by the box game
  GameFixture g({}, seed);
  g.open("machine2");
  g.t.run(0.5);
  startAutoSpin(g);
  ASSERT_GT(g.t.runUntil([&] { return idle(g.cab()); }, 900), 0);
  const std::vector<SpinRecord> rows = history(g);
  ASSERT_FALSE(rows.empty());
  EXPECT_TRUE(seed == 2 ? rows.back().wheel : rows.back().boxGame && rows.size() == 25) << seed;
  for (const std::string& line : g.t.logTexts()) EXPECT_EQ(line.rfind("auto spin ends: ", 0), std::string::npos) << line;
  }
}

TEST(AutoSpinLimit, TheSpinsLimitCountsFromEachLongPress) {
  GameFixture g({}, 4);  // no wheel in the first 25 spins
  g.t.store->setInt(profile::kAutoSpinSpins, 10);
  g.open("machine2");
  g.t.run(0.5);
  startAutoSpin(g);
  g.t.runUntil([&] { return idle(g.cab()); }, 300);
  ASSERT_EQ(history(g).size(), 10u);
  startAutoSpin(g);
  g.t.runUntil([&] { return idle(g.cab()); }, 300);
  EXPECT_EQ(history(g).size(), 20u);
}

// The reminder's popup, found when shown.
Object* reminderPopup(GameFixture& g) {
  Object* p = g.t.scene().find("reminderPage");
  return p && p->shownSelf() ? p : nullptr;
}

TEST(PlayReminder, FallsDueAtItsTimeAndPausesAutoSpinAfterTheSpinUnderWay) {
  GameFixture g({}, 4);  // no wheel in the first 25 spins
  g.t.store->setInt(profile::kReminderMinutes, 15);
  g.open("machine2");
  g.t.runUntil([&] { return g.t.rt().realTime() >= 15 * 60.0 - 6; }, 16 * 60);
  startAutoSpin(g);
  cabinet& c = g.cab();
  g.t.runUntil([&] { return g.t.rt().realTime() >= 15 * 60.0; }, 10);
  // Due now, with a spin under way: the popup waits for its pay.
  ASSERT_TRUE(c.autoSpin);
  ASSERT_TRUE(c.reelsTurning() || c.countPending());
  EXPECT_EQ(reminderPopup(g), nullptr);
  const std::size_t paidBefore = history(g).size();
  ASSERT_GT(g.t.runUntil([&] { return reminderPopup(g) != nullptr; }, 10), 0);
  EXPECT_EQ(history(g).size(), paidBefore + 1);  // the spin under way, and no other
  EXPECT_TRUE(idle(c));
  EXPECT_TRUE(c.autoSpinPaused());
  const std::vector<std::string> lines = g.t.logTexts();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2].rfind("reminder: Played 15 min, net ", 0), 0u) << lines[lines.size() - 2];
  EXPECT_EQ(lines.back(), "auto spin paused");

  // Nothing spins while it is open; the keys stay on it (the arrows change no bet, the back key
  // does not leave), and Enter presses KEEP PLAYING.
  const std::size_t spins = history(g).size();
  const std::int32_t bet = c.betAmount;
  g.t.run(0.1);  // drawn, as a player sees it before pressing
  for (const Key k : {Key::Up, Key::Back}) g.t.rt().queueKey(KeyEvent{k, true});
  g.t.run(20);
  EXPECT_EQ(history(g).size(), spins);
  EXPECT_EQ(c.betAmount, bet);
  EXPECT_EQ(g.t.scene().name(), "machine2");
  ASSERT_NE(reminderPopup(g), nullptr);
  g.t.rt().queueKey(KeyEvent{Key::Enter, true});
  g.t.run(0.1);
  EXPECT_EQ(reminderPopup(g), nullptr);
  EXPECT_TRUE(c.autoSpin);
  g.t.run(10);
  EXPECT_GT(history(g).size(), spins);
}

TEST(PlayReminder, WhileNothingSpinsItOpensAtOnceAndLeavingGoesToTheLobby) {
  GameFixture g({}, 3);
  g.t.store->setInt(profile::kReminderMinutes, 15);
  g.open("machine2");
  ASSERT_GT(g.t.runUntil([&] { return reminderPopup(g) != nullptr; }, 16 * 60), 0);
  EXPECT_NEAR(g.t.rt().realTime(), 15 * 60.0, 0.05);
  g.tap("leaveToLobby");
  g.t.run(0.5);
  EXPECT_EQ(g.t.scene().name(), "lobby");
}

TEST(PlayReminder, DueWhileTheWheelIsOpenItWaitsUntilThePrizeIsCollected) {
  GameFixture g({0, 0, 2, 2, 16});  // stops 1, 1 and the wheel
  g.t.store->setInt(profile::kReminderMinutes, 15);
  g.open("machine1");
  g.t.runUntil([&] { return g.t.rt().realTime() >= 15 * 60.0 - 8; }, 16 * 60);
  g.tap("spinBtn");
  ASSERT_GT(g.t.runUntil([&] { return g.cab().spinWheelActive; }, 10), 0);
  g.t.runUntil([&] { return g.t.rt().realTime() >= 15 * 60.0 + 2; }, 20);
  EXPECT_EQ(reminderPopup(g), nullptr) << "shown over the wheel";
  g.t.run(1);
  g.tap("spinWheelBtn");
  ASSERT_GT(g.t.runUntil([&] { return g.cab().spinWheelPop->shownSelf(); }, 20), 0);
  g.t.run(1);
  EXPECT_EQ(reminderPopup(g), nullptr) << "shown over the prize";
  g.tap("removeSpinPop");
  EXPECT_GT(g.t.runUntil([&] { return reminderPopup(g) != nullptr; }, 3), 0);
}

TEST(PlayReminder, NeverAndABadStoredValueShowNoReminderAndTheValueIsLoggedOnce) {
  for (const std::int32_t stored : {0, 7, -15}) {
    GameFixture g({}, 3);
    g.t.store->setInt(profile::kReminderMinutes, stored);
    g.open("machine2");
    g.t.run(61 * 60);
    EXPECT_EQ(reminderPopup(g), nullptr) << stored;
    g.tap("openMenu");  // which reads it again: the line is not repeated
    g.t.run(0.5);
    int lines = 0;
    for (const std::string& line : g.t.logTexts()) lines += line.find("reminderMinutes") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, stored == 0 ? 0 : 1) << stored;
  }
}

}  // namespace
}  // namespace velmora
