// The rasteriser's note: read and checked against the library file it names, written whole.
#include "platform/sdl/rasteriser_note.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "platform/sdl/whole_file.h"

namespace velmora::art {

namespace {

// Compared exactly when the note is read, so changing this text makes notes already written count
// as absent.
constexpr const char* kFirstLine = "velmora rasteriser 1";

std::string noteFile(const std::string& dir) { return dir + "/rasteriser"; }

// What the file is now: its size, modification time, inode and device; empty without one.
std::string identityOf(const std::string& file) {
  struct stat st {};
  // stat follows symbolic links, so a link pointed at another library file changes the identity.
  if (file.empty() || ::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  std::ostringstream out;
  out << st.st_size << ' ' << st.st_mtim.tv_sec << '.' << st.st_mtim.tv_nsec << ' ' << st.st_ino << ' ' << st.st_dev;
  return out.str();
}

// Four lines in the order notedVersion reads them: the marker, the path, the identity and the
// numbers, where version 2.6.3 becomes "2 6 3".
std::string noteText(const std::string& file, const std::string& identity, RasteriserVersion v) {
  std::ostringstream out;
  out << kFirstLine << '\n' << file << '\n' << identity << '\n' << v.major << ' ' << v.minor << ' ' << v.patch << '\n';
  return out.str();
}

}  // namespace

std::optional<RasteriserVersion> notedVersion(const std::string& dir) {
  if (dir.empty()) return std::nullopt;
  std::ifstream in(noteFile(dir), std::ios::binary);
  std::string first, file, identity, numbers;
  if (!std::getline(in, first) || first != kFirstLine || !std::getline(in, file) || !std::getline(in, identity) ||
      !std::getline(in, numbers))
    return std::nullopt;
  RasteriserVersion v;
  std::istringstream parts(numbers);
  if (!(parts >> v.major >> v.minor >> v.patch) || v.major < 0 || v.minor < 0 || v.patch < 0) return std::nullopt;
  // identityOf gives an empty string for a file that is gone, which would equal a blank identity
  // line; the first test rules that out.
  if (identity.empty() || identityOf(file) != identity) return std::nullopt;
  return v;
}

void noteVersion(const std::string& dir, const std::string& file, RasteriserVersion version) {
  if (dir.empty()) return;
  const std::string identity = identityOf(file);
  // A file that cannot be identified leaves any earlier note as it was.
  if (identity.empty()) return;
  const std::string text = noteText(file, identity, version);
  // Asking for one byte more than the text makes a longer note with the same beginning compare
  // unequal.
  if (readHead(noteFile(dir), text.size() + 1) == text) return;  // as it is: not written again
  replaceWhole(noteFile(dir), text);
}

}  // namespace velmora::art
