// Cache files written beside their place and renamed into it, and read back within a bound.
#include "platform/sdl/whole_file.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace velmora {

// Writes go to a sibling file named after the target plus the process id, so two processes
// replacing the same file do not share a part file and the rename stays within one directory;
// reads return a bounded head.
bool replaceWhole(const std::string& path, const std::function<void(std::ostream&)>& write) {
  std::error_code ec;
  const std::filesystem::path target(path);
  std::filesystem::create_directories(target.parent_path(), ec);
  const std::filesystem::path part = target.string() + ".part" + std::to_string(getpid());
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    write(out);
    // Flushing here brings a buffered write error to light before the rename could put a short
    // file in place.
    if (!out.flush()) {
      out.close();
      std::filesystem::remove(part, ec);
      return false;
    }
  }
  std::filesystem::rename(part, target, ec);
  if (ec) std::filesystem::remove(part, ec);
  return !ec;
}

bool replaceWhole(const std::string& path, std::string_view text) {
  return replaceWhole(path, [text](std::ostream& out) { out.write(text.data(), static_cast<std::streamsize>(text.size())); });
}

std::string readHead(const std::string& path, std::size_t most) {
  if (path.empty()) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string text(most, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Shrinks to what was really read: asking 100 bytes of a 10-byte file leaves 10.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

}  // namespace velmora
