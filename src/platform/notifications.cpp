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
#include "platform/sqlite_db.h"

namespace velmora {

namespace {

// Casting a number outside the enum would give a value no caller expects, so a stored 0 or 7 reads
// as Default, while 4 reads as High.
NotificationImportance importanceFrom(std::int64_t value) {
  if (value >= 1 && value <= 4) return static_cast<NotificationImportance>(value);
  return NotificationImportance::Default;
}

// Columns are read by position, so the indices here must follow the order in kSelectColumns;
// changing one means changing the other.
Notification rowToNotification(const sqlite::Statement& s) {
  Notification n;
  n.id = static_cast<int>(s.integer(0));
  n.channelId = s.text(1);
  n.title = s.text(2);
  n.text = s.text(3);
  n.fireUtcSeconds = s.integer(4);
  return n;
}

// The trailing space lets callers append their WHERE clause directly.
constexpr const char* kSelectColumns = "SELECT id, channel_id, title, body, fire_utc FROM notifications ";

}  // namespace

NotificationService::NotificationService(std::unique_ptr<sqlite::Database> db, LogFn log)
    : db_(std::move(db)), log_(std::move(log)) {}

// Defined here rather than in the header because deleting the database through its unique_ptr
// needs the complete type, which the header only forward-declares.
NotificationService::~NotificationService() = default;

std::shared_ptr<NotificationService> NotificationService::open(const std::filesystem::path& file, LogFn log) {
  std::filesystem::path dir = file.parent_path();
  // A bare file name such as "profile.db" has an empty parent path, which would fail the directory
  // test below; "." stands for the same place.
  if (dir.empty()) dir = ".";
  std::error_code ec;
  // SQLite can create the file but not its folder. The error_code overload makes a failed lookup
  // count as "not a directory", so it ends in the same runtime_error instead of a filesystem
  // exception.
  if (!std::filesystem::is_directory(dir, ec)) {
    throw std::runtime_error("cannot open notifications in the profile " + file.string() + ": its folder " +
                             dir.string() + " does not exist");
  }
  const std::string what = "the profile " + file.string();
  try {
    auto db = std::make_unique<sqlite::Database>(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, what);
    // Set before the WAL switch and the table creation, since both may meet a lock held by the
    // store's own connection; they then wait up to 100 ms instead of failing at once.
    db->setBusyTimeout(std::chrono::milliseconds(100));
    // WAL as the store uses it: readers never block the store's writes and the reverse.
    db->useBoundedWal();
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<NotificationService> service(new NotificationService(std::move(db), std::move(log)));
    service->createTables();
    return service;
  } catch (const sqlite::Error& e) {
    // The low byte of an extended result code is its primary code: 513 & 0xff is 1, SQLITE_ERROR,
    // so the message text is added; 517 & 0xff is 5, busy, and the description alone is used.
    throw std::runtime_error(what + " cannot be used: " + sqlite::describe(e.code()) + " (at its notification tables" +
                             ((e.code() & 0xff) == SQLITE_ERROR ? std::string(": ") + e.what() : std::string()) + ")");
  }
}

std::shared_ptr<NotificationService> NotificationService::inMemory(LogFn log) {
  auto db = std::make_unique<sqlite::Database>(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                               "the notifications in memory");
  std::shared_ptr<NotificationService> service(new NotificationService(std::move(db), std::move(log)));
  service->createTables();
  return service;
}

// Runs at every open, on new and existing files alike, so each step must leave matching tables and
// their rows untouched.
void NotificationService::createTables() {
  // Tables of these names but another layout (or views) are not ours: moved aside, rows kept.
  auto keepOnlyOurs = [this](const char* table, std::initializer_list<std::string_view> columns) {
    if (sqlite::tableState(*db_, table, columns) != sqlite::TableState::odd) return;
    const std::string aside = sqlite::moveAside(*db_, table, sqlite::utcStamp());
    log("notifications: table " + std::string(table) + " in " + db_->what() + " is not ours; moved it aside to " + aside);
  };
  // Must come before the CREATE statements: IF NOT EXISTS would accept an odd table of the same
  // name, and later statements would then fail on its columns.
  keepOnlyOurs("notification_channels", {"id", "name", "importance", "description"});
  keepOnlyOurs("notifications", {"id", "channel_id", "title", "body", "fire_utc", "delivered"});
  // The index leads with delivered and then fire_utc, matching the queries that filter on
  // delivered = 0 and then look for the smallest or the due fire times.
  db_->exec(
      "CREATE TABLE IF NOT EXISTS notification_channels("
      " id TEXT PRIMARY KEY, name TEXT NOT NULL, importance INTEGER NOT NULL, description TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS notifications("
      " id INTEGER PRIMARY KEY AUTOINCREMENT, channel_id TEXT NOT NULL, title TEXT NOT NULL,"
      " body TEXT NOT NULL, fire_utc INTEGER NOT NULL, delivered INTEGER NOT NULL DEFAULT 0);"
      "CREATE INDEX IF NOT EXISTS notifications_due ON notifications(delivered, fire_utc);");
  // Picks up notifications left by an earlier run; without it nextDue_ would stay at its maximum
  // and deliverDue would return before looking at them.
  refreshNextDue();
}

void NotificationService::log(const std::string& line) const {
  // The log may be unset, for instance while open() runs without one; such lines are dropped.
  if (log_) log_(line);
}

void NotificationService::refreshNextDue() {
  nextDue_ = std::numeric_limits<std::int64_t>::max();
  try {
    sqlite::Statement s = db_->prepare("SELECT MIN(fire_utc) FROM notifications WHERE delivered = 0");
    // MIN over no rows still yields one row, holding NULL, so the type is tested; otherwise an
    // empty table would read as a fire time of 0 and look due.
    if (s.step() && s.type(0) != SQLITE_NULL) nextDue_ = s.integer(0);
  } catch (const sqlite::Error& e) {
    log("notifications: cannot read " + db_->what() + ": " + sqlite::describe(e.code()));
  }
}

bool NotificationService::registerChannel(const std::string& id, const std::string& name,
                                          NotificationImportance importance, const std::string& description) {
  try {
    // An upsert: registering a known id again overwrites its name, importance and description, so
    // callers may register their channels at every start.
    db_->prepare(
           "INSERT INTO notification_channels(id, name, importance, description) VALUES(?1, ?2, ?3, ?4) "
           "ON CONFLICT(id) DO UPDATE SET name = excluded.name, importance = excluded.importance, "
           "description = excluded.description")
        .bind(1, id)
        .bind(2, name)
        .bind(3, static_cast<std::int64_t>(importance))
        .bind(4, description)
        .run();
    return true;
  } catch (const sqlite::Error& e) {
    log("notifications: cannot register channel " + id + " in " + db_->what() + ": " + sqlite::describe(e.code()));
    return false;
  }
}

int NotificationService::schedule(const std::string& title, const std::string& text, const LocalTime& fireTime,
                                  const std::string& channelId) {
  // Only whole seconds are stored; the nanoseconds of fireTime are dropped.
  return schedule(title, text, fireTime.utcSeconds, channelId);
}

int NotificationService::schedule(const std::string& title, const std::string& text, std::int64_t fireUtcSeconds,
                                  const std::string& channelId) {
  try {
    db_->prepare("INSERT INTO notifications(channel_id, title, body, fire_utc) VALUES(?1, ?2, ?3, ?4)")
        .bind(1, channelId)
        .bind(2, title)
        .bind(3, text)
        .bind(4, fireUtcSeconds)
        .run();
  } catch (const sqlite::Error& e) {
    log("notifications: cannot schedule \"" + title + "\" in " + db_->what() + ": " + sqlite::describe(e.code()));
    return -1;
  }
  // The id column is an alias of the rowid, and SQLite tracks the last rowid per connection, so
  // the store's inserts through its own connection cannot disturb this value.
  const sqlite3_int64 id = sqlite3_last_insert_rowid(db_->get());
  // Keeps the cached minimum right without a query: with 900 cached, a new 600 lowers it to 600,
  // while 1200 leaves it alone.
  if (fireUtcSeconds < nextDue_) nextDue_ = fireUtcSeconds;
  if (id > std::numeric_limits<int>::max()) {
    log("notifications: identifier " + std::to_string(id) + " does not fit an int");
    return -1;
  }
  return static_cast<int>(id);
}

std::vector<Notification> NotificationService::deliverDue(const LocalTime& now) { return deliverDue(now.utcSeconds); }

// Works in three steps: collect the due rows, mark them delivered, then log and hand them out from
// the collected list.
std::vector<Notification> NotificationService::deliverDue(std::int64_t nowUtcSeconds) {
  std::vector<Notification> due;
  // The usual path at each frame. With nextDue_ at 1000, a check at 999 ends here and one at 1000
  // goes on, as the query's <= also counts it due.
  if (nowUtcSeconds < nextDue_) return due;
  try {
    sqlite::Statement s =
        db_->prepare(std::string(kSelectColumns) + "WHERE delivered = 0 AND fire_utc <= ?1 ORDER BY fire_utc, id");
    s.bind(1, nowUtcSeconds);
    while (s.step()) due.push_back(rowToNotification(s));
  } catch (const sqlite::Error& e) {
    log("notifications: cannot read due notifications from " + db_->what() + ": " + sqlite::describe(e.code()));
    // Try again at the next check rather than at every frame.
    nextDue_ = nowUtcSeconds + 1;
    // Rows read before the failure are dropped; none is marked yet, so a later check finds them
    // again.
    return {};
  }
  // Marked first, so that a failure cannot show the same notification at every check.
  try {
    // One transaction for the whole batch, so the marks are committed together rather than in one
    // write per notification.
    sqlite::Transaction t(*db_);
    sqlite::Statement mark = db_->prepare("UPDATE notifications SET delivered = 1 WHERE id = ?1");
    for (const Notification& n : due) {
      mark.bind(1, static_cast<std::int64_t>(n.id)).run();
      // SQLite refuses new bindings on a statement that has been stepped and not reset.
      mark.reset();
    }
    t.commit();
    refreshNextDue();
  } catch (const sqlite::Error& e) {
    log("notifications: cannot mark notifications delivered in " + db_->what() + ": " + sqlite::describe(e.code()) +
        "; they may show again after a restart");
    // Not again in this run: wait for a later fire time than these.
    refreshNextDue();
    if (nextDue_ <= nowUtcSeconds) nextDue_ = std::numeric_limits<std::int64_t>::max();
  }
  // Runs after nextDue_ is settled and over a local list, so a deliverer may itself call schedule:
  // the new fire time lowers nextDue_ and is not overwritten here.
  for (const Notification& n : due) {
    log("notification: " + n.title + ": " + n.text);
    if (deliverer_) deliverer_(n);
  }
  return due;
}

// Lists overdue and future notifications alike and marks nothing. A read error is logged and the
// rows read so far are returned.
std::vector<Notification> NotificationService::pending() {
  std::vector<Notification> out;
  try {
    sqlite::Statement s = db_->prepare(std::string(kSelectColumns) + "WHERE delivered = 0 ORDER BY fire_utc, id");
    while (s.step()) out.push_back(rowToNotification(s));
  } catch (const sqlite::Error& e) {
    log("notifications: cannot read " + db_->what() + ": " + sqlite::describe(e.code()));
  }
  return out;
}

std::vector<NotificationChannel> NotificationService::channels() {
  std::vector<NotificationChannel> out;
  try {
    sqlite::Statement s = db_->prepare("SELECT id, name, importance, description FROM notification_channels ORDER BY id");
    while (s.step()) out.push_back({s.text(0), s.text(1), importanceFrom(s.integer(2)), s.text(3)});
  } catch (const sqlite::Error& e) {
    log("notifications: cannot read " + db_->what() + ": " + sqlite::describe(e.code()));
  }
  return out;
}

// The service must not be null: it is dereferenced at once. The pump gets two functions, one that
// delivers and one that tells, in game time, when delivery is next needed.
void provideNotifications(Runtime& runtime, std::shared_ptr<NotificationService> service) {
  // Taken before the shared_ptr is moved into the runtime below, after which `service` is empty.
  NotificationService* raw = service.get();
  Runtime* rt = &runtime;
  if (!raw->hasLog()) raw->setLog([rt](const std::string& line) { rt->writeLog(line); });
  runtime.provide<NotificationService>(std::move(service));
  // The runtime owns the service and the pump alike, so the raw pointers outlive every call.
  runtime.addServicePump(
      [rt, raw](const Clocks&) {
        // Nothing scheduled: nothing to deliver at any time, so the clock need not be read.
        if (raw->nextDueUtc() != std::numeric_limits<std::int64_t>::max()) raw->deliverDue(rt->wallClock().now());
      },
                         [rt, raw](const Clocks& clocks) {
                           const std::int64_t due = raw->nextDueUtc();
                           if (due == std::numeric_limits<std::int64_t>::max())
                             return std::numeric_limits<double>::infinity();
                           const LocalTime now = rt->wallClock().now();
                           // Real seconds left, including the fraction: due 1000 with the clock at
                           // 997 s and 500000000 ns gives 2.5.
                           const double realUntil = static_cast<double>(due - now.utcSeconds) -
                                                    static_cast<double>(now.utcNanos) * 1e-9;
                           // A frame early rather than late: the wall clock's nanoseconds round.
                           if (realUntil <= 0.001 || !(clocks.timeScale > 0)) return clocks.game;
                           // Real time turned into game time: with 2.5 s left, game at 10 and
                           // timeScale 2, the answer is 10 + 2.499 * 2 = 14.998. A scale that is
                           // not above 0 cannot be converted, so the line above answers "now".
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
    // Without a further colon the position is npos, and substr then takes the whole remainder, so
    // the last entry needs no special case.
    const std::string_view dir = rest.substr(0, colon);
    // An empty PATH entry means the current directory: the middle one of "/usr/bin::/bin" gives
    // "./" plus the name.
    std::string candidate(dir.empty() ? std::string_view(".") : dir);
    candidate += '/';
    candidate += name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) return {};
    rest.remove_prefix(colon + 1);
  }
}

}  // namespace

NotificationService::Deliverer desktopNotifier() {
  // Looked up once and captured, so later changes to PATH have no effect on the returned function.
  const std::string program = findOnPath("notify-send");
  if (program.empty()) return {};
  return [program](const Notification& n) {
    // Everything the child needs is built before fork: after it only fork, exec and _exit run.
    std::vector<std::string> args{program, "--app-name=Velmora", "--", n.title, n.text};
    // These pointers lead into the strings of args, which must not change or go away before execv.
    // The "--" there keeps a title starting with a dash from being read as an option.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    // A failed fork drops this desktop message without a retry; the log line has already been
    // written by deliverDue.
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
    // Waits only for the short-lived middle process, not for the notifier, so the game is held up
    // briefly; a wait interrupted by a signal is repeated, or that process would stay unreaped.
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  };
}

}  // namespace velmora
