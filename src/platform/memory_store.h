// A key-value store held in memory, with the disk store's kind rule, for tests and dry runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/store.h"

namespace velmora {

// Kind rule as in SqliteStore: a set replaces the value and the kind of its key; a get of the
// other kind returns the default and logs one line.
class MemoryStore final : public KeyValueStore {
 public:
  using LogFn = std::function<void(const std::string&)>;
  explicit MemoryStore(LogFn log = {}) : log_(std::move(log)) {}

  std::int32_t getInt(std::string_view key, std::int32_t def = 0) override;
  std::string getText(std::string_view key, std::string_view def = "") override;
  bool setInt(std::string_view key, std::int32_t value) override;
  bool setText(std::string_view key, std::string_view value) override;
  // The change runs on a copy of the values, which replaces them only when it is done.
  bool update(const Change& change) override;
  std::string_view lastWriteFailure() const override { return lastFailure_; }
  bool appendSpin(const SpinRecord& spin) override;
  bool addToTotals(const PlayTotals& more) override;
  std::vector<SpinRecord> spins(const SpinQuery& query) override;
  std::vector<PlayTotals> totals() override;

  // While on, every set fails as a full disk would: it returns false, logs, and changes nothing.
  void setFailWrites(bool fail) { failWrites_ = fail; }
  bool has(std::string_view key) const;

 private:
  using Value = std::variant<std::int32_t, std::string>;
  // A profile holds about a dozen keys: a scan that compares lengths first finds one sooner
  // than a tree's string comparisons, and nothing reads them in key order.
  using Values = std::vector<std::pair<std::string, Value>>;
  class Copy;
  // A set a change records: the stored entry it replaces, by its place in the values, or a key
  // the values do not hold yet (slot -1, the key in newKey). A place stays valid while the
  // change runs: keys are only ever added, at the end.
  struct Set {
    std::size_t slot;
    std::string newKey;
    Value value;
  };
  // What a change records before it is applied, kept between changes for its room.
  struct Scratch {
    std::vector<Set> sets;
    std::vector<SpinRecord> spins;
    std::vector<PlayTotals> totals;
    bool inUse = false;  // a change is recording in it
  };
  bool fail(const std::string& what);
  void log(const std::string& line) const {
    if (log_) log_(line);
  }

  LogFn log_;
  bool failWrites_ = false;
  std::string lastFailure_;
  Values values_;
  std::deque<SpinRecord> spins_;
  std::int64_t lastSpinId_ = 0;
  std::map<int, PlayTotals> totals_;
  Scratch spare_;
};

}  // namespace velmora
