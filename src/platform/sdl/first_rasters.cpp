// The list of the first frame's raster cache entries: its file's format.
#include "platform/sdl/first_rasters.h"

#include "platform/sdl/whole_file.h"

namespace velmora::art {

namespace {

// Turns a short list of cache entry names into text and back: a fixed first line, then one name
// per line. Reading and writing share the entryName() test and the limit of names, so a written
// list reads back unchanged, while text with another first line gives an empty list.
constexpr std::string_view kFirstLine = "velmora first rasters 1";
constexpr std::size_t kMostNames = 8, kLargestFile = 4096;
constexpr std::string_view kSuffix = ".rgba";

bool digits(std::string_view s, bool hex) {
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (hex && c >= 'a' && c <= 'f'))) return false;
  return !s.empty();
}

}  // namespace

bool entryName(std::string_view name) {
  // The length test comes first so that the indexing below stays in range. With one to five digits
  // after the dash a name has 23 to 27 characters: "0123456789abcdef-42.rgba" has 24.
  if (name.size() < 16 + 1 + 1 + kSuffix.size() || name.size() > 16 + 1 + 5 + kSuffix.size()) return false;
  if (name.substr(name.size() - kSuffix.size()) != kSuffix || name[16] != '-') return false;
  return digits(name.substr(0, 16), true) && digits(name.substr(17, name.size() - 17 - kSuffix.size()), false);
}

std::vector<std::string> parseFirstRasters(std::string_view text) {
  std::vector<std::string> names;
  if (text.size() > kLargestFile) return names;
  const std::size_t firstEnd = text.find('\n');
  if (text.substr(0, firstEnd) != kFirstLine) return names;
  text.remove_prefix(firstEnd == std::string_view::npos ? text.size() : firstEnd + 1);
  while (!text.empty() && names.size() < kMostNames) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // A malformed line is dropped without using up one of the eight places.
    if (entryName(line)) names.emplace_back(line);
  }
  return names;
}

std::string formatFirstRasters(const std::vector<std::string>& names) {
  std::string out(kFirstLine);
  out += '\n';
  std::size_t kept = 0;
  for (const std::string& n : names)
    if (kept < kMostNames && entryName(n)) {
      out += n + '\n';
      ++kept;
    }
  return out;
}

std::string firstRastersPath(const std::string& dir) { return dir.empty() ? std::string() : dir + "/first-rasters"; }

std::vector<std::string> readFirstRasters(const std::string& path) {
  // Asks for 4097 bytes, one over the limit, so that an oversized file fails the size test instead
  // of passing as a shortened list.
  return parseFirstRasters(readHead(path, kLargestFile + 1));
}

void writeFirstRasters(const std::string& path, const std::vector<std::string>& names) {
  if (!path.empty()) replaceWhole(path, formatFirstRasters(names));
}

}  // namespace velmora::art
