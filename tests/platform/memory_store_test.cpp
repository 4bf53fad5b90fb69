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

// A change's sets are kept by the place of the entry they replace: reading them back, changing a
// key's kind and a key that a change made from inside this one added meanwhile all come out as
// sets by name would.
TEST(MemoryStoreTest, AChangeReadsItsSetsBackWhateverTheKeyAndKind) {
  std::vector<std::string> lines;
  MemoryStore store([&](const std::string& line) { lines.push_back(line); });
  ASSERT_TRUE(store.setInt("balance", 10));
  ASSERT_TRUE(store.setInt("diamond", 20));
  ASSERT_TRUE(store.update([&](KeyValueStore& view) {
    view.setInt("diamond", view.getInt("diamond") + 1);  // same length as "balance"
    view.setText("balance", "ten");                     // an integer becomes a text
    view.setInt("levelNumber", 3);                      // a key the store does not hold
    EXPECT_EQ(view.getText("balance"), "ten");
    EXPECT_EQ(view.getInt("balance", -1), -1);
    EXPECT_EQ(view.getInt("diamond"), 21);
    EXPECT_EQ(view.getInt("balance2", 5), 5);
    // Added by an inner change after this one set it: this change's own set still reads first
    // and is the one stored last.
    EXPECT_TRUE(store.update([](KeyValueStore& inner) { inner.setInt("levelNumber", 9); }));
    EXPECT_EQ(view.getInt("levelNumber"), 3);
    view.setInt("levelNumber", 4);
  }));
  EXPECT_EQ(store.getText("balance"), "ten");
  EXPECT_EQ(store.getInt("diamond"), 21);
  EXPECT_EQ(store.getInt("levelNumber"), 4);
  ASSERT_EQ(lines.size(), 1u) << "one line for the change of kind";
  EXPECT_NE(lines[0].find("\"balance\" changes kind from an integer to a text"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace velmora
