// A cache file replaced whole (written under another name, then renamed over the old one), and read
// back within a bound.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace velmora {

// Creates the file's directory if need be and writes the file through `write` under another
// name, then renames it to `path`: a reader sees the old file or the new one, never half of one.
// False, with nothing left behind, when any of it fails.
bool replaceWhole(const std::string& path, const std::function<void(std::ostream&)>& write);
// The same with the file's whole text.
bool replaceWhole(const std::string& path, std::string_view text);

// The file's first `most` bytes, or all of it if shorter; empty when it cannot be read. A caller
// that reads `most` + 1 learns whether the file is longer than it will take.
std::string readHead(const std::string& path, std::size_t most);

}  // namespace velmora
