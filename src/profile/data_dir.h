// Where the player's profile lives on disk: the data directory and the store file in it.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace velmora::profile {

inline constexpr std::string_view kStoreFileName = "profile.sqlite3";

// The data directory cannot be found, created or written; the message names the path and why.
class DataDirError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// $XDG_DATA_HOME/velmora when XDG_DATA_HOME is set to an absolute path (an empty or relative
// value is ignored, as the XDG rules say), else $HOME/.local/share/velmora, with the account's
// home directory standing in for a missing or relative HOME. Throws DataDirError when there is
// no home directory at all.
std::filesystem::path defaultDataDir();

// The override, or else defaultDataDir(), made absolute, created with its parents and proven
// writable by creating and removing a probe file. Throws DataDirError on any failure; an empty
// override is one.
std::filesystem::path prepareDataDir(const std::optional<std::filesystem::path>& override);

// The same directory for reading only: made absolute, neither created nor written to (it may be
// missing, read-only or on a full disk). Throws DataDirError for an empty override or no home.
std::filesystem::path findDataDir(const std::optional<std::filesystem::path>& override);

}  // namespace velmora::profile
