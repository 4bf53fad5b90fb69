// The player's key-value store on disk: one SQLite database file, one committed transaction per set.
//
// File layout: table kv(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, int_value INTEGER,
// text_value TEXT), kind 1 = integer, 2 = text; PRAGMA user_version = 1. The file is in WAL
// mode with synchronous=NORMAL: a set is committed before it returns, so a process that is
// killed afterwards loses nothing (a power cut may lose the last few sets, never corrupt).
//
// Kind rule: a set replaces both the value and the kind of its key (the game writes each key
// as one kind, so a key of the other kind can only come from an older or hand-edited file, and
// the game's write must win or that key could never be saved again). A get of the other kind
// returns the default and logs one line. So do integers outside 32 bits, values of the wrong
// column type and unknown kinds: never truncated, never guessed.
//
// Damage: a file that is not SQLite, fails PRAGMA integrity_check, or whose kv table cannot be
// used is renamed to "<file>.damaged-20250131T235959Z" (UTC; "-2", "-3" ... appended when
// taken) with its -wal, -shm and -journal files as "<aside>-wal" ..., never deleted; one log
// line names both paths, and a fresh store starts. An empty file is a fresh store; other tables
// in the file are left alone. Damage that shows only after opening fails that read (default) or
// write (false), logged; the next open moves the file aside.
//
// Write failures (read-only file or directory, disk full, a lock held past the busy timeout)
// make the set return false and log one line; the value stored before stays as it was. A store
// in a read-only directory is read as it stands (SQLite cannot create its -shm there).
//
// Crash tests: with VELMORA_TRACE_STORE=1 in the environment every set prints
// `store: setting "key" = value` to standard error before its transaction and
// `store: stored "key" = value` (or `store: failed ...`) after it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace velmora {

struct SqliteStoreOptions {
  // How long a set waits for another connection's write lock before it gives up.
  std::chrono::milliseconds busyTimeout{3000};
  // Open without write access: every set fails as on a read-only file (fault tests).
  bool readOnly = false;
  // When above 0, the database may grow to this many pages only: writes past it fail as on a
  // full disk (fault tests).
  std::int64_t maxPageCount = 0;
  // Runs after each set's commit has returned (the browser copies the file to lasting storage).
  std::function<void()> afterCommit = nullptr;
};

class SqliteStore final : public KeyValueStore {
 public:
  using LogFn = std::function<void(const std::string&)>;

  // Opens the store at `file`, creating the file when absent; its directory must exist.
  // Throws std::runtime_error naming the path when the file cannot be opened or created, when a
  // new store cannot be written, when a damaged file cannot be moved aside, or when another
  // process holds the database locked past the busy timeout while it is being set up.
  // `log` receives one human-readable line per event (unstamped); it may be empty.
  static std::unique_ptr<SqliteStore> open(const std::filesystem::path& file, LogFn log,
                                           const SqliteStoreOptions& options = {});
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  std::int32_t getInt(std::string_view key, std::int32_t def = 0) override;
  std::string getText(std::string_view key, std::string_view def = "") override;
  bool setInt(std::string_view key, std::int32_t value) override;
  bool setText(std::string_view key, std::string_view value) override;

  // PRAGMA integrity_check reports "ok" (as it did at open; the file may have changed since).
  bool integrityOk();
  // Opened without write access (the option, a read-only file or directory): every set fails.
  bool readOnly() const { return readOnly_; }
  const std::filesystem::path& file() const { return file_; }

  static constexpr int kSchemaVersion = 1;

 private:
  SqliteStore(std::filesystem::path file, LogFn log, SqliteStoreOptions options);
  struct Row;
  enum class OpenResult { ok, damaged };
  OpenResult openConnection(std::string& why);
  int query(const char* sql, std::vector<std::string>* rows);
  void checkTable(const std::string& type);
  void prepareStatements();
  void closeConnection();
  std::filesystem::path moveAside();
  bool readRow(std::string_view key, Row& row);
  bool write(std::string_view key, const std::int32_t* intValue, const std::string_view* textValue);
  void log(const std::string& line) const;
  std::string error() const;

  std::filesystem::path file_;
  LogFn log_;
  SqliteStoreOptions options_;
  bool immutable_ = false;  // reading a file whose directory is read-only
  bool readOnly_ = false;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
};

}  // namespace velmora
