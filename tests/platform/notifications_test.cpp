// Tests of the local-notification service: identifiers, persistence, due delivery, the desktop notifier.
#include "platform/notifications.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "platform/memory_store.h"
#include "platform/random.h"
#include "platform/runtime.h"
#include "platform/sqlite_store.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "velmora-notify-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

constexpr std::int64_t kNoon = 1767268800;  // 2026-01-01 12:00:00 UTC

TEST(Notifications, IdentifiersIncreaseAndSurviveARestart) {
  TempDir dir;
  const fs::path file = dir.path() / "profile.sqlite3";
  {
    auto service = NotificationService::open(file);
    EXPECT_EQ(service->schedule("Velmora", "one", kNoon + 3600, "25"), 1);
    EXPECT_EQ(service->schedule("Velmora", "two", kNoon + 7200, "25"), 2);
  }
  auto again = NotificationService::open(file);
  ASSERT_EQ(again->pending().size(), 2u);
  EXPECT_EQ(again->pending()[0].text, "one");
  EXPECT_EQ(again->pending()[1].fireUtcSeconds, kNoon + 7200);
  EXPECT_EQ(again->schedule("Velmora", "three", kNoon, "25"), 3);
}

TEST(Notifications, DeliversWhatIsDueOnceInFireTimeOrder) {
  auto service = NotificationService::inMemory();
  std::vector<int> shown;
  service->setDeliverer([&](const Notification& n) { shown.push_back(n.id); });
  const int late = service->schedule("Velmora", "late", kNoon + 7200, "25");
  const int early = service->schedule("Velmora", "early", kNoon + 3600, "25");
  EXPECT_TRUE(service->deliverDue(kNoon + 3599).empty());
  const auto first = service->deliverDue(kNoon + 3600);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].id, early);
  EXPECT_TRUE(service->deliverDue(kNoon + 3700).empty());
  EXPECT_EQ(service->deliverDue(kNoon + 9000).size(), 1u);
  EXPECT_EQ(shown, (std::vector<int>{early, late}));
  EXPECT_TRUE(service->pending().empty());
}

TEST(Notifications, EachDeliveryWritesItsLogLine) {
  std::vector<std::string> lines;
  auto service = NotificationService::inMemory([&](const std::string& line) { lines.push_back(line); });
  service->schedule("Velmora", "Hourly Bonus is ready to collect!", kNoon, "25");
  service->deliverDue(kNoon);
  EXPECT_EQ(lines, (std::vector<std::string>{"notification: Velmora: Hourly Bonus is ready to collect!"}));
}

TEST(Notifications, ADeliveredNotificationStaysDeliveredAfterARestart) {
  TempDir dir;
  const fs::path file = dir.path() / "profile.sqlite3";
  NotificationService::open(file)->schedule("Velmora", "due", kNoon, "25");
  {
    auto service = NotificationService::open(file);
    EXPECT_EQ(service->deliverDue(kNoon + 10).size(), 1u);  // fell due while the game was closed
  }
  EXPECT_TRUE(NotificationService::open(file)->deliverDue(kNoon + 20).empty());
}

TEST(Notifications, ChannelsAreRegisteredAndUpdated) {
  auto service = NotificationService::inMemory();
  EXPECT_TRUE(service->registerChannel("25", "Default Channel", NotificationImportance::High, "Generic notifications"));
  EXPECT_TRUE(service->registerChannel("25", "Default Channel", NotificationImportance::Low, "Quieter"));
  ASSERT_EQ(service->channels().size(), 1u);
  EXPECT_EQ(service->channels()[0].importance, NotificationImportance::Low);
  EXPECT_EQ(service->channels()[0].description, "Quieter");
}

TEST(Notifications, TextsAreStoredVerbatim) {
  auto service = NotificationService::inMemory();
  const std::string title = "Robert'); DROP TABLE notifications; --";
  const std::string text = "50% \"more\" \xE2\x9C\xA8 credits\n";
  service->schedule(title, text, kNoon, "2'5");
  const auto due = service->deliverDue(kNoon);
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].title, title);
  EXPECT_EQ(due[0].text, text);
  EXPECT_EQ(due[0].channelId, "2'5");
}

TEST(Notifications, SharesTheStoreFileWithoutTouchingItsKeys) {
  TempDir dir;
  const fs::path file = dir.path() / "profile.sqlite3";
  auto store = SqliteStore::open(file, {});
  store->setInt("balance", 50000);
  auto service = NotificationService::open(file);
  service->schedule("Velmora", "Hourly Bonus is ready to collect!", kNoon, "25");
  store->setText("bonusOldTime", "-8586237700854775808");
  EXPECT_EQ(store->getInt("balance"), 50000);
  EXPECT_TRUE(store->integrityOk());
  service.reset();
  store.reset();
  auto reopened = SqliteStore::open(file, {});
  EXPECT_EQ(reopened->getText("bonusOldTime"), "-8586237700854775808");
  EXPECT_EQ(NotificationService::open(file)->pending().size(), 1u);
}

TEST(Notifications, AMissingDirectoryIsAClearError) {
  TempDir dir;
  const fs::path file = dir.path() / "absent" / "profile.sqlite3";
  try {
    NotificationService::open(file);
    FAIL() << "opened a file in a missing directory";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
}

TEST(Notifications, TheRuntimeChecksEveryFrameAndLogsTheDelivery) {
  auto clock = std::make_shared<SettableWallClock>(kNoon, 0);
  Runtime runtime(RuntimeParts{std::make_shared<MemoryStore>(), std::make_shared<SeededRandom>(1), clock, nullptr});
  runtime.log().setCapture(true);
  auto service = NotificationService::inMemory();
  provideNotifications(runtime, service);
  ASSERT_EQ(runtime.service<NotificationService>(), service.get());
  service->schedule("Velmora", "Hourly Bonus is ready to collect!", kNoon + 3600, "25");
  runtime.frame(1.0 / 60);
  EXPECT_TRUE(runtime.log().lines().empty());
  clock->set(kNoon + 3600);
  runtime.frame(1.0 / 60);
  runtime.frame(1.0 / 60);
  ASSERT_EQ(runtime.log().lines().size(), 1u);
  EXPECT_EQ(runtime.log().lines()[0].text, "notification: Velmora: Hourly Bonus is ready to collect!");
}

// A stand-in notify-send that writes each argument on a line of its own.
class FakeNotifySend : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path script = dir_.path() / "notify-send";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.out.tmp\"\n/bin/mv \"$0.out.tmp\" \"$0.out\"\n";
    fs::permissions(script, fs::perms::owner_all);
    out_ = dir_.path() / "notify-send.out";
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    ::setenv("PATH", dir_.path().c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", oldPath_.c_str(), 1); }

  // The arguments the fake received, once it has written them (it runs apart from the game).
  std::string received() {
    for (int i = 0; i < 500 && !fs::exists(out_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out_);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  TempDir dir_;
  fs::path out_;
  std::string oldPath_;
};

TEST_F(FakeNotifySend, GetsTheTextsAsArgumentsNeverThroughAShell) {
  auto notify = desktopNotifier();
  ASSERT_TRUE(notify);
  Notification n;
  n.title = "Velmora";
  n.text = "$(touch pwned); `id` & ready";
  notify(n);
  EXPECT_EQ(received(), "--app-name=Velmora\n--\nVelmora\n$(touch pwned); `id` & ready\n");
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

TEST(DesktopNotifier, AbsentWithoutNotifySend) {
  const char* path = std::getenv("PATH");
  const std::string old = path ? path : "";
  TempDir empty;
  ::setenv("PATH", empty.path().c_str(), 1);
  EXPECT_FALSE(desktopNotifier());
  ::setenv("PATH", old.c_str(), 1);
}

}  // namespace
}  // namespace velmora
