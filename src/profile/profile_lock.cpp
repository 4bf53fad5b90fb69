// Taking, naming and releasing the single-writer lock of a data directory.
#include "profile/profile_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>
#include <utility>

#include "profile/data_dir.h"

namespace velmora::profile {

namespace {

std::string inUseText(const std::filesystem::path& dir, const std::optional<pid_t>& holder) {
  std::string text = "the profile in " + dir.string() + " is in use by another game";
  if (holder) text += " (process " + std::to_string(*holder) + ")";
  return text + "; close it first";
}

std::optional<pid_t> readHolder(int fd) {
  char buf[32] = {};
  const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  if (n <= 0) return std::nullopt;
  long pid = 0;
  const auto [end, ec] = std::from_chars(buf, buf + n, pid);
  if (ec != std::errc() || pid <= 0 || (end != buf + n && *end != '\n')) return std::nullopt;
  return static_cast<pid_t>(pid);
}

}  // namespace

ProfileInUse::ProfileInUse(const std::filesystem::path& dir, std::optional<pid_t> holder)
    : std::runtime_error(inUseText(dir, holder)), holder_(holder) {}

ProfileLock ProfileLock::take(const std::filesystem::path& dir) {
  const std::filesystem::path file = dir / kLockFileName;
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int err = errno;
    throw DataDirError("the profile's folder " + dir.string() + " cannot be written: " + std::strerror(err));
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    const std::optional<pid_t> holder = err == EWOULDBLOCK ? readHolder(fd) : std::nullopt;
    ::close(fd);
    if (err == EWOULDBLOCK) throw ProfileInUse(dir, holder);
    throw DataDirError("the profile in " + dir.string() + " cannot be locked: " + std::strerror(err));
  }
  // Who holds it, for the message of the next game that finds it taken; the lock counts either way.
  // Written over the last holder's line and cut only when that was longer: a truncate is a
  // journalled change of its own (about half a millisecond before the window may open).
  const std::string pid = std::to_string(::getpid()) + "\n";
  struct stat st {};
  const bool sized = ::fstat(fd, &st) == 0;
  const auto length = static_cast<off_t>(pid.size());
  if (::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
    [[maybe_unused]] const int cut = ::ftruncate(fd, 0);  // no holder named rather than the last one
  } else if (!sized || st.st_size > length) {
    [[maybe_unused]] const int cut = ::ftruncate(fd, length);
  }
  return ProfileLock(fd, dir);
}

ProfileLock::~ProfileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

ProfileLock::ProfileLock(ProfileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), dir_(std::move(other.dir_)) {}

ProfileLock& ProfileLock::operator=(ProfileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    dir_ = std::move(other.dir_);
  }
  return *this;
}

}  // namespace velmora::profile
