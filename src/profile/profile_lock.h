// The single-writer lock of a profile: one game at a time plays on a data directory.
//
// The lock is an exclusive flock(2) on "<data directory>/profile.lock", held for the life of the
// object. The system releases it when the process ends, however it ends, so a killed game never
// leaves a stale lock that keeps the player out; the file itself stays (removing it would let a
// third game lock a file the second still holds). The holder writes its process id into the
// file, so that a game that finds the profile in use can say by which process.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace velmora::profile {

inline constexpr std::string_view kLockFileName = "profile.lock";

// Another process (or another lock of this one) holds the profile.
class ProfileInUse : public std::runtime_error {
 public:
  ProfileInUse(const std::filesystem::path& dir, std::optional<pid_t> holder);
  const std::optional<pid_t>& holder() const { return holder_; }

 private:
  std::optional<pid_t> holder_;
};

class ProfileLock {
 public:
  // Takes the lock of the data directory `dir` without waiting. Throws ProfileInUse when it is
  // held, DataDirError when the lock file cannot be made.
  static ProfileLock take(const std::filesystem::path& dir);

  ~ProfileLock();
  ProfileLock(ProfileLock&& other) noexcept;
  ProfileLock& operator=(ProfileLock&& other) noexcept;
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;

  // The data directory locked, as it was given.
  const std::filesystem::path& dir() const { return dir_; }

 private:
  ProfileLock(int fd, std::filesystem::path dir) : fd_(fd), dir_(std::move(dir)) {}
  int fd_ = -1;
  std::filesystem::path dir_;
};

}  // namespace velmora::profile
