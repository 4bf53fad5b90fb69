// Tests of the hourly bonus: panels, countdown, collection, its count and the notification.
#include "progression/hourly_bonus.h"

#include <gtest/gtest.h>

#include "platform/notifications.h"
#include "progression/bonus_time.h"
#include "progression_fixture.h"

namespace velmora {
namespace {

using testing::ProgressionWorld;

// Being a UTC midnight, it makes kDay + h(10) read as ten o'clock, and the seconds of the day in
// the log follow from h alone.
constexpr std::int64_t kDay = 1767225600;  // 2026-01-01 00:00:00 UTC
// Hours may pass 24 to reach the next day: h(24, 10) is 87000, ten past midnight.
constexpr std::int64_t h(int hours, int minutes = 0, int seconds = 0) {
  return hours * 3600 + minutes * 60 + seconds;
}

// Each test sets the stored values and the clock first and then calls load(), because the bonus
// decides which panel to show from what it finds there. The accessors below go through w.parts, so
// they are for use after load().
class HourlyBonusTest : public ::testing::Test {
 protected:
  // The starting balance behind the expected sums: one bonus of 5,000 makes 6,000, a second makes
  // 11,000.
  void SetUp() override { w.store().setInt("balance", 1000); }

  // The bonus collected at `collectedUtc`, the clock at `nowUtc`, both under `offset`.
  void collectedAt(std::int64_t collectedUtc, std::int64_t nowUtc, std::int32_t offset = 0) {
    // The clock and the stored text get the same offset, so both describe local time in one zone.
    w.t.clock->setOffset(offset);
    w.store().setText("bonusOldTime", encodeBonusTimeText(LocalTime{collectedUtc, 0, offset}));
    w.t.clock->set(nowUtc);
  }
  // One frame lets the bonus start and choose its panel. runStill passes scene time but leaves the
  // wall clock where the test set it, which keeps the expected countdowns exact.
  void load() {
    w.load("lobby");
    w.runStill(1.0 / 60);
  }
  // Every call also checks that exactly one of the two panels is shown, so a state with both or
  // neither fails even where the test asks for something else.
  bool available() {
    EXPECT_NE(bonus().collectBefore->shownSelf(), bonus().collectAfter->shownSelf());
    return bonus().collectAfter->shownSelf();
  }
  hourlyBonus& bonus() { return *w.parts.bonus; }
  Object* collectButton() { return bonus().collectAfter->findChild("collectBonus"); }
  // Called before load() in the tests that use it. The returned pointer lets a test read what was
  // scheduled; a test that skips this call runs with no service at all.
  std::shared_ptr<NotificationService> withNotifications() {
    auto service = NotificationService::inMemory();
    provideNotifications(w.rt(), service);
    return service;
  }

  ProgressionWorld w;
};

// `collected` and `now` are UTC seconds and `offset` is seconds east of UTC. The log line holds
// the local second of the day at which the bonus is due, then the current one.
struct CountdownCase {
  const char* name;
  std::int64_t collected;
  std::int64_t now;
  std::int32_t offset;
  const char* text;
  const char* logLine;
};

class Countdown : public HourlyBonusTest, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(Countdown, TextAndLogLineAfterOneTick) {
  const CountdownCase& c = GetParam();
  collectedAt(c.collected, c.now, c.offset);
  load();
  EXPECT_FALSE(available());
  // Long enough for one tick and too short for two, which is why the log line is expected exactly
  // once.
  w.runStill(1.0);
  EXPECT_EQ(bonus().timeText->text().value, c.text);
  EXPECT_EQ(w.logCount(c.logLine), 1u);
  EXPECT_FALSE(available());
}

// Collected at 10:00 is second 36000, due at 39600; at 10:30 the clock reads 37800, and the 1800 s
// between them show as 30:00. Across midnight the due second is not wrapped: 23:30 gives 84600 +
// 3600 = 88200, while 00:10 is 600, yet the text is still the true 20:00. With the clock set back
// to 9:00, the collection counts as made at 32400, so it is due at 36000.
INSTANTIATE_TEST_SUITE_P(
    HourlyBonus, Countdown,
    ::testing::Values(
        CountdownCase{"HalfAnHourAfter", kDay + h(10), kDay + h(10, 30), 0, "30:00", "39600<>37800"},
        CountdownCase{"AcrossMidnight", kDay + h(23, 30), kDay + h(24, 10), 0, "20:00", "88200<>600"},
        CountdownCase{"OneSecondShort", kDay + h(10), kDay + h(10, 59, 59), 0, "00:01", "39600<>39599"},
        // A collection ahead of the clock counts as made now: a full hour, never more.
        CountdownCase{"ClockSetBack", kDay + h(10), kDay + h(9), 0, "60:00", "36000<>32400"},
        // Local seconds of the day under +05:30: collected 10:00, now 10:30 local.
        CountdownCase{"EastOfUtc", kDay + h(10) - h(5, 30), kDay + h(10, 30) - h(5, 30), h(5, 30), "30:00",
                      "39600<>37800"},
        CountdownCase{"WestOfUtc", kDay + h(10) + h(8), kDay + h(10, 45) + h(8), -h(8), "15:00", "39600<>38700"}),
    [](const auto& info) { return std::string(info.param.name); });

// `elapsed` is the number of seconds from the collection to the clock; a negative one puts the
// clock before the collection.
struct AvailabilityCase {
  const char* name;
  std::int64_t elapsed;
  bool available;
};

class Availability : public HourlyBonusTest, public ::testing::WithParamInterface<AvailabilityCase> {};

// Decided by the whole elapsed time: no lock again a day later.
TEST_P(Availability, ByWholeElapsedTime) {
  const AvailabilityCase& c = GetParam();
  collectedAt(kDay + h(10), kDay + h(10) + c.elapsed);
  load();
  EXPECT_EQ(available(), c.available);
}

// The hour itself is inclusive: 3599 s is locked and 3600 s is open. A day and ten minutes would
// look like ten minutes if only the time of day were compared.
INSTANTIATE_TEST_SUITE_P(HourlyBonus, Availability,
                         ::testing::Values(AvailabilityCase{"JustCollected", 0, false},
                                           AvailabilityCase{"OneSecondShort", h(0, 59, 59), false},
                                           AvailabilityCase{"ExactlyOneHour", h(1), true},
                                           AvailabilityCase{"ADayAndTenMinutes", h(24, 10), true},
                                           AvailabilityCase{"ClockBeforeTheCollection", -h(0, 0, 1), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HourlyBonusTest, BecomesAvailableAtTheTickThatReachesTheHour) {
  collectedAt(kDay + h(10), kDay + h(10, 59, 58));
  load();
  w.runStill(1.0);
  EXPECT_EQ(bonus().timeText->text().value, "00:02");
  // The clock jumps straight to the hour; the panel follows at the next tick, not at the moment
  // the clock changes.
  w.t.clock->set(kDay + h(11));
  w.runStill(1.0);
  EXPECT_TRUE(available());
  // Each countdown tick writes a log line, so an unchanged line count over three seconds shows
  // that ticking has stopped.
  const std::size_t lines = w.logTexts().size();
  w.runStill(3.0);
  EXPECT_EQ(w.logTexts().size(), lines) << "no tick runs once the bonus is available";
}

TEST_F(HourlyBonusTest, NeverCollectedShowsTheButtonWithoutACountdown) {
  load();
  EXPECT_TRUE(available());
  w.runStill(3.0);
  EXPECT_TRUE(w.logTexts().empty());
}

TEST_F(HourlyBonusTest, CollectingStoresTheTimeSoundsCountsShowersAndNotifies) {
  auto service = withNotifications();
  w.store().setText("notificationStatus", "on");
  w.t.clock->set(kDay + h(12));
  load();
  Object* countSound = w.parts.sounds->winCountSound;
  Object* endSound = w.parts.sounds->winCoundEndSound;

  // The tap is queued and run with a still clock, so the collection happens at exactly 12:00:00.
  // That lets the stored text equal the clock's time and the notification fall on 13:00 sharp.
  w.rt().queueTap(*collectButton());
  w.runStill(1.0 / 60);
  EXPECT_EQ(w.store().getText("bonusOldTime"), encodeBonusTimeText(w.t.clock->now()));
  EXPECT_EQ(countSound->sound().plays, 1);
  EXPECT_EQ(w.parts.coins->object().children().size(), 20u);
  EXPECT_EQ(w.logCount("Identifier: 1"), 1u);
  ASSERT_EQ(service->pending().size(), 1u);
  const Notification n = service->pending()[0];
  EXPECT_EQ(n.title, "Velmora");
  EXPECT_EQ(n.text, "Hourly Bonus is ready to collect!");
  EXPECT_EQ(n.channelId, "25");
  EXPECT_EQ(n.fireUtcSeconds, kDay + h(13));
  ASSERT_EQ(service->channels().size(), 1u);
  EXPECT_EQ(service->channels()[0].name, "Default Channel");
  EXPECT_EQ(service->channels()[0].importance, NotificationImportance::High);
  EXPECT_EQ(service->channels()[0].description, "Generic notifications");
  EXPECT_FALSE(available());

  std::vector<std::string> credit;
  std::string last = w.parts.creditText->text().value;
  // Records each change of the credit text. The 5,000 credits arrive in ten steps of 500, a tenth
  // of a second apart, shown on top of the balance of 1,000.
  for (int frame = 0; frame < 63; ++frame) {  // up to 1.05 s after the collection
    w.runStill(1.0 / 60);
    if (w.parts.creditText->text().value != last) credit.push_back(last = w.parts.creditText->text().value);
  }
  EXPECT_EQ(credit, (std::vector<std::string>{"1,500", "2,000", "2,500", "3,000", "3,500", "4,000", "4,500", "5,000",
                                              "5,500", "6,000"}));
  // The meter already shows 6,000, but the store is written one step after the last count, at
  // about 1.1 s. The end sound and the stop of the counting sound come with that write.
  EXPECT_EQ(w.balance(), 1000);
  EXPECT_EQ(endSound->sound().plays, 0);
  w.runStill(0.1);
  EXPECT_EQ(w.balance(), 6000);
  EXPECT_EQ(w.parts.creditText->text().value, "6,000");
  EXPECT_FALSE(countSound->sound().playing);
  EXPECT_EQ(endSound->sound().plays, 1);
}

TEST_F(HourlyBonusTest, NotificationsOffScheduleNothing) {
  auto service = withNotifications();
  w.store().setText("notificationStatus", "off");
  load();
  w.tap(collectButton());
  EXPECT_TRUE(service->pending().empty());
  // rfind with position 0 matches only at the start of a line, so npos means the line does not
  // begin with that prefix.
  for (const std::string& line : w.logTexts()) EXPECT_EQ(line.rfind("Identifier: ", 0), std::string::npos) << line;
}

TEST_F(HourlyBonusTest, WithoutTheServiceTheCollectionStillPays) {
  w.store().setText("notificationStatus", "on");
  load();
  w.tap(collectButton());
  // 1.2 s outlasts the whole count, which ends in the store at about 1.1 s.
  w.runStill(1.2);
  EXPECT_EQ(w.balance(), 6000);
  EXPECT_EQ(w.logCount("hourlyBonus: no notification service; the next-bonus notification is not scheduled"), 1u);
}

TEST_F(HourlyBonusTest, IdentifiersIncreaseAndTheNotificationArrivesAnHourLater) {
  auto service = withNotifications();
  w.store().setText("notificationStatus", "on");
  w.t.clock->set(kDay + h(8));
  load();
  w.tap(collectButton());
  w.runStill(1.2);
  w.t.clock->set(kDay + h(9, 0, 1));  // the tap's frame moved the clock a little past 8:00
  // This second both delivers the due notification and gives the countdown the tick that makes the
  // bonus available again.
  w.runStill(1.0);
  EXPECT_EQ(w.logCount("notification: Velmora: Hourly Bonus is ready to collect!"), 1u);
  ASSERT_TRUE(available());
  w.tap(collectButton());
  EXPECT_EQ(w.logCount("Identifier: 2"), 1u);
}

TEST_F(HourlyBonusTest, TheNotificationNeverFiresBeforeTheBonusIsReady) {
  auto service = withNotifications();
  w.store().setText("notificationStatus", "on");
  w.t.clock->set(kDay + h(8), 500'000'000);  // collected half a second past the whole second
  load();
  w.tap(collectButton());  // at 8:00:00.5 and a frame
  ASSERT_EQ(service->pending().size(), 1u);
  // Collected at 8:00:00.5 plus one frame of 1/60 s, so ready at 9:00:00.516666667. The fire time
  // has whole seconds, so it must round up to 9:00:01; rounding down would announce a bonus that
  // is still locked.
  const LocalTime ready{kDay + h(9), 516'666'667, 0};
  EXPECT_GE(service->pending()[0].fireUtcSeconds, ready.utcSeconds + 1) << "cut to whole seconds, it fired early";
  EXPECT_LE(service->pending()[0].fireUtcSeconds, ready.utcSeconds + 1);
  EXPECT_TRUE(service->deliverDue(LocalTime{kDay + h(9), 300'000'000, 0}).empty()) << "the bonus is not ready yet";
  EXPECT_EQ(service->deliverDue(LocalTime{kDay + h(9, 0, 1), 0, 0}).size(), 1u);
}

TEST_F(HourlyBonusTest, SecondCollectionInTheSceneCreditsInTheFirstStep) {
  w.t.clock->set(kDay + h(8));
  load();
  w.tap(collectButton());
  w.runStill(1.2);
  ASSERT_EQ(w.balance(), 6000);
  w.t.clock->set(kDay + h(9, 0, 1));
  w.runStill(1.0);
  ASSERT_TRUE(available());
  w.rt().queueTap(*collectButton());
  // One frame and a tenth of a second are enough here, where the first collection needed about 1.1
  // s before its credits were stored.
  w.runStill(1.0 / 60);
  w.runStill(0.1);
  EXPECT_EQ(w.balance(), 11000);
  EXPECT_EQ(w.parts.creditText->text().value, "11,000");
}

TEST_F(HourlyBonusTest, LeavingMidCountStillStoresTheBonus) {
  load();
  w.tap(collectButton());
  w.runStill(0.3);
  ASSERT_EQ(w.balance(), 1000);
  // Loads another scene 0.3 s into the count, when nothing has been stored yet; leaving must pay
  // the full 5,000 and not just the steps shown so far.
  w.load("elsewhere");
  EXPECT_EQ(w.balance(), 6000);
  EXPECT_TRUE(parseBonusTimeText(w.store().getText("bonusOldTime")).has_value());
}

TEST_F(HourlyBonusTest, UnreadableStoredTimeMakesTheBonusAvailableLogsOnceAndIsOverwritten) {
  w.store().setText("bonusOldTime", "yesterday at noon");
  load();
  EXPECT_TRUE(available());
  // Asking again directly, besides the ticks that may run, checks that the unreadable text is
  // reported once and not at each reading.
  bonus().calculateHours();
  bonus().calculateHours();
  w.runStill(2.0);
  const std::string line = "hourlyBonus: stored bonusOldTime \"yesterday at noon\" is not a date value; the bonus is available";
  EXPECT_EQ(w.logCount(line), 1u);

  w.tap(collectButton());
  EXPECT_TRUE(parseBonusTimeText(w.store().getText("bonusOldTime")).has_value());
  EXPECT_FALSE(available());
  w.runStill(1.2);
  EXPECT_EQ(w.balance(), 6000);
}

}  // namespace
}  // namespace velmora
