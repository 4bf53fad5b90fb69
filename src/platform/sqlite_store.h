// The player's key-value store on disk: one SQLite database file, one committed transaction per change.
//
// File layout: table kv(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, int_value INTEGER,
// text_value TEXT), kind 1 = integer, 2 = text; PRAGMA user_version = 1. Beside it the spin
// history, spin_history(id INTEGER PRIMARY KEY, when_utc_ms, machine, bet, draws TEXT "4,17,3",
// stop1, stop2, stop3, win, doubled, multiplier, balance_after, wheel, box_game), and the totals
// of play, play_totals(machine INTEGER PRIMARY KEY, spins, bet, won, largest_win, wheels,
// wheel_prizes, box_games, ms_played); a table of either name in another layout (or a view) is
// renamed aside within the file, rows kept, and a fresh one made. The file is in WAL
// mode with synchronous=FULL: a set returns true only once the disk has confirmed its commit, so
// neither a kill nor a power cut afterwards loses it, and a sync the disk refuses is a failed
// write. The log is bounded: commits fold it back into the file once it holds sqlite::kWalPages pages
// and it is cut back to that size, so a profile of a few pages keeps a log of a few pages.
//
// Kind rule: a set replaces both the value and the kind of its key (the game writes each key
// as one kind, so a key of the other kind can only come from an older or hand-edited file, and
// the game's write must win or that key could never be saved again). A get of the other kind
// returns the default and logs one line. So do integers outside 32 bits, values of the wrong
// column type and unknown kinds: never truncated, never guessed.
//
// Damage: a file that is not SQLite, fails PRAGMA integrity_check, or whose kv table cannot be
// used (another layout, a view, triggers that could change what a write stores) is renamed to
// "<file>.damaged-20250131T235959Z" (UTC; "-2", "-3" ... appended when taken) with its -wal,
// -shm and -journal files as "<aside>-wal" ..., never deleted; one log line names both paths,
// and a fresh store starts. The log files are linked to their new names before the database is
// renamed, so a kill at any moment leaves every file of the damaged store, and log files left
// beside a missing database (a move cut short) are moved aside at the next open, never replayed
// into a fresh store. An empty file is a fresh store; other tables in the file are left alone.
// Damage that shows only after opening fails that read (default) or write (false), logged; the
// next open moves the file aside.
//
// Write failures (read-only file or directory, disk full, a lock held past the busy timeout, a
// refused sync, the file removed or replaced under the open store) make the change return false
// and log one line; nothing of the change is stored and lastWriteFailure() says why in words for
// the player. On a full disk the log is folded into the file and emptied, and the change tried
// once more. A store in a read-only directory, or one that cannot make its index file for want
// of room, is read as it stands.
//
// Crash tests: with VELMORA_TRACE_STORE=1 in the environment every change prints
// `store: setting "key" = value[, "key2" = value2 ...]` to standard error before its commit and
// `store: stored ...` (or `store: failed ...`) after it; a spin appended shows as `"spin" = ID`,
// totals added as `"play totals" = machine M`.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sqlite_db.h"
#include "platform/store.h"

namespace velmora {

struct SqliteStoreOptions {
  // How long a change waits for another connection's write lock before it fails. Short, so that
  // a lock held by another program costs a frame a little, never seconds: what could not be
  // saved is retried by the caller.
  std::chrono::milliseconds busyTimeout{100};
  // Open without write access: every set fails as on a read-only file.
  bool readOnly = false;
  // When above 0, the database may grow to this many pages only: writes past it fail as on a
  // full disk (fault tests).
  std::int64_t maxPageCount = 0;
  // Runs after each set's commit has returned (the browser copies the file to lasting storage).
  std::function<void()> afterCommit = nullptr;
  // The name of a registered SQLite VFS to use instead of the default (fault tests).
  std::string vfs{};
  // Called after each file step of moving a damaged store aside ("linked -wal", "renamed",
  // "unlinked -wal" ...), so that a test can stop the process between any two.
  std::function<void(std::string_view step)> onMoveAsideStep{};
};

class SqliteStore final : public KeyValueStore {
 public:
  using LogFn = std::function<void(const std::string&)>;
  static constexpr int kSchemaVersion = 1;

  // Opens the store at `file`, creating the file when absent; its directory must exist.
  // Throws std::runtime_error naming the profile and what is wrong when the file cannot be
  // opened or created, when a new store cannot be written, when a damaged file cannot be moved
  // aside, or when another program holds the database locked past the busy timeout while it is
  // being set up. `log` receives one human-readable line per event (unstamped); it may be empty.
  static std::unique_ptr<SqliteStore> open(const std::filesystem::path& file, LogFn log,
                                           const SqliteStoreOptions& options = {});
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  std::int32_t getInt(std::string_view key, std::int32_t def = 0) override;
  std::string getText(std::string_view key, std::string_view def = "") override;
  bool setInt(std::string_view key, std::int32_t value) override;
  bool setText(std::string_view key, std::string_view value) override;
  bool update(const Change& change) override;
  std::string_view lastWriteFailure() const override { return lastFailure_; }
  bool appendSpin(const SpinRecord& spin) override;
  bool addToTotals(const PlayTotals& more) override;
  std::vector<SpinRecord> spins(const SpinQuery& query) override;
  std::vector<PlayTotals> totals() override;

  // PRAGMA integrity_check reports "ok" (as it did at open; the file may have changed since).
  bool integrityOk();
  // Opened without write access (the option, a read-only file or directory): every set fails.
  bool readOnly() const { return readOnly_; }
  const std::filesystem::path& file() const { return file_; }
  // Words for messages: "the profile /home/p/.local/share/velmora/profile.sqlite3".
  std::string what() const;

 private:
  class Batch;
  struct Row;
  SqliteStore(std::filesystem::path file, LogFn log, SqliteStoreOptions options);

  // Opening, in steps; each throws sqlite::Error, whose damage() sends the file aside.
  bool connect(std::string& why);
  void openFile();
  void checkIntegrity();
  void findTable();
  void setUpJournal();
  void createTable();
  void prepareStatements();
  void setUpHistory();
  void rememberFile();
  void closeConnection();
  std::filesystem::path moveAside();
  void moveOrphanedLogs();
  std::filesystem::path freeAsideName() const;

  bool readRow(std::string_view key, Row& row);
  void upsert(std::string_view key, const std::int32_t* intValue, const std::string_view* textValue);
  std::int64_t insertSpin(const SpinRecord& spin);
  void addTotals(const PlayTotals& more);
  bool haveHistory();
  void commitChange(const Change& change, std::string& described);
  std::string describeChange(const Change& change);
  void checkFileIsOurs() const;
  bool failed(const std::string& described, const std::string& words);
  void log(const std::string& line) const;

  std::filesystem::path file_;
  LogFn log_;
  SqliteStoreOptions options_;
  bool immutable_ = false;  // reading a file whose directory cannot take the index file
  bool readOnly_ = false;
  bool haveTable_ = false;
  std::string version_;
  std::optional<sqlite::Database> db_;
  sqlite::Statement select_;
  sqlite::Statement upsert_;
  sqlite::Statement insertSpin_;
  sqlite::Statement pruneSpins_;
  sqlite::Statement addTotals_;
  // The file this store opened, to notice when its path no longer leads to it.
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool identityKnown_ = false;
  std::string lastFailure_;
};

}  // namespace velmora
