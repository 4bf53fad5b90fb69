// The per-user key-value store: integers and texts with defaults, nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  // A key holds one kind at a time: a set replaces value and kind; reading a key stored as the
  // other kind returns the default (and the store logs it).
  virtual std::int32_t getInt(std::string_view key, std::int32_t def = 0) = 0;
  virtual std::string getText(std::string_view key, std::string_view def = "") = 0;
  // Each set is durable before it returns. Returns false (and logs) when the write failed;
  // the previously stored value is then still in place. Game code may ignore the result.
  virtual bool setInt(std::string_view key, std::int32_t value) = 0;
  virtual bool setText(std::string_view key, std::string_view value) = 0;
};

}  // namespace velmora
