// Support tool over the profile store: every key is checked against its kind before a write.
#include "app/profile_command.h"

#include <charconv>
#include <iostream>
#include <limits>
#include <memory>

#include "platform/sqlite_store.h"
#include "profile/data_dir.h"
#include "profile/profile.h"

namespace velmora {

namespace {

// Read values that a player's store never holds mark an absent key.
constexpr std::int32_t kAbsentInt = std::numeric_limits<std::int32_t>::min();
constexpr std::string_view kAbsentText = "\x1f(absent)";

const profile::KeyInfo* findKey(const std::string& key) {
  for (const auto& k : profile::kKeys)
    if (k.name == key) return &k;
  return nullptr;
}

std::unique_ptr<SqliteStore> openStore(const std::optional<std::filesystem::path>& dataDir, std::ostream& err) {
  try {
    auto dir = profile::prepareDataDir(dataDir);
    return SqliteStore::open(dir / profile::kStoreFileName, [&err](const std::string& line) { err << line << "\n"; });
  } catch (const std::exception& e) {
    err << "velmora: " << e.what() << "\n";
    return nullptr;
  }
}

std::string valueText(SqliteStore& store, const profile::KeyInfo& k) {
  if (k.kind == profile::KeyKind::integer) {
    std::int32_t v = store.getInt(k.name, kAbsentInt);
    return v == kAbsentInt ? "(absent)" : std::to_string(v);
  }
  std::string v = store.getText(k.name, kAbsentText);
  return v == kAbsentText ? "(absent)" : "\"" + v + "\"";
}

std::string knownKeys() {
  std::string s;
  for (const auto& k : profile::kKeys) s += (s.empty() ? "" : ", ") + std::string(k.name);
  return s;
}

}  // namespace

int profileShow(const std::optional<std::filesystem::path>& dataDir, std::ostream& out, std::ostream& err) {
  auto store = openStore(dataDir, err);
  if (!store) return 1;
  for (const auto& k : profile::kKeys) out << k.name << " = " << valueText(*store, k) << "\n";
  return 0;
}

int profileGet(const std::optional<std::filesystem::path>& dataDir, const std::string& key, std::ostream& out,
               std::ostream& err) {
  const auto* k = findKey(key);
  if (!k) {
    err << "velmora: unknown key \"" << key << "\" (keys: " << knownKeys() << ")\n";
    return 2;
  }
  auto store = openStore(dataDir, err);
  if (!store) return 1;
  out << valueText(*store, *k) << "\n";
  return 0;
}

int profileSet(const std::optional<std::filesystem::path>& dataDir, const std::string& key, const std::string& value,
               std::ostream& out, std::ostream& err) {
  const auto* k = findKey(key);
  if (!k) {
    err << "velmora: unknown key \"" << key << "\" (keys: " << knownKeys() << ")\n";
    return 2;
  }
  std::int32_t number = 0;
  if (k->kind == profile::KeyKind::integer) {
    auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (ec != std::errc() || p != value.data() + value.size()) {
      err << "velmora: " << key << " holds a 32-bit integer (-2147483648 to 2147483647), not \"" << value << "\"\n";
      return 2;
    }
  }
  auto store = openStore(dataDir, err);
  if (!store) return 1;
  bool ok = k->kind == profile::KeyKind::integer ? store->setInt(k->name, number) : store->setText(k->name, value);
  if (!ok) {
    err << "velmora: " << key << " was not stored\n";
    return 1;
  }
  out << key << " = " << valueText(*store, *k) << "\n";
  return 0;
}

}  // namespace velmora
