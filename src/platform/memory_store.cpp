// A key-value store held in memory: the kind rule, changes on a copy, and the switch that makes writes fail.
#include "platform/memory_store.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace velmora {

namespace {

using Value = std::variant<std::int32_t, std::string>;
using Values = std::vector<std::pair<std::string, Value>>;
using Log = std::function<void(const std::string&)>;

template <class List>
auto findKey(List& list, std::string_view key) {
  return std::find_if(list.begin(), list.end(), [key](const auto& entry) { return std::string_view(entry.first) == key; });
}

std::int32_t readInt(const Values& values, std::string_view key, std::int32_t def, const Log& log) {
  const auto it = findKey(values, key);
  if (it == values.end()) return def;
  if (const auto* value = std::get_if<std::int32_t>(&it->second)) return *value;
  if (log) {
    log("store: \"" + std::string(key) + "\" holds a text; reading it as an integer gives the default " +
        std::to_string(def));
  }
  return def;
}

std::string readText(const Values& values, std::string_view key, std::string_view def, const Log& log) {
  const auto it = findKey(values, key);
  if (it == values.end()) return std::string(def);
  if (const auto* value = std::get_if<std::string>(&it->second)) return *value;
  if (log) {
    log("store: \"" + std::string(key) + "\" holds an integer; reading it as a text gives the default \"" +
        std::string(def) + "\"");
  }
  return std::string(def);
}

void put(Values& values, std::string_view key, Value value, const Log& log) {
  const auto it = findKey(values, key);
  if (it == values.end()) {
    values.emplace_back(std::string(key), std::move(value));
    return;
  }
  if (it->second.index() != value.index() && log) {
    log("store: \"" + std::string(key) + "\" changes kind from " +
        (it->second.index() == 0 ? "an integer to a text" : "a text to an integer"));
  }
  it->second = std::move(value);
}

std::string quotedKey(std::string_view key) {
  std::string out(1, '"');
  out.append(key);
  out += '"';
  return out;
}

}  // namespace

// The view a change runs on: the change's own sets over the stored values, taken over by the
// store when the change ends (no copy of the values).
class MemoryStore::Copy final : public KeyValueStore {
 public:
  // Borrows the store's spare lists (a change made from inside a change finds them taken and
  // starts its own) and gives them back emptied, their room kept.
  Copy(const Values& values, const LogFn& log, Scratch& spare)
      : values_(values), log_(log), spare_(spare), scratch_(std::exchange(spare, {})) {}
  ~Copy() override {
    scratch_.sets.clear();
    scratch_.spins.clear();
    scratch_.totals.clear();
    spare_ = std::move(scratch_);
  }
  Copy(const Copy&) = delete;
  Copy& operator=(const Copy&) = delete;
  std::int32_t getInt(std::string_view key, std::int32_t def) override {
    const Set* set = find(key);
    if (!set) return readInt(values_, key, def, log_);
    const auto* value = std::get_if<std::int32_t>(&set->second);
    return value ? *value : def;
  }
  std::string getText(std::string_view key, std::string_view def) override {
    const Set* set = find(key);
    if (!set) return readText(values_, key, def, log_);
    const auto* value = std::get_if<std::string>(&set->second);
    return value ? *value : std::string(def);
  }
  bool setInt(std::string_view key, std::int32_t value) override { return record(key, value); }
  bool setText(std::string_view key, std::string_view value) override { return record(key, std::string(value)); }
  bool update(const Change& change) override {
    change(*this);
    return true;
  }
  bool appendSpin(const SpinRecord& spin) override {
    scratch_.spins.push_back(spin);
    return true;
  }
  bool addToTotals(const PlayTotals& more) override {
    scratch_.totals.push_back(more);
    return true;
  }
  bool changed() const { return !scratch_.sets.empty() || !scratch_.spins.empty() || !scratch_.totals.empty(); }
  void applyTo(Values& values) {
    for (auto& [key, value] : scratch_.sets) put(values, key, std::move(value), log_);
  }
  std::vector<SpinRecord>& appendedSpins() { return scratch_.spins; }
  const std::vector<PlayTotals>& addedTotals() const { return scratch_.totals; }

 private:
  using Set = std::pair<std::string, Value>;
  const Set* find(std::string_view key) const {
    const auto it = findKey(scratch_.sets, key);
    return it == scratch_.sets.end() ? nullptr : &*it;
  }
  bool record(std::string_view key, Value value) {
    const auto it = findKey(scratch_.sets, key);
    if (it != scratch_.sets.end()) {
      it->second = std::move(value);
      return true;
    }
    scratch_.sets.emplace_back(std::string(key), std::move(value));
    return true;
  }
  const Values& values_;
  const LogFn& log_;
  Scratch& spare_;
  Scratch scratch_;
};

bool MemoryStore::has(std::string_view key) const { return findKey(values_, key) != values_.end(); }

std::int32_t MemoryStore::getInt(std::string_view key, std::int32_t def) { return readInt(values_, key, def, log_); }

std::string MemoryStore::getText(std::string_view key, std::string_view def) {
  return readText(values_, key, def, log_);
}

bool MemoryStore::setInt(std::string_view key, std::int32_t value) {
  if (failWrites_) return fail(quotedKey(key));
  put(values_, key, value, log_);
  lastFailure_.clear();
  return true;
}

bool MemoryStore::setText(std::string_view key, std::string_view value) {
  if (failWrites_) return fail(quotedKey(key));
  put(values_, key, std::string(value), log_);
  lastFailure_.clear();
  return true;
}

bool MemoryStore::update(const Change& change) {
  Copy view(values_, log_, spare_);
  change(view);
  if (!view.changed()) return true;
  if (failWrites_) return fail("a change");
  view.applyTo(values_);
  for (SpinRecord& spin : view.appendedSpins()) {
    spin.id = ++lastSpinId_;
    PlayTotals& t = totals_[spin.machine];
    t.machine = spin.machine;
    t.add(totalsOf(spin));
    spins_.push_back(std::move(spin));
    while (static_cast<std::int64_t>(spins_.size()) > kSpinHistoryLimit) spins_.pop_front();
  }
  for (const PlayTotals& more : view.addedTotals()) {
    PlayTotals& t = totals_[more.machine];
    t.machine = more.machine;
    t.add(more);
  }
  lastFailure_.clear();
  return true;
}

bool MemoryStore::appendSpin(const SpinRecord& spin) {
  return update([&](KeyValueStore& view) { view.appendSpin(spin); });
}

bool MemoryStore::addToTotals(const PlayTotals& more) {
  return update([&](KeyValueStore& view) { view.addToTotals(more); });
}

std::vector<SpinRecord> MemoryStore::spins(const SpinQuery& query) {
  std::vector<SpinRecord> out;
  for (auto it = spins_.rbegin(); it != spins_.rend() && static_cast<std::int64_t>(out.size()) < query.last; ++it) {
    if (query.machine && it->machine != *query.machine) continue;
    if (query.id && it->id != *query.id) continue;
    out.push_back(*it);
  }
  return {out.rbegin(), out.rend()};
}

std::vector<PlayTotals> MemoryStore::totals() {
  std::vector<PlayTotals> out;
  for (const auto& [machine, t] : totals_) out.push_back(t);
  return out;
}

bool MemoryStore::fail(const std::string& what) {
  log("store: could not save " + what + ": writes are set to fail; the stored value is unchanged");
  lastFailure_ = "writes are set to fail";
  return false;
}

}  // namespace velmora
