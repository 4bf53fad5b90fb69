// The wallet: credits bounded inside one transaction, what could not be stored kept owed and
// stored with the next change, and no credit lost however many writers share one store.
#include "profile/wallet.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <limits>
#include <thread>
#include <vector>

#include "platform/memory_store.h"
#include "platform/sqlite_store.h"
#include "profile/profile.h"
#include "test_runtime.h"

namespace velmora::profile {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct WalletTest : ::testing::Test {
  MemoryStore store;
  Wallet wallet{store};
  void SetUp() override { store.setInt(kBalance, 1000); }
};

TEST_F(WalletTest, CreditsStopAtTheLargestCountInsideTheTransaction) {
  struct Case {
    std::int32_t stored;
    std::int64_t paid;
    std::int32_t after;
  };
  const Case cases[] = {
      {1000, 250, 1250},
      {kMax - 5, 10, kMax},
      {kMax, 5'000'000'000, kMax},  // a sum past 32 bits neither wraps nor truncates
      {0, 0, 0},
  };
  for (const Case& c : cases) {
    store.setInt(kBalance, c.stored);
    EXPECT_EQ(wallet.pay(c.paid), c.after) << c.stored << " + " << c.paid;
    EXPECT_EQ(store.getInt(kBalance), c.after);
  }
}

TEST_F(WalletTest, AWinThatCouldNotBeStoredStaysOwedAndRidesWithTheNextChange) {
  store.setFailWrites(true);
  EXPECT_EQ(wallet.pay(5'000'000), 5'001'000) << "the meter keeps the win the store could not take";
  EXPECT_EQ(store.getInt(kBalance), 1000) << "nothing is reported stored that is not";
  EXPECT_EQ(wallet.owed(), 5'000'000);
  EXPECT_NE(wallet.cannotSave(), "");
  EXPECT_FALSE(wallet.settle());

  store.setFailWrites(false);
  EXPECT_EQ(wallet.pay(30), 5'001'030);
  EXPECT_EQ(store.getInt(kBalance), 5'001'030) << "the owed win reached the store with the next credit";
  EXPECT_EQ(wallet.owed(), 0);
  EXPECT_EQ(wallet.cannotSave(), "");
}

TEST_F(WalletTest, ADebitStoresWhatIsOwedFirstAndIsRefusedWhenTheBalanceDoesNotCoverIt) {
  store.setInt(kBalance, 2);
  store.setFailWrites(true);
  wallet.pay(10);
  EXPECT_FALSE(wallet.debit(3)) << "a bet that cannot be stored is not taken";
  store.setFailWrites(false);
  EXPECT_TRUE(wallet.debit(10)) << "the owed credits cover the bet";
  EXPECT_EQ(store.getInt(kBalance), 2);
  EXPECT_EQ(wallet.owed(), 0);

  EXPECT_FALSE(wallet.debit(3)) << "a balance of 2 does not cover a bet of 3";
  EXPECT_EQ(store.getInt(kBalance), 2);
}

TEST_F(WalletTest, AMultiplierWhoseUseIsOwedIsNotUsedTwiceNorWritesOverTheNextOne) {
  store.setInt(kMultiBoxVal, 7);
  EXPECT_EQ(wallet.pendingMultiplier(), 7);
  store.setFailWrites(true);
  wallet.pay(700, true);
  EXPECT_EQ(store.getInt(kMultiBoxVal), 7);
  EXPECT_EQ(wallet.pendingMultiplier(), 1) << "the next win would be multiplied a second time";
  store.setFailWrites(false);
  // The next box picked: the owed use is stored first, so the new multiplier stays.
  EXPECT_TRUE(wallet.change([](KeyValueStore& view) { view.setInt(kMultiBoxVal, 12); }));
  EXPECT_EQ(store.getInt(kMultiBoxVal), 12);
  EXPECT_EQ(wallet.pendingMultiplier(), 12);
  EXPECT_EQ(store.getInt(kBalance), 1700);
}

TEST(RuntimeWallet, RetriesWhatItOwesOnceASecondUntilItIsStored) {
  testing::TestRuntime t;
  t.store->setInt(kBalance, 100);
  Wallet& w = wallet(t.rt());
  EXPECT_EQ(&w, &wallet(t.rt())) << "one wallet for every scene of the run";
  t.store->setFailWrites(true);
  w.pay(40);
  t.run(3);
  EXPECT_EQ(w.owed(), 40);
  t.store->setFailWrites(false);
  t.run(1.1);
  EXPECT_EQ(t.store->getInt(kBalance), 140) << "the owed credit did not reach the store once it could";
  EXPECT_FALSE(w.owes());
}

// Writers that each read and then write the balance in separate transactions overwrite each
// other; through the wallet every credit is one transaction, so none is lost.
TEST(WalletOnDisk, ManyWritersOnOneStoreLoseNoCredit) {
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-writers-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path file = std::filesystem::path(pattern) / "profile.sqlite3";
  SqliteStore::open(file, {})->setInt(kBalance, 0);

  constexpr int kWriters = 4;
  constexpr int kCredits = 150;
  std::vector<std::thread> writers;
  std::vector<std::int64_t> owed(kWriters, 0);
  for (int i = 0; i < kWriters; ++i) {
    writers.emplace_back([&, i] {
      auto store = SqliteStore::open(file, {}, {.busyTimeout = std::chrono::milliseconds(20)});
      Wallet w(*store);
      for (int k = 0; k < kCredits; ++k) {
        // A bet and its return in between; a bet that could not be stored was not taken.
        if (k % 10 == 9 && w.debit(1)) w.pay(1);
        w.pay(1);
      }
      // A write that lost the race for the lock is owed, and stored once the others are done.
      for (int tries = 0; tries < 500 && !w.settle(); ++tries) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      owed[static_cast<std::size_t>(i)] = w.owed();
    });
  }
  for (auto& t : writers) t.join();
  for (std::int64_t o : owed) EXPECT_EQ(o, 0);
  EXPECT_EQ(SqliteStore::open(file, {})->getInt(kBalance), kWriters * kCredits);
  std::error_code ec;
  std::filesystem::remove_all(pattern, ec);
}

}  // namespace
}  // namespace velmora::profile
