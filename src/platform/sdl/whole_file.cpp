// Cache files written beside their place and renamed into it.
#include "platform/sdl/whole_file.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace velmora {

bool replaceWhole(const std::string& path, const std::function<void(std::ostream&)>& write) {
  std::error_code ec;
  const std::filesystem::path target(path);
  std::filesystem::create_directories(target.parent_path(), ec);
  const std::filesystem::path part = target.string() + ".part" + std::to_string(getpid());
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    write(out);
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

}  // namespace velmora
