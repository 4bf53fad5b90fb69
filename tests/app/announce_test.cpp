// The "say:" announcements on the command line: written when a run asks with --announce, and
// absent from a scripted run by default, so that its expected log stays as it was.
#include <gtest/gtest.h>

#include <fstream>

#include "run_velmora.h"

namespace velmora {
namespace {

using testing::runVelmora;
using testing::TempDir;

std::vector<std::string> sayLines(const std::string& log) {
  std::vector<std::string> out;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    const auto at = line.find("] say: ");
    if (at != std::string::npos) out.push_back(line.substr(at + 2));
  }
  return out;
}

TEST(Announce, AScriptedRunSaysItsOutcomesOnlyWhenAsked) {
  TempDir dir;
  const auto script = dir.path / "spin.txt";
  std::ofstream(script) << "tap spinBtn\nwait 6\n";
  struct Case {
    const char* flag;  // nullptr: none
    std::vector<std::string> said;
  } cases[] = {
      {"--announce", {"say: 7, 7, diamond: you win 810 credits, 270 times the bet.", "say: Epic win: 810 credits."}},
      {nullptr, {}},
      {"--no-announce", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag ? c.flag : "no flag");
    TempDir data;
    // Machine 1's draws: reels on 7 and 7 arm the fast spin, whose fresh draw lands the diamond.
    std::vector<std::string> args{"--headless", "--scene", "machine1", "--draws", "0,0,0,0,18,18",
                                  "--data-dir", data.path.string(), "--script", script.string()};
    if (c.flag) args.push_back(c.flag);
    const auto r = runVelmora(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(sayLines(r.out), c.said) << r.out;
  }
}

}  // namespace
}  // namespace velmora
