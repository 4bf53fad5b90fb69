// The player's key-value store on disk: opening in steps, damage recovery, reads and committed changes.
#include "platform/sqlite_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace velmora {

namespace {

namespace fs = std::filesystem;

constexpr int kKindInt = 1;
constexpr int kKindText = 2;

std::string shown(std::string_view text) {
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

fs::path withSuffix(const fs::path& p, const std::string& suffix) { return fs::path(p.native() + suffix); }

// A read-only URI that tells SQLite the file will not change, so it needs no -shm beside it.
std::string immutableUri(const fs::path& file) {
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

bool present(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// Opt-in trace for crash tests (VELMORA_TRACE_STORE=1): each change is announced on standard
// error before its commit and confirmed after its commit has returned, so a driver that kills
// the process knows every value that may be in the file. One write(2) per line: a line that was
// printed survives the kill.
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

// Our own finding that the file is not a usable store: handled as SQLite's damage is.
sqlite::Error damaged(const std::string& why) { return sqlite::Error(SQLITE_CORRUPT, why); }

// The file at the path is not the one the store opened (removed, or replaced).
struct FileGone {
  std::string words;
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

// The view a change runs on: reads and upserts inside the open transaction, the sets recorded
// (last value per key, in the order first set) for the log and the trace.
class SqliteStore::Batch final : public KeyValueStore {
 public:
  // `write` false: records the sets only, for describing a change that could not begin.
  Batch(SqliteStore& store, bool write) : store_(store), write_(write) {}
  std::int32_t getInt(std::string_view key, std::int32_t def) override {
    if (auto it = find(key); it != sets_.end() && it->isInt) return it->intValue;
    if (auto it = find(key); it != sets_.end()) return def;
    return store_.getInt(key, def);
  }
  std::string getText(std::string_view key, std::string_view def) override {
    if (auto it = find(key); it != sets_.end() && !it->isInt) return it->text;
    if (auto it = find(key); it != sets_.end()) return std::string(def);
    return store_.getText(key, def);
  }
  bool setInt(std::string_view key, std::int32_t value) override {
    if (write_) store_.upsert(key, &value, nullptr);
    record(key, true, value, {});
    return true;
  }
  bool setText(std::string_view key, std::string_view value) override {
    if (write_) store_.upsert(key, nullptr, &value);
    record(key, false, 0, value);
    return true;
  }
  bool update(const Change& change) override {
    change(*this);
    return true;
  }
  bool appendSpin(const SpinRecord& spin) override {
    const std::int64_t id = write_ ? store_.insertSpin(spin) : 0;
    extras_.push_back("\"spin\" = " + (write_ ? std::to_string(id) : std::string("new")));
    return true;
  }
  bool addToTotals(const PlayTotals& more) override {
    if (write_) store_.addTotals(more);
    extras_.push_back("\"play totals\" = machine " + std::to_string(more.machine));
    return true;
  }
  bool empty() const { return sets_.empty() && extras_.empty(); }
  std::string describe() const {
    std::string out;
    for (const Set& s : sets_) {
      if (!out.empty()) out += ", ";
      out += shown(s.key) + " = " + (s.isInt ? std::to_string(s.intValue) : shown(s.text));
    }
    for (const std::string& extra : extras_) {
      if (!out.empty()) out += ", ";
      out += extra;
    }
    return out;
  }

 private:
  struct Set {
    std::string key;
    bool isInt;
    std::int32_t intValue;
    std::string text;
  };
  std::vector<Set>::iterator find(std::string_view key) {
    for (auto it = sets_.begin(); it != sets_.end(); ++it)
      if (it->key == key) return it;
    return sets_.end();
  }
  void record(std::string_view key, bool isInt, std::int32_t value, std::string_view text) {
    auto it = find(key);
    if (it == sets_.end()) it = sets_.insert(sets_.end(), Set{std::string(key), isInt, 0, {}});
    it->isInt = isInt;
    it->intValue = value;
    it->text = std::string(text);
  }
  SqliteStore& store_;
  bool write_;
  std::vector<Set> sets_;
  std::vector<std::string> extras_;  // the history's rows and totals, as the trace shows them
};

SqliteStore::SqliteStore(fs::path file, LogFn log, SqliteStoreOptions options)
    : file_(std::move(file)), log_(std::move(log)), options_(std::move(options)) {}

SqliteStore::~SqliteStore() { closeConnection(); }

std::string SqliteStore::what() const { return "the profile " + file_.string(); }

void SqliteStore::log(const std::string& line) const {
  if (log_) log_(line);
}

std::unique_ptr<SqliteStore> SqliteStore::open(const fs::path& file, LogFn log, const SqliteStoreOptions& options) {
  fs::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    throw std::runtime_error("cannot open the profile " + file.string() + ": its folder " + dir.string() +
                             " does not exist");
  }
  std::unique_ptr<SqliteStore> store(new SqliteStore(file, std::move(log), options));
  if (!options.readOnly) store->moveOrphanedLogs();
  std::string why;
  if (store->connect(why)) return store;

  if (options.readOnly) {
    throw std::runtime_error(store->what() + " is damaged (" + why +
                             ") and was opened only to read, so it cannot be replaced");
  }
  const fs::path aside = store->moveAside();
  store->log("store: " + file.string() + " is damaged (" + why + "); moved it aside to " + aside.string() +
             " and started a fresh store");
  std::string again;
  if (!store->connect(again)) {
    throw std::runtime_error("cannot start a fresh profile at " + file.string() + ": " + again);
  }
  return store;
}

// --- opening, in steps ---------------------------------------------------------------------------

bool SqliteStore::connect(std::string& why) {
  try {
    openFile();
    checkIntegrity();
    findTable();
    // Until here every step only read: a file found unusable is moved aside exactly as it was.
    if (haveTable_) prepareStatements();
    setUpJournal();
    if (!haveTable_) {
      createTable();
      prepareStatements();
    }
    setUpHistory();
    rememberFile();
  } catch (const sqlite::Error& e) {
    closeConnection();
    if (e.damage()) {
      why = e.what();
      return false;
    }
    if (e.busy()) throw std::runtime_error("cannot open " + what() + ": " + sqlite::describe(e.code()));
    throw std::runtime_error("cannot open " + what() + ": " + e.what());
  }
  // The file has proven sound: closing may fold the log into it again.
  sqlite3_db_config(db_->get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return true;
}

void SqliteStore::openFile() {
  closeConnection();
  int flags = options_.readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (immutable_) flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
  const std::string target = immutable_ ? immutableUri(file_) : file_.string();
  db_.emplace(target, flags, what(), options_.vfs.empty() ? nullptr : options_.vfs.c_str());
  db_->setBusyTimeout(options_.busyTimeout);
  // Until the file has proven sound, closing must neither fold a log into it nor delete the
  // log: a damaged file and its -wal are moved aside exactly as found.
  sqlite3_db_config(db_->get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

void SqliteStore::checkIntegrity() {
  // The full check, not quick_check: a file whose index lacks rows passes
  // quick_check, yet its reads miss keys that are there and its sets are not read back.
  std::vector<std::string> check;
  try {
    check = db_->column("PRAGMA integrity_check");
  } catch (const sqlite::Error& e) {
    const int code = e.code() & 0xff;
    const bool noIndexFile = code == SQLITE_READONLY || code == SQLITE_CANTOPEN ||
                             (options_.readOnly && (e.code() == SQLITE_IOERR_SHMSIZE || e.code() == SQLITE_IOERR_SHMOPEN ||
                                                    code == SQLITE_FULL));
    if (immutable_ || !noIndexFile) {
      if (e.damage()) throw;
      throw sqlite::Error(e.code(), "cannot read it: " + sqlite::describe(e.code()));
    }
    // A WAL file beside which SQLite cannot make its -shm index (a folder it cannot write, no
    // room left): a cleanly closed store has nothing in its log, so read the file as it stands.
    log("store: cannot create the log files beside " + file_.string() + " (" + sqlite::describe(e.code()) +
        "); reading it as it stands");
    immutable_ = true;
    openFile();
    checkIntegrity();
    return;
  }
  if (check.size() != 1 || check[0] != "ok") {
    throw damaged("integrity_check: " + (check.empty() ? std::string("no result") : check[0]));
  }
}

void SqliteStore::findTable() {
  // Names match as SQLite resolves them: without case, and also when stored as bytes; a kv
  // that only SQLite could see would be found after the journal switch below has written.
  const std::vector<std::string> type =
      db_->column("SELECT CAST(type AS TEXT) FROM sqlite_master WHERE CAST(name AS TEXT) = 'kv' COLLATE NOCASE");
  const std::vector<std::string> version = db_->column("PRAGMA user_version");
  version_ = version.empty() ? "?" : version[0];
  haveTable_ = !type.empty();
  if (!haveTable_) return;
  if (type[0] != "table") throw damaged("kv is a " + type[0] + ", not a table");

  // Every column that an insert leaves out must accept NULL or have a default.
  sqlite::Statement info =
      db_->prepare("SELECT name, \"notnull\", dflt_value IS NULL, pk FROM pragma_table_info('kv')");
  int found = 0;
  std::string required;
  while (info.step()) {
    const std::string column = info.text(0);
    if (column == "key" || column == "kind" || column == "int_value" || column == "text_value") {
      ++found;
    } else if (info.integer(1) && info.integer(2) && !info.integer(3)) {
      required = column;
    }
  }
  if (found != 4) throw damaged("table kv lacks some of the columns key, kind, int_value, text_value");
  if (!required.empty()) throw damaged("table kv has a required column " + required + " that the store does not fill");
  // A trigger may ignore or rewrite what a set stores while the set reports success.
  const std::vector<std::string> triggers = db_->column(
      "SELECT CAST(name AS TEXT) FROM sqlite_master WHERE type = 'trigger' AND CAST(tbl_name AS TEXT) = 'kv' COLLATE NOCASE");
  if (!triggers.empty()) throw damaged("table kv has a trigger (" + triggers[0] + ") that may change what is stored");
  if (version_ != std::to_string(kSchemaVersion)) {
    log("store: " + file_.string() + " has schema version " + version_ + "; reading its kv table as version " +
        std::to_string(kSchemaVersion));
  }
}

void SqliteStore::setUpJournal() {
  readOnly_ = options_.readOnly || sqlite3_db_readonly(db_->get(), "main") == 1;
  if (readOnly_) {
    if (!haveTable_) throw sqlite::Error(SQLITE_READONLY, "it is read-only and holds no store table");
    log("store: " + file_.string() + " is read-only; changes will not be saved");
  } else {
    try {
      db_->useBoundedWal();
    } catch (const sqlite::Error& e) {
      if (e.damage()) throw;
      throw sqlite::Error(e.code(), "cannot switch to WAL mode: " + sqlite::describe(e.code()));
    }
  }
  if (options_.maxPageCount > 0) {
    db_->exec("PRAGMA max_page_count = " + std::to_string(options_.maxPageCount));
  }
}

void SqliteStore::createTable() {
  try {
    sqlite::Transaction t(*db_);
    db_->exec(
        "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
        "int_value INTEGER, text_value TEXT)");
    if (version_ == "0") db_->exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
    t.commit();
  } catch (const sqlite::Error& e) {
    if (e.damage()) throw;
    throw sqlite::Error(e.code(), "cannot create the store table: " + sqlite::describe(e.code()));
  }
  haveTable_ = true;
}

void SqliteStore::prepareStatements() {
  try {
    select_ = db_->prepare("SELECT kind, int_value, text_value FROM kv WHERE key = ?1", true);
    upsert_ = db_->prepare(
        "INSERT INTO kv(key, kind, int_value, text_value) VALUES(?1, ?2, ?3, ?4) "
        "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, int_value = excluded.int_value, "
        "text_value = excluded.text_value",
        true);
  } catch (const sqlite::Error& e) {
    if (e.damage()) throw;
    // The columns are there, so a statement that still does not compile (no unique key, say)
    // means the table is not ours to use.
    throw damaged(std::string("table kv is unusable: ") + e.what());
  }
}

namespace {

constexpr std::string_view kHistoryColumns =
    "id, when_utc_ms, machine, bet, draws, stop1, stop2, stop3, win, doubled, multiplier, balance_after, wheel, box_game";
constexpr std::string_view kTotalsColumns =
    "machine, spins, bet, won, largest_win, wheels, wheel_prizes, box_games, ms_played";

std::string drawsText(const std::vector<std::int32_t>& draws) {
  std::string out;
  for (const std::int32_t d : draws) {
    if (!out.empty()) out += ',';
    out += std::to_string(d);
  }
  return out;
}

// A stored list that does not read back whole gives no draws: a replay then reports the row.
std::vector<std::int32_t> drawsOf(const std::string& text) {
  std::vector<std::int32_t> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t comma = std::min(text.find(',', pos), text.size());
    std::int32_t value = 0;
    const char* first = text.data() + pos;
    const char* last = text.data() + comma;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last) return {};
    out.push_back(value);
    pos = comma + 1;
    if (comma + 1 == text.size()) return {};  // a trailing comma
  }
  return out;
}

SpinRecord spinOf(const sqlite::Statement& row) {
  SpinRecord r;
  r.id = row.integer(0);
  r.whenUtcMs = row.integer(1);
  r.machine = static_cast<int>(row.integer(2));
  r.bet = static_cast<std::int32_t>(row.integer(3));
  r.draws = drawsOf(row.text(4));
  for (int i = 0; i < 3; ++i) r.stops[static_cast<std::size_t>(i)] = static_cast<int>(row.integer(5 + i));
  r.win = static_cast<std::int32_t>(row.integer(8));
  r.doubled = row.integer(9) != 0;
  r.multiplier = static_cast<std::int32_t>(row.integer(10));
  r.balanceAfter = static_cast<std::int32_t>(row.integer(11));
  r.wheel = row.integer(12) != 0;
  r.boxGame = row.integer(13) != 0;
  return r;
}

}  // namespace

void SqliteStore::setUpHistory() {
  if (readOnly_ || immutable_) return;  // read as it stands: reads find the tables or none
  struct Table {
    const char* name;
    std::initializer_list<std::string_view> columns;
    const char* create;
  };
  const Table tables[] = {
      {"spin_history",
       {"id", "when_utc_ms", "machine", "bet", "draws", "stop1", "stop2", "stop3", "win", "doubled", "multiplier",
        "balance_after", "wheel", "box_game"},
       "CREATE TABLE IF NOT EXISTS spin_history(id INTEGER PRIMARY KEY, when_utc_ms INTEGER NOT NULL, "
       "machine INTEGER NOT NULL, bet INTEGER NOT NULL, draws TEXT NOT NULL, stop1 INTEGER NOT NULL, "
       "stop2 INTEGER NOT NULL, stop3 INTEGER NOT NULL, win INTEGER NOT NULL, doubled INTEGER NOT NULL, "
       "multiplier INTEGER NOT NULL, balance_after INTEGER NOT NULL, wheel INTEGER NOT NULL, box_game INTEGER NOT NULL)"},
      {"play_totals",
       {"machine", "spins", "bet", "won", "largest_win", "wheels", "wheel_prizes", "box_games", "ms_played"},
       "CREATE TABLE IF NOT EXISTS play_totals(machine INTEGER PRIMARY KEY, spins INTEGER NOT NULL DEFAULT 0, "
       "bet INTEGER NOT NULL DEFAULT 0, won INTEGER NOT NULL DEFAULT 0, largest_win INTEGER NOT NULL DEFAULT 0, "
       "wheels INTEGER NOT NULL DEFAULT 0, wheel_prizes INTEGER NOT NULL DEFAULT 0, "
       "box_games INTEGER NOT NULL DEFAULT 0, ms_played INTEGER NOT NULL DEFAULT 0)"},
  };
  try {
    for (const Table& t : tables) {
      if (sqlite::tableState(*db_, t.name, t.columns) == sqlite::TableState::odd) {
        const std::string aside = sqlite::moveAside(*db_, t.name, sqlite::utcStamp());
        log("store: table " + std::string(t.name) + " in " + file_.string() + " is not ours; moved it aside to " + aside);
      }
      db_->exec(t.create);
    }
    insertSpin_ = db_->prepare(
        "INSERT INTO spin_history(when_utc_ms, machine, bet, draws, stop1, stop2, stop3, win, doubled, multiplier, "
        "balance_after, wheel, box_game) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)",
        true);
    pruneSpins_ = db_->prepare("DELETE FROM spin_history WHERE id <= ?1", true);
    addTotals_ = db_->prepare(
        "INSERT INTO play_totals(machine, spins, bet, won, largest_win, wheels, wheel_prizes, box_games, ms_played) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) ON CONFLICT(machine) DO UPDATE SET spins = spins + excluded.spins, "
        "bet = bet + excluded.bet, won = won + excluded.won, largest_win = max(largest_win, excluded.largest_win), "
        "wheels = wheels + excluded.wheels, wheel_prizes = wheel_prizes + excluded.wheel_prizes, "
        "box_games = box_games + excluded.box_games, ms_played = ms_played + excluded.ms_played",
        true);
  } catch (const sqlite::Error& e) {
    if (e.damage()) throw;
    throw sqlite::Error(e.code(), "cannot set up the spin history: " + sqlite::describe(e.code()));
  }
}

void SqliteStore::rememberFile() {
  struct stat st{};
  identityKnown_ = !immutable_ && ::stat(file_.c_str(), &st) == 0;
  device_ = st.st_dev;
  inode_ = st.st_ino;
}

void SqliteStore::closeConnection() {
  select_ = {};
  upsert_ = {};
  insertSpin_ = {};
  pruneSpins_ = {};
  addTotals_ = {};
  db_.reset();
}

// --- moving a damaged store aside ----------------------------------------------------------------

fs::path SqliteStore::freeAsideName() const {
  const std::string base = file_.native() + ".damaged-" + sqlite::utcStamp();
  fs::path aside = base;
  // Never overwrite an earlier aside file, nor its companions.
  auto taken = [](const fs::path& p) {
    if (present(p)) return true;
    for (const char* suffix : kCompanions)
      if (present(withSuffix(p, suffix))) return true;
    return false;
  };
  for (int n = 2; taken(aside); ++n) aside = base + "-" + std::to_string(n);
  return aside;
}

fs::path SqliteStore::moveAside() {
  const fs::path aside = freeAsideName();
  auto step = [this](const std::string& name) {
    if (options_.onMoveAsideStep) options_.onMoveAsideStep(name);
  };
  auto fail = [this](const fs::path& from, const fs::path& to, int err) {
    throw std::runtime_error(what() + " is damaged and " + from.string() + " cannot be moved aside to " +
                             to.string() + ": " + std::generic_category().message(err));
  };
  // The log files first, as second names: until the database itself is renamed, everything
  // still stands at the old names too, so a kill at any moment loses no file.
  std::vector<fs::path> linked;
  for (const char* suffix : kCompanions) {
    const fs::path from = withSuffix(file_, suffix);
    if (!present(from)) continue;
    const fs::path to = withSuffix(aside, suffix);
    if (::link(from.c_str(), to.c_str()) == 0) {
      linked.push_back(from);
    } else if (::rename(from.c_str(), to.c_str()) != 0) {  // a file system without hard links
      fail(from, to, errno);
    }
    step(std::string("linked ") + suffix);
  }
  if (::rename(file_.c_str(), aside.c_str()) != 0) fail(file_, aside, errno);
  step("renamed");
  // A stale -wal left beside the fresh file would be replayed into it, so the old names go.
  for (const fs::path& from : linked) {
    if (::unlink(from.c_str()) != 0 && errno != ENOENT) fail(from, withSuffix(aside, from.native().substr(file_.native().size())), errno);
    step("unlinked " + from.native().substr(file_.native().size()));
  }
  return aside;
}

void SqliteStore::moveOrphanedLogs() {
  // Log files beside a missing database belong to a store whose move aside was cut short (or
  // that was removed by hand): a fresh store would replay them as its own.
  if (present(file_)) return;
  bool any = false;
  for (const char* suffix : kCompanions) any = any || present(withSuffix(file_, suffix));
  if (!any) return;
  const fs::path aside = freeAsideName();
  for (const char* suffix : kCompanions) {
    const fs::path from = withSuffix(file_, suffix);
    if (!present(from)) continue;
    const fs::path to = withSuffix(aside, suffix);
    if (::rename(from.c_str(), to.c_str()) != 0) {
      throw std::runtime_error("cannot open " + what() + ": its log file " + from.string() +
                               " has no database beside it and cannot be moved aside to " + to.string() + ": " +
                               std::generic_category().message(errno));
    }
  }
  log("store: " + file_.string() + " is missing but its log files were there; moved them aside to " + aside.string() +
      "-*");
}

// --- reads ---------------------------------------------------------------------------------------

bool SqliteStore::readRow(std::string_view key, Row& row) {
  try {
    select_.bind(1, key);
    if (select_.step()) {
      row.exists = true;
      row.kindType = select_.type(0);
      row.kind = select_.integer(0);
      row.intType = select_.type(1);
      row.intValue = select_.integer(1);
      row.textType = select_.type(2);
      if (row.textType == SQLITE_TEXT) row.text = select_.text(2);
    }
    select_.reset();
    return true;
  } catch (const sqlite::Error& e) {
    select_.reset();
    log("store: cannot read " + shown(key) + ": " + sqlite::describe(e.code()));
    return false;
  }
}

std::int32_t SqliteStore::getInt(std::string_view key, std::int32_t def) {
  Row row;
  if (!readRow(key, row) || !row.exists) return def;
  const std::string fallback = "; reading it as an integer gives the default " + std::to_string(def);
  if (row.kindType != SQLITE_INTEGER || row.kind != kKindInt) {
    log("store: " + shown(key) + " holds " + kindName(row.kindType == SQLITE_INTEGER ? row.kind : 0) + fallback);
    return def;
  }
  if (row.intType != SQLITE_INTEGER) {
    log("store: " + shown(key) + " holds no integer value" + fallback);
    return def;
  }
  if (row.intValue < std::numeric_limits<std::int32_t>::min() ||
      row.intValue > std::numeric_limits<std::int32_t>::max()) {
    log("store: " + shown(key) + " holds " + std::to_string(row.intValue) + ", outside 32 bits" + fallback);
    return def;
  }
  return static_cast<std::int32_t>(row.intValue);
}

std::string SqliteStore::getText(std::string_view key, std::string_view def) {
  Row row;
  if (!readRow(key, row) || !row.exists) return std::string(def);
  const std::string fallback = "; reading it as a text gives the default " + shown(def);
  if (row.kindType != SQLITE_INTEGER || row.kind != kKindText) {
    log("store: " + shown(key) + " holds " + kindName(row.kindType == SQLITE_INTEGER ? row.kind : 0) + fallback);
    return std::string(def);
  }
  if (row.textType != SQLITE_TEXT) {
    log("store: " + shown(key) + " holds no text value" + fallback);
    return std::string(def);
  }
  return row.text;
}

// --- writes --------------------------------------------------------------------------------------

bool SqliteStore::setInt(std::string_view key, std::int32_t value) {
  return update([&](KeyValueStore& view) { view.setInt(key, value); });
}

bool SqliteStore::setText(std::string_view key, std::string_view value) {
  return update([&](KeyValueStore& view) { view.setText(key, value); });
}

void SqliteStore::upsert(std::string_view key, const std::int32_t* intValue, const std::string_view* textValue) {
  const int kind = intValue ? kKindInt : kKindText;
  Row old;
  if (readRow(key, old) && old.exists && !(old.kindType == SQLITE_INTEGER && old.kind == kind)) {
    log("store: " + shown(key) + " held " + kindName(old.kindType == SQLITE_INTEGER ? old.kind : 0) +
        " and now holds " + kindName(kind));
  }
  upsert_.bind(1, key).bind(2, std::int64_t{kind});
  if (intValue) {
    upsert_.bind(3, std::int64_t{*intValue}).bindNull(4);
  } else {
    upsert_.bindNull(3).bind(4, *textValue);
  }
  upsert_.runOnce();
}

std::int64_t SqliteStore::insertSpin(const SpinRecord& spin) {
  if (!haveHistory()) throw sqlite::Error(SQLITE_READONLY, "the spin history cannot be written");
  insertSpin_.bind(1, spin.whenUtcMs).bind(2, std::int64_t{spin.machine}).bind(3, std::int64_t{spin.bet});
  insertSpin_.bind(4, drawsText(spin.draws));
  for (int i = 0; i < 3; ++i) insertSpin_.bind(5 + i, std::int64_t{spin.stops[static_cast<std::size_t>(i)]});
  insertSpin_.bind(8, std::int64_t{spin.win}).bind(9, std::int64_t{spin.doubled ? 1 : 0});
  insertSpin_.bind(10, std::int64_t{spin.multiplier}).bind(11, std::int64_t{spin.balanceAfter});
  insertSpin_.bind(12, std::int64_t{spin.wheel ? 1 : 0}).bind(13, std::int64_t{spin.boxGame ? 1 : 0});
  insertSpin_.runOnce();
  const std::int64_t id = sqlite3_last_insert_rowid(db_->get());
  // The newest rows stay; what leaves was counted in the totals when it came.
  pruneSpins_.bind(1, id - kSpinHistoryLimit);
  pruneSpins_.runOnce();
  addTotals(totalsOf(spin));
  return id;
}

void SqliteStore::addTotals(const PlayTotals& more) {
  if (!haveHistory()) throw sqlite::Error(SQLITE_READONLY, "the totals of play cannot be written");
  addTotals_.bind(1, std::int64_t{more.machine}).bind(2, more.spins).bind(3, more.bet).bind(4, more.won);
  addTotals_.bind(5, more.largestWin).bind(6, more.wheels).bind(7, more.wheelPrizes).bind(8, more.boxGames);
  addTotals_.bind(9, more.msPlayed);
  addTotals_.runOnce();
}

bool SqliteStore::haveHistory() { return static_cast<bool>(insertSpin_.ready()); }

bool SqliteStore::appendSpin(const SpinRecord& spin) {
  return update([&](KeyValueStore& view) { view.appendSpin(spin); });
}

bool SqliteStore::addToTotals(const PlayTotals& more) {
  return update([&](KeyValueStore& view) { view.addToTotals(more); });
}

std::vector<SpinRecord> SqliteStore::spins(const SpinQuery& query) {
  std::vector<SpinRecord> out;
  try {
    // The newest `last` that match, read back oldest first.
    sqlite::Statement select = db_->prepare(
        "SELECT * FROM (SELECT " + std::string(kHistoryColumns) +
        " FROM spin_history WHERE (?1 IS NULL OR machine = ?1) AND (?2 IS NULL OR id = ?2) ORDER BY id DESC LIMIT ?3) "
        "ORDER BY id");
    if (query.machine) select.bind(1, std::int64_t{*query.machine});
    if (query.id) select.bind(2, *query.id);
    select.bind(3, std::max<std::int64_t>(query.last, 0));
    while (select.step()) out.push_back(spinOf(select));
  } catch (const sqlite::Error& e) {
    // An older file has no history yet: nothing to read.
    if (sqlite::tableState(*db_, "spin_history", {}) != sqlite::TableState::absent) {
      log("store: cannot read the spin history of " + file_.string() + ": " + sqlite::describe(e.code()));
    }
  }
  return out;
}

std::vector<PlayTotals> SqliteStore::totals() {
  std::vector<PlayTotals> out;
  try {
    sqlite::Statement select = db_->prepare("SELECT " + std::string(kTotalsColumns) + " FROM play_totals ORDER BY machine");
    while (select.step()) {
      PlayTotals t;
      t.machine = static_cast<int>(select.integer(0));
      t.spins = select.integer(1);
      t.bet = select.integer(2);
      t.won = select.integer(3);
      t.largestWin = select.integer(4);
      t.wheels = select.integer(5);
      t.wheelPrizes = select.integer(6);
      t.boxGames = select.integer(7);
      t.msPlayed = select.integer(8);
      out.push_back(t);
    }
  } catch (const sqlite::Error& e) {
    if (sqlite::tableState(*db_, "play_totals", {}) != sqlite::TableState::absent) {
      log("store: cannot read the totals of play of " + file_.string() + ": " + sqlite::describe(e.code()));
    }
  }
  return out;
}

void SqliteStore::checkFileIsOurs() const {
  if (!identityKnown_) return;
  struct stat st{};
  if (::stat(file_.c_str(), &st) != 0) {
    throw FileGone{"its file is gone from " + file_.parent_path().string() +
                   " (was the profile's folder removed?); nothing more can be saved there"};
  }
  if (st.st_dev != device_ || st.st_ino != inode_) {
    throw FileGone{"another file now stands at " + file_.string() + "; nothing more can be saved to the one in use"};
  }
}

void SqliteStore::commitChange(const Change& change, std::string& described) {
  sqlite::Transaction t(*db_);
  Batch batch(*this, true);
  change(batch);
  described = batch.describe();
  if (batch.empty()) return;  // nothing to store: the transaction rolls back
  traceSet("setting", described);
  // Written into a file that was removed, a commit would report success and keep nothing.
  checkFileIsOurs();
  t.commit();
}

std::string SqliteStore::describeChange(const Change& change) {
  Batch dry(*this, false);
  change(dry);
  return dry.describe();
}

bool SqliteStore::update(const Change& change) {
  std::string described;
  for (int attempt = 0;; ++attempt) {
    try {
      commitChange(change, described);
      lastFailure_.clear();
      if (described.empty()) return true;  // nothing was written
      if (options_.afterCommit) options_.afterCommit();
      traceSet("stored", described);
      return true;
    } catch (const FileGone& gone) {
      return failed(described.empty() ? describeChange(change) : described, gone.words);
    } catch (const sqlite::Error& e) {
      if (e.full() && attempt == 0 && !readOnly_) {
        // A full disk: emptying the log may free what the change needs; then once more.
        try {
          db_->checkpoint();
          continue;
        } catch (const sqlite::Error&) {
        }
      }
      return failed(described.empty() ? describeChange(change) : described, sqlite::describe(e.code()));
    }
  }
}

bool SqliteStore::failed(const std::string& described, const std::string& words) {
  log("store: could not save " + described + " to " + file_.string() + ": " + words + "; the stored value is unchanged");
  traceSet("failed", described);
  lastFailure_ = words;
  return false;
}

bool SqliteStore::integrityOk() {
  try {
    const std::vector<std::string> rows = db_->column("PRAGMA integrity_check");
    if (rows.size() == 1 && rows[0] == "ok") return true;
    log("store: integrity check of " + file_.string() + " failed: " + (rows.empty() ? "no result" : rows[0]));
  } catch (const sqlite::Error& e) {
    log("store: integrity check of " + file_.string() + " cannot run: " + sqlite::describe(e.code()));
  }
  return false;
}

}  // namespace velmora
