// A key-value store held in memory: the kind rule, changes on a copy, and the switch that makes writes fail.
#include "platform/memory_store.h"

#include <cstring>
#include <utility>
#include <vector>

namespace velmora {

namespace {

using Value = std::variant<std::int32_t, std::string>;
using Values = std::vector<std::pair<std::string, Value>>;
using Log = std::function<void(const std::string&)>;

template <class Word>
Word load(const char* at) {
  Word w;
  std::memcpy(&w, at, sizeof w);
  return w;
}

// Keys are short names read at every credit step: compared here a word at a time, lengths
// first, where a string comparison would call memcmp for every key of the same length.
bool sameKey(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* x = a.data();
  const char* y = b.data();
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8)
      if (load<std::uint64_t>(x + i) != load<std::uint64_t>(y + i)) return false;
    return load<std::uint64_t>(x + n - 8) == load<std::uint64_t>(y + n - 8);
  }
  if (n >= 4) return load<std::uint32_t>(x) == load<std::uint32_t>(y) && load<std::uint32_t>(x + n - 4) == load<std::uint32_t>(y + n - 4);
  for (std::size_t i = 0; i < n; ++i)
    if (x[i] != y[i]) return false;
  return true;
}

// The place of a key in the values, or kNotHeld (a set's slot for a key the values do not hold).
constexpr std::size_t kNotHeld = static_cast<std::size_t>(-1);
std::size_t slotOf(const Values& values, std::string_view key) {
  for (std::size_t i = 0; i < values.size(); ++i)
    if (sameKey(values[i].first, key)) return i;
  return kNotHeld;
}

std::int32_t intOf(const Value& value, std::string_view key, std::int32_t def, const Log& log) {
  if (const auto* i = std::get_if<std::int32_t>(&value)) return *i;
  if (log) {
    log("store: \"" + std::string(key) + "\" holds a text; reading it as an integer gives the default " +
        std::to_string(def));
  }
  return def;
}

std::string textOf(const Value& value, std::string_view key, std::string_view def, const Log& log) {
  if (const auto* t = std::get_if<std::string>(&value)) return *t;
  if (log) {
    log("store: \"" + std::string(key) + "\" holds an integer; reading it as a text gives the default \"" +
        std::string(def) + "\"");
  }
  return std::string(def);
}

std::int32_t readInt(const Values& values, std::string_view key, std::int32_t def, const Log& log) {
  const std::size_t slot = slotOf(values, key);
  return slot == kNotHeld ? def : intOf(values[slot].second, key, def, log);
}

std::string readText(const Values& values, std::string_view key, std::string_view def, const Log& log) {
  const std::size_t slot = slotOf(values, key);
  return slot == kNotHeld ? std::string(def) : textOf(values[slot].second, key, def, log);
}

// Replaces a held entry's value, logging a change of kind.
void replace(std::pair<std::string, Value>& entry, Value value, const Log& log) {
  if (entry.second.index() != value.index() && log) {
    log("store: \"" + entry.first + "\" changes kind from " +
        (entry.second.index() == 0 ? "an integer to a text" : "a text to an integer"));
  }
  entry.second = std::move(value);
}

void put(Values& values, std::string_view key, Value value, const Log& log) {
  const std::size_t slot = slotOf(values, key);
  if (slot == kNotHeld) {
    values.emplace_back(std::string(key), std::move(value));
    return;
  }
  replace(values[slot], std::move(value), log);
}

std::string quotedKey(std::string_view key) {
  std::string out(1, '"');
  out.append(key);
  out += '"';
  return out;
}

}  // namespace

// The view a change runs on: the change's own sets over the stored values, taken over by the
// store when the change ends (no copy of the values). A set names the stored entry it replaces
// by its place, so that neither reading it back nor applying it looks the key up again.
class MemoryStore::Copy final : public KeyValueStore {
 public:
  // Works in the store's spare lists unless a change further out already does (a change made
  // from inside a change starts lists of its own), and leaves them empty, their room kept.
  Copy(const Values& values, const LogFn& log, Scratch& spare)
      : values_(values), log_(log), scratch_(spare.inUse ? own_ : spare) {
    scratch_.inUse = true;
  }
  ~Copy() override {
    scratch_.sets.clear();
    scratch_.spins.clear();
    scratch_.totals.clear();
    scratch_.inUse = false;
  }
  Copy(const Copy&) = delete;
  Copy& operator=(const Copy&) = delete;
  std::int32_t getInt(std::string_view key, std::int32_t def) override {
    const std::size_t slot = slotOf(values_, key);
    if (const Set* set = find(slot, key)) {
      const auto* value = std::get_if<std::int32_t>(&set->value);
      return value ? *value : def;
    }
    return slot == kNotHeld ? def : intOf(values_[slot].second, key, def, log_);
  }
  std::string getText(std::string_view key, std::string_view def) override {
    const std::size_t slot = slotOf(values_, key);
    if (const Set* set = find(slot, key)) {
      const auto* value = std::get_if<std::string>(&set->value);
      return value ? *value : std::string(def);
    }
    return slot == kNotHeld ? std::string(def) : textOf(values_[slot].second, key, def, log_);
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
    for (Set& set : scratch_.sets) {
      if (set.slot == kNotHeld)
        put(values, set.newKey, std::move(set.value), log_);
      else
        replace(values[set.slot], std::move(set.value), log_);
    }
  }
  std::vector<SpinRecord>& appendedSpins() { return scratch_.spins; }
  const std::vector<PlayTotals>& addedTotals() const { return scratch_.totals; }

 private:
  // The change's set of the key at `slot` (kNotHeld: a key the values did not hold). A key a
  // change made from inside this one has added since is found under either.
  Set* find(std::size_t slot, std::string_view key) {
    for (Set& set : scratch_.sets) {
      if (slot != kNotHeld && set.slot == slot) return &set;
      if (set.slot == kNotHeld && sameKey(set.newKey, key)) return &set;
    }
    return nullptr;
  }
  bool record(std::string_view key, Value value) {
    const std::size_t slot = slotOf(values_, key);
    if (Set* set = find(slot, key)) {
      set->value = std::move(value);
      return true;
    }
    Set& set = scratch_.sets.emplace_back();
    set.slot = slot;
    if (slot == kNotHeld) set.newKey.assign(key);
    set.value = std::move(value);
    return true;
  }
  const Values& values_;
  const LogFn& log_;
  Scratch own_;  // for a change inside a change
  Scratch& scratch_;
};

bool MemoryStore::has(std::string_view key) const { return slotOf(values_, key) != kNotHeld; }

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
