// The shared SQLite helper: connections, statements, transactions, the bounded log and odd tables.
#include "platform/sqlite_db.h"

#include <sqlite3.h>

#include <cerrno>
#include <ctime>
#include <thread>
#include <utility>

namespace velmora::sqlite {

namespace {

// Wraps SQLite's C interface in owning objects that turn failure codes into Error exceptions. A
// Database holds the connection and prepares Statements on it, a Transaction takes the write lock
// at its start and rolls back unless committed, and the table helpers at the end build on all
// three. Codes may be extended ones, so they are cut to their low byte before being compared with
// a primary code. A statement is bound, stepped and read row by row, then reset before it is bound
// again.
int primary(int rc) { return rc & 0xff; }

// An I/O error whose system error is a full disk (the -shm index cannot grow, say) is one.
int withFullDisk(sqlite3* db, int rc) {
  return primary(rc) == SQLITE_IOERR && db && sqlite3_system_errno(db) == ENOSPC ? SQLITE_FULL : rc;
}

// Quotes an identifier, since SQL cannot take a table name as a bound value. An inner quote is
// doubled: a"b becomes "a""b".
std::string quotedName(std::string_view name) {
  std::string out = "\"";
  for (const char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

}  // namespace

bool Error::damage() const { return primary(code_) == SQLITE_NOTADB || primary(code_) == SQLITE_CORRUPT; }
bool Error::busy() const { return primary(code_) == SQLITE_BUSY || primary(code_) == SQLITE_LOCKED; }
bool Error::full() const { return primary(code_) == SQLITE_FULL; }

std::string describe(int code) {
  // The sync codes are matched whole, before primary() folds them into the general I/O error:
  // SQLITE_IOERR_FSYNC is 1034, and 1034 & 0xff is 10, SQLITE_IOERR.
  switch (code) {
    case SQLITE_IOERR_FSYNC:
    case SQLITE_IOERR_DIR_FSYNC:
      return "the disk did not confirm the write (sync failed)";
    default:
      break;
  }
  switch (primary(code)) {
    case SQLITE_FULL: return "the disk is full";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "it is locked by another program";
    case SQLITE_READONLY: return "it is read-only";
    case SQLITE_PERM:
    case SQLITE_AUTH: return "permission denied";
    case SQLITE_CANTOPEN: return "it cannot be opened or created";
    case SQLITE_IOERR: return "the disk reported an error";
    case SQLITE_CORRUPT: return "it is damaged";
    case SQLITE_NOTADB: return "it is not a database";
    case SQLITE_NOMEM: return "out of memory";
    default: return sqlite3_errstr(code);
  }
}

// --- statements ----------------------------------------------------------------------------------

Statement::Statement(sqlite3* db, std::string_view sql, bool persistent) : db_(db) {
  // The length is passed, so the view need not end in a null byte. With no tail pointer, anything
  // after the first statement is ignored.
  const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                    persistent ? SQLITE_PREPARE_PERSISTENT : 0, &stmt_, nullptr);
  if (rc != SQLITE_OK) {
    const std::string message = sqlite3_errmsg(db);
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    throw Error(rc, message);
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    db_ = std::exchange(other.db_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

// Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may
// go before the statement is stepped.
Statement& Statement::bind(int index, std::string_view text) {
  sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
  sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

Statement& Statement::bindNull(int index) {
  sqlite3_bind_null(stmt_, index);
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The message and the system error are taken before the reset, as later calls on the connection
  // may replace them.
  const std::string message = sqlite3_errmsg(db_);
  const int code = withFullDisk(db_, rc);
  sqlite3_reset(stmt_);
  throw Error(code, message);
}

void Statement::run() {
  while (step()) {
  }
}

// Leaves the statement reset and unbound on success and on failure alike, so that a kept statement
// can be bound afresh.
void Statement::runOnce() {
  try {
    run();
  } catch (...) {
    reset();
    throw;
  }
  reset();
}

void Statement::reset() {
  // A reset alone keeps the bound values; clearing them makes a parameter left unbound next time
  // NULL instead of the previous run's value.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int Statement::type(int column) const { return sqlite3_column_type(stmt_, column); }
std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Statement::text(int column) const {
  // The text is fetched before its byte count, because the fetch may convert the value and the
  // count must match the result. The count also keeps embedded null bytes; an SQL NULL becomes an
  // empty string.
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

// --- connections ---------------------------------------------------------------------------------

Database::Database(const std::string& target, int flags, std::string what, const char* vfs) : what_(std::move(what)) {
  const int rc = sqlite3_open_v2(target.c_str(), &db_, flags, vfs);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a connection. It is closed here because a throwing
    // constructor runs no destructor, and its message is copied first.
    const Error e(rc, db_ && primary(rc) == SQLITE_ERROR ? sqlite3_errmsg(db_) : describe(rc));
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw e;
  }
  // Later calls then return codes such as 1034 instead of plain 10, which describe() needs to
  // recognise a failed sync.
  sqlite3_extended_result_codes(db_, 1);
}

// Closing null does nothing, so a moved-from Database can end normally. With statements still
// alive, close_v2 puts off the real close until the last one is finalized.
Database::~Database() { sqlite3_close_v2(db_); }

Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), what_(std::move(other.what_)), busyTimeout_(other.busyTimeout_) {}

Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    sqlite3_close_v2(db_);
    db_ = std::exchange(other.db_, nullptr);
    what_ = std::move(other.what_);
    busyTimeout_ = other.busyTimeout_;
  }
  return *this;
}

void Database::setBusyTimeout(std::chrono::milliseconds timeout) {
  // Remembered as well as passed to SQLite: useBoundedWal takes its own retry deadline from it.
  busyTimeout_ = timeout;
  sqlite3_busy_timeout(db_, static_cast<int>(timeout.count()));
}

Error Database::error(int rc, std::string_view doing) const {
  std::string words = describe(rc);
  // A generic error (a statement the file's layout does not allow, say) says more in SQLite's words.
  if (primary(rc) == SQLITE_ERROR && db_) words = sqlite3_errmsg(db_);
  return Error(rc, what_ + ": cannot " + std::string(doing) + ": " + words);
}

void Database::exec(std::string_view sql) {
  const std::string text(sql);
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
  sqlite3_free(message);
  if (rc != SQLITE_OK) throw Error(withFullDisk(db_, rc), sqlite3_errmsg(db_));
}

std::vector<std::string> Database::column(std::string_view sql) {
  std::vector<std::string> rows;
  Statement s = prepare(sql);
  while (s.step()) rows.push_back(s.text(0));
  return rows;
}

void Database::useBoundedWal() {
  // One attempt is made even with a zero timeout; after that only a busy answer is retried, until
  // this deadline.
  const auto deadline = std::chrono::steady_clock::now() + busyTimeout_;
  for (;;) {
    try {
      column("PRAGMA journal_mode = WAL");
      break;
    } catch (const Error& e) {
      // Two first launches at once: the switch can answer busy without waiting for the lock.
      if (!e.busy() || std::chrono::steady_clock::now() >= deadline) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // A commit returns once the disk has confirmed it, so a sync the disk refuses fails the write.
  exec("PRAGMA synchronous = FULL");
  // The size limit below counts bytes while the autocheckpoint counts pages, so 4096-byte pages
  // give a limit of 4096 * kWalPages.
  const std::int64_t pageSize = std::stoll(column("PRAGMA page_size").at(0));
  // Pragmas take no bound values; these are numbers of our own.
  exec("PRAGMA wal_autocheckpoint = " + std::to_string(kWalPages));
  exec("PRAGMA journal_size_limit = " + std::to_string(pageSize * kWalPages));
}

void Database::checkpoint() {
  const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  // Busy means another connection is still using the log. That is tolerated: the committed data
  // stays in the log for a later checkpoint.
  if (rc != SQLITE_OK && primary(rc) != SQLITE_BUSY) throw error(rc, "fold its log into it");
}

// --- transactions --------------------------------------------------------------------------------

Transaction::Transaction(Database& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  // A COMMIT that threw leaves open_ set, so it is rolled back here. SQLite ends the transaction
  // itself after some errors, and autocommit is then already on with nothing to undo. The raw call
  // is used because db_.exec could throw out of a destructor.
  if (open_ && !sqlite3_get_autocommit(db_.get())) sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
  db_.exec("COMMIT");
  open_ = false;
}

// --- odd tables ----------------------------------------------------------------------------------

TableState tableState(Database& db, std::string_view name, std::initializer_list<std::string_view> columns) {
  // Names match as SQLite resolves them: without case, and also when stored as bytes.
  Statement find = db.prepare("SELECT CAST(type AS TEXT) FROM sqlite_master WHERE CAST(name AS TEXT) = ?1 COLLATE NOCASE "
                              "AND type IN ('table', 'view')");
  find.bind(1, name);
  if (!find.step()) return TableState::absent;
  // A view under this name counts as odd, whatever its columns.
  if (find.text(0) != "table") return TableState::odd;
  Statement info = db.prepare("SELECT name FROM pragma_table_info(?1)");
  info.bind(1, name);
  std::vector<std::string> have;
  while (info.step()) have.push_back(info.text(0));
  // Extra columns are accepted; one missing name is enough for odd. This comparison is exact, case
  // included, unlike the one for the table's name.
  for (const std::string_view column : columns) {
    bool found = false;
    for (const std::string& h : have) found = found || h == column;
    if (!found) return TableState::odd;
  }
  return TableState::ours;
}

std::string moveAside(Database& db, std::string_view name, std::string_view stamp) {
  const std::string base = std::string(name) + "_moved_" + std::string(stamp);
  std::string target = base;
  // Looks for a free name among all schema entries, indexes and triggers included: x_moved_S, then
  // x_moved_S_2, then x_moved_S_3.
  for (int n = 2;; ++n) {
    Statement taken = db.prepare("SELECT 1 FROM sqlite_master WHERE CAST(name AS TEXT) = ?1 COLLATE NOCASE");
    taken.bind(1, target);
    if (!taken.step()) break;
    target = base + "_" + std::to_string(n);
  }
  Statement kind = db.prepare("SELECT CAST(type AS TEXT), sql FROM sqlite_master WHERE CAST(name AS TEXT) = ?1 COLLATE NOCASE "
                              "AND type IN ('table', 'view')");
  kind.bind(1, name);
  // With no such table or view nothing is changed, yet the unused target name is still returned.
  if (!kind.step()) return target;
  const std::string type = kind.text(0);
  const std::string definition = kind.text(1);
  // Fetches the name as stored, which may differ in case from the one asked for.
  const std::string actual = [&] {
    Statement exact = db.prepare("SELECT CAST(name AS TEXT) FROM sqlite_master WHERE CAST(name AS TEXT) = ?1 COLLATE NOCASE");
    exact.bind(1, name);
    exact.step();
    return exact.text(0);
  }();
  // The row is already copied into strings; left mid-row, this statement would keep a read open on
  // the schema table, which can make the changes below fail as locked.
  kind.reset();
  // Groups the steps for a view: if any fails before the commit, the new table is undone and the
  // view stays.
  Transaction t(db);
  if (type == "table") {
    db.exec("ALTER TABLE " + quotedName(actual) + " RENAME TO " + quotedName(target));
  } else {
    // A view holds no rows of its own and cannot be renamed: its definition is what is kept.
    db.exec("CREATE TABLE " + quotedName(target) + "(definition TEXT)");
    Statement keep = db.prepare("INSERT INTO " + quotedName(target) + " VALUES(?1)");
    keep.bind(1, definition).run();
    db.exec("DROP VIEW " + quotedName(actual));
  }
  t.commit();
  return target;
}

// The fixed width with the year first makes stamps sort by time as text. Two calls within one
// second give the same stamp, which moveAside's numbering copes with.
std::string utcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

}  // namespace velmora::sqlite
