// A key-value store held in memory: the kind rule and the switch that makes writes fail.
#include "platform/memory_store.h"

namespace velmora {

std::int32_t MemoryStore::getInt(std::string_view key, std::int32_t def) {
  const auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (const auto* value = std::get_if<std::int32_t>(&it->second)) return *value;
  log("store: \"" + std::string(key) + "\" holds a text; reading it as an integer gives the default " +
      std::to_string(def));
  return def;
}

std::string MemoryStore::getText(std::string_view key, std::string_view def) {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::string(def);
  if (const auto* value = std::get_if<std::string>(&it->second)) return *value;
  log("store: \"" + std::string(key) + "\" holds an integer; reading it as a text gives the default \"" +
      std::string(def) + "\"");
  return std::string(def);
}

bool MemoryStore::setInt(std::string_view key, std::int32_t value) { return write(key, value); }

bool MemoryStore::setText(std::string_view key, std::string_view value) {
  return write(key, std::string(value));
}

bool MemoryStore::write(std::string_view key, Value value) {
  if (failWrites_) {
    log("store: could not save \"" + std::string(key) + "\": writes are set to fail; the stored value is unchanged");
    return false;
  }
  const auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
    return true;
  }
  if (it->second.index() != value.index()) {
    log("store: \"" + std::string(key) + "\" changes kind from " +
        (it->second.index() == 0 ? "an integer to a text" : "a text to an integer"));
  }
  it->second = std::move(value);
  return true;
}

}  // namespace velmora
