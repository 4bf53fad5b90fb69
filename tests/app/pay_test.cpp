// velmora pay: single combinations as the machines' worked examples, every combination against the par sheet.
#include "app/pay_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "machines/par_sheet.h"
#include "machines/rule_sets.h"
#include "run_velmora.h"

namespace velmora {
namespace {

using testing::runVelmora;

// Checks the pay command at three levels: payJson for worked examples and symbol names, payCommand
// for its text, and the executable for errors and full listings. A worked example starts as typed
// reel ids, is parsed into half steps, and is scored after any nudge, so the expected values
// describe the line after nudging. The last test adds up the printed combinations of a machine and
// compares the sums with parSheet, which ties single results to the machine's totals.
struct PayCase {
  int machine;
  // Three ids as typed on the command line, reel 1 first; the test reads indexes 0 to 2. They stay
  // text so that parseReelId is exercised too.
  std::vector<std::string> ids;
  int multiple;
  bool coin;
  bool wheel;
  std::string nudged;  // the ids the scoring saw, as JSON
  // One boolean per reel as JSON text, true where the reel takes part in the result: 6, 3, 9 on
  // machine 1 pays 1 with reel 1 alone active.
  std::string active;
};

class PayExamples : public ::testing::TestWithParam<PayCase> {};

TEST_P(PayExamples, ScoresTheCombinationThroughTheRealProcedure) {
  const PayCase& c = GetParam();
  const RuleSet& r = ruleSet(c.machine);
  const nlohmann::json j =
      payJson(r, {parseReelId(c.ids[0]), parseReelId(c.ids[1]), parseReelId(c.ids[2])});
  EXPECT_EQ(j["machine"], c.machine);
  EXPECT_EQ(j["multiple"], c.multiple);
  EXPECT_EQ(j["coin"], c.coin);
  EXPECT_EQ(j["wheel"], c.wheel);
  EXPECT_EQ(j["nudged_ids"].dump(), c.nudged);
  EXPECT_EQ(j["active"].dump(), c.active);
  for (const char* key : {"ids", "classes", "section", "highlight_ids"}) EXPECT_TRUE(j.contains(key)) << key;
  // A wheel result belongs to no paytable section, so the key is present but null.
  if (c.wheel) {
    EXPECT_TRUE(j["section"].is_null());
  }
}

// The rows cover both kinds of machine. On machine 1 the ids 0.5, 2.5 and 3.5 move to 1, 2 and 3,
// while 7.5 stays; on machines 2 and 5 the id 0.5 stays. Equal ids can pay differently: 0, 0, 9
// gives 270 on machine 1 and 120 on machine 6.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, PayExamples,
    ::testing::Values(PayCase{1, {"4", "7", "1"}, 10, false, false, "[4,7,1]", "[true,true,true]"},
                      PayCase{1, {"0", "0", "9"}, 270, true, false, "[0,0,9]", "[true,true,true]"},
                      PayCase{1, {"0", "6", "0.5"}, 6, false, false, "[0,6,1]", "[true,true,false]"},
                      PayCase{1, {"6", "3.5", "9"}, 1, false, false, "[6,3,9]", "[true,false,false]"},
                      PayCase{1, {"0", "0", "8"}, 0, false, true, "[0,0,8]", "[true,true,true]"},
                      PayCase{1, {"0.5", "2.5", "7.5"}, 0, false, false, "[1,2,7.5]", "[true,true,true]"},
                      PayCase{6, {"0", "0", "9"}, 120, true, false, "[0,0,9]", "[true,true,true]"},
                      PayCase{2, {"0", "1", "6"}, 3750, true, false, "[0,1,6]", "[true,true,true]"},
                      PayCase{5, {"0", "1", "6"}, 7500, true, false, "[0,1,6]", "[true,true,true]"},
                      PayCase{2, {"6", "6", "6"}, 300, false, false, "[6,6,6]", "[true,true,true]"},
                      PayCase{2, {"7", "7", "7"}, 0, false, true, "[7,7,7]", "[true,true,true]"},
                      PayCase{2, {"3", "0.5", "6"}, 100, false, false, "[3,0.5,6]", "[true,false,true]"},
                      PayCase{5, {"0", "0.5", "6"}, 0, false, false, "[0,0.5,6]", "[true,true,true]"}));

TEST(Pay, TextNamesTheSectionRowAndMultiple) {
  std::ostringstream out, err;
  ASSERT_EQ(payCommand(1, {"0", "0", "9"}, false, false, out, err), 0) << err.str();
  EXPECT_NE(out.str().find("multiple     270"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("coin effect  yes"), std::string::npos);
  EXPECT_NE(out.str().find("section      2"), std::string::npos);
}

// Beside the class numbers, the names a player reads off the line: a gap is a blank.
TEST(Pay, NamesTheSymbolsOnTheLine) {
  struct Case {
    int machine;
    // These ids count half steps, unlike the typed ones: 18 is id 9, 14 is id 7, and 1 is the gap
    // at 0.5.
    HalfIds ids;
    std::string symbols;
  };
  const std::vector<Case> cases{
      {1, {0, 0, 18}, R"(["7","7","diamond"])"},
      {2, {0, 1, 14}, R"(["7","blank","bonus wheel"])"},  // machine 2 does not nudge
      {7, {2, 12, 12}, R"(["diamond","crown","star"])"},  // one class 6, two symbols
      {4, {0, 0, 0}, R"(["7","crown","7"])"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(payJson(ruleSet(c.machine), c.ids)["symbols"].dump(), c.symbols) << c.machine;
  std::ostringstream out, err;
  ASSERT_EQ(payCommand(1, {"0", "0", "9"}, false, false, out, err), 0) << err.str();
  // Matching both lines in one search also fixes their order, with the symbols directly below the
  // classes.
  EXPECT_NE(out.str().find("classes      0  0  9\nsymbols      7, 7, diamond\n"), std::string::npos) << out.str();
}

TEST(Pay, BadInputIsAClearErrorWithStatusTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  // The stops tried lie just past the end of a reel. Machine 1 has 26 stops, 0 to 12.5, so 13 is
  // the first id outside; machine 2 ends at 7, so 7.5 is refused there although machine 1 accepts
  // it. The id -1 must be read as a reel id and not as an unknown option.
  const std::vector<Case> cases{
      {{"pay", "0", "0", "0", "0"}, "no machine 0"},
      {{"pay", "9", "0", "0", "0"}, "no machine 9"},
      {{"pay", "1", "13", "0", "0"}, "not a stop of machine 1"},
      {{"pay", "2", "0", "7.5", "0"}, "reel 2: 7.5 is not a stop of machine 2"},
      {{"pay", "1", "0.3", "0", "0"}, "half steps"},
      {{"pay", "1", "-1", "0", "0"}, "half steps"},
      {{"pay", "1", "x", "0", "0"}, "not a reel id"},
      {{"pay", "1", "0", "0"}, "three reel ids"},
      {{"pay", "1", "--all"}, "add --json"},
      {{"pay", "1", "0", "0", "0", "--all", "--json"}, "takes no reel ids"},
  };
  for (const Case& c : cases) {
    const auto r = runVelmora(c.args);
    EXPECT_EQ(r.status, 2) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // A refused request leaves standard output empty, so a program reading it gets no partial
    // result.
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
}

// The second route to the par sheet: the sum, over every line of `velmora pay M --all --json`,
// of what each combination pays.
class PayAll : public ::testing::TestWithParam<int> {};

TEST_P(PayAll, EveryCombinationAddsUpToTheParSheet) {
  const int machine = GetParam();
  const auto r = runVelmora({"pay", std::to_string(machine), "--all", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const RuleSet& rules = ruleSet(machine);
  const ParSheet sheet = parSheet(rules);
  std::istringstream lines(r.out);
  std::string line;
  std::int64_t n = 0, total = 0, wheel = 0, coin = 0, paying = 0;
  std::vector<double> first;
  while (std::getline(lines, line)) {
    const auto j = nlohmann::json::parse(line);
    // The counter is raised after this test, so a value of 1 here means the second line.
    if (n == 1) first = j["ids"].get<std::vector<double>>();
    ++n;
    total += j["multiple"].get<int>();
    wheel += j["wheel"].get<bool>();
    coin += j["coin"].get<bool>();
    paying += j["multiple"].get<int>() > 0;
  }
  // Checking the count as well as the sums exposes a lost or repeated combination that pays
  // nothing.
  EXPECT_EQ(n, sheet.combinations);
  EXPECT_EQ(total, sheet.totalMultiple);
  EXPECT_EQ(wheel, sheet.wheel);
  EXPECT_EQ(coin, sheet.coin);
  EXPECT_EQ(paying, sheet.paying);
  // Reel 1 varies slowest: the second line moves reel 3 by half a step.
  EXPECT_EQ(first, (std::vector<double>{0, 0, 0.5}));
}

INSTANTIATE_TEST_SUITE_P(Machines, PayAll, ::testing::Range(1, kMachineCount + 1));

}  // namespace
}  // namespace velmora
