// A cache file replaced whole: written under another name, then renamed over the old one.
#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace velmora {

// Creates the file's directory if need be and writes the file through `write` under another
// name, then renames it to `path`: a reader sees the old file or the new one, never half of one.
// False, with nothing left behind, when any of it fails.
bool replaceWhole(const std::string& path, const std::function<void(std::ostream&)>& write);

}  // namespace velmora
