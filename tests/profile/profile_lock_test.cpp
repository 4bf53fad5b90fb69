// The profile lock names its holder in the lock file, whatever the last holder left there.
#include "profile/profile_lock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "profile/data_dir.h"

namespace velmora::profile {
namespace {

namespace fs = std::filesystem;

// Reads in binary so the bytes are compared exactly as written; a file that cannot be opened gives
// an empty string.
std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ProfileLockTest, TheFileHoldsExactlyThisProcessWhateverWasThereBefore) {
  std::string pattern = (fs::temp_directory_path() / "velmora-lock-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  // The whole expected content: the process id in decimal and one newline.
  const std::string mine = std::to_string(getpid()) + "\n";
  // Longer old contents matter most: writing over them without cutting the file would leave their
  // tail behind the new id.
  const struct {
    const char* what;
    std::optional<std::string> before;
  } cases[] = {
      {"no file", std::nullopt},
      {"an empty file", std::string()},
      {"a longer holder", std::string("123456789012\n")},
      {"a shorter holder", std::string("7\n")},
      {"a holder of the same length", std::string(mine.size() - 1, '9') + "\n"},
      {"several lines", std::string("1\n2\n3\n4\n5\n6\n7\n8\n9\n")},
  };
  for (const auto& c : cases) {
    // Clears what the previous row left, so that the "no file" row and the others start from their
    // own state.
    fs::remove(dir / kLockFileName);
    if (c.before) std::ofstream(dir / kLockFileName, std::ios::binary) << *c.before;
    {
      // The inner block keeps the lock alive while the file is read and ends its lifetime before
      // the next row takes it again.
      const ProfileLock lock = ProfileLock::take(dir);
      EXPECT_EQ(slurp(dir / kLockFileName), mine) << c.what;
      EXPECT_EQ(lock.dir(), dir) << c.what;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace velmora::profile
