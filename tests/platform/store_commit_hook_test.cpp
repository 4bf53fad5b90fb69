// The disk store's after-commit hook: the web page copies the file to lasting storage from it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/sqlite_store.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class StoreCommitHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "velmora-hook-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    file_ = dir_ / "profile.sqlite3";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The balance as another connection reads it: what is committed, not what one connection holds.
  int committedBalance() const {
    sqlite3* db = nullptr;
    // -1 stands for no answer: the file did not open, the table is missing or there is no such
    // row.
    int value = -1;
    if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT int_value FROM kv WHERE key = 'balance'", -1, &stmt, nullptr) == SQLITE_OK &&
          sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int(stmt, 0);
      sqlite3_finalize(stmt);
    }
    // Runs after a failed open too, since SQLite usually hands back a handle even then, and it has
    // to be closed.
    sqlite3_close(db);
    return value;
  }

  fs::path dir_, file_;
};

TEST_F(StoreCommitHookTest, RunsOnceAfterEachCommittedSetWithTheValueAlreadyStored) {
  std::vector<int> seen;
  SqliteStoreOptions options;
  // The hook reads through a second connection, so a call made before the commit was complete
  // would record the old balance or -1.
  options.afterCommit = [&] { seen.push_back(committedBalance()); };
  auto store = SqliteStore::open(file_, {}, options);
  EXPECT_TRUE(seen.empty()) << "opening a store sets nothing";
  ASSERT_TRUE(store->setInt("balance", 120));
  ASSERT_TRUE(store->setText("soundStatus", "off"));
  ASSERT_TRUE(store->setInt("balance", 95));
  // The middle 120 comes from the text set: it commits as well and runs the hook, but leaves the
  // balance alone.
  EXPECT_EQ(seen, (std::vector<int>{120, 120, 95}));
}

TEST_F(StoreCommitHookTest, AFailedSetDoesNotRunIt) {
  // A read-only store needs an existing file, so a writable one creates it here and closes at
  // once.
  SqliteStore::open(file_, {})->setInt("balance", 7);
  int runs = 0;
  SqliteStoreOptions options;
  options.readOnly = true;
  options.afterCommit = [&] { ++runs; };
  auto store = SqliteStore::open(file_, {}, options);
  EXPECT_FALSE(store->setInt("balance", 8));
  // The hook must stay silent on failure, or the page would copy a file in which nothing changed.
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(committedBalance(), 7);
}

}  // namespace
}  // namespace velmora
