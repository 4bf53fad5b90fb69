// The player's key-value store on disk: opening, damage recovery, reads and committed writes.
#include "platform/sqlite_store.h"

#include <sqlite3.h>

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace velmora {

namespace {

constexpr int kKindInt = 1;
constexpr int kKindText = 2;

int primary(int rc) { return rc & 0xff; }
bool isDamage(int rc) { return primary(rc) == SQLITE_NOTADB || primary(rc) == SQLITE_CORRUPT; }
bool isBusy(int rc) { return primary(rc) == SQLITE_BUSY || primary(rc) == SQLITE_LOCKED; }

std::string quoted(std::string_view text) {
  constexpr std::size_t kShown = 60;
  std::string out = "\"";
  out.append(text.substr(0, kShown));
  if (text.size() > kShown) out += "...";
  out += '"';
  return out;
}

std::string kindName(std::int64_t kind) {
  if (kind == kKindInt) return "an integer";
  if (kind == kKindText) return "a text";
  return "unknown kind " + std::to_string(kind);
}

std::string utcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

std::filesystem::path withSuffix(const std::filesystem::path& p, const std::string& suffix) {
  return std::filesystem::path(p.native() + suffix);
}

// A read-only URI that tells SQLite the file will not change, so it needs no -shm beside it.
std::string immutableUri(const std::filesystem::path& file) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const unsigned char c : file.native()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri + "?mode=ro&immutable=1";
}

const char* const kCompanions[] = {"-wal", "-shm", "-journal"};

// Opt-in trace for crash tests (VELMORA_TRACE_STORE=1): each set is announced on standard error
// before its transaction begins and confirmed after its commit has returned, so a driver that
// kills the process knows every value that may be in the file. One write(2) per line: a line
// that was printed survives the kill.
bool traceSets() {
  static const bool on = [] {
    const char* value = std::getenv("VELMORA_TRACE_STORE");
    return value && *value && std::string_view(value) != "0";
  }();
  return on;
}

void traceSet(const char* phase, const std::string& what) {
  if (!traceSets()) return;
  const std::string line = std::string("store: ") + phase + " " + what + "\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
}

// Thrown inside setup when the file must be moved aside; carries the reason.
struct Damaged {
  std::string why;
};

}  // namespace

struct SqliteStore::Row {
  bool exists = false;
  int kindType = SQLITE_NULL;
  std::int64_t kind = 0;
  int intType = SQLITE_NULL;
  std::int64_t intValue = 0;
  int textType = SQLITE_NULL;
  std::string text;
};

SqliteStore::SqliteStore(std::filesystem::path file, LogFn log, SqliteStoreOptions options)
    : file_(std::move(file)), log_(std::move(log)), options_(options) {}

SqliteStore::~SqliteStore() { closeConnection(); }

std::unique_ptr<SqliteStore> SqliteStore::open(const std::filesystem::path& file, LogFn log,
                                               const SqliteStoreOptions& options) {
  std::filesystem::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    throw std::runtime_error("cannot open store " + file.string() + ": directory " + dir.string() +
                             " does not exist");
  }
  std::unique_ptr<SqliteStore> store(new SqliteStore(file, std::move(log), options));
  std::string why;
  if (store->openConnection(why) == OpenResult::ok) return store;

  store->closeConnection();
  if (options.readOnly) {
    throw std::runtime_error("store " + file.string() + " is damaged (" + why +
                             ") and was opened read-only, so it cannot be replaced");
  }
  const std::filesystem::path aside = store->moveAside();
  store->log("store: " + file.string() + " is damaged (" + why + "); moved it aside to " +
             aside.string() + " and started a fresh store");
  std::string again;
  if (store->openConnection(again) != OpenResult::ok) {
    throw std::runtime_error("cannot start a fresh store at " + file.string() + ": " + again);
  }
  return store;
}

std::string SqliteStore::error() const {
  return std::string(sqlite3_errmsg(db_)) + " (code " + std::to_string(sqlite3_extended_errcode(db_)) +
         ")";
}

void SqliteStore::log(const std::string& line) const {
  if (log_) log_(line);
}

int SqliteStore::query(const char* sql, std::vector<std::string>* rows) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
  while (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      if (rows) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        rows->emplace_back(text ? reinterpret_cast<const char*>(text) : "");
      }
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      rc = SQLITE_OK;
      break;
    }
  }
  const std::string msg = rc == SQLITE_OK ? "" : error();
  sqlite3_finalize(stmt);
  if (isDamage(rc)) throw Damaged{msg};
  return rc;
}

SqliteStore::OpenResult SqliteStore::openConnection(std::string& why) {
  const std::string name = file_.string();
  int flags = options_.readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (immutable_) flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
  const std::string target = immutable_ ? immutableUri(file_) : name;
  int rc = sqlite3_open_v2(target.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    const std::string msg = db_ ? error() : sqlite3_errstr(rc);
    closeConnection();
    throw std::runtime_error("cannot open store " + name + ": " + msg);
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, static_cast<int>(options_.busyTimeout.count()));
  // Until the file has proven sound, closing must neither fold a log into it nor delete the
  // log: a damaged file and its -wal are moved aside exactly as found.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  auto fail = [this, &name](const std::string& what) {
    const std::string msg = error();
    closeConnection();
    throw std::runtime_error("cannot open store " + name + ": " + what + ": " + msg);
  };
  auto failUnless = [&](int result, const std::string& what) {
    if (isBusy(result)) fail(what + ": the database is locked by another process");
    if (result != SQLITE_OK) fail(what);
  };

  try {
    // Everything up to the journal switch only reads, so a file found unusable is moved aside
    // exactly as it was.
    std::vector<std::string> check;
    // The full check, not quick_check: a file whose index lacks rows passes quick_check, yet its
    // reads miss keys that are there and its sets are not read back. The store is small.
    rc = query("PRAGMA integrity_check", &check);
    if (!immutable_ && (primary(rc) == SQLITE_READONLY || primary(rc) == SQLITE_CANTOPEN)) {
      // A WAL file in a directory we cannot write: SQLite cannot create the -shm index it reads
      // through. A cleanly closed store has nothing in its log, so read the file as it stands.
      log("store: cannot create the log files beside " + name + " (" + error() + "); reading it as it stands");
      closeConnection();
      immutable_ = true;
      return openConnection(why);
    }
    failUnless(rc, "cannot read it");
    if (check.size() != 1 || check[0] != "ok") {
      throw Damaged{"integrity_check: " + (check.empty() ? std::string("no result") : check[0])};
    }
    std::vector<std::string> type;
    // Names match as SQLite resolves them: without case, and also when stored as bytes; a kv
    // that only SQLite could see would be found after the journal switch below has written.
    failUnless(query("SELECT CAST(type AS TEXT) FROM sqlite_master WHERE CAST(name AS TEXT) = 'kv' COLLATE NOCASE",
                     &type),
               "cannot read the schema");
    std::vector<std::string> version;
    failUnless(query("PRAGMA user_version", &version), "cannot read the schema version");
    const bool haveTable = !type.empty();
    if (haveTable) {
      checkTable(type[0]);
      prepareStatements();
      if (version.size() != 1 || version[0] != std::to_string(kSchemaVersion)) {
        log("store: " + name + " has schema version " + (version.empty() ? "?" : version[0]) +
            "; reading its kv table as version " + std::to_string(kSchemaVersion));
      }
    }

    const bool readOnly = options_.readOnly || sqlite3_db_readonly(db_, "main") == 1;
    readOnly_ = readOnly;
    if (readOnly) {
      if (!haveTable) {
        closeConnection();
        throw std::runtime_error("cannot open store " + name + ": it is read-only and holds no store table");
      }
      log("store: " + name + " is read-only; changes will not be saved");
    } else {
      std::vector<std::string> mode;
      failUnless(query("PRAGMA journal_mode = WAL", &mode), "cannot switch to WAL mode");
      if (mode.size() != 1 || mode[0] != "wal") {
        log("store: " + name + " stays in journal mode " + (mode.empty() ? "?" : mode[0]));
      }
    }
    failUnless(query("PRAGMA synchronous = NORMAL", nullptr), "cannot set synchronous mode");
    if (options_.maxPageCount > 0) {
      // A number of our own, not a value from outside: a pragma takes no bound parameters.
      const std::string limit = "PRAGMA max_page_count = " + std::to_string(options_.maxPageCount);
      failUnless(query(limit.c_str(), nullptr), "cannot limit the page count");
    }

    if (!haveTable) {
      rc = query("BEGIN IMMEDIATE", nullptr);
      if (rc == SQLITE_OK) {
        rc = query(
            "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
            "int_value INTEGER, text_value TEXT)",
            nullptr);
      }
      if (rc == SQLITE_OK && version.size() == 1 && version[0] == "0") {
        rc = query(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str(), nullptr);
      }
      if (rc == SQLITE_OK) rc = query("COMMIT", nullptr);
      if (rc != SQLITE_OK) {
        const std::string msg = error();
        if (!sqlite3_get_autocommit(db_)) query("ROLLBACK", nullptr);
        closeConnection();
        throw std::runtime_error("cannot open store " + name + ": cannot create the store table: " + msg);
      }
      prepareStatements();
    }
  } catch (const Damaged& d) {
    why = d.why;
    return OpenResult::damaged;
  }
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return OpenResult::ok;
}

void SqliteStore::checkTable(const std::string& type) {
  if (type != "table") throw Damaged{"kv is a " + type + ", not a table"};
  // Every column that an insert leaves out must accept NULL or have a default.
  sqlite3_stmt* info = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT name, \"notnull\", dflt_value IS NULL, pk FROM pragma_table_info('kv')",
                              -1, &info, nullptr);
  int found = 0;
  std::string required;
  while (rc == SQLITE_OK && (rc = sqlite3_step(info)) == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(info, 0);
    const std::string column = text ? reinterpret_cast<const char*>(text) : "";
    if (column == "key" || column == "kind" || column == "int_value" || column == "text_value") {
      ++found;
    } else if (sqlite3_column_int(info, 1) && sqlite3_column_int(info, 2) && !sqlite3_column_int(info, 3)) {
      required = column;
    }
    rc = SQLITE_OK;
  }
  const std::string msg = rc == SQLITE_DONE ? "" : error();
  sqlite3_finalize(info);
  if (rc != SQLITE_DONE) throw Damaged{"cannot read the columns of table kv: " + msg};
  if (found != 4) throw Damaged{"table kv lacks some of the columns key, kind, int_value, text_value"};
  if (!required.empty()) throw Damaged{"table kv has a required column " + required + " that the store does not fill"};
}

void SqliteStore::prepareStatements() {
  struct Prepared {
    sqlite3_stmt** stmt;
    const char* sql;
  };
  const Prepared statements[] = {
      {&select_, "SELECT kind, int_value, text_value FROM kv WHERE key = ?1"},
      {&upsert_,
       "INSERT INTO kv(key, kind, int_value, text_value) VALUES(?1, ?2, ?3, ?4) "
       "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, int_value = excluded.int_value, "
       "text_value = excluded.text_value"},
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
  };
  for (const Prepared& p : statements) {
    if (*p.stmt) continue;
    const int rc = sqlite3_prepare_v3(db_, p.sql, -1, SQLITE_PREPARE_PERSISTENT, p.stmt, nullptr);
    if (isDamage(rc)) throw Damaged{error()};
    // The columns are there, so a statement that still does not compile (no unique key, say)
    // means the table is not ours to use.
    if (rc != SQLITE_OK) throw Damaged{"table kv is unusable: " + error()};
  }
}

void SqliteStore::closeConnection() {
  for (sqlite3_stmt** stmt : {&select_, &upsert_, &begin_, &commit_, &rollback_}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

std::filesystem::path SqliteStore::moveAside() {
  namespace fs = std::filesystem;
  const std::string base = file_.native() + ".damaged-" + utcStamp();
  fs::path aside = base;
  // Never overwrite an earlier aside file, nor its companions.
  auto taken = [](const fs::path& p) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(p, ec))) return true;
    for (const char* suffix : kCompanions) {
      if (fs::exists(fs::symlink_status(withSuffix(p, suffix), ec))) return true;
    }
    return false;
  };
  for (int n = 2; taken(aside); ++n) aside = base + "-" + std::to_string(n);

  std::error_code ec;
  fs::rename(file_, aside, ec);
  if (ec) {
    throw std::runtime_error("store " + file_.string() + " is damaged and cannot be moved aside to " +
                             aside.string() + ": " + ec.message());
  }
  // A stale -wal left beside the fresh file would be replayed into it, so these must go too.
  for (const char* suffix : kCompanions) {
    const fs::path from = withSuffix(file_, suffix);
    if (!fs::exists(fs::symlink_status(from, ec))) continue;
    const fs::path to = withSuffix(aside, suffix);
    fs::rename(from, to, ec);
    if (ec) {
      throw std::runtime_error("store " + file_.string() + " is damaged and its " + from.string() +
                               " cannot be moved aside to " + to.string() + ": " + ec.message());
    }
  }
  return aside;
}

bool SqliteStore::readRow(std::string_view key, Row& row) {
  sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  const int rc = sqlite3_step(select_);
  bool ok = true;
  if (rc == SQLITE_ROW) {
    row.exists = true;
    row.kindType = sqlite3_column_type(select_, 0);
    row.kind = sqlite3_column_int64(select_, 0);
    row.intType = sqlite3_column_type(select_, 1);
    row.intValue = sqlite3_column_int64(select_, 1);
    row.textType = sqlite3_column_type(select_, 2);
    if (row.textType == SQLITE_TEXT) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 2));
      row.text.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(select_, 2)));
    }
  } else if (rc != SQLITE_DONE) {
    log("store: cannot read " + quoted(key) + ": " + error());
    ok = false;
  }
  sqlite3_reset(select_);
  sqlite3_clear_bindings(select_);
  return ok;
}

std::int32_t SqliteStore::getInt(std::string_view key, std::int32_t def) {
  Row row;
  if (!readRow(key, row) || !row.exists) return def;
  const std::string fallback = "; reading it as an integer gives the default " + std::to_string(def);
  if (row.kindType != SQLITE_INTEGER || row.kind != kKindInt) {
    log("store: " + quoted(key) + " holds " + kindName(row.kindType == SQLITE_INTEGER ? row.kind : 0) +
        fallback);
    return def;
  }
  if (row.intType != SQLITE_INTEGER) {
    log("store: " + quoted(key) + " holds no integer value" + fallback);
    return def;
  }
  if (row.intValue < std::numeric_limits<std::int32_t>::min() ||
      row.intValue > std::numeric_limits<std::int32_t>::max()) {
    log("store: " + quoted(key) + " holds " + std::to_string(row.intValue) + ", outside 32 bits" + fallback);
    return def;
  }
  return static_cast<std::int32_t>(row.intValue);
}

std::string SqliteStore::getText(std::string_view key, std::string_view def) {
  Row row;
  if (!readRow(key, row) || !row.exists) return std::string(def);
  const std::string fallback = "; reading it as a text gives the default " + quoted(def);
  if (row.kindType != SQLITE_INTEGER || row.kind != kKindText) {
    log("store: " + quoted(key) + " holds " + kindName(row.kindType == SQLITE_INTEGER ? row.kind : 0) +
        fallback);
    return std::string(def);
  }
  if (row.textType != SQLITE_TEXT) {
    log("store: " + quoted(key) + " holds no text value" + fallback);
    return std::string(def);
  }
  return row.text;
}

bool SqliteStore::setInt(std::string_view key, std::int32_t value) { return write(key, &value, nullptr); }

bool SqliteStore::setText(std::string_view key, std::string_view value) { return write(key, nullptr, &value); }

bool SqliteStore::write(std::string_view key, const std::int32_t* intValue, const std::string_view* textValue) {
  const int kind = intValue ? kKindInt : kKindText;
  const std::string what = quoted(key) + " = " + (intValue ? std::to_string(*intValue) : quoted(*textValue));
  auto step = [](sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc;
  };
  auto failed = [&](const std::string& msg) {
    if (!sqlite3_get_autocommit(db_)) step(rollback_);
    log("store: could not save " + what + ": " + msg + "; the stored value is unchanged");
    traceSet("failed", what);
    return false;
  };

  traceSet("setting", what);
  if (step(begin_) != SQLITE_DONE) return failed(error());
  Row old;
  if (readRow(key, old) && old.exists && !(old.kindType == SQLITE_INTEGER && old.kind == kind)) {
    log("store: " + quoted(key) + " held " +
        kindName(old.kindType == SQLITE_INTEGER ? old.kind : 0) + " and now holds " + kindName(kind));
  }
  sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_int(upsert_, 2, kind);
  if (intValue) {
    sqlite3_bind_int(upsert_, 3, *intValue);
    sqlite3_bind_null(upsert_, 4);
  } else {
    sqlite3_bind_null(upsert_, 3);
    sqlite3_bind_text(upsert_, 4, textValue->data(), static_cast<int>(textValue->size()), SQLITE_STATIC);
  }
  const int rc = sqlite3_step(upsert_);
  const std::string upsertError = rc == SQLITE_DONE ? "" : error();
  sqlite3_reset(upsert_);
  sqlite3_clear_bindings(upsert_);
  if (rc != SQLITE_DONE) return failed(upsertError);
  if (step(commit_) != SQLITE_DONE) return failed(error());
  if (options_.afterCommit) options_.afterCommit();
  traceSet("stored", what);
  return true;
}

bool SqliteStore::integrityOk() {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &stmt, nullptr) != SQLITE_OK) {
    log("store: integrity check cannot run: " + error());
    return false;
  }
  std::vector<std::string> rows;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(stmt, 0);
    rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  sqlite3_finalize(stmt);
  const bool ok = rc == SQLITE_DONE && rows.size() == 1 && rows[0] == "ok";
  if (!ok) log("store: integrity check of " + file_.string() + " failed: " + (rows.empty() ? error() : rows[0]));
  return ok;
}

}  // namespace velmora
