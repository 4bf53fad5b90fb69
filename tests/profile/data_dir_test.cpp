// Finding and preparing the data directory from the environment or an override.
#include "profile/data_dir.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace velmora::profile {
namespace {

namespace fs = std::filesystem;

// Sets XDG_DATA_HOME and HOME for one test and puts them back afterwards.
class DataDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      // nullopt records a variable that was unset, which teardown must tell from one that was set
      // but empty. The value is copied because setenv may invalidate what getenv returned.
      saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    std::string pattern = (fs::temp_directory_path() / "velmora-datadir-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer, and pattern holds the real
    // path only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    tmp_ = pattern;
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) setEnv(name, value);
    std::error_code ec;
    // Deleting the entries of tmp_ needs write access to it. Errors go to ec, so that cleanup does
    // not throw out of the teardown.
    fs::permissions(tmp_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(tmp_, ec);
  }
  static void setEnv(const char* name, const std::optional<std::string>& value) {
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  // Turns the outcome into text that the tests can search. Success gives "no error", which
  // contains none of the expected reasons, so a missing failure shows up in the test's output;
  // exceptions of other types pass through and fail the test.
  static std::string messageOf(const std::optional<fs::path>& override) {
    try {
      prepareDataDir(override);
    } catch (const DataDirError& e) {
      return e.what();
    }
    return "no error";
  }

  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
  fs::path tmp_;
};

// The home directory from the password database, looked up at run time because it depends on the
// user running the tests. It is the expected base when HOME is unset or relative.
std::string accountHome() {
  const passwd* pw = getpwuid(getuid());
  return pw ? pw->pw_dir : "";
}

TEST_F(DataDirTest, DefaultFollowsXdgDataHomeOnlyWhenItIsAbsolute) {
  struct Case {
    const char* name;
    std::optional<std::string> xdg, home;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"xdg set", "/srv/data", "/home/pat", "/srv/data/velmora"},
      {"xdg unset", std::nullopt, "/home/pat", "/home/pat/.local/share/velmora"},
      {"xdg empty", "", "/home/pat", "/home/pat/.local/share/velmora"},
      {"xdg relative", "data", "/home/pat", "/home/pat/.local/share/velmora"},
      {"home unset", std::nullopt, std::nullopt, accountHome() + "/.local/share/velmora"},
      {"home relative", std::nullopt, "pat", accountHome() + "/.local/share/velmora"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both variables are set or unset for each row, so neither the machine's own values nor the
    // previous row's can leak in.
    setEnv("XDG_DATA_HOME", c.xdg);
    setEnv("HOME", c.home);
    EXPECT_EQ(defaultDataDir(), fs::path(c.expected));
  }
}

TEST_F(DataDirTest, AnOverrideIsCreatedWithItsParentsAndLeftEmpty) {
  const fs::path dir = tmp_ / "a" / "b" / "velmora";
  EXPECT_EQ(prepareDataDir(dir), dir);
  EXPECT_TRUE(fs::is_directory(dir));
  EXPECT_TRUE(fs::is_empty(dir)) << "the write probe is removed";
  EXPECT_EQ(prepareDataDir(dir), dir) << "an existing directory is fine";
}

TEST_F(DataDirTest, WithoutAnOverrideTheDefaultIsCreated) {
  setEnv("XDG_DATA_HOME", tmp_.string());
  EXPECT_EQ(prepareDataDir(std::nullopt), tmp_ / "velmora");
  EXPECT_TRUE(fs::is_directory(tmp_ / "velmora"));
}

TEST_F(DataDirTest, ARelativeOverrideIsMadeAbsolute) {
  const fs::path cwd = fs::current_path();
  fs::current_path(tmp_);
  const fs::path got = prepareDataDir(fs::path("rel") / "dir");
  // The working directory belongs to the whole process, so it is put back before the checks.
  fs::current_path(cwd);
  EXPECT_TRUE(got.is_absolute()) << got;
  // Compares the directories themselves and not their spelling, so a temporary path that runs
  // through a symbolic link still matches.
  EXPECT_TRUE(fs::equivalent(got, tmp_ / "rel" / "dir"));
}

TEST_F(DataDirTest, PathsThatCannotBeADirectoryNameThePathAndTheReason) {
  const fs::path file = tmp_ / "plain-file";
  std::ofstream(file) << "x";
  struct Case {
    const char* name;
    fs::path dir;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"under a regular file", file / "velmora", "not a directory"},
      {"a regular file itself", file, "not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string message = messageOf(c.dir);
    EXPECT_NE(message.find(c.dir.string()), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  }
  // An empty path has no text to look for in the message, so only the reason is checked.
  EXPECT_NE(messageOf(fs::path()).find("empty"), std::string::npos);
}

TEST_F(DataDirTest, AReadOnlyDirectoryIsNotWritable) {
  const fs::path dir = tmp_ / "locked";
  fs::create_directory(dir);
  // Read and execute stay set, so the directory can still be entered and listed and only writing
  // is refused.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  // Asks the system instead of comparing user ids, since what matters is whether the permission
  // bits bind this user at all.
  if (access(dir.c_str(), W_OK) == 0) GTEST_SKIP() << "this user writes through read-only permissions (root)";
  const std::string message = messageOf(dir);
  EXPECT_NE(message.find(dir.string()), std::string::npos) << message;
  EXPECT_NE(message.find("cannot be written"), std::string::npos) << message;
}

}  // namespace
}  // namespace velmora::profile
