// Finding, creating and checking the data directory.
#include "profile/data_dir.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace velmora::profile {

namespace fs = std::filesystem;

namespace {

// Unset, empty and relative values all come back as nullopt, so the caller moves on to its next
// source: "/data" is kept, "data" is dropped.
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
    // The account record is consulted only when HOME gave nothing; its text is copied into a path
    // at once, because getpwuid may reuse its storage.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') home = fs::path(pw->pw_dir);
  }
  if (!home) {
    throw DataDirError("cannot find a data directory: XDG_DATA_HOME and HOME are unset or relative, "
                       "and the account has no home directory; pass a data directory explicitly");
  }
  return *home / ".local" / "share" / "velmora";
}

fs::path findDataDir(const std::optional<fs::path>& override) {
  if (override && override->empty()) throw DataDirError("the profile's folder given is an empty path");
  fs::path dir = override ? *override : defaultDataDir();
  std::error_code ec;
  const fs::path absolute = fs::absolute(dir, ec);
  // Normalising works on the text alone, so the directory need not exist and links stay
  // unresolved: "/a/../b" becomes "/b". If absolute() fails, the path goes back as given.
  return ec ? dir : absolute.lexically_normal();
}

fs::path prepareDataDir(const std::optional<fs::path>& override) {
  const fs::path dir = findDataDir(override);
  auto words = [](int err) {
    if (err == ENOSPC) return std::string("the disk is full");
    std::string text = std::strerror(err);
    // Lowered to read on after the colon, as in "permission denied"; the unsigned char cast keeps
    // tolower defined for negative chars.
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
  };
  std::error_code ec;
  // A directory that already exists is no error, so later launches pass through here too.
  fs::create_directories(dir, ec);
  if (ec) throw DataDirError("the profile's folder " + dir.string() + " cannot be created: " + words(ec.value()));
  if (!fs::is_directory(dir, ec)) {
    throw DataDirError("the profile's folder " + dir.string() + " exists but is not a folder");
  }

  // Permission bits do not tell (root, read-only mounts, ACLs): only a real write does.
  const fs::path probe = dir / (".write-probe-" + std::to_string(getpid()));
  // The process id in the name keeps two running games off each other's probe; O_TRUNC reuses one
  // left behind.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int err = errno;
    throw DataDirError("the profile's folder " + dir.string() + " cannot be written: " + words(err));
  }
  // Opening alone may succeed on a full disk, so one byte is really written.
  const bool wrote = ::write(fd, "v", 1) == 1;
  // Saved before close and unlink, which can overwrite errno.
  const int writeErr = errno;
  ::close(fd);
  ::unlink(probe.c_str());
  if (!wrote) {
    throw DataDirError("the profile's folder " + dir.string() + " cannot be written: " + words(writeErr));
  }
  return dir;
}

}  // namespace velmora::profile
