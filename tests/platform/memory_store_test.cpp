// The memory store's test hooks (failing writes, the presence check) and changes made one after another.
#include "platform/memory_store.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace velmora {
namespace {

TEST(MemoryStoreTest, FailingWritesReturnFalseLogAndChangeNothing) {
  std::vector<std::string> lines;
  MemoryStore store([&](const std::string& line) { lines.push_back(line); });
  ASSERT_TRUE(store.setInt("balance", 1234));
  store.setFailWrites(true);
  EXPECT_FALSE(store.setInt("balance", 1));
  EXPECT_FALSE(store.setText("balance", "x"));
  EXPECT_FALSE(store.setText("soundStatus", "on"));
  EXPECT_EQ(lines.size(), 3u);
  EXPECT_EQ(store.getInt("balance"), 1234);
  EXPECT_FALSE(store.has("soundStatus"));
  store.setFailWrites(false);
  EXPECT_TRUE(store.setText("soundStatus", "on"));
  EXPECT_EQ(store.getText("soundStatus"), "on");
}

TEST(MemoryStoreTest, HasSeesOnlyWrittenKeysNotReads) {
  MemoryStore store;
  EXPECT_EQ(store.getInt("multiBoxVal", 3), 3);
  EXPECT_FALSE(store.has("multiBoxVal"));
  ASSERT_TRUE(store.setInt("multiBoxVal", 0));
  EXPECT_TRUE(store.has("multiBoxVal"));
  EXPECT_FALSE(store.has("MultiBoxVal"));
}

// A change's sets and rows are kept in lists the store reuses: each change, one that threw and
// one made from inside another among them, stores its own and nothing of the one before.
TEST(MemoryStoreTest, EachChangeStoresOnlyItsOwnSetsAndRows) {
  MemoryStore store;
  SpinRecord spin;
  spin.machine = 3;
  spin.bet = 5;
  ASSERT_TRUE(store.update([&](KeyValueStore& view) {
    view.setInt("balance", 100);
    view.setText("soundStatus", "on");
    view.appendSpin(spin);
  }));
  EXPECT_THROW(store.update([](KeyValueStore& view) {
    view.setInt("balance", 1);
    throw std::runtime_error("stopped half way");
  }),
               std::runtime_error);
  ASSERT_TRUE(store.update([&](KeyValueStore& view) {
    view.setInt("diamond", 7);
    // Stored at once, before the outer change's own set.
    EXPECT_TRUE(store.update([](KeyValueStore& inner) { inner.setInt("levelNumber", 2); }));
  }));
  ASSERT_TRUE(store.setText("soundStatus", "off"));

  EXPECT_EQ(store.getInt("balance"), 100);
  EXPECT_EQ(store.getInt("diamond"), 7);
  EXPECT_EQ(store.getInt("levelNumber"), 2);
  EXPECT_EQ(store.getText("soundStatus"), "off");
  const std::vector<SpinRecord> rows = store.spins({});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, 1);
  ASSERT_EQ(store.totals().size(), 1u);
  EXPECT_EQ(store.totals()[0].spins, 1);
  EXPECT_EQ(store.totals()[0].bet, 5);
}

}  // namespace
}  // namespace velmora
