// The local-notification service: SQLite tables for channels and notifications, due delivery.
#include "platform/notifications.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/runtime.h"

namespace velmora {

namespace {

// One prepared statement, finalised when it goes out of scope.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return rc_ == SQLITE_OK && stmt_ != nullptr; }
  void bind(int i, std::string_view text) {
    if (ok()) rc_ = sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void bind(int i, std::int64_t value) {
    if (ok()) rc_ = sqlite3_bind_int64(stmt_, i, value);
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int step() { return ok() ? sqlite3_step(stmt_) : rc_; }
  std::string text(int col) const {
    const unsigned char* t = sqlite3_column_text(stmt_, col);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)))
             : std::string();
  }
  std::int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
  bool isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_ERROR;
};

NotificationImportance importanceFrom(std::int64_t value) {
  if (value >= 1 && value <= 4) return static_cast<NotificationImportance>(value);
  return NotificationImportance::Default;
}

Notification rowToNotification(const Statement& s) {
  Notification n;
  n.id = static_cast<int>(s.integer(0));
  n.channelId = s.text(1);
  n.title = s.text(2);
  n.text = s.text(3);
  n.fireUtcSeconds = s.integer(4);
  return n;
}

constexpr const char* kSelectColumns = "SELECT id, channel_id, title, body, fire_utc FROM notifications ";

}  // namespace

NotificationService::NotificationService(sqlite3* db, std::string where, LogFn log)
    : db_(db), where_(std::move(where)), log_(std::move(log)) {}

NotificationService::~NotificationService() { sqlite3_close_v2(db_); }

std::shared_ptr<NotificationService> NotificationService::open(const std::filesystem::path& file, LogFn log) {
  std::filesystem::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    throw std::runtime_error("cannot open notifications in " + file.string() + ": directory " + dir.string() +
                             " does not exist");
  }
  sqlite3* db = nullptr;
  const std::string name = file.string();
  const int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    const std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    throw std::runtime_error("cannot open notifications in " + name + ": " + why);
  }
  std::shared_ptr<NotificationService> service(new NotificationService(db, name, std::move(log)));
  sqlite3_busy_timeout(db, 3000);
  // WAL as the store uses it: readers never block the store's writes and the reverse.
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
  service->createTables();
  return service;
}

std::shared_ptr<NotificationService> NotificationService::inMemory(LogFn log) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    throw std::runtime_error("cannot open an in-memory notification table");
  }
  std::shared_ptr<NotificationService> service(new NotificationService(db, "memory", std::move(log)));
  service->createTables();
  return service;
}

void NotificationService::createTables() {
  const char* sql =
      "CREATE TABLE IF NOT EXISTS notification_channels("
      " id TEXT PRIMARY KEY, name TEXT NOT NULL, importance INTEGER NOT NULL, description TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS notifications("
      " id INTEGER PRIMARY KEY AUTOINCREMENT, channel_id TEXT NOT NULL, title TEXT NOT NULL,"
      " body TEXT NOT NULL, fire_utc INTEGER NOT NULL, delivered INTEGER NOT NULL DEFAULT 0);"
      "CREATE INDEX IF NOT EXISTS notifications_due ON notifications(delivered, fire_utc);";
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string why = message ? message : error();
    sqlite3_free(message);
    throw std::runtime_error("cannot create the notification tables in " + where_ + ": " + why);
  }
  refreshNextDue();
}

void NotificationService::log(const std::string& line) const {
  if (log_) log_(line);
}

std::string NotificationService::error() const { return sqlite3_errmsg(db_); }

void NotificationService::refreshNextDue() {
  nextDue_ = std::numeric_limits<std::int64_t>::max();
  Statement s(db_, "SELECT MIN(fire_utc) FROM notifications WHERE delivered = 0");
  if (s.step() == SQLITE_ROW && !s.isNull(0)) nextDue_ = s.integer(0);
}

bool NotificationService::registerChannel(const std::string& id, const std::string& name,
                                          NotificationImportance importance, const std::string& description) {
  Statement s(db_,
              "INSERT INTO notification_channels(id, name, importance, description) VALUES(?1, ?2, ?3, ?4) "
              "ON CONFLICT(id) DO UPDATE SET name = excluded.name, importance = excluded.importance, "
              "description = excluded.description");
  s.bind(1, id);
  s.bind(2, name);
  s.bind(3, static_cast<std::int64_t>(importance));
  s.bind(4, description);
  if (s.step() != SQLITE_DONE) {
    log("notifications: cannot register channel " + id + " in " + where_ + ": " + error());
    return false;
  }
  return true;
}

int NotificationService::schedule(const std::string& title, const std::string& text, const LocalTime& fireTime,
                                  const std::string& channelId) {
  return schedule(title, text, fireTime.utcSeconds, channelId);
}

int NotificationService::schedule(const std::string& title, const std::string& text, std::int64_t fireUtcSeconds,
                                  const std::string& channelId) {
  Statement s(db_, "INSERT INTO notifications(channel_id, title, body, fire_utc) VALUES(?1, ?2, ?3, ?4)");
  s.bind(1, channelId);
  s.bind(2, title);
  s.bind(3, text);
  s.bind(4, fireUtcSeconds);
  if (s.step() != SQLITE_DONE) {
    log("notifications: cannot schedule \"" + title + "\" in " + where_ + ": " + error());
    return -1;
  }
  const sqlite3_int64 id = sqlite3_last_insert_rowid(db_);
  if (fireUtcSeconds < nextDue_) nextDue_ = fireUtcSeconds;
  if (id > std::numeric_limits<int>::max()) {
    log("notifications: identifier " + std::to_string(id) + " does not fit an int");
    return -1;
  }
  return static_cast<int>(id);
}

std::vector<Notification> NotificationService::deliverDue(const LocalTime& now) { return deliverDue(now.utcSeconds); }

std::vector<Notification> NotificationService::deliverDue(std::int64_t nowUtcSeconds) {
  std::vector<Notification> due;
  if (nowUtcSeconds < nextDue_) return due;
  {
    Statement s(db_, (std::string(kSelectColumns) + "WHERE delivered = 0 AND fire_utc <= ?1 ORDER BY fire_utc, id").c_str());
    s.bind(1, nowUtcSeconds);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) due.push_back(rowToNotification(s));
    if (rc != SQLITE_DONE) {
      log("notifications: cannot read due notifications from " + where_ + ": " + error());
      // Try again at the next check rather than at every frame.
      nextDue_ = nowUtcSeconds + 1;
      return {};
    }
  }
  // Marked first, so that a failure cannot show the same notification at every check.
  sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  bool marked = true;
  for (const Notification& n : due) {
    Statement s(db_, "UPDATE notifications SET delivered = 1 WHERE id = ?1");
    s.bind(1, static_cast<std::int64_t>(n.id));
    if (s.step() != SQLITE_DONE) {
      marked = false;
      break;
    }
  }
  if (marked && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
    refreshNextDue();
  } else {
    log("notifications: cannot mark notifications delivered in " + where_ + ": " + error() +
        "; they may show again after a restart");
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    // Not again in this run: wait for a later fire time than these.
    refreshNextDue();
    if (nextDue_ <= nowUtcSeconds) nextDue_ = std::numeric_limits<std::int64_t>::max();
  }
  for (const Notification& n : due) {
    log("notification: " + n.title + ": " + n.text);
    if (deliverer_) deliverer_(n);
  }
  return due;
}

std::vector<Notification> NotificationService::pending() {
  std::vector<Notification> out;
  Statement s(db_, (std::string(kSelectColumns) + "WHERE delivered = 0 ORDER BY fire_utc, id").c_str());
  while (s.step() == SQLITE_ROW) out.push_back(rowToNotification(s));
  return out;
}

std::vector<NotificationChannel> NotificationService::channels() {
  std::vector<NotificationChannel> out;
  Statement s(db_, "SELECT id, name, importance, description FROM notification_channels ORDER BY id");
  while (s.step() == SQLITE_ROW) out.push_back({s.text(0), s.text(1), importanceFrom(s.integer(2)), s.text(3)});
  return out;
}

void provideNotifications(Runtime& runtime, std::shared_ptr<NotificationService> service) {
  NotificationService* raw = service.get();
  Runtime* rt = &runtime;
  if (!raw->hasLog()) raw->setLog([rt](const std::string& line) { rt->writeLog(line); });
  runtime.provide<NotificationService>(std::move(service));
  // The runtime owns the service and the pump alike, so the raw pointers outlive every call.
  runtime.addServicePump([rt, raw](const Clocks&) { raw->deliverDue(rt->wallClock().now()); },
                         [rt, raw](const Clocks& clocks) {
                           const std::int64_t due = raw->nextDueUtc();
                           if (due == std::numeric_limits<std::int64_t>::max())
                             return std::numeric_limits<double>::infinity();
                           const LocalTime now = rt->wallClock().now();
                           const double realUntil = static_cast<double>(due - now.utcSeconds) -
                                                    static_cast<double>(now.utcNanos) * 1e-9;
                           // A frame early rather than late: the wall clock's nanoseconds round.
                           if (realUntil <= 0.001 || !(clocks.timeScale > 0)) return clocks.game;
                           return clocks.game + (realUntil - 0.001) * clocks.timeScale;
                         });
}

namespace {

// The first executable `name` on PATH, or empty.
std::string findOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return {};
  std::string_view rest(path);
  while (true) {
    const auto colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) return {};
    rest.remove_prefix(colon + 1);
  }
}

}  // namespace

NotificationService::Deliverer desktopNotifier() {
  const std::string program = findOnPath("notify-send");
  if (program.empty()) return {};
  return [program](const Notification& n) {
    // Everything the child needs is built before fork: after it only fork, exec and _exit run.
    std::vector<std::string> args{program, "--app-name=Velmora", "--", n.title, n.text};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return;
    if (child == 0) {
      // The middle process exits at once, so the notifier is adopted by init and never left a zombie.
      const pid_t grandchild = ::fork();
      if (grandchild == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
      }
      ::_exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  };
}

}  // namespace velmora
