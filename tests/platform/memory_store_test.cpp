// The memory store's test hooks: failing writes and the presence check.
#include "platform/memory_store.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace velmora
