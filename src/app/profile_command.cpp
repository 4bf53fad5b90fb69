// Support tool over the profile store: reads that never write, and checked writes while no game plays.
#include "app/profile_command.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <limits>
#include <memory>
#include <vector>

#include "platform/sqlite_store.h"
#include "profile/data_dir.h"
#include "profile/play_settings.h"
#include "profile/profile.h"
#include "profile/profile_lock.h"

namespace velmora {

namespace {

// The seven keys of the game, then the player's own settings.
const std::vector<profile::KeyInfo>& allKeys() {
  static const std::vector<profile::KeyInfo> keys = [] {
    std::vector<profile::KeyInfo> all(profile::kKeys.begin(), profile::kKeys.end());
    for (const profile::PlaySetting* s : profile::kPlaySettings) all.push_back({s->key, profile::KeyKind::integer, s->meaning});
    return all;
  }();
  return keys;
}

const profile::KeyInfo* findKey(const std::string& key) {
  for (const auto& k : allKeys())
    if (k.name == key) return &k;
  return nullptr;
}

SqliteStore::LogFn logTo(std::ostream& err) {
  return [&err](const std::string& line) { err << line << "\n"; };
}

}  // namespace

// Reads need neither a writable folder nor room on the disk: the store is opened to read only,
// and nothing is created where there is no profile yet.
std::unique_ptr<SqliteStore> openProfileToRead(const std::optional<std::filesystem::path>& dataDir, std::ostream& err,
                                               bool& missing) {
  try {
    const auto dir = profile::findDataDir(dataDir);
    const auto file = dir / profile::kStoreFileName;
    std::error_code ec;
    const auto status = std::filesystem::status(dir, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
      err << "velmora: the profile's folder " << dir.string() << " cannot be read: " << ec.message() << "\n";
      return nullptr;
    }
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) {
      err << "velmora: the profile's folder " << dir.string() << " is not a folder\n";
      return nullptr;
    }
    missing = !std::filesystem::exists(file, ec);
    if (missing) {
      err << "velmora: there is no profile at " << file.string() << " yet; every key is absent\n";
      return nullptr;
    }
    // Opened to read on purpose: the store's line that changes will not be saved says nothing here.
    auto log = [&err](const std::string& line) {
      if (line.find("changes will not be saved") == std::string::npos) err << line << "\n";
    };
    return SqliteStore::open(file, log, {.readOnly = true});
  } catch (const std::exception& e) {
    err << "velmora: " << e.what() << "\n";
    return nullptr;
  }
}

namespace {

// A stored text as a quoted, escaped line: control characters, quotes and backslashes cannot
// move the terminal's cursor or fake another line.
std::string escapedText(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// What a key holds: absence is told by two reads with different defaults, never by a marker
// value that could also be stored.
std::string valueText(KeyValueStore* store, const profile::KeyInfo& k) {
  if (!store) return "(absent)";
  if (k.kind == profile::KeyKind::integer) {
    constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();
    const std::int32_t v = store->getInt(k.name, lo);
    if (v != lo) return std::to_string(v);
    return store->getInt(k.name, hi) == hi ? "(absent)" : std::to_string(lo);
  }
  const std::string v = store->getText(k.name, "a");
  if (v != "a") return escapedText(v);
  return store->getText(k.name, "b") == "b" ? "(absent)" : escapedText(v);
}

std::string knownKeys() {
  std::string s;
  for (const auto& k : allKeys()) s += (s.empty() ? "" : ", ") + std::string(k.name);
  return s;
}

}  // namespace

int profileShow(const std::optional<std::filesystem::path>& dataDir, std::ostream& out, std::ostream& err) {
  bool missing = false;
  auto store = openProfileToRead(dataDir, err, missing);
  if (!store && !missing) return 1;
  for (const auto& k : allKeys()) out << k.name << " = " << valueText(store.get(), k) << "\n";
  return 0;
}

int profileGet(const std::optional<std::filesystem::path>& dataDir, const std::string& key, std::ostream& out,
               std::ostream& err) {
  const auto* k = findKey(key);
  if (!k) {
    err << "velmora: unknown key " << escapedText(key) << " (keys: " << knownKeys() << ")\n";
    return 2;
  }
  bool missing = false;
  auto store = openProfileToRead(dataDir, err, missing);
  if (!store && !missing) return 1;
  out << valueText(store.get(), *k) << "\n";
  return 0;
}

int profileSet(const std::optional<std::filesystem::path>& dataDir, const std::string& key, const std::string& value,
               std::ostream& out, std::ostream& err) {
  const auto* k = findKey(key);
  if (!k) {
    err << "velmora: unknown key " << escapedText(key) << " (keys: " << knownKeys() << ")\n";
    return 2;
  }
  std::int32_t number = 0;
  if (k->kind == profile::KeyKind::integer) {
    auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (ec != std::errc() || p != value.data() + value.size()) {
      err << "velmora: " << key << " holds a 32-bit integer (-2147483648 to 2147483647), not " << escapedText(value)
          << "\n";
      return 2;
    }
  }
  std::unique_ptr<SqliteStore> store;
  std::optional<profile::ProfileLock> lock;
  try {
    const auto dir = profile::prepareDataDir(dataDir);
    // A running game owns its profile: a write from here would be lost under its next one.
    lock = profile::ProfileLock::take(dir);
    store = SqliteStore::open(dir / profile::kStoreFileName, logTo(err), {.busyTimeout = std::chrono::seconds(2)});
  } catch (const profile::ProfileInUse& e) {
    err << "velmora: " << e.what() << "; profile set changes a profile only while no game plays on it\n";
    return 2;
  } catch (const std::exception& e) {
    err << "velmora: " << e.what() << "\n";
    return 1;
  }
  bool ok = k->kind == profile::KeyKind::integer ? store->setInt(k->name, number) : store->setText(k->name, value);
  if (!ok) {
    err << "velmora: " << key << " was not stored: " << store->lastWriteFailure() << "\n";
    return 1;
  }
  out << key << " = " << valueText(store.get(), *k) << "\n";
  return 0;
}

std::unique_ptr<Subcommand> defineProfileCommand(CLI::App& app,
                                                 std::function<std::optional<std::filesystem::path>()> topDataDir) {
  struct Profile final : Subcommand {
    CLI::App* cmd = nullptr;
    CLI::App* show = nullptr;
    CLI::App* get = nullptr;
    CLI::App* set = nullptr;
    CLI::Option* dirOpt = nullptr;
    std::string dir, key, value;
    std::function<std::optional<std::filesystem::path>()> topDataDir;
    bool chosen() const override { return cmd->parsed(); }
    int run(std::ostream& out, std::ostream& err) override {
      // Given, the folder must be named: an empty value would quietly mean the default profile.
      if (dirOpt->count() > 0 && dir.empty()) {
        err << "velmora: --data-dir needs a folder; an empty value names none\nRun velmora --help for the options.\n";
        return 2;
      }
      const auto dataDir = dirOpt->count() > 0 ? std::optional<std::filesystem::path>(dir) : topDataDir();
      if (show->parsed()) return profileShow(dataDir, out, err);
      if (get->parsed()) return profileGet(dataDir, key, out, err);
      return profileSet(dataDir, key, value, out, err);
    }
  };
  auto p = std::make_unique<Profile>();
  p->topDataDir = std::move(topDataDir);
  p->cmd = app.add_subcommand("profile", "Show, read or write the stored profile");
  p->dirOpt = p->cmd->add_option("--data-dir", p->dir, "Directory of the player's profile");
  p->cmd->require_subcommand(1);
  p->show = p->cmd->add_subcommand("show", "Print the seven keys");
  p->get = p->cmd->add_subcommand("get", "Print one key");
  p->get->add_option("KEY", p->key)->required();
  p->set = p->cmd->add_subcommand("set", "Write one key (its kind is checked)");
  p->set->add_option("KEY", p->key)->required();
  p->set->add_option("VALUE", p->value)->required();
  for (auto* sub : {p->show, p->get, p->set}) sub->fallthrough();  // --data-dir after the verb
  return p;
}

}  // namespace velmora
