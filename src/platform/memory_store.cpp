// A key-value store held in memory: the kind rule, changes on a copy, and the switch that makes writes fail.
#include "platform/memory_store.h"

#include <utility>
#include <vector>

namespace velmora {

namespace {

using Values = std::map<std::string, std::variant<std::int32_t, std::string>, std::less<>>;
using Log = std::function<void(const std::string&)>;

std::int32_t readInt(const Values& values, std::string_view key, std::int32_t def, const Log& log) {
  const auto it = values.find(key);
  if (it == values.end()) return def;
  if (const auto* value = std::get_if<std::int32_t>(&it->second)) return *value;
  if (log) {
    log("store: \"" + std::string(key) + "\" holds a text; reading it as an integer gives the default " +
        std::to_string(def));
  }
  return def;
}

std::string readText(const Values& values, std::string_view key, std::string_view def, const Log& log) {
  const auto it = values.find(key);
  if (it == values.end()) return std::string(def);
  if (const auto* value = std::get_if<std::string>(&it->second)) return *value;
  if (log) {
    log("store: \"" + std::string(key) + "\" holds an integer; reading it as a text gives the default \"" +
        std::string(def) + "\"");
  }
  return std::string(def);
}

void put(Values& values, std::string_view key, std::variant<std::int32_t, std::string> value, const Log& log) {
  const auto it = values.find(key);
  if (it == values.end()) {
    values.emplace(std::string(key), std::move(value));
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
  Copy(const Values& values, const LogFn& log) : values_(values), log_(log) {}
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
  bool changed() const { return !sets_.empty(); }
  void applyTo(Values& values) {
    for (auto& [key, value] : sets_) put(values, key, std::move(value), log_);
  }

 private:
  using Set = std::pair<std::string, Value>;
  const Set* find(std::string_view key) const {
    for (const Set& s : sets_)
      if (s.first == key) return &s;
    return nullptr;
  }
  bool record(std::string_view key, Value value) {
    for (Set& s : sets_) {
      if (s.first == key) {
        s.second = std::move(value);
        return true;
      }
    }
    sets_.emplace_back(std::string(key), std::move(value));
    return true;
  }
  const Values& values_;
  const LogFn& log_;
  std::vector<Set> sets_;
};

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
  Copy view(values_, log_);
  change(view);
  if (!view.changed()) return true;
  if (failWrites_) return fail("a change");
  view.applyTo(values_);
  lastFailure_.clear();
  return true;
}

bool MemoryStore::fail(const std::string& what) {
  log("store: could not save " + what + ": writes are set to fail; the stored value is unchanged");
  lastFailure_ = "writes are set to fail";
  return false;
}

}  // namespace velmora
