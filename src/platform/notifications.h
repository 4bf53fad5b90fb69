// The local-notification service: channels, scheduled notifications kept on disk, delivery when due.
//
// What it keeps: two tables in an SQLite file (normally the profile store's own file, through a
// connection of its own): notification_channels(id TEXT PRIMARY KEY, name, importance,
// description) and notifications(id INTEGER PRIMARY KEY AUTOINCREMENT, channel_id, title, body,
// fire_utc, delivered). AUTOINCREMENT never hands out an identifier twice, so identifiers keep
// increasing across restarts. Both tables sit beside the store's kv table, which the store
// leaves alone; the file is in WAL mode and every statement binds its values. A table of one of
// these names but another layout (or a view in its place) is moved aside, rows kept, and a fresh
// one made, so that the file's credits stay in play.
//
// Delivery: deliverDue(now) marks every undelivered notification whose fire time has come as
// delivered, writes the log line "notification: <title>: <text>" for each (what a headless run
// shows), hands each to the deliverer (when one is set) and returns them. A notification is
// delivered once, also across restarts; one that fell due while the game was not running is
// delivered at the next check.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/wall_clock.h"

namespace velmora {

namespace sqlite {
class Database;
}

class Runtime;

enum class NotificationImportance { Min = 1, Low = 2, Default = 3, High = 4 };

struct NotificationChannel {
  std::string id;
  std::string name;
  NotificationImportance importance = NotificationImportance::Default;
  std::string description;
};

struct Notification {
  int id = 0;
  std::string channelId;
  std::string title;
  std::string text;
  std::int64_t fireUtcSeconds = 0;  // seconds since 1970-01-01 00:00:00 UTC
};

class NotificationService {
 public:
  using LogFn = std::function<void(const std::string&)>;
  using Deliverer = std::function<void(const Notification&)>;

  // Keeps its tables in `file` (created when absent; its directory must exist). Throws
  // std::runtime_error naming the path when the file cannot be opened or the tables made.
  // Open the profile store first: it moves a damaged file aside before this connects to it.
  static std::shared_ptr<NotificationService> open(const std::filesystem::path& file, LogFn log = {});
  // The same service without a file: forgotten when it ends (tests, dry runs).
  static std::shared_ptr<NotificationService> inMemory(LogFn log = {});

  ~NotificationService();
  NotificationService(const NotificationService&) = delete;
  NotificationService& operator=(const NotificationService&) = delete;

  // Creates or updates a channel. Returns false (and logs) when the write failed.
  bool registerChannel(const std::string& id, const std::string& name, NotificationImportance importance,
                       const std::string& description);
  // Schedules one notification; returns its identifier (1, 2, 3 ... never reused), or -1 (and
  // logs) when it could not be stored. An unregistered channel is accepted: the desktop has
  // no channels, so the channel only labels the notification.
  int schedule(const std::string& title, const std::string& text, const LocalTime& fireTime,
               const std::string& channelId);
  int schedule(const std::string& title, const std::string& text, std::int64_t fireUtcSeconds,
               const std::string& channelId);

  // Delivers every notification due at `now`, in fire-time order (ties: identifier order).
  std::vector<Notification> deliverDue(const LocalTime& now);
  std::vector<Notification> deliverDue(std::int64_t nowUtcSeconds);

  // The fire time (UTC seconds) of the earliest notification not yet delivered; the largest
  // int64 when none waits.
  std::int64_t nextDueUtc() const { return nextDue_; }

  // Read-only views for tests and diagnostics.
  std::vector<Notification> pending();
  std::vector<NotificationChannel> channels();

  // Who shows a delivered notification (the window back end sets a desktop notifier).
  void setDeliverer(Deliverer deliverer) { deliverer_ = std::move(deliverer); }
  // Where the delivery lines and the failures go.
  void setLog(LogFn log) { log_ = std::move(log); }
  bool hasLog() const { return static_cast<bool>(log_); }

 private:
  NotificationService(std::unique_ptr<sqlite::Database> db, LogFn log);
  void createTables();
  void refreshNextDue();
  void log(const std::string& line) const;

  std::unique_ptr<sqlite::Database> db_;
  LogFn log_;
  Deliverer deliverer_;
  // Earliest fire time of an undelivered notification, so that a check with nothing due
  // costs no query.
  std::int64_t nextDue_ = std::numeric_limits<std::int64_t>::max();
};

// Provides the service to the runtime and checks it at the start of every frame against the
// runtime's wall clock. A service without a log of its own then writes to the runtime's log.
// Its next due moment, for skipping idle frames, assumes a wall clock that moves with the
// runtime's real time (as in headless runs); one that is set by hand is checked at every frame
// that runs.
void provideNotifications(Runtime& runtime, std::shared_ptr<NotificationService> service);

// A deliverer that shows a desktop notification through `notify-send` (started with an
// argument vector, never through a shell), or an empty function when the machine has none.
NotificationService::Deliverer desktopNotifier();

}  // namespace velmora
