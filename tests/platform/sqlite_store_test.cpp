// The disk store: durability, the file's layout, hand-edited values, damaged files and write faults.
#include "platform/sqlite_store.h"

#include "fault_vfs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::FaultVfs;

// Binary mode keeps each byte as it is, so two reads can be compared for equality. A file that
// cannot be opened reads as an empty string, not as an error.
std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held, and closing the stream on return flushes it before a store opens
// the path. Writing "" leaves a file of zero length, not a missing one.
void writeBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A plain connection of its own, as another process or a hand edit would have.
class RawDb {
 public:
  explicit RawDb(const fs::path& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
  }
  ~RawDb() { sqlite3_close(db_); }
  // Runs one or more statements separated by semicolons and throws with the SQL in the message, so
  // a broken setup step stops the test instead of passing unseen.
  void exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      // The message is copied first because its buffer belongs to SQLite and is gone after
      // sqlite3_free.
      const std::string msg = err ? err : "?";
      sqlite3_free(err);
      throw std::runtime_error(sql + ": " + msg);
    }
  }
  std::vector<std::string> column(const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const auto* t = sqlite3_column_text(stmt, 0);
      // An SQL NULL arrives as a null pointer, which a std::string cannot be built from, so it
      // becomes the word NULL. The bytes are copied here because the next step invalidates the
      // pointer.
      rows.emplace_back(t ? reinterpret_cast<const char*>(t) : "NULL");
    }
    sqlite3_finalize(stmt);
    return rows;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Matches a part of a line, so tests can require a key or a path without fixing the whole wording
// of the log.
bool contains(const std::vector<std::string>& lines, const std::string& part) {
  for (const auto& l : lines) {
    if (l.find(part) != std::string::npos) return true;
  }
  return false;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

class SqliteStoreTest : public ::testing::Test {
 protected:
  // mkdtemp writes the chosen name over the six X's in place, so the pattern must be a writable
  // string and is the real path afterwards. A directory per test keeps stores and moved files of
  // different tests apart.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "velmora-sqlite-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    file_ = dir_ / "profile.sqlite3";
  }
  // Some tests take write permission from the directory and may skip or fail before giving it
  // back; without adding it again the files inside could not be deleted. The error_code forms also
  // accept a directory the test has already removed.
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  // The log callback holds this fixture, so a store must be gone before the fixture is. Lines pile
  // up over several opens; a test that counts them clears lines_ just before the step it measures.
  std::unique_ptr<SqliteStore> open(SqliteStoreOptions options = {}) {
    return SqliteStore::open(file_, [this](const std::string& line) { lines_.push_back(line); }, options);
  }

  // The database files that damaged stores were moved to (their -wal and -shm not counted).
  std::vector<fs::path> asideFiles() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("profile.sqlite3.damaged-") && !name.ends_with("-wal") && !name.ends_with("-shm")) {
        found.push_back(entry.path());
      }
    }
    // Directory order is unspecified, so sorting gives callers a stable order by name.
    std::sort(found.begin(), found.end());
    return found;
  }

  fs::path dir_;
  fs::path file_;
  std::vector<std::string> lines_;
};

// The inner scope closes the first store, so the second one has to read from disk. The key set
// twice must hold its last value, 50012, and an ordinary reopen must move nothing aside.
TEST_F(SqliteStoreTest, ValuesSurviveClosingAndReopening) {
  {
    auto store = open();
    ASSERT_TRUE(store->setInt("balance", 49997));
    ASSERT_TRUE(store->setText("soundStatus", "off"));
    ASSERT_TRUE(store->setInt("balance", 50012));
  }
  auto store = open();
  EXPECT_EQ(store->getInt("balance"), 50012);
  EXPECT_EQ(store->getText("soundStatus"), "off");
  EXPECT_TRUE(store->integrityOk());
  EXPECT_TRUE(asideFiles().empty());
}

TEST_F(SqliteStoreTest, ValuesSurviveAProcessKilledRightAfterTheSet) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child gets an empty log function, since lines pushed into its copy of the fixture would
    // never reach the parent.
    auto store = SqliteStore::open(file_, {});
    const bool ok = store->setInt("balance", 777) && store->setText("bonusOldTime", "638400000000000000");
    // _exit skips destructors and exit handlers, so the child neither closes the store nor runs
    // the test program's own ending. Code 1 means a set failed, code 2 that the signal did not end
    // the process.
    if (!ok) _exit(1);
    raise(SIGKILL);  // no destructor, no close, no checkpoint
    _exit(2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
  // The last clean close normally removes the log, so its presence shows that the values were not
  // folded into the main file before the kill and that the next open has to recover them.
  ASSERT_TRUE(fs::exists(fs::path(file_.native() + "-wal"))) << "the sets live in the write-ahead log";

  auto store = open();
  EXPECT_EQ(store->getInt("balance"), 777);
  EXPECT_EQ(store->getText("bonusOldTime"), "638400000000000000");
  EXPECT_TRUE(store->integrityOk());
}

// Tools and later versions read the file directly, so its layout is part of the contract.
TEST_F(SqliteStoreTest, TheFileIsAWalDatabaseWithOneVersionedKvTable) {
  auto store = open();
  ASSERT_TRUE(store->setInt("balance", 3));
  ASSERT_TRUE(store->setText("soundStatus", "on"));
  RawDb raw(file_);
  // The journal mode is kept in the file itself, so this separate connection sees the mode the
  // store chose, not a setting of its own.
  EXPECT_EQ(raw.column("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
  EXPECT_EQ(raw.column("PRAGMA user_version"), std::vector<std::string>{"1"});
  // The order of the columns counts as well as their names: the hand edits below insert rows by
  // position.
  EXPECT_EQ(raw.column("SELECT name FROM pragma_table_info('kv') ORDER BY cid"),
            (std::vector<std::string>{"key", "kind", "int_value", "text_value"}));
  // Joining with NULL would make the whole text NULL, hence the coalesce calls. The integer 3
  // reads as "balance:1:3:NULL": kind 1 fills int_value and leaves text_value empty, and kind 2
  // does the reverse.
  EXPECT_EQ(raw.column("SELECT key || ':' || kind || ':' || coalesce(int_value, 'NULL') || ':' || "
                       "coalesce(text_value, 'NULL') FROM kv ORDER BY key"),
            (std::vector<std::string>{"balance:1:3:NULL", "soundStatus:2:NULL:on"}));
}

// One row that the store itself would not write, and which getter meets it. The rows share one
// key, so each case replaces what the case before left.
struct HandEdit {
  const char* name;
  const char* row;  // VALUES of (key, kind, int_value, text_value), key 'k'
  bool readAsInt;
};

TEST_F(SqliteStoreTest, HandEditedValuesThatDoNotFitReadAsTheDefaultAndAreLogged) {
  // SQLite column types convert where they can but do not refuse other types, so text or a blob
  // can sit in any of these columns. The first two integers lie one step outside the 32-bit range,
  // 2147483647 + 1 and -2147483648 - 1, where a plain narrowing would wrap to a believable number.
  const std::vector<HandEdit> cases = {
      {"integer above 32 bits", "('k', 1, 2147483648, NULL)", true},
      {"integer below 32 bits", "('k', 1, -2147483649, NULL)", true},
      {"huge integer", "('k', 1, 9223372036854775807, NULL)", true},
      {"real in the integer column", "('k', 1, 1.5, NULL)", true},
      {"text in the integer column", "('k', 1, 'abc', NULL)", true},
      {"no integer value", "('k', 1, NULL, NULL)", true},
      {"unknown kind read as integer", "('k', 7, 5, 'x')", true},
      {"unknown kind read as text", "('k', 7, 5, 'x')", false},
      {"no text value", "('k', 2, NULL, NULL)", false},
      {"blob in the text column", "('k', 2, NULL, x'00ff')", false},
  };
  open();  // creates the table
  for (const HandEdit& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary connection closes at the end of the statement, before the store opens. The
    // REPLACE works because key is unique; otherwise the rows of earlier cases would stay.
    RawDb(file_).exec(std::string("INSERT OR REPLACE INTO kv VALUES ") + c.row);
    auto store = open();
    // Cleared after the open, so the single line expected below can only come from the read.
    lines_.clear();
    if (c.readAsInt) {
      // 41 appears in none of the rows, so getting it back proves that the default was used and
      // not a converted value.
      EXPECT_EQ(store->getInt("k", 41), 41);
    } else {
      EXPECT_EQ(store->getText("k", "dflt"), "dflt");
    }
    EXPECT_EQ(lines_.size(), 1u) << joined(lines_);
    EXPECT_TRUE(contains(lines_, "\"k\"")) << joined(lines_);
    // The game's next write of its own kind repairs the key.
    ASSERT_TRUE(store->setInt("k", 9));
    EXPECT_EQ(store->getInt("k"), 9);
  }
}

// A way to put an unusable file at a path where nothing exists yet.
struct DamagedFile {
  const char* name;
  std::function<void(const fs::path&)> make;
};

// A store with enough rows to span several pages, closed cleanly (so the log is folded in).
void makeFullStore(const fs::path& file) {
  auto store = SqliteStore::open(file, {});
  // 400 texts of 200 characters are 80,000 bytes of values, so the file reaches well beyond the
  // range that the overwrite case damages.
  for (int i = 0; i < 400; ++i) store->setText("key" + std::to_string(i), std::string(200, 'a' + i % 26));
}

// The cases fall in three groups: bytes that are no database, a database with broken pages, and
// sound databases whose kv cannot serve as the store's table. All must end alike, with one file
// aside and an empty store that works.
TEST_F(SqliteStoreTest, ADamagedFileIsMovedAsideWithItsBytesAndAFreshStoreStarts) {
  const std::vector<DamagedFile> cases = {
      {"garbage bytes",
       [](const fs::path& f) {
         std::string junk;
         // A fixed formula gives the same junk in each run: 7, 138, 13 and so on. It does not
         // begin with SQLite's header text.
         for (int i = 0; i < 5000; ++i) junk += static_cast<char>((i * 131 + 7) % 256);
         writeBytes(f, junk);
       }},
      {"a text file", [](const fs::path& f) { writeBytes(f, "balance=50000\nsoundStatus=on\n"); }},
      {"a database cut in half",
       [](const fs::path& f) {
         makeFullStore(f);
         // The first page survives the cut, so the file still looks like a database by its header
         // while half its pages are missing.
         fs::resize_file(f, fs::file_size(f) / 2);
       }},
      {"a database with a page overwritten",
       [](const fs::path& f) {
         makeFullStore(f);
         std::string bytes = readBytes(f);
         // Fills bytes 12288 to 16383, the fourth page when pages have 4096 bytes. The header and
         // first page stay intact, so a look at the start of the file alone would not find the
         // damage.
         for (std::size_t i = 4096 * 3; i < 4096 * 4 && i < bytes.size(); ++i) bytes[i] = '\xAB';
         writeBytes(f, bytes);
       }},
      {"a kv table of other columns",
       [](const fs::path& f) { RawDb(f).exec("CREATE TABLE kv(name TEXT, value BLOB); INSERT INTO kv VALUES('a', 1)"); }},
      {"a kv table without a unique key",
       [](const fs::path& f) {
         // The columns match, but without a unique key two rows could hold the same key, and
         // replacing a value by its key would have nothing to conflict with.
         RawDb(f).exec("CREATE TABLE kv(key TEXT, kind INTEGER, int_value INTEGER, text_value TEXT)");
       }},
      {"a kv table with a required column of its own",
       [](const fs::path& f) {
         // An insert that names just the four known columns would fail here, since owner has no
         // default and may not be NULL. Reading would work, so the trouble would show only at a
         // set.
         RawDb(f).exec(
             "CREATE TABLE kv(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, int_value INTEGER, text_value TEXT, "
             "owner TEXT NOT NULL)");
       }},
      {"a view named kv",
       [](const fs::path& f) {
         // A select from this view looks right in every column, yet a view without triggers takes
         // no inserts.
         RawDb(f).exec("CREATE VIEW kv AS SELECT 'a' AS key, 1 AS kind, 2 AS int_value, NULL AS text_value");
       }},
  };
  for (const DamagedFile& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new directory by running the fixture's own steps again; otherwise files
    // moved aside by earlier cases would be counted too. The framework's final TearDown removes
    // the last one.
    TearDown();
    SetUp();
    lines_.clear();
    c.make(file_);
    // Taken before the open, because afterwards this path holds the fresh store.
    const std::string before = readBytes(file_);

    auto store = open();
    const auto aside = asideFiles();
    ASSERT_EQ(aside.size(), 1u) << joined(lines_);
    // Comparing inside EXPECT_TRUE keeps a failure from printing thousands of binary bytes.
    EXPECT_TRUE(readBytes(aside[0]) == before) << "the damaged file is kept as it was";
    EXPECT_TRUE(contains(lines_, file_.string()) && contains(lines_, aside[0].string())) << joined(lines_);

    EXPECT_EQ(store->getInt("balance", -1), -1);
    ASSERT_TRUE(store->setInt("balance", 50000));
    // The first store must be closed before the second open, so that the reopened file is the
    // finished one. The count of files aside staying at one shows that the store accepts what it
    // has just created.
    store.reset();
    store = open();
    EXPECT_EQ(store->getInt("balance"), 50000);
    EXPECT_EQ(asideFiles().size(), 1u) << "the fresh store is not damaged";
  }
}

TEST_F(SqliteStoreTest, TheLogFilesOfADamagedStoreMoveAsideWithIt) {
  writeBytes(file_, std::string(8192, '\x5A'));
  writeBytes(fs::path(file_.native() + "-wal"), "stale log");
  writeBytes(fs::path(file_.native() + "-shm"), "stale index");
  auto store = open();
  const auto aside = asideFiles();
  ASSERT_EQ(aside.size(), 1u);
  // SQLite finds a log by the database's name, so one left in place would end up beside the fresh
  // store. It has to travel under the new name, where it still belongs to the damaged file.
  EXPECT_EQ(readBytes(fs::path(aside[0].native() + "-wal")), "stale log");
  // The -shm is only an index that SQLite rebuilds, so its bytes need not survive.
  EXPECT_TRUE(fs::exists(fs::path(aside[0].native() + "-shm")));
  ASSERT_TRUE(store->setInt("levelNumber", 1));
  EXPECT_EQ(store->getInt("levelNumber"), 1);
}

TEST_F(SqliteStoreTest, ASecondDamagedFileDoesNotOverwriteTheFirstAside) {
  for (const char* junk : {"first junk file", "second junk file"}) {
    // Each file is 4096 copies of its first letter and then the phrase, so neither is a database
    // and the two can be told apart by their ending.
    writeBytes(file_, std::string(4096, junk[0]) + junk);
    auto store = open();
  }
  const auto aside = asideFiles();
  ASSERT_EQ(aside.size(), 2u);
  std::vector<std::string> contents = {readBytes(aside[0]), readBytes(aside[1])};
  // The names need not sort in the order the files were moved, so the contents are sorted instead:
  // the one starting with 'f' comes before the one starting with 's'.
  std::sort(contents.begin(), contents.end());
  EXPECT_TRUE(contents[0].ends_with("first junk file"));
  EXPECT_TRUE(contents[1].ends_with("second junk file"));
}

TEST_F(SqliteStoreTest, AnEmptyFileIsAFreshStore) {
  // SQLite takes a file of zero bytes for a new database, so this must not be treated as damage
  // although there is no header.
  writeBytes(file_, "");
  auto store = open();
  EXPECT_TRUE(asideFiles().empty());
  EXPECT_TRUE(store->setInt("balance", 1));
  EXPECT_EQ(store->getInt("balance"), 1);
}

TEST_F(SqliteStoreTest, OtherTablesAreKeptAndTheStoreTableIsAdded) {
  // A sound database without a kv table is not damage, unlike one with a kv of the wrong shape:
  // the table is added and the rest is left alone.
  RawDb(file_).exec("CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('keep me')");
  {
    auto store = open();
    EXPECT_TRUE(asideFiles().empty()) << joined(lines_);
    ASSERT_TRUE(store->setText("soundStatus", "off"));
  }
  RawDb raw(file_);
  EXPECT_EQ(raw.column("SELECT text FROM notes"), std::vector<std::string>{"keep me"});
  EXPECT_EQ(raw.column("SELECT text_value FROM kv"), std::vector<std::string>{"off"});
}

TEST_F(SqliteStoreTest, AMissingDirectoryIsAClearError) {
  // Two levels are missing, and the open must create neither. The error has to carry the full path
  // so that the reader knows which place was meant.
  file_ = dir_ / "no" / "such" / "profile.sqlite3";
  try {
    open();
    FAIL() << "opened a store in a missing directory";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(file_.string()), std::string::npos) << e.what();
  }
}

TEST_F(SqliteStoreTest, ADirectoryInPlaceOfTheFileIsAClearErrorAndIsNotMoved) {
  fs::create_directory(file_);
  // A directory is not a damaged store, and moving it would carry off whatever it contains, so the
  // open must throw and leave it in place.
  EXPECT_THROW(open(), std::runtime_error);
  EXPECT_TRUE(fs::is_directory(file_));
  EXPECT_TRUE(asideFiles().empty());
}

TEST_F(SqliteStoreTest, ALockHeldByAnotherProcessAtOpenIsAnErrorNotDamage) {
  {
    auto store = open();
    ASSERT_TRUE(store->setInt("balance", 5));
  }
  RawDb other(file_);
  // With a write-ahead log, BEGIN EXCLUSIVE alone still lets others read. The exclusive locking
  // mode shuts them out as well, which is what makes the open itself fail.
  other.exec("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE kv SET int_value = 6");
  try {
    // The short timeout bounds the wait for a lock that will not be released during the test. The
    // file must stay where it is, since it is healthy and in use.
    open({.busyTimeout = 50ms});
    FAIL() << "opened a store that another process holds locked";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("locked"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(asideFiles().empty());
}

// SetUp stores good values and closes the store while nothing is wrong; each test then brings in
// its fault and checks those same values.
class SqliteStoreWriteFault : public SqliteStoreTest {
 protected:
  void SetUp() override {
    SqliteStoreTest::SetUp();
    auto store = open();
    ASSERT_TRUE(store->setInt("balance", 1234));
    ASSERT_TRUE(store->setText("soundStatus", "off"));
  }
  // A failed set returns false, logs one line and leaves the stored value as it was.
  void expectSetsFailAndKeepValues(SqliteStore& store) {
    lines_.clear();
    EXPECT_FALSE(store.setInt("balance", 99));
    EXPECT_FALSE(store.setText("soundStatus", "on"));
    // The other two sets replace existing rows; this key is new, so an insert has to fail too and
    // leave no row.
    EXPECT_FALSE(store.setInt("levelNumber", 2));
    // Counted before the reads below, so the three lines match the three failed sets one to one.
    EXPECT_EQ(lines_.size(), 3u) << joined(lines_);
    EXPECT_TRUE(contains(lines_, "\"balance\"")) << joined(lines_);
    EXPECT_EQ(store.getInt("balance"), 1234);
    EXPECT_EQ(store.getText("soundStatus"), "off");
    EXPECT_EQ(store.getInt("levelNumber", -1), -1);
  }
  // Opens with default options, so callers first close their store and give back any permissions
  // they took.
  void expectReopenedValuesIntact() {
    auto store = open();
    EXPECT_EQ(store->getInt("balance"), 1234);
    EXPECT_EQ(store->getText("soundStatus"), "off");
    EXPECT_TRUE(store->integrityOk());
  }
  // chmod does not stop root (or a process with CAP_DAC_OVERRIDE).
  static bool permissionsBind(const fs::path& readOnlyFile) {
    // The leading :: picks the system call; inside the fixture a plain open would mean the member
    // that opens a store.
    const int fd = ::open(readOnlyFile.c_str(), O_WRONLY);
    if (fd >= 0) ::close(fd);
    return fd < 0;
  }
};

TEST_F(SqliteStoreWriteFault, AStoreOpenedReadOnly) {
  auto store = open({.readOnly = true});
  expectSetsFailAndKeepValues(*store);
  store.reset();
  expectReopenedValuesIntact();
}

TEST_F(SqliteStoreWriteFault, AReadOnlyFile) {
  // Only the database file loses its write bits. The directory stays writable, which separates
  // this case from the ones below.
  fs::permissions(file_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  if (!permissionsBind(file_)) GTEST_SKIP() << "this user writes through read-only permissions (root)";
  auto store = open();
  expectSetsFailAndKeepValues(*store);
  store.reset();
  fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
  expectReopenedValuesIntact();
}

TEST_F(SqliteStoreWriteFault, ADirectoryMadeReadOnlyWhileTheStoreIsOpen) {
  auto store = open();
  // This set makes sure the log files exist before the directory is closed to new ones; creating
  // them later would fail and test something else.
  ASSERT_TRUE(store->setInt("balance", 1234));
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  const fs::path probe = dir_ / "probe";
  // Creating a file needs write permission on the directory, so success here means the permission
  // does not bind this user and the test would prove nothing.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT, 0600);
  if (fd >= 0) {
    ::close(fd);
    ::unlink(probe.c_str());
    GTEST_SKIP() << "this user writes through read-only permissions (root)";
  }
  // The open log files stay writable, so sets still land; nothing is lost either way.
  EXPECT_TRUE(store->setInt("balance", 4321));
  EXPECT_EQ(store->getInt("balance"), 4321);
  // Closed while the directory is still read-only, so the log files cannot be deleted at this
  // point. The next open must find 4321 all the same.
  store.reset();
  fs::permissions(dir_, fs::perms::owner_all);
  auto again = open();
  EXPECT_EQ(again->getInt("balance"), 4321);
}

TEST_F(SqliteStoreWriteFault, AReadOnlyDirectoryAtOpen) {
  // The database file itself stays writable, but no log files can be created beside it, so the
  // store can be read and not set.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  if (access(dir_.c_str(), W_OK) == 0) GTEST_SKIP() << "this user writes through read-only permissions (root)";
  auto store = open();
  expectSetsFailAndKeepValues(*store);
  store.reset();
  fs::permissions(dir_, fs::perms::owner_all);
  expectReopenedValuesIntact();
}

TEST_F(SqliteStoreWriteFault, AFullDisk) {
  std::int64_t pages = 0;
  {
    RawDb raw(file_);
    // The current page count becomes the store's limit, so the file may not grow by a single page.
    // This stands in for a full disk without filling one.
    pages = std::stoll(raw.column("PRAGMA page_count")[0]);
  }
  auto store = open({.maxPageCount = pages});
  lines_.clear();
  // 64 KiB of text would take 16 pages of 4096 bytes, far more than the limit leaves.
  EXPECT_FALSE(store->setText("bonusOldTime", std::string(64 * 1024, '7')));
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_NE(lines_[0].find("full"), std::string::npos) << lines_[0];
  EXPECT_EQ(store->getText("bonusOldTime", "nothing"), "nothing");
  // The same overflow on a key that already has a value: the old text must come back whole, not be
  // lost with the failed replacement.
  EXPECT_FALSE(store->setText("soundStatus", std::string(64 * 1024, 'o')));
  EXPECT_EQ(store->getText("soundStatus"), "off");
  EXPECT_TRUE(store->setInt("balance", 1235)) << "a write that fits still lands";
  EXPECT_EQ(store->getInt("balance"), 1235);
}

TEST_F(SqliteStoreWriteFault, ADatabaseLockedByAnotherConnection) {
  auto store = open({.busyTimeout = 50ms});
  RawDb other(file_);
  // Takes the write lock and changes the row without committing. Readers keep seeing the last
  // commit, so the store must read 1234 below, not 5.
  other.exec("BEGIN EXCLUSIVE; UPDATE kv SET int_value = 5 WHERE key = 'balance'");
  lines_.clear();
  EXPECT_FALSE(store->setInt("balance", 99));
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_NE(lines_[0].find("locked"), std::string::npos) << lines_[0];
  EXPECT_EQ(store->getInt("balance"), 1234) << "reads go on while another writer holds the lock";
  other.exec("ROLLBACK");
  EXPECT_TRUE(store->setInt("balance", 99));
  EXPECT_EQ(store->getInt("balance"), 99);
}

// --- faults the store must see: a refused sync or write, a full disk, a file gone ---------------

class SqliteStoreDeviceFault : public SqliteStoreWriteFault {
 protected:
  // The fault is set on an object shared by all tests, so it is cleared even when an assertion
  // ended the test early; otherwise it would reach the next one.
  void TearDown() override {
    vfs().set(FaultVfs::Fault::none);
    SqliteStoreWriteFault::TearDown();
  }
  static FaultVfs& vfs() { return FaultVfs::get(); }
  std::unique_ptr<SqliteStore> openFaulty() {
    vfs();  // registered before its name is used
    return open({.vfs = FaultVfs::kName});
  }
};

TEST_F(SqliteStoreDeviceFault, ARefusedSyncOrWriteIsAFailedSetThatNamesTheFault) {
  struct Case {
    FaultVfs::Fault fault;
    std::string says;
  };
  const Case cases[] = {
      {FaultVfs::Fault::syncError, "sync failed"},
      {FaultVfs::Fault::writeError, "the disk reported an error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    auto store = openFaulty();
    // Set only after the open, so the fault meets the commit of the next set and not the opening.
    vfs().set(c.fault);
    lines_.clear();
    EXPECT_FALSE(store->setInt("balance", 99)) << "a set whose commit the disk refused reported success";
    ASSERT_EQ(lines_.size(), 1u) << joined(lines_);
    EXPECT_NE(lines_[0].find(c.says), std::string::npos) << lines_[0];
    EXPECT_NE(store->lastWriteFailure().find(c.says), std::string::npos) << store->lastWriteFailure();
    EXPECT_EQ(store->getInt("balance"), 1234);
    vfs().set(FaultVfs::Fault::none);
    EXPECT_TRUE(store->setInt("balance", 100)) << "the store writes again once the fault is gone";
    // A successful set empties the failure text, so it describes the latest set and not some
    // earlier one.
    EXPECT_EQ(store->lastWriteFailure(), "");
    store.reset();
    EXPECT_EQ(open()->getInt("balance"), 100);
    // Puts back the value that the next round expects to find after its own failed set.
    ASSERT_TRUE(open()->setInt("balance", 1234));
  }
}

TEST_F(SqliteStoreDeviceFault, AFullDiskFoldsTheLogAndTriesOnceMore) {
  auto store = openFaulty();
  // These commits leave pages in the log, so that folding it into the database has something to
  // free.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(store->setInt("balance", 2000 + i));
  lines_.clear();
  vfs().set(FaultVfs::Fault::diskFull, 1);  // the log cannot grow once; emptying it makes room
  // The first attempt meets the one fault and the second lands. The caller sees plain success, and
  // nothing is logged for a problem that was overcome.
  EXPECT_TRUE(store->setInt("balance", 3000)) << joined(lines_);
  EXPECT_TRUE(lines_.empty()) << joined(lines_);
  EXPECT_EQ(store->getInt("balance"), 3000);
  vfs().set(FaultVfs::Fault::diskFull);  // full for good: the set fails, once
  EXPECT_FALSE(store->setInt("balance", 4000));
  EXPECT_NE(store->lastWriteFailure().find("the disk is full"), std::string::npos) << store->lastWriteFailure();
  EXPECT_EQ(store->getInt("balance"), 3000) << "reading goes on on a full disk";
}

TEST_F(SqliteStoreTest, TheLogStaysAFewPagesLongHoweverManySetsThereAre) {
  auto store = open();
  for (int i = 0; i < 3000; ++i) ASSERT_TRUE(store->setInt("balance", i));
  // The page size is read from the file because the limit below depends on it. The store stays
  // open meanwhile, since closing it could remove the log to be measured.
  const auto pageSize = std::stoll(RawDb(file_).column("PRAGMA page_size")[0]);
  // A log has a 32-byte header and 24 bytes before each page, which the bound adds up, with 8
  // pages to spare. At 4096 bytes a page, 3000 commits of one page each would take over 12 MB if
  // the log were never folded.
  const auto wal = fs::file_size(dir_ / "profile.sqlite3-wal");
  // A commit folds the log back at sqlite::kWalPages pages and cuts it to that size again.
  EXPECT_LE(wal, static_cast<std::uintmax_t>((sqlite::kWalPages + 8) * (pageSize + 24) + 32))
      << "the log of a profile of a few pages grew to " << wal << " bytes";
  EXPECT_EQ(store->getInt("balance"), 2999);
}

TEST_F(SqliteStoreTest, ASetIntoAFileRemovedOrReplacedUnderTheStoreFails) {
  struct Case {
    const char* name;
    std::function<void()> fault;
    std::string says;
  };
  // An open file stays usable after its name is removed or given to another file, so SQLite's
  // writes could succeed in a file that no path leads to. The set therefore has to fail when the
  // path no longer leads to the store's file.
  const Case cases[] = {
      {"the folder removed", [this] { fs::remove_all(dir_); }, "gone"},
      {"another file in its place",
       [this] {
         const fs::path other = dir_ / "other.sqlite3";
         // The temporary store closes at the end of the statement, which folds its log in and
         // leaves one complete file to rename.
         SqliteStore::open(other, {})->setInt("balance", 7);
         fs::rename(other, file_);
       },
       "another file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case ends with the directory removed, so it is made again here; the call does
    // nothing when it exists.
    fs::create_directories(dir_);
    auto store = open();
    ASSERT_TRUE(store->setInt("balance", 5));
    c.fault();
    lines_.clear();
    EXPECT_FALSE(store->setInt("balance", 6)) << "a set that no file at the path keeps reported success";
    EXPECT_NE(store->lastWriteFailure().find(c.says), std::string::npos) << store->lastWriteFailure();
    ASSERT_EQ(lines_.size(), 1u) << joined(lines_);
    EXPECT_NE(lines_[0].find(file_.string()), std::string::npos) << lines_[0];
    EXPECT_EQ(store->getInt("balance"), 5) << "what it held still reads";
    store.reset();
    fs::remove_all(dir_);
  }
}

TEST_F(SqliteStoreTest, LogFilesWithoutTheirDatabaseAreMovedAsideNotReplayed) {
  // A move aside cut short between its steps (or a hand removal) leaves a -wal beside no file.
  {
    auto store = open();
    ASSERT_TRUE(store->setInt("balance", 777));
    // Copied while the store is open, because the close at the end of this scope may delete the
    // log. The copy still holds the committed 777.
    fs::copy_file(dir_ / "profile.sqlite3-wal", dir_ / "kept-wal");
  }
  fs::remove(file_);
  fs::rename(dir_ / "kept-wal", dir_ / "profile.sqlite3-wal");
  // Read before the open, to be compared with the file found aside afterwards.
  const std::string log = readBytes(dir_ / "profile.sqlite3-wal");
  ASSERT_FALSE(log.empty());
  auto store = open();
  EXPECT_EQ(store->getInt("balance", -1), -1) << "the old log was replayed into the fresh store";
  EXPECT_TRUE(contains(lines_, "moved them aside")) << joined(lines_);
  bool kept = false;
  // The name given to the moved log is not fixed here: any file marked as damaged, ending in -wal
  // and holding the same bytes will do.
  for (const auto& entry : fs::directory_iterator(dir_))
    kept = kept || (entry.path().filename().string().ends_with("-wal") &&
                    entry.path().filename().string().find(".damaged-") != std::string::npos &&
                    readBytes(entry.path()) == log);
  EXPECT_TRUE(kept) << "the log's bytes are gone";
}

}  // namespace
}  // namespace velmora
