// The example scripts: each run's log must equal its stored expected log, byte for byte.
#include <gtest/gtest.h>

#include <sstream>

#include "app/game_setup.h"
#include "progression/bonus_time.h"
#include "run_velmora.h"

namespace velmora {
namespace {

using testing::runVelmora;
using testing::slurp;
using testing::TempDir;

// The first "# args:" line of a script holds its command-line options.
std::vector<std::string> argsOf(const std::string& script) {
  std::istringstream in(script);
  std::string line;
  while (std::getline(in, line)) {
    // Position 0 makes this a prefix test, and the prefix is 8 characters long, which is what
    // substr(8) below removes. "# args: --seed 1" gives "--seed" and "1". Words split at white
    // space with no quoting, so an option's value cannot contain a space.
    if (line.rfind("# args: ", 0) != 0) continue;
    std::istringstream words(line.substr(8));
    std::vector<std::string> out;
    std::string w;
    while (words >> w) out.push_back(w);
    return out;
  }
  // A script without such a line runs with the program's defaults.
  return {};
}

// The parameter is a script's base name, shared by its .txt and its .log.
class Examples : public ::testing::TestWithParam<const char*> {};

TEST_P(Examples, LogMatchesTheExpectedLog) {
  std::filesystem::path dir = std::filesystem::path(VELMORA_SOURCE_DIR) / "examples";
  auto script = dir / (std::string(GetParam()) + ".txt");
  auto expected = slurp(dir / (std::string(GetParam()) + ".log"));
  // Stops here when there is no expected text, since a run that printed nothing would otherwise
  // match it.
  ASSERT_FALSE(expected.empty());
  TempDir data;
  std::vector<std::string> args{"--headless"};
  for (auto& a : argsOf(slurp(script))) args.push_back(a);
  for (const std::string& a : std::vector<std::string>{"--data-dir", data.path.string(), "--script", script.string()})
    args.push_back(a);
  auto r = runVelmora(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected);
}

// A new example takes part only once its name is listed here.
INSTANTIATE_TEST_SUITE_P(Scripts, Examples, ::testing::Values("single-spin", "auto-spin", "nudge-replay", "session", "texts-lobby",
                                                               "texts-machine"));

TEST(Headless, WholeSessionStoresTheBalanceItPlayed) {
  // session.txt: four spins at 3 from 50,000 and one win of 3, then the rate box's exit.
  TempDir data;
  auto d = data.path.string();
  auto script = (std::filesystem::path(VELMORA_SOURCE_DIR) / "examples" / "session.txt").string();
  auto r = runVelmora({"--headless", "--seed", "1", "--data-dir", d, "--script", script});
  ASSERT_EQ(r.status, 0) << r.err;
  // 50,000 less four bets of 3 is 49,988, and the win of 3 makes 49,991. A second run reads it, so
  // the value must have reached the store.
  EXPECT_EQ(runVelmora({"profile", "get", "balance", "--data-dir", d}).out, "49991\n");
}

TEST(Headless, ScriptErrorNamesTheLineAndKeepsTheStore) {
  TempDir data;
  auto d = data.path.string();
  TempDir io;
  auto script = io.path / "bad.txt";
  std::ofstream(script) << "wait 0.2\ntap spinBtn\nwait 3\ntap noSuchButton\n";
  auto r = runVelmora({"--headless", "--scene", "machine2", "--seed", "5", "--data-dir", d, "--script", script.string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("line 4"), std::string::npos) << r.err;
  auto get = runVelmora({"profile", "get", "balance", "--data-dir", d});
  EXPECT_NE(get.out, "50000\n") << "the spin's debit (and any win) was stored before the error";
}

// 15 is the first value past the half-open range, and draws are counted from 1 in the message.
TEST(Headless, DrawsOutsideTheirRangeAreAClearError) {
  TempDir data;
  auto r = runVelmora({"--headless", "--scene", "machine2", "--draws", "0,0,15", "--data-dir", data.path.string(),
                       "--script", "-"},
                      "tap spinBtn\nwait 2\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("draw 3 is 15, outside [0, 15)"), std::string::npos) << r.err;
}

TEST(Headless, UnknownSceneIsAUsageError) {
  TempDir data;
  auto r = runVelmora({"--headless", "--scene", "machine9", "--data-dir", data.path.string(), "--script", "-"}, "");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("machine9"), std::string::npos);
}

TEST(Headless, SameSeedSameLog) {
  // Each call gets its own empty data folder, so the second run cannot start from the first one's
  // balance.
  auto run = [] {
    TempDir data;
    return runVelmora({"--headless", "--scene", "machine5", "--seed", "42", "--data-dir", data.path.string(),
                       "--script", "-"},
                      "press spinBtn\nwait 1.6\nrelease spinBtn\nwait 20\n")
        .out;
  };
  std::string a = run();
  // Two empty or near-empty logs would also be equal, so the first must have some length.
  EXPECT_GT(a.size(), 100u);
  EXPECT_EQ(a, run());
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST(Headless, NowStartsTheLocalClockForTheHourlyBonus) {
  ::setenv("TZ", "UTC", 1);  // the child runs in the zone of this process
  TempDir data;
  auto d = data.path.string();
  // 10:00:00 is second 36000 of the day, and an hour more gives 39600. The run starts at 10:30:00,
  // second 37800, so one second later it is 37801.
  LocalTime collected{parseIsoTime("2026-06-01T10:00:00Z"), 0, 0};
  ASSERT_EQ(runVelmora({"profile", "set", "bonusOldTime", encodeBonusTimeText(collected), "--data-dir", d}).status, 0);
  // The wait of 1.5 seconds reaches the first tick, at one second, with some margin.
  auto r = runVelmora(
      {"--headless", "--scene", "lobby", "--now", "2026-06-01T10:30:00Z", "--data-dir", d, "--script", "-"}, "wait 1.5\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // The countdown's first tick, one real second in: the stored moment's seconds of the day plus
  // an hour, then now's.
  EXPECT_NE(r.out.find("39600<>37801"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace velmora
