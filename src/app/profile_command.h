// "velmora profile": show, read and write the stored keys of a data directory.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/subcommand.h"

namespace velmora {

class SqliteStore;

// Opens the profile of `dataDir` to read only, creating nothing; null after a line on err (with
// `missing` set when there is no profile there yet, which is no fault).
std::unique_ptr<SqliteStore> openProfileToRead(const std::optional<std::filesystem::path>& dataDir, std::ostream& err,
                                               bool& missing);

int profileShow(const std::optional<std::filesystem::path>& dataDir, std::ostream& out, std::ostream& err);
int profileGet(const std::optional<std::filesystem::path>& dataDir, const std::string& key, std::ostream& out,
               std::ostream& err);
int profileSet(const std::optional<std::filesystem::path>& dataDir, const std::string& key, const std::string& value,
               std::ostream& out, std::ostream& err);

// `velmora profile show|get KEY|set KEY VALUE [--data-dir DIR]`; without its own --data-dir the
// one before the subcommand counts (`topDataDir`, read after parsing).
std::unique_ptr<Subcommand> defineProfileCommand(CLI::App& app,
                                                 std::function<std::optional<std::filesystem::path>()> topDataDir);

}  // namespace velmora
