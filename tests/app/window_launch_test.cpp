// A window launch opens the profile while its renderer starts: what the profile holds comes out
// as from a headless launch, and a profile another game holds still turns the launch away first.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/run_velmora.h"
#include "profile/data_dir.h"
#include "profile/profile_lock.h"

namespace velmora::testing {
namespace {

#ifdef VELMORA_HAVE_SDL

// Offscreen, silent and in software for the test's length.
class WindowEnvironment {
 public:
  WindowEnvironment() {
    for (const auto& [name, value] : {std::pair{"SDL_VIDEODRIVER", "offscreen"}, std::pair{"SDL_AUDIODRIVER", "dummy"},
                                      std::pair{"VELMORA_RENDERER", "software"}}) {
      const char* was = ::getenv(name);
      kept_.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
      ::setenv(name, value, 1);
    }
  }
  ~WindowEnvironment() {
    for (const auto& [name, was] : kept_) was ? ::setenv(name, was->c_str(), 1) : ::unsetenv(name);
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> kept_;
};

TEST(WindowLaunch, TheProfileOpensWhileTheWindowStartsAndSaysWhatItFound) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> prepare;
    int status;
    std::string inOut, inErr;
  };
  const std::vector<Case> cases{
      {"a first launch", [](const std::filesystem::path&) {}, 0, "-- scene splash", ""},
      {"a damaged store",
       [](const std::filesystem::path& dir) {
         std::ofstream(dir / profile::kStoreFileName, std::ios::binary) << "not a store at all, just words";
       },
       0, "is damaged (", ""},
  };
  WindowEnvironment offscreen;
  for (const Case& c : cases) {
    TempDir data;
    c.prepare(data.path);
    const RunResult run = runVelmora({"--script", "-", "--data-dir", data.path.string()}, "wait 0.5\nquit\n");
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
    EXPECT_NE(run.out.find(c.inOut), std::string::npos) << c.what << ":\n" << run.out;
    // The store's lines come before the first scene, as in a headless launch.
    EXPECT_LE(run.out.find(c.inOut), run.out.find("-- scene splash")) << c.what << ":\n" << run.out;
    const RunResult show = runVelmora({"profile", "show", "--data-dir", data.path.string()});
    EXPECT_NE(show.out.find("levelNumber = 1"), std::string::npos) << c.what << ": the game did not store its start";
  }
}

TEST(WindowLaunch, AProfileInUseIsRefusedBeforeTheStoreOrAWindowOpens) {
  TempDir data;
  profile::ProfileLock held = profile::ProfileLock::take(data.path);
  WindowEnvironment offscreen;
  const RunResult run = runVelmora({"--data-dir", data.path.string()});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "velmora: the profile in " + data.path.string() + " is in use by another game (process " +
                         std::to_string(::getpid()) + "); close it first\n");
  EXPECT_FALSE(std::filesystem::exists(data.path / profile::kStoreFileName)) << "the refused game opened the store";
}

#endif

}  // namespace
}  // namespace velmora::testing
