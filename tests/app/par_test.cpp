// velmora par: the sheet's keys and figures as the command prints them, and its errors.
#include "app/par_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "machines/rule_sets.h"
#include "run_velmora.h"

namespace velmora {
namespace {

using testing::runVelmora;

// Checks the par command both through the built executable and by calling parCommand with string
// streams. JSON output is read back one object per line and compared with what parReport computes,
// while text output is searched for fragments. Bad arguments must end in status 2 with a message
// on the error stream.
TEST(Par, JsonHasOneObjectPerMachineWithTheExactFigures) {
  const auto r = runVelmora({"par", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  int machine = 0;
  while (std::getline(lines, line)) {
    ++machine;
    const auto j = nlohmann::json::parse(line);
    for (const char* key : {"machine", "combinations", "base_return", "hit_frequency", "wheel_probability",
                            "coin_probability", "std_dev", "max_multiple", "bet", "return", "return_doubled",
                            "rows", "awards"})
      EXPECT_TRUE(j.contains(key)) << key;
    // The line count stands for the machine number, so the objects have to come in order from
    // machine 1.
    const ParReport rep = parReport(machine);
    EXPECT_EQ(j["machine"], machine);
    EXPECT_EQ(j["bet"], kDefaultParBet);
    EXPECT_EQ(j["combinations"], rep.combinations);
    EXPECT_EQ(j["base_return_exact"], rep.baseReturn().fraction());
    EXPECT_EQ(j["return_exact"], rep.atBet(kDefaultParBet).total.fraction());
    EXPECT_DOUBLE_EQ(j["std_dev"].get<double>(), rep.stdDev());
    EXPECT_EQ(j["max_multiple"], rep.maxMultiple);
  }
  // Empty output would skip the loop and its checks; this count catches that.
  EXPECT_EQ(machine, kMachineCount);
}

TEST(Par, TheBetMovesOnlyTheWheelsShareAtSmallBets) {
  std::ostringstream a, b, err;
  ASSERT_EQ(parCommand(2, 3, true, a, err), 0);
  ASSERT_EQ(parCommand(2, 10000, true, b, err), 0);
  const auto at3 = nlohmann::json::parse(a.str()), at10000 = nlohmann::json::parse(b.str());
  EXPECT_EQ(at3["base_return"], at10000["base_return"]);
  // A multiple of 3750 at 10,000 with a box multiplier of 19 is 712,500,000, still within 32 bits,
  // so no bound lowers the paytable part.
  EXPECT_DOUBLE_EQ(at3["paytable_return"].get<double>(), at10000["paytable_return"].get<double>());
  // Wheel prizes do not grow with the bet, so their return per credit falls as the bet rises. The
  // mean prize of 142000/12 is worth about 3944.44 per credit at a bet of 3 and 1.18333 at 10,000;
  // multiplying the latter by 10000/3 gives 3944.44 again.
  EXPECT_NEAR(at3["wheel_return"].get<double>(), at10000["wheel_return"].get<double>() * 10000 / 3, 1e-6);
  EXPECT_GT(at3["return_doubled"].get<double>(), at3["return"].get<double>());
}

TEST(Par, TextShowsTheSummaryAndEachSheet) {
  std::ostringstream out, err;
  ASSERT_EQ(parCommand(std::nullopt, 3, false, out, err), 0);
  const std::string text = out.str();
  EXPECT_NE(text.find("machine  base return"), std::string::npos);
  for (int m = 1; m <= kMachineCount; ++m)
    EXPECT_NE(text.find("machine " + std::to_string(m) + " ("), std::string::npos) << m;
  EXPECT_NE(text.find("18771/17576"), std::string::npos);  // machine 1's base return, exactly
  EXPECT_NE(text.find("return per credit bet"), std::string::npos);
}

TEST(Par, NamesTheSymbolsBesideTheirClasses) {
  std::ostringstream text, json, err;
  ASSERT_EQ(parCommand(7, 3, false, text, err), 0);
  // Class 6 is listed twice because reels 2 and 3 show different symbols for it; only such entries
  // carry a reel.
  EXPECT_NE(text.str().find("symbols            0: 7, 1: diamond, 2: bar, 3: cherry, 4: bell, 5: triple bar, "
                            "6: crown (reel 2), 6: star (reel 3)\n"),
            std::string::npos)
      << text.str();
  ASSERT_EQ(parCommand(1, 3, true, json, err), 0);
  const auto j = nlohmann::json::parse(json.str());
  // The JSON library keeps object keys in alphabetical order, so the whole entry can be compared
  // as text.
  EXPECT_EQ(j["symbols"][0].dump(), R"({"class":0,"name":"7","reels":[1,2,3]})");
  EXPECT_EQ(j["symbols"].size(), 6u);
}

TEST(Par, BadInputIsAClearErrorWithStatusTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const std::vector<Case> cases{{{"par", "9"}, "no machine 9"},
                                {{"par", "0"}, "no machine 0"},
                                {{"par", "1", "--bet", "0"}, "a bet of 0"},
                                {{"par", "1", "--bet", "x"}, "--bet"}};
  for (const Case& c : cases) {
    const auto r = runVelmora(c.args);
    EXPECT_EQ(r.status, 2) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace velmora
