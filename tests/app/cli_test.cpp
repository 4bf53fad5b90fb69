// The executable's command line: help, version, usage errors with status 2, the profile tool.
#include <gtest/gtest.h>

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
  EXPECT_EQ(version.out.rfind("velmora ", 0), 0u);
}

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

TEST(Cli, DataDirectoryThatCannotBeCreatedIsNamed) {
  TempDir dir;
  std::ofstream(dir.path / "file") << "x";
  auto bad = (dir.path / "file" / "sub").string();
  auto r = runVelmora({"profile", "show", "--data-dir", bad});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find(bad), std::string::npos) << r.err;
}

}  // namespace
}  // namespace velmora
