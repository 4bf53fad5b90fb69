// The executable's command line: help, version, usage errors with status 2, the profile tool.
#include <gtest/gtest.h>

#include "machines/rule_sets.h"
#include "machines/scoring.h"
#include "run_velmora.h"

namespace velmora {
namespace {

using testing::runVelmora;
using testing::TempDir;

TEST(Cli, HelpAndVersionSucceed) {
  auto help = runVelmora({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
  auto version = runVelmora({"--version"});
  EXPECT_EQ(version.status, 0);
  // rfind with position 0 tries a match at the very start only, so this checks a prefix: the
  // output must begin with the program's name and a space.
  EXPECT_EQ(version.out.rfind("velmora ", 0), 0u);
}

// Each row must end with status 2 and name its cause on the error stream. Rows that need a valid
// folder pass a temporary one, so that their only mistake is the one under test. 99999999999 is
// all digits but lies past 2147483647, so it must be refused like "lots" and not be cut to 32
// bits.
TEST(Cli, UsageErrorsExitWithStatusTwoAndSaySo) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--headless"}, "--headless needs --script"},
      {{"--ads", "sometimes"}, "--ads"},
      {{"--draws", "1,x"}, "--draws"},
      {{"--now", "yesterday"}, "--now"},
      {{"--size", "10x10"}, "--size"},
      {{"profile", "get", "gold", "--data-dir", dir.path.string()}, "unknown key \"gold\""},
      {{"profile", "set", "balance", "lots", "--data-dir", dir.path.string()}, "32-bit integer"},
      {{"profile", "set", "balance", "99999999999", "--data-dir", dir.path.string()}, "32-bit integer"},
      // An empty folder would quietly mean the default profile.
      {{"--headless", "--script", "-", "--data-dir", ""}, "--data-dir needs a folder"},
      {{"profile", "show", "--data-dir", ""}, "--data-dir needs a folder"},
  };
  for (const auto& c : cases) {
    auto r = runVelmora(c.args);
    EXPECT_EQ(r.status, 2) << c.args[0];
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

TEST(Cli, ATapOnAnObjectThatIsNotDrawnIsAScriptError) {
  TempDir dir;
  auto r = runVelmora({"--headless", "--scene", "machine1", "--data-dir", dir.path.string(), "--script", "-"},
                      "wait 0.5\ntap spinStopButton\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("line 2: \"spinStopButton\" is not drawn (hidden)"), std::string::npos) << r.err;
}

// Each call is a run of its own, so a value read back has gone through the stored profile and not
// through memory. Integers print bare and texts in quotes; a key never set shows as (absent).
TEST(Cli, ProfileSetGetAndShowRoundTrip) {
  TempDir dir;
  auto d = dir.path.string();
  EXPECT_EQ(runVelmora({"profile", "set", "balance", "1234", "--data-dir", d}).status, 0);
  EXPECT_EQ(runVelmora({"profile", "set", "soundStatus", "off", "--data-dir", d}).status, 0);
  auto get = runVelmora({"profile", "get", "balance", "--data-dir", d});
  EXPECT_EQ(get.status, 0);
  EXPECT_EQ(get.out, "1234\n");
  auto show = runVelmora({"profile", "show", "--data-dir", d});
  EXPECT_NE(show.out.find("balance = 1234"), std::string::npos);
  EXPECT_NE(show.out.find("soundStatus = \"off\""), std::string::npos);
  EXPECT_NE(show.out.find("multiBoxVal = (absent)"), std::string::npos);
}

// Both ends of the 32-bit range and 0 must come back unchanged, so no integer can be reserved to
// mean "not set".
TEST(Cli, EveryIntegerIsStorableAndAbsenceIsToldApart) {
  TempDir dir;
  auto d = dir.path.string();
  for (const char* value : {"-2147483648", "2147483647", "0"}) {
    auto set = runVelmora({"profile", "set", "balance", value, "--data-dir", d});
    EXPECT_EQ(set.out, std::string("balance = ") + value + "\n") << set.err;
    EXPECT_EQ(runVelmora({"profile", "get", "balance", "--data-dir", d}).out, std::string(value) + "\n");
  }
  EXPECT_EQ(runVelmora({"profile", "get", "multiBoxVal", "--data-dir", d}).out, "(absent)\n");
  // Neither is the text that once marked absence a marker now.
  runVelmora({"profile", "set", "soundStatus", "\x1f(absent)", "--data-dir", d});
  // The stored text prints quoted and with its control byte escaped, so it cannot be mistaken for
  // the bare (absent) of the line for multiBoxVal above.
  EXPECT_EQ(runVelmora({"profile", "get", "soundStatus", "--data-dir", d}).out, "\"\\x1f(absent)\"\n");
}

TEST(Cli, ProfileShowEscapesControlCharactersInStoredTexts) {
  TempDir dir;
  auto d = dir.path.string();
  // The text holds an escape sequence that clears a terminal, then a line break and what would
  // look like a second balance line, then a quote and a backslash. Printed raw, it could wipe the
  // screen and forge a value.
  ASSERT_EQ(runVelmora({"profile", "set", "soundStatus", "on\x1b[2J\nbalance = 999\"\\", "--data-dir", d}).status, 0);
  const auto show = runVelmora({"profile", "show", "--data-dir", d});
  EXPECT_NE(show.out.find("soundStatus = \"on\\x1b[2J\\nbalance = 999\\\"\\\\\"\n"), std::string::npos) << show.out;
  EXPECT_EQ(show.out.find('\x1b'), std::string::npos) << "a control character reached the terminal";
}

// A folder that does not exist reads as a profile with nothing set: status 0, a note on the error
// stream, and still no folder afterwards.
TEST(Cli, ReadingAProfileCreatesNothing) {
  TempDir dir;
  const auto missing = dir.path / "never-played";
  const auto show = runVelmora({"profile", "show", "--data-dir", missing.string()});
  EXPECT_EQ(show.status, 0) << show.err;
  EXPECT_NE(show.out.find("balance = (absent)"), std::string::npos) << show.out;
  EXPECT_NE(show.err.find("no profile at " + (missing / "profile.sqlite3").string()), std::string::npos) << show.err;
  EXPECT_FALSE(std::filesystem::exists(missing)) << "a read made the folder";
}

// The first script is 1048577 bytes, one more than 1 MiB. The second has an unknown command of
// over 5000 characters, which the message must escape and cut short with "...", staying under 160
// characters in all.
TEST(Cli, ScriptsPastTheSizeLimitAndBadTextAreToldInShortLines) {
  TempDir dir;
  const auto big = runVelmora({"--headless", "--script", "-", "--data-dir", dir.path.string()},
                              std::string((1 << 20) + 1, '#'));
  EXPECT_EQ(big.status, 2);
  EXPECT_NE(big.err.find("larger than 1 MiB"), std::string::npos) << big.err.substr(0, 300);

  const auto odd = runVelmora({"--headless", "--script", "-", "--data-dir", dir.path.string()},
                              "wait 1\n\x1b[31m" + std::string(5000, 'x') + "\n");
  EXPECT_EQ(odd.status, 2);
  EXPECT_LT(odd.err.size(), 160u) << odd.err.substr(0, 400);
  EXPECT_NE(odd.err.find("line 2: unknown command \"\\x1b[31mxxx"), std::string::npos) << odd.err;
  EXPECT_NE(odd.err.find("...\""), std::string::npos) << odd.err;
  EXPECT_EQ(odd.err.find('\x1b'), std::string::npos) << "a control character reached the terminal";
}

// The draws of a spin that --draws forces are checked before its bet is taken: a run that stops
// on a bad one has debited nothing.
TEST(Cli, ForcedDrawsOutsideTheirRangesStopTheRunBeforeTheBet) {
  const RuleSet& rules = ruleSet(1);
  std::string fast;  // two first stops that arm a fast spin, so reel 3 draws twice
  // Both loops also test that fast is empty, so the search ends at the first pair that arms a fast
  // spin.
  for (int a = 0; a < rules.stopCount && fast.empty(); ++a)
    for (int b = 0; b < rules.stopCount && fast.empty(); ++b)
      if (fastSpinDue(rules, a, b)) fast = std::to_string(a) + "," + std::to_string(b);
  // Without such a pair the third case would lack two draws and test something else.
  ASSERT_FALSE(fast.empty());
  // Ranges are half-open, so stopCount itself is the smallest stop that must be refused.
  const std::string past = std::to_string(rules.stopCount);
  struct Case {
    std::string draws;
    std::string says;
  } cases[] = {
      {"100", "draw 1 is 100, outside [0, 100)"},
      {"0,0,0,0," + past, "draw 5 is " + past + ", outside [0, " + past + ")"},
      {"0,0," + fast + ",0," + past, "draw 6 is " + past + ", outside [0, " + past + ")"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const auto d = dir.path.string();
    // A known balance, stored by a separate run, is what the last check of the loop compares with.
    ASSERT_EQ(runVelmora({"profile", "set", "balance", "1000", "--data-dir", d}).status, 0);
    const auto run = runVelmora({"--headless", "--script", "-", "--scene", "machine1", "--draws", c.draws, "--data-dir", d},
                                "tap spinBtn\nwait 8\n");
    EXPECT_EQ(run.status, 2) << c.draws;
    EXPECT_NE(run.err.find("--draws: " + c.says), std::string::npos) << run.err;
    // Status 2 alone would not show when the run stopped; the untouched 1000 shows that it was
    // before the debit.
    EXPECT_EQ(runVelmora({"profile", "get", "balance", "--data-dir", d}).out, "1000\n") << "the bet was taken: " << c.draws;
  }
}

TEST(Cli, DataDirectoryThatCannotBeCreatedIsNamed) {
  TempDir dir;
  // A plain file stands where a parent folder is needed, so creating "sub" fails for every user,
  // whatever their permissions.
  std::ofstream(dir.path / "file") << "x";
  auto bad = (dir.path / "file" / "sub").string();
  auto r = runVelmora({"profile", "show", "--data-dir", bad});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find(bad), std::string::npos) << r.err;
}

}  // namespace
}  // namespace velmora
