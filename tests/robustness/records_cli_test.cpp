// velmora stats, history and replay on a played profile: read-only while a game holds it, and a spoiled row reported.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "app/run_velmora.h"
#include "profile/profile_lock.h"
#include "robust_world.h"

namespace velmora {
namespace {

using testing::runVelmora;
using testing::TempDir;

// examples/auto-spin.txt on machine 3: four spins at 10, the fourth opening the wheel.
struct PlayedProfile : ::testing::Test {
  TempDir data;
  // Built from data, so it must stay declared after it: members are initialized in declaration
  // order.
  std::string dir = data.path.string();
  void SetUp() override {
    const std::string script = (std::filesystem::path(VELMORA_SOURCE_DIR) / "examples" / "auto-spin.txt").string();
    // The game is played anew before each test, and the fixed seed gives the same four rows each
    // time. A fatal failure here makes gtest skip the test body.
    ASSERT_EQ(runVelmora({"--headless", "--scene", "machine3", "--seed", "11", "--data-dir", dir, "--script", script}).status, 0);
  }
  // Takes its arguments by value, so the appended --data-dir pair never reaches the caller's
  // vector.
  testing::RunResult run(std::vector<std::string> args) {
    args.push_back("--data-dir");
    args.push_back(dir);
    return runVelmora(args);
  }
};

TEST_F(PlayedProfile, TheCommandsReadWhileAGameHoldsTheProfileAndAReplayChangesNothing) {
  // The named local lives to the end of the test, so each command below runs within its lifetime;
  // a discarded result would be destroyed at once.
  const auto lock = profile::ProfileLock::take(data.path);  // as a game playing on it holds it
  const std::string balance = run({"profile", "get", "balance"}).out;

  const auto all = run({"history"});
  ASSERT_EQ(all.status, 0) << all.err;
  // rfind with position 0 can match only at the very start, so row 1 has to come first.
  EXPECT_EQ(all.out.rfind("#1 ", 0), 0u) << all.out;
  // The leading newline ties the match to the start of a row.
  EXPECT_NE(all.out.find("\n#4 "), std::string::npos) << all.out;
  EXPECT_NE(all.out.find(" wheel "), std::string::npos) << all.out;
  const auto last = run({"history", "--last", "2", "--json"});
  ASSERT_EQ(last.status, 0) << last.err;
  EXPECT_EQ(last.out.rfind("{", 0), 0u);
  // Of ids 1 to 4 the last two are 3 and 4, so 3 must be present and 2 absent. The bare search for
  // id 2 would also hit 20, which four spins cannot reach.
  EXPECT_NE(last.out.find("\"id\":3"), std::string::npos) << last.out;
  EXPECT_EQ(last.out.find("\"id\":2"), std::string::npos) << last.out;
  EXPECT_NE(last.out.find("\"draws\":["), std::string::npos) << last.out;
  // The profile was played on machine 3 only, so this filter leaves no row and nothing is printed.
  EXPECT_EQ(run({"history", "--machine", "1"}).out, "");

  const auto stats = run({"stats", "--json"});
  ASSERT_EQ(stats.status, 0) << stats.err;
  EXPECT_NE(stats.out.find("\"spins\":4"), std::string::npos) << stats.out;
  EXPECT_NE(stats.out.find("\"wheels\":1"), std::string::npos) << stats.out;

  for (const char* id : {"1", "2", "3", "4"}) {
    const auto replay = run({"replay", id, "--headless"});
    EXPECT_EQ(replay.status, 0) << id << ": " << replay.err;
    EXPECT_NE(replay.out.find(std::string("replay of spin #") + id + ": stops "), std::string::npos) << replay.out;
    EXPECT_NE(replay.out.find("as recorded"), std::string::npos) << replay.out;
  }
  // Compared after all four replays: an added or altered row would make the text differ.
  EXPECT_EQ(run({"history"}).out, all.out) << "a replay wrote the history";
  EXPECT_EQ(run({"profile", "get", "balance"}).out, balance) << "a replay touched the balance";
}

TEST_F(PlayedProfile, BadRequestsAreToldWithTheirStatus) {
  struct Case {
    std::vector<std::string> args;
    int status;
    // A fragment to look for in the error output, not the whole message.
    const char* says;
  } cases[] = {
      {{"replay", "9", "--headless"}, 2, "holds no spin #9"},
      {{"history", "--last", "0"}, 2, "--last"},
      {{"history", "--machine", "9"}, 2, "--machine"},
      {{"replay", "x"}, 2, "ID"},
  };
  for (const Case& c : cases) {
    const auto r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1];
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

TEST_F(PlayedProfile, ARowThatDoesNotReplayAsRecordedIsAFault) {
  {
    // The inner block closes this connection before the replay opens the profile.
    robust::RawDb db(data.path / profile::kStoreFileName);
    // The spin won nothing, so the stored win becomes 0 + 7 = 7, the figure expected below as
    // recorded.
    db.exec("UPDATE spin_history SET win = win + 7 WHERE id = 2");
  }
  const auto replay = run({"replay", "2", "--headless"});
  // Status 1 sets a failed comparison apart from the 2 given for a bad request.
  EXPECT_EQ(replay.status, 1);
  EXPECT_NE(replay.err.find("spin #2 of the history does not replay as recorded"), std::string::npos) << replay.err;
  EXPECT_NE(replay.out.find("(recorded 7)"), std::string::npos) << replay.out;
}

// The window plays the replay too (offscreen here, no display needed): the same scene, the same
// verdict, and the profile still untouched.
TEST_F(PlayedProfile, AReplayInTheWindowShowsTheRecordedSpin) {
  // Offscreen, silent, and the software renderer (a GL driver's own allocations are none of ours).
  std::vector<std::pair<const char*, std::optional<std::string>>> kept;
  for (const auto& [name, value] : {std::pair{"SDL_VIDEODRIVER", "offscreen"}, std::pair{"SDL_AUDIODRIVER", "dummy"},
                                    std::pair{"VELMORA_RENDERER", "software"}}) {
    const char* was = ::getenv(name);
    // The value is copied because setenv may invalidate the pointer from getenv; nullopt keeps an
    // unset variable distinct from an empty one.
    kept.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
    ::setenv(name, value, 1);
  }
  const std::string history = run({"history"}).out;
  // Without --headless, unlike the replays above, so the window path runs.
  const auto replay = run({"replay", "4"});  // the spin that opened the wheel
  // Variables that were unset before are removed again, not left empty, so later tests in this
  // process see the environment they started with.
  for (const auto& [name, was] : kept) was ? ::setenv(name, was->c_str(), 1) : ::unsetenv(name);
  EXPECT_EQ(replay.status, 0) << replay.err;
  EXPECT_NE(replay.out.find("replay of spin #4: stops "), std::string::npos) << replay.out;
  EXPECT_NE(replay.out.find("as recorded"), std::string::npos) << replay.out;
  EXPECT_EQ(run({"history"}).out, history) << "a replay wrote the history";
}

}  // namespace
}  // namespace velmora
