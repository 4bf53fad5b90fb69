// The behaviour every key-value store shares, run against the disk store and the memory store.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/memory_store.h"
#include "platform/sqlite_store.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Gives the fixture one way to build either store. The memory store has no file, so the directory
// goes unused.
struct MemoryKind {
  static std::unique_ptr<KeyValueStore> make(const fs::path&, MemoryStore::LogFn log) {
    return std::make_unique<MemoryStore>(std::move(log));
  }
};

// Passes the log function on just as the other kind does, so tests can count lines the same way
// for both.
struct SqliteKind {
  static std::unique_ptr<KeyValueStore> make(const fs::path& dir, SqliteStore::LogFn log) {
    return SqliteStore::open(dir / "profile.sqlite3", std::move(log));
  }
};

// Works through the KeyValueStore interface alone, so a behaviour checked here cannot depend on
// which store is underneath. A further kind needs only a static make and a place in the list of
// types.
template <class Kind>
class KeyValueStoreContract : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "velmora-store-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    store_ = Kind::make(dir_, [this](const std::string& line) { lines_.push_back(line); });
  }
  void TearDown() override {
    // The store is closed before its directory goes, so the disk store does not finish its work on
    // a removed file.
    store_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path dir_;
  std::vector<std::string> lines_;
  std::unique_ptr<KeyValueStore> store_;
};

using Kinds = ::testing::Types<MemoryKind, SqliteKind>;
// Each test below runs once per kind. Their bodies reach the fixture's members through this->,
// because the base class depends on the type parameter.
TYPED_TEST_SUITE(KeyValueStoreContract, Kinds);

TYPED_TEST(KeyValueStoreContract, AbsentKeysReadTheDefaultGivenOrZeroAndEmpty) {
  KeyValueStore& s = *this->store_;
  EXPECT_EQ(s.getInt("balance"), 0);
  EXPECT_EQ(s.getInt("balance", 7), 7);
  EXPECT_EQ(s.getInt("balance", -1), -1);
  EXPECT_EQ(s.getText("soundStatus"), "");
  EXPECT_EQ(s.getText("soundStatus", "noStatus"), "noStatus");
  EXPECT_TRUE(this->lines_.empty()) << "an absent key is not a fault";
}

TYPED_TEST(KeyValueStoreContract, IntegersRoundTripOverTheWhole32BitRange) {
  KeyValueStore& s = *this->store_;
  for (std::int32_t v : {0, 1, -1, 50000, std::numeric_limits<std::int32_t>::min(),
                         std::numeric_limits<std::int32_t>::max()}) {
    ASSERT_TRUE(s.setInt("balance", v));
    // The default of 123 is not among the values, so a lost integer cannot pass as a stored one.
    // That matters most for 0, which is also the default when none is given.
    EXPECT_EQ(s.getInt("balance", 123), v);
  }
}

TYPED_TEST(KeyValueStoreContract, TextsRoundTripByteForByte) {
  KeyValueStore& s = *this->store_;
  // The text with a zero byte is built with its length, 3 + 1 + 6 = 10, since it would otherwise
  // end at the zero. The one with a quote would break a statement that pasted values into its SQL.
  const std::vector<std::string> texts = {
      "",
      "on",
      "638412345678901234",
      "\xC3\xBC\xE2\x9C\x93 unicode",
      std::string("nul\0inside", 10),
      "'); DROP TABLE kv; --",
      std::string(100000, 'x'),
  };
  for (const std::string& t : texts) {
    ASSERT_TRUE(s.setText("bonusOldTime", t));
    // A stored empty text must come back empty and not as the default, so being empty and being
    // absent stay different.
    EXPECT_EQ(s.getText("bonusOldTime", "default"), t);
  }
  EXPECT_TRUE(this->lines_.empty());
}

TYPED_TEST(KeyValueStoreContract, KeysAreExactAndCaseSensitive) {
  KeyValueStore& s = *this->store_;
  ASSERT_TRUE(s.setInt("balance", 5));
  ASSERT_TRUE(s.setInt("Balance", 6));
  ASSERT_TRUE(s.setInt("", 7));
  EXPECT_EQ(s.getInt("balance"), 5);
  EXPECT_EQ(s.getInt("Balance"), 6);
  EXPECT_EQ(s.getInt(""), 7);
  // Keys are neither trimmed nor folded: a trailing space or other capitals make a different,
  // absent key. The empty string is a key like any other.
  EXPECT_EQ(s.getInt("balance "), 0);
  EXPECT_EQ(s.getInt("BALANCE"), 0);
}

TYPED_TEST(KeyValueStoreContract, ASetReplacesValueAndKindAndTheOtherKindReadsTheDefault) {
  KeyValueStore& s = *this->store_;
  ASSERT_TRUE(s.setInt("diamond", 12));
  EXPECT_EQ(s.getText("diamond", "d"), "d");
  ASSERT_EQ(this->lines_.size(), 1u) << "one line for the read of the other kind";
  EXPECT_NE(this->lines_[0].find("diamond"), std::string::npos) << this->lines_[0];

  ASSERT_TRUE(s.setText("diamond", "twelve"));
  EXPECT_EQ(s.getText("diamond"), "twelve");
  EXPECT_EQ(s.getInt("diamond", -4), -4);

  ASSERT_TRUE(s.setInt("diamond", 13));
  EXPECT_EQ(s.getInt("diamond"), 13);
  // The empty result shows that the integer replaced the earlier "twelve" and did not leave it
  // beside the new value.
  EXPECT_EQ(s.getText("diamond"), "");
}

TYPED_TEST(KeyValueStoreContract, AChangeReadsItsOwnSetsAndStoresThemTogether) {
  KeyValueStore& s = *this->store_;
  ASSERT_TRUE(s.setInt("balance", 100));
  // The view must show the change's own sets: 100 + 5 + 5 gives 110, while a view that read only
  // stored values would end at 105.
  const bool stored = s.update([](KeyValueStore& view) {
    view.setInt("balance", view.getInt("balance") + 5);
    view.setInt("balance", view.getInt("balance") + 5);  // sees the set before it
    view.setText("soundStatus", "off");
    view.setInt("multiBoxVal", 1);
  });
  EXPECT_TRUE(stored);
  EXPECT_EQ(s.getInt("balance"), 110);
  EXPECT_EQ(s.getText("soundStatus"), "off");
  EXPECT_EQ(s.getInt("multiBoxVal"), 1);
  EXPECT_TRUE(s.update([](KeyValueStore& view) { view.getInt("balance"); })) << "a change without sets stores nothing";
  EXPECT_EQ(s.getInt("balance"), 110);
}

TYPED_TEST(KeyValueStoreContract, AChangeThatDoesNotCompleteStoresNoneOfItsSets) {
  KeyValueStore& s = *this->store_;
  ASSERT_TRUE(s.setInt("diamond", 41));
  ASSERT_TRUE(s.setInt("levelNumber", 1));
  // The level-up of one change: the points are spent and the level raised, or neither.
  EXPECT_THROW(s.update([](KeyValueStore& view) {
    view.setInt("diamond", 1);
    throw std::runtime_error("cut short between the two sets");
  }),
               std::runtime_error);
  EXPECT_EQ(s.getInt("diamond"), 41);
  EXPECT_EQ(s.getInt("levelNumber"), 1);
  // A change left open by the exception would make this set fail or join it, so this checks that
  // the store has really ended it.
  EXPECT_TRUE(s.setInt("balance", 3)) << "the store takes changes again";
}

// Everything but the three arguments is constant, so two calls with the same arguments give equal
// records. The id is not filled in here, as the store assigns it.
SpinRecord spinOn(int machine, std::int32_t bet, std::int32_t win) {
  SpinRecord r;
  r.whenUtcMs = 1767225600000;
  r.machine = machine;
  r.bet = bet;
  r.draws = {3, 17, 2, 9, 14};
  r.stops = {1, 4, 7};
  r.win = win;
  r.multiplier = 1;
  r.balanceAfter = 1000;
  return r;
}

TYPED_TEST(KeyValueStoreContract, ASpinsRowIsStoredWithTheChangesSetsOrNotAtAll) {
  KeyValueStore& s = *this->store_;
  ASSERT_TRUE(s.setInt("balance", 100));
  EXPECT_THROW(s.update([](KeyValueStore& view) {
    view.setInt("balance", 130);
    view.appendSpin(spinOn(1, 3, 30));
    throw std::runtime_error("cut short after the row");
  }),
               std::runtime_error);
  EXPECT_EQ(s.getInt("balance"), 100);
  EXPECT_TRUE(s.spins({}).empty());
  // The totals are part of the same change as the row, so an abandoned spin may not be counted
  // there either.
  EXPECT_TRUE(s.totals().empty());

  ASSERT_TRUE(s.update([](KeyValueStore& view) {
    view.setInt("balance", 130);
    view.appendSpin(spinOn(1, 3, 30));
  }));
  const std::vector<SpinRecord> rows = s.spins({});
  ASSERT_EQ(rows.size(), 1u);
  SpinRecord expected = spinOn(1, 3, 30);
  // The id is 1 although a row was appended before: the abandoned change used up no number.
  expected.id = 1;
  EXPECT_EQ(rows[0], expected);  // every field as it went in, the draws in order
  EXPECT_EQ(s.getInt("balance"), 130);
}

TYPED_TEST(KeyValueStoreContract, TheHistoryAnswersByMachineByIdAndTheNewestFirstCut) {
  KeyValueStore& s = *this->store_;
  // Machines alternate from 1, so ids 1, 3 and 5 belong to machine 1 and ids 2, 4 and 6 to machine
  // 2.
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(s.appendSpin(spinOn(1 + i % 2, 3, i)));
  auto ids = [](const std::vector<SpinRecord>& rows) {
    std::vector<std::int64_t> out;
    for (const SpinRecord& r : rows) out.push_back(r.id);
    return out;
  };
  EXPECT_EQ(ids(s.spins({})), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6}));
  // Machine 2 has ids 2, 4 and 6; the cut keeps the newest two, and they still come back oldest
  // first. The filter goes before the cut: the last two of all rows would be 5 and 6, leaving only
  // 6.
  EXPECT_EQ(ids(s.spins({.machine = 2, .last = 2, .id = std::nullopt})), (std::vector<std::int64_t>{4, 6}));
  EXPECT_EQ(ids(s.spins({.machine = std::nullopt, .last = 3, .id = std::nullopt})), (std::vector<std::int64_t>{4, 5, 6}));
  EXPECT_EQ(ids(s.spins({.machine = std::nullopt, .last = 1, .id = 2})), (std::vector<std::int64_t>{2}));
  EXPECT_TRUE(s.spins({.machine = std::nullopt, .last = 1, .id = 7}).empty());
  // A limit of zero means no rows, not that there is no limit.
  EXPECT_TRUE(s.spins({.machine = std::nullopt, .last = 0, .id = std::nullopt}).empty());
}

TYPED_TEST(KeyValueStoreContract, TheHistoryKeepsTheNewestRowsAndTheTotalsKeepEverySpin) {
  KeyValueStore& s = *this->store_;
  const std::int64_t past = 5;
  // One change, so that the disk store commits once.
  ASSERT_TRUE(s.update([&](KeyValueStore& view) {
    // Goes five spins past the limit. The first wins 5000 and the others 0 to 6, so the largest
    // win belongs to a row that the history drops.
    for (std::int64_t i = 0; i < kSpinHistoryLimit + past; ++i)
      view.appendSpin(spinOn(3, 10, i == 0 ? 5000 : static_cast<std::int32_t>(i % 7)));
  }));
  // Adds to the machine's existing totals and appends no spin: there is still one entry below, and
  // its spin count does not move.
  ASSERT_TRUE(s.addToTotals({.machine = 3, .wheelPrizes = 2000, .msPlayed = 1500}));
  // Asks for twice the limit, so the number of rows returned is set by what the store kept and not
  // by the query.
  const std::vector<SpinRecord> rows = s.spins({.machine = std::nullopt, .last = 2 * kSpinHistoryLimit, .id = std::nullopt});
  ASSERT_EQ(static_cast<std::int64_t>(rows.size()), kSpinHistoryLimit);
  // Ids 1 to 5 are gone and the rest keep their numbers, so the oldest row left is 6.
  EXPECT_EQ(rows.front().id, past + 1);
  EXPECT_EQ(rows.back().id, kSpinHistoryLimit + past);
  const std::vector<PlayTotals> totals = s.totals();
  ASSERT_EQ(totals.size(), 1u);
  EXPECT_EQ(totals[0].machine, 3);
  EXPECT_EQ(totals[0].spins, kSpinHistoryLimit + past);
  EXPECT_EQ(totals[0].bet, 10 * (kSpinHistoryLimit + past));
  EXPECT_EQ(totals[0].largestWin, 5000);  // the first spin's, long gone from the rows
  EXPECT_EQ(totals[0].wheelPrizes, 2000);
  EXPECT_EQ(totals[0].msPlayed, 1500);
}

}  // namespace
}  // namespace velmora
