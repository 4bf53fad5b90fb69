// Tests of experience, level-ups, the level-up popup and its reward count.
#include "progression/level_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/memory_store.h"
#include "profile/wallet.h"
#include "progression/level_up_pop.h"
#include "progression_fixture.h"

namespace velmora {
namespace {

using testing::ProgressionWorld;

// Tests call start() first: info() and the popups exist once the cabinet scene is loaded. A level
// L needs more than 40 * L points to rise, and the tests choose their stored points around that
// limit.
class LevelTest : public ::testing::Test {
 protected:
  // Stores the profile, loads the cabinet and runs its first frame (levelInfo's own update).
  void start(std::int32_t level, std::optional<std::int32_t> diamond, std::int32_t balance = 1000) {
    w.store().setInt("levelNumber", level);
    // Without a value the key is left unset, so a case can start from a profile that has no points
    // stored.
    if (diamond) w.store().setInt("diamond", *diamond);
    w.store().setInt("balance", balance);
    w.load("cabinet");
    w.frame();
  }
  levelInfo& info() { return *w.parts.level; }
  // Looks inside the given popup, since several can be open and their buttons share one name.
  Object* popupButton(Object* pop) { return pop->findChild("collectWin"); }
  std::string popupText(Object* pop, const char* name) { return pop->findChild(name)->text().value; }

  ProgressionWorld w;
};

// `betId` is the number of points the spin adds. The want fields describe the state after
// start()'s own update of zero points and the one under test.
struct ThresholdCase {
  const char* name;
  std::int32_t level;
  std::optional<std::int32_t> diamond;
  int betId;
  std::int32_t wantDiamond;
  std::int32_t wantLevel;
  std::size_t wantPopups;
  float wantBar;
};

class Thresholds : public LevelTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(Thresholds, PointsLevelsAndBar) {
  const ThresholdCase& c = GetParam();
  start(c.level, c.diamond);
  info().updateLevel(c.betId);
  w.run(0.4);  // the bar's tweens end after 0.3 s
  EXPECT_EQ(w.store().getInt("diamond"), c.wantDiamond);
  EXPECT_EQ(w.store().getInt("levelNumber"), c.wantLevel);
  EXPECT_EQ(w.popups().size(), c.wantPopups);
  EXPECT_FLOAT_EQ(info().levelBar->localScale().x, c.wantBar);
  EXPECT_EQ(info().levelText->text().value, std::to_string(c.wantLevel));
}

// The limit must be passed, not just reached. At level 2 it is 80: 77 + 3 = 80 stays with a full
// bar, while 78 + 3 = 81 rises and keeps 1 point, shown as 1/120 of level 3's limit. Level 0 has a
// limit of 0, so 25 points rise to level 1 with nothing taken off; 50 points rise again, leaving
// 50 - 40 = 10 and two popups. A total of zero is stored as 1.
INSTANTIATE_TEST_SUITE_P(
    Level, Thresholds,
    ::testing::Values(
        ThresholdCase{"ExactlyTheThresholdStays", 2, 77, 3, 80, 2, 0, 1.0f},
        ThresholdCase{"OneMoreLevelsUpLeavingOne", 2, 78, 3, 1, 3, 1, 1.0f / 120},
        ThresholdCase{"WorkedExample", 1, 40, 3, 3, 2, 1, 0.0375f},
        ThresholdCase{"SmallestBetAddsNothing", 3, 10, 0, 10, 3, 0, 10.0f / 120},
        ThresholdCase{"TotalOfZeroStoredAsOne", 1, std::nullopt, 0, 1, 1, 0, 1.0f / 40},
        ThresholdCase{"LevelZeroRisesKeepingPoints", 0, 25, 0, 25, 1, 1, 25.0f / 40},
        ThresholdCase{"LevelZeroCanRiseTwice", 0, 50, 0, 10, 2, 2, 10.0f / 80}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike level 0, which rises as soon as it has points, a negative level is measured against level
// 1's limit of 40. The first real rise therefore goes from -4 straight to 2, with level 2's
// reward.
TEST_F(LevelTest, ANegativeLevelCountsAsOneAndStaysUntilARealLevelUp) {
  start(-4, 30);
  w.run(0.4);
  EXPECT_EQ(w.store().getInt("levelNumber"), -4) << "left as it is";
  EXPECT_TRUE(w.popups().empty()) << "no level was earned";
  EXPECT_EQ(info().levelText->text().value, "1");
  EXPECT_FLOAT_EQ(info().levelBar->localScale().x, 30.0f / 40);
  info().updateLevel(11);  // 41 > 40: level 1's threshold
  w.run(0.4);
  EXPECT_EQ(w.store().getInt("levelNumber"), 2);
  EXPECT_EQ(w.store().getInt("diamond"), 1);
  ASSERT_EQ(w.popups().size(), 1u);
  EXPECT_EQ(popupText(w.popups()[0], "scoreText"), "200");
}

TEST_F(LevelTest, StartDrawsTheStoredLevelOnce) {
  start(4, 17);
  EXPECT_EQ(info().levelText->text().value, "4");
  // One update of zero points: the total, then total and level.
  EXPECT_EQ(w.logCount("17"), 1u);
  EXPECT_EQ(w.logCount("17<>4"), 1u);
}

TEST_F(LevelTest, LevelUpLogsBothUpdatesInOrder) {
  start(1, 40);
  // Drops the lines of start()'s own update. What remains is the spin's update, 40 + 3 = 43 at
  // level 1, and then the one after the rise, with 43 - 40 = 3 points at level 2.
  w.rt().log().clear();
  info().updateLevel(3);
  EXPECT_EQ(w.logTexts(), (std::vector<std::string>{"43", "43<>1", "3", "3<>2"}));
}

// A spin at the smallest bet earns nothing: while the store holds what the last change left, it
// is neither written again nor the bar tweened to where it rests, and the same lines are logged.
TEST_F(LevelTest, ASpinThatEarnsNothingLeavesTheStoreAndARestingBarAlone) {
  start(3, 10);
  // The bar's tween from start() must have ended, or the count of running tweens below would not
  // be zero.
  w.run(0.4);
  // Set after start(), whose own writes have to succeed.
  w.t.store->setFailWrites(true);  // a write asked for would fail and say so
  w.rt().log().clear();
  info().updateLevel(0);
  EXPECT_TRUE(w.t.store->lastWriteFailure().empty()) << "no write was asked for";
  EXPECT_EQ(w.logTexts(), (std::vector<std::string>{"10", "10<>3"}));
  EXPECT_EQ(w.t.scene().tweens().countForTarget(*info().levelBar), 0u);
  EXPECT_FLOAT_EQ(info().levelBar->localScale().x, 10.0f / 120);
  EXPECT_EQ(info().levelText->text().value, "3");
}

// What another writer changed since the last change is read and counted, and stored as a change
// stores it: a text repaired to the points it counts as, a level shown anew, a debt stored.
struct BehindCase {
  // A plain function pointer, so the lambdas in the cases cannot capture; each gets the store and
  // the wallet as arguments.
  const char* name;
  void (*change)(KeyValueStore& store, profile::Wallet& wallet);
  std::int32_t wantDiamond;
  const char* wantLevelText;
  float wantBar;
  std::int32_t wantBalance;
};

class ChangedBehind : public LevelTest, public ::testing::WithParamInterface<BehindCase> {};

TEST_P(ChangedBehind, TheNextSpinCountsAndStoresIt) {
  const BehindCase& c = GetParam();
  start(3, 10);
  w.run(0.4);
  // The change is made behind levelInfo's back, after its last update. The spin of zero points
  // that follows must notice it although it earns nothing itself.
  c.change(*w.t.store, profile::wallet(w.rt()));
  info().updateLevel(0);
  // Read before any further frame runs, so a later retry by the wallet cannot be what stored the
  // debt.
  EXPECT_EQ(w.balance(), c.wantBalance) << "stored with the points, not by a later retry";
  w.run(0.4);
  // The fallback of -1 matches no expected count, so points that are missing or still stored as
  // text cannot pass.
  EXPECT_EQ(w.store().getInt("diamond", -1), c.wantDiamond);
  EXPECT_EQ(info().levelText->text().value, c.wantLevelText);
  EXPECT_FLOAT_EQ(info().levelBar->localScale().x, c.wantBar);
}

// The text "ten" and a removed count both count as zero and are stored as 1, as any zero total is.
// Another level changes the bar's scale as well: 10 points at level 4 fill 10/160.
INSTANTIATE_TEST_SUITE_P(
    Level, ChangedBehind,
    ::testing::Values(
        BehindCase{"OtherPoints", [](KeyValueStore& s, profile::Wallet&) { s.setInt("diamond", 30); }, 30, "3",
                   30.0f / 120, 1000},
        BehindCase{"PointsStoredAsText", [](KeyValueStore& s, profile::Wallet&) { s.setText("diamond", "ten"); }, 1,
                   "3", 1.0f / 120, 1000},
        BehindCase{"PointsRemoved", [](KeyValueStore& s, profile::Wallet&) { s.setInt("diamond", 0); }, 1, "3",
                   1.0f / 120, 1000},
        BehindCase{"OtherLevel", [](KeyValueStore& s, profile::Wallet&) { s.setInt("levelNumber", 4); }, 10, "4",
                   10.0f / 160, 1000},
        BehindCase{"CreditsOwed",
                   [](KeyValueStore& s, profile::Wallet& wallet) {
                     // The cast holds because the test passes in the fixture's own store, which is
                     // a MemoryStore. Paying while writes fail leaves 250 credits owed; with
                     // writes working again, the next update stores 1,000 + 250.
                     auto& store = static_cast<MemoryStore&>(s);
                     store.setFailWrites(true);
                     wallet.pay(250);
                     store.setFailWrites(false);
                   },
                   10, "3", 10.0f / 120, 1250}),
    [](const auto& info) { return std::string(info.param.name); });

struct RewardCase {
  std::int32_t reached;
  const char* shown;
};

class Rewards : public LevelTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(Rewards, PopupShowsAndPaysLevelTimesHundred) {
  const RewardCase& c = GetParam();
  // Starts exactly at the limit of the level below, so a single point brings the rise: for level
  // 10, 360 points at level 9 become 361.
  start(c.reached - 1, 40 * (c.reached - 1), 1000);
  info().updateLevel(1);
  w.frame();  // the popup starts
  ASSERT_EQ(w.popups().size(), 1u);
  Object* pop = w.popups()[0];
  EXPECT_EQ(popupText(pop, "levelText"), std::to_string(c.reached));
  EXPECT_EQ(popupText(pop, "scoreText"), c.shown);
  w.tap(popupButton(pop));
  w.run(1.2);
  EXPECT_EQ(w.balance(), 1000 + 100 * c.reached);
  EXPECT_TRUE(w.popups().empty());
}

INSTANTIATE_TEST_SUITE_P(Level, Rewards, ::testing::Values(RewardCase{2, "200"}, RewardCase{10, "1,000"}));

// The reward of 200 counts up in ten steps of 20. The credit meter runs ahead of the store: at
// 1.05 s it shows 1,200 while 1,000 is stored, and the sum is written about a tenth of a second
// later.
TEST_F(LevelTest, RewardCountsInTenStepsAndStoresOnlyAtTheEnd) {
  start(1, 40, 1000);
  info().updateLevel(1);
  w.frame();
  w.tap(popupButton(w.popups()[0]));
  const std::vector<std::string> win = w.recordText(w.parts.winText, 1.05);
  EXPECT_EQ(win, (std::vector<std::string>{"20", "40", "60", "80", "100", "120", "140", "160", "180", "200"}));
  EXPECT_EQ(w.parts.creditText->text().value, "1,200");  // balance plus the running value
  EXPECT_EQ(w.balance(), 1000);
  w.run(0.1);
  EXPECT_EQ(w.balance(), 1200);
  EXPECT_EQ(w.parts.creditText->text().value, "1,200");
}

TEST_F(LevelTest, SecondRewardCountsOnFromTheFirstAndStoresInFull) {
  start(1, 40, 1000);
  info().updateLevel(1);
  w.frame();
  w.tap(popupButton(w.popups()[0]));
  w.run(1.2);
  ASSERT_EQ(w.balance(), 1200);

  info().updateLevel(80);  // 1 + 80 > 80: level 3
  w.frame();
  ASSERT_EQ(w.popups().size(), 1u);
  EXPECT_EQ(popupText(w.popups()[0], "scoreText"), "300");
  w.tap(popupButton(w.popups()[0]));
  // The count goes on from the first reward's 200 in steps of 300 / 10 = 30. The fourth step
  // overshoots to 320, so the next one shows exactly 300 and the count ends early. The balance
  // still grows by the full 300.
  const std::vector<std::string> win = w.recordText(w.parts.winText, 0.55);
  EXPECT_EQ(win, (std::vector<std::string>{"230", "260", "290", "320", "300"}));
  EXPECT_EQ(w.balance(), 1500);
}

TEST_F(LevelTest, TwoOpenPopupsEachPayTheirOwnLevelAndCloseOnlyThemselves) {
  start(1, 40, 1000);
  info().updateLevel(1);  // level 2
  w.frame();
  // 121 points pass level 2's limit of 80 and leave 41, below level 3's 120, so just one more
  // popup opens.
  info().updateLevel(120);  // 1 + 120 > 80: level 3, while the first popup is still open
  w.frame();
  std::vector<Object*> open = w.popups();
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(popupText(open[0], "scoreText"), "200");
  EXPECT_EQ(popupText(open[1], "scoreText"), "300");

  // The newer popup lies on top, over the older one's button: a player collects it first.
  w.tap(popupButton(open[0]));
  // Both popups have the same name, so this line cannot tell which one took the tap. The check
  // that open[0] is the one left does, together with the 300 credits paid first.
  EXPECT_EQ(w.t.logTexts().back(), "tap levelUpPop/collectWin: taken by levelUpPop/collectWin");
  w.frame();
  ASSERT_EQ(w.popups().size(), 1u);
  EXPECT_EQ(w.popups()[0], open[0]);
  w.run(1.2);
  EXPECT_EQ(w.balance(), 1300);

  w.tap(popupButton(open[0]));
  w.run(1.2);
  EXPECT_EQ(w.balance(), 1500);
  EXPECT_TRUE(w.popups().empty());
}

TEST_F(LevelTest, ATapTwiceInOneFramePaysOnce) {
  start(1, 40, 1000);
  info().updateLevel(1);
  w.frame();
  Object* btn = popupButton(w.popups()[0]);
  // Both taps wait in the queue before either is handled, so the second reaches a popup that has
  // already begun its collection in the same frame. Paid twice, the balance would be 1,400.
  w.rt().queueTap(*btn);
  w.rt().queueTap(*btn);
  w.frame();
  w.run(1.5);
  EXPECT_EQ(w.balance(), 1200);
}

TEST_F(LevelTest, LeavingTheSceneMidCountStillStoresTheReward) {
  start(1, 40, 1000);
  info().updateLevel(1);
  w.frame();
  w.tap(popupButton(w.popups()[0]));
  w.run(0.35);
  ASSERT_EQ(w.balance(), 1000);
  // Leaves at 0.35 s, when a few steps have been shown but nothing stored; the whole 200 must
  // still arrive.
  w.load("elsewhere");
  EXPECT_EQ(w.balance(), 1200);
}

// The level is stored at the rise itself, but the reward belongs to the press on the popup's
// button. Without that press, leaving the scene pays nothing.
TEST_F(LevelTest, LeavingWithThePopupOpenKeepsTheLevelButNotTheReward) {
  start(1, 40, 1000);
  info().updateLevel(1);
  w.frame();
  w.load("elsewhere");
  EXPECT_EQ(w.store().getInt("levelNumber"), 2);
  EXPECT_EQ(w.balance(), 1000);
}

// `firstMeter` is the credit text after the first step of 20; `stored` and `finalMeter` are the
// sum once the count has ended.
struct MeterCase {
  const char* name;
  std::int32_t balance;
  const char* firstMeter;
  std::int32_t stored;
  const char* finalMeter;
};

class Meters : public LevelTest, public ::testing::WithParamInterface<MeterCase> {};

// A reward of 200 (level 2) onto large balances: exact sums, bounded at the 32-bit maximum.
TEST_P(Meters, ExactSumsBoundedAtTheMaximum) {
  const MeterCase& c = GetParam();
  start(1, 40, c.balance);
  info().updateLevel(1);
  w.frame();
  w.tap(popupButton(w.popups()[0]));
  const std::vector<std::string> credit = w.recordText(w.parts.creditText, 1.2);
  ASSERT_FALSE(credit.empty());
  EXPECT_EQ(credit.front(), c.firstMeter);
  // The commas are removed because stoll would stop at the first one. It reads into 64 bits, so a
  // value past the 32-bit maximum fails the comparison instead of throwing.
  for (std::string shown : credit) {
    shown.erase(std::remove(shown.begin(), shown.end(), ','), shown.end());
    EXPECT_LE(std::stoll(shown), std::numeric_limits<std::int32_t>::max()) << shown;
  }
  EXPECT_EQ(w.balance(), c.stored);
  EXPECT_EQ(w.parts.creditText->text().value, c.finalMeter);
}

// 16,777,217 is 2^24 + 1, the first whole number a float cannot hold, so any sum taken through a
// float would show a wrong last digit. In the second case 2,147,483,600 + 200 would pass the
// 32-bit maximum: the first steps show 620 and 640 at the end, and the next must stop at 647.
INSTANTIATE_TEST_SUITE_P(
    Level, Meters,
    ::testing::Values(MeterCase{"PastFloatPrecision", 16'777'217, "16,777,237", 16'777'417, "16,777,417"},
                      MeterCase{"NearTheMaximum", 2'147'483'600, "2,147,483,620", 2'147'483'647, "2,147,483,647"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
