// Two games on one profile: the second is turned away with a line that names the first, the
// profile tool reads but does not write meanwhile, and a killed game leaves no lock behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/run_velmora.h"
#include "profile/profile_lock.h"
#include "robust_world.h"

namespace velmora::robust {
namespace {

using testing::runVelmora;
using testing::slurp;
using Clock = std::chrono::steady_clock;

// A headless game that plays on until it is killed, its output in files of `io`.
struct RunningGame {
  pid_t pid = -1;
  RunningGame(const fs::path& data, const fs::path& io) {
    const fs::path script = io / "long.txt";
    std::ofstream(script) << "press spinBtn\nwait 1.6\nrelease spinBtn\nwait 100000\n";
    pid = ::fork();
    if (pid == 0) {
      const int out = ::open((io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = ::open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
      std::vector<std::string> args = {VELMORA_BINARY, "--headless", "--script", script.string(), "--scene",
                                       "machine1", "--data-dir", data.string()};
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
  }
  // Waits until the game has taken the profile (its lock file names it) and stored its first
  // values: the store file can exist a moment before they are in it.
  bool waitUntilPlaying(const fs::path& data) {
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < until) {
      if (slurp(data / profile::kLockFileName) == std::to_string(pid) + "\n" && fs::exists(storeFile(data)) &&
          runVelmora({"profile", "get", "levelNumber", "--data-dir", data.string()}).out == "1\n")
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  int end(int signal) {
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  ~RunningGame() {
    if (pid > 0) end(SIGKILL);
  }
};

TEST(TwoGames, TheSecondIsTurnedAwayTheToolOnlyReadsAndNoLockOutlivesAGame) {
  ScratchDir scratch("twogames");
  const fs::path data = scratch.path / "data";
  fs::create_directories(data);
  const std::string d = data.string();
  RunningGame first(data, scratch.path);
  ASSERT_TRUE(first.waitUntilPlaying(data)) << slurp(scratch.path / "err");

  const auto second = runVelmora({"--headless", "--script", "-", "--data-dir", d}, "wait 1\nquit\n");
  EXPECT_EQ(second.status, 2);
  EXPECT_EQ(second.err, "velmora: the profile in " + d + " is in use by another game (process " +
                            std::to_string(first.pid) + "); close it first\n");
  EXPECT_EQ(second.out.find("-- scene"), std::string::npos) << "the second game started:\n" << second.out;

  const auto set = runVelmora({"profile", "set", "balance", "999999", "--data-dir", d});
  EXPECT_EQ(set.status, 2);
  EXPECT_NE(set.err.find("in use by another game"), std::string::npos) << set.err;
  const auto show = runVelmora({"profile", "show", "--data-dir", d});
  EXPECT_EQ(show.status, 0) << show.err;
  EXPECT_NE(show.out.find("levelNumber = 1"), std::string::npos) << show.out;
  EXPECT_EQ(show.out.find("balance = 999999"), std::string::npos) << "profile set wrote under a running game";
  EXPECT_EQ(runVelmora({"profile", "get", "soundStatus", "--data-dir", d}).out, "\"on\"\n");

  // A game ended by SIGTERM stores what it counted and exits; one killed leaves no stale lock.
  EXPECT_EQ(first.end(SIGTERM), 128 + SIGTERM) << slurp(scratch.path / "err");
  RunningGame killed(data, scratch.path);
  ASSERT_TRUE(killed.waitUntilPlaying(data)) << slurp(scratch.path / "err");
  killed.end(SIGKILL);
  const auto after = runVelmora({"--headless", "--script", "-", "--data-dir", d}, "wait 1\nquit\n");
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(runVelmora({"profile", "set", "balance", "4321", "--data-dir", d}).status, 0);
}

TEST(TwoGames, TwoFirstLaunchesAtOnceOnAnEmptyFolder) {
  // Each round: two games start on one empty folder at the same moment. One plays; the other
  // plays after it or says the profile is in use. Neither fails, and the store is sound.
  ScratchDir scratch("firstlaunch");
  const fs::path script = scratch.path / "short.txt";
  std::ofstream(script) << "wait 1\nquit\n";
  for (int round = 0; round < 15; ++round) {
    const fs::path data = scratch.path / ("data" + std::to_string(round));
    std::vector<testing::RunResult> results(2);
    std::vector<std::thread> launches;
    for (auto& r : results) {
      launches.emplace_back([&r, &data, &script] {
        r = runVelmora({"--headless", "--script", script.string(), "--scene", "lobby", "--data-dir", data.string()});
      });
    }
    for (auto& t : launches) t.join();
    int played = 0;
    for (const auto& r : results) {
      if (r.status == 0) {
        ++played;
      } else {
        EXPECT_EQ(r.status, 2) << "round " << round << ": " << r.err;
        EXPECT_NE(r.err.find("in use by another game"), std::string::npos) << "round " << round << ": " << r.err;
      }
    }
    EXPECT_GE(played, 1) << "round " << round;
    auto store = SqliteStore::open(storeFile(data), {});
    EXPECT_TRUE(store->integrityOk());
    EXPECT_EQ(store->getInt(profile::kBalance), profile::kStartBalance);
  }
}

}  // namespace
}  // namespace velmora::robust
