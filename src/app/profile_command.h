// "velmora profile": show, read and write the stored keys of a data directory.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace velmora {

int profileShow(const std::optional<std::filesystem::path>& dataDir, std::ostream& out, std::ostream& err);
int profileGet(const std::optional<std::filesystem::path>& dataDir, const std::string& key, std::ostream& out,
               std::ostream& err);
int profileSet(const std::optional<std::filesystem::path>& dataDir, const std::string& key, const std::string& value,
               std::ostream& out, std::ostream& err);

}  // namespace velmora
