// One SQLite connection, its statements and transactions: the helper that the profile store, the
// leaderboard and the notifications share.
//
// One error channel: every failure throws sqlite::Error, which keeps SQLite's result code (for
// the decisions: damage, busy, full) and a message in words a player can act on, naming what
// failed; nothing here returns an error code to be checked.
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace velmora::sqlite {

// The log's size, in pages, at which a commit folds it back into the file; it is also cut back
// to this size, so the log of a profile of a few pages stays a few pages long.
inline constexpr int kWalPages = 16;

class Error : public std::runtime_error {
 public:
  Error(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }
  // The file is not a database or its pages do not hold together.
  bool damage() const;
  // Another connection holds the lock this one needs.
  bool busy() const;
  // No room left: the disk (or the page limit) is full.
  bool full() const;

 private:
  int code_;
};

// What a result code means, in words for a player: "the disk is full", "another program is
// using it", "permission denied" ...
std::string describe(int code);

// A prepared statement, finalised with the object. Bindings copy their values.
class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, std::string_view sql, bool persistent = false);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, std::int64_t value);
  Statement& bindNull(int index);
  // True for a row, false once done; throws Error (after resetting) for anything else.
  bool step();
  // Runs it to the end, ignoring rows.
  void run();
  // Runs it to the end and leaves it ready to run again (bindings cleared), whatever happens.
  void runOnce();
  // Ready to run again, bindings cleared.
  void reset();
  // Holds a prepared statement (not a moved-from or default one).
  bool ready() const { return stmt_ != nullptr; }

  int type(int column) const;  // SQLITE_INTEGER, SQLITE_TEXT, SQLITE_NULL ...
  std::int64_t integer(int column) const;
  std::string text(int column) const;

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

class Database {
 public:
  // Opens `target` (a path, or a URI with SQLITE_OPEN_URI in `flags`) with extended result
  // codes on. `what` names the file in messages ("the profile /home/p/profile.sqlite3").
  // Throws Error, with the reason in words, when it cannot be opened.
  Database(const std::string& target, int flags, std::string what, const char* vfs = nullptr);
  ~Database();
  Database(Database&& other) noexcept;
  Database& operator=(Database&& other) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  sqlite3* get() const { return db_; }
  const std::string& what() const { return what_; }
  void setBusyTimeout(std::chrono::milliseconds timeout);
  std::chrono::milliseconds busyTimeout() const { return busyTimeout_; }

  // Runs one or more statements that take no values. Throws Error.
  void exec(std::string_view sql);
  Statement prepare(std::string_view sql, bool persistent = false) { return Statement(db_, sql, persistent); }
  // The first column of every row, as texts ("" for NULL).
  std::vector<std::string> column(std::string_view sql);

  // The Error for a failed call with code `rc`: "<what>: <doing>: <words> (<SQLite's text>)".
  Error error(int rc, std::string_view doing) const;

  // WAL mode with a bounded log (kWalPages), every commit synced. Switching waits as a write
  // would: a connection that is setting up the same file at the same moment makes it retry
  // until the busy timeout.
  void useBoundedWal();
  // Folds the log into the file and empties it (frees its room on a full disk). Throws Error.
  void checkpoint();

 private:
  sqlite3* db_ = nullptr;
  std::string what_;
  std::chrono::milliseconds busyTimeout_{0};
};

// BEGIN IMMEDIATE at construction (so the write lock is taken, or waited for, first); rolled
// back at destruction unless committed.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Database& db_;
  bool open_ = true;
};

// Whether the object `name` in the file is a table that has every one of `columns`.
enum class TableState { absent, ours, odd };
TableState tableState(Database& db, std::string_view name, std::initializer_list<std::string_view> columns);

// Moves an odd table (or a view) called `name` aside under "<name>_moved_<stamp>" (a number
// added when taken), keeping its rows, so that the file's other tables stay in use and a table
// of ours can be made in its place. Returns the new name.
std::string moveAside(Database& db, std::string_view name, std::string_view stamp);

// The current moment in UTC as 20250131T235959Z, for the names of things moved aside.
std::string utcStamp();

}  // namespace velmora::sqlite
