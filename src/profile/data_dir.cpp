// Finding, creating and checking the data directory.
#include "profile/data_dir.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace velmora::profile {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> absoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  fs::path path(value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

}  // namespace

fs::path defaultDataDir() {
  if (auto xdg = absoluteEnv("XDG_DATA_HOME")) return *xdg / "velmora";
  std::optional<fs::path> home = absoluteEnv("HOME");
  if (!home) {
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') home = fs::path(pw->pw_dir);
  }
  if (!home) {
    throw DataDirError("cannot find a data directory: XDG_DATA_HOME and HOME are unset or relative, "
                       "and the account has no home directory; pass a data directory explicitly");
  }
  return *home / ".local" / "share" / "velmora";
}

fs::path prepareDataDir(const std::optional<fs::path>& override) {
  if (override && override->empty()) throw DataDirError("the data directory given is an empty path");
  fs::path dir = override ? *override : defaultDataDir();
  std::error_code ec;
  const fs::path absolute = fs::absolute(dir, ec);
  if (!ec) dir = absolute.lexically_normal();

  fs::create_directories(dir, ec);
  if (ec) throw DataDirError("cannot create data directory " + dir.string() + ": " + ec.message());
  if (!fs::is_directory(dir, ec)) {
    throw DataDirError("data directory " + dir.string() + " exists but is not a directory");
  }

  // Permission bits do not tell (root, read-only mounts, ACLs): only a real write does.
  const fs::path probe = dir / (".write-probe-" + std::to_string(getpid()));
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int err = errno;
    throw DataDirError("data directory " + dir.string() + " is not writable: " + std::strerror(err));
  }
  const bool wrote = ::write(fd, "v", 1) == 1;
  const int writeErr = errno;
  ::close(fd);
  ::unlink(probe.c_str());
  if (!wrote) {
    throw DataDirError("data directory " + dir.string() + " is not writable: " + std::strerror(writeErr));
  }
  return dir;
}

}  // namespace velmora::profile
