// The simulator: the full game and the fast path spin for spin, its workers, its report, and scripts with skipped frames.
#include "app/sim_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "content/scenes.h"
#include "app/par_report.h"
#include "machines/rule_sets.h"
#include "platform/ads.h"
#include "platform/game_services.h"
#include "platform/headless/script.h"
#include "platform/headless/script_runner.h"
#include "platform/memory_store.h"
#include "platform/notifications.h"
#include "platform/social.h"
#include "profile/profile.h"
#include "run_velmora.h"

namespace velmora {
namespace {

using testing::runVelmora;
using testing::slurp;

// Holds the full game and the fast path to the same totals on the same seed, then checks how a
// simulation is split among workers, what its report contains and which options it refuses. The
// second half assembles a headless game, feeds it the example scripts and compares the collected
// log with the stored one, with and without skipped idle frames. Both halves need fixed random
// input, since a single extra or missing draw shifts the results that follow.
std::string describe(const SimTotals& t) {
  std::ostringstream s;
  s << "spins " << t.spins << " bets " << t.bets << " wins " << t.wins << " hits " << t.hits << " wheels " << t.wheels
    << " prizes " << t.wheelPrizes << " boxes " << t.boxGames << "/" << t.boxedSpins << " levels " << t.levelUps << "/"
    << t.levelRewards << " refills " << t.refills << "/" << t.refillCredits << " top-ups " << t.topUps << "/"
    << t.topUpCredits << " banked " << t.banked;
  return s.str();
}

SimOptions options(int machine, std::int64_t spins, std::int32_t bet = 3, std::int32_t balance = 50000,
                   std::uint64_t seed = 1) {
  SimOptions o;
  o.machine = machine;
  o.spins = spins;
  o.bet = bet;
  o.startBalance = balance;
  o.seed = seed;
  return o;
}

class GameAgainstFastPath : public ::testing::TestWithParam<int> {};

// The fast path draws what the game draws in the order it draws it, so on one seed every total
// is the same: wins, wheel prizes, box games, hits.
TEST_P(GameAgainstFastPath, SameSeedSameTotals) {
  const SimOptions o = options(GetParam(), 2000, 3, 50000, 11);
  const SimTotals game = runFullGame({o, true});
  const SimTotals fast = runFast(o);
  // The text form goes first because its failure message shows which total differs; the next line
  // compares the totals themselves.
  EXPECT_EQ(describe(game), describe(fast));
  EXPECT_EQ(game, fast);
  EXPECT_EQ(game.spins, 2000);
  // Without a wheel hit the agreement on prizes would only compare zeros.
  EXPECT_GT(game.wheels, 0);
  // One box game per 25 spins would make 2000 / 25 = 80, but the last would follow spin 2000,
  // where the run has ended, so 79 remain.
  EXPECT_EQ(game.boxGames, 79);
}

INSTANTIATE_TEST_SUITE_P(Machines, GameAgainstFastPath, ::testing::Range(1, kMachineCount + 1));

// Bets that earn experience, balances that run out, wins large enough to be banked, and a
// balance just below the bank's threshold, which a wheel prize carries over it.
TEST(GameAgainstFastPath, LevelRewardsRefillsAndBankingAgree) {
  struct Case {
    int machine;
    std::int64_t spins;
    std::int32_t bet;
    std::int32_t balance;
  };
  // Small balances force refills early: after one losing spin of 250 from 300 credits, 50 are
  // left, too little for the next bet.
  for (const Case& c : std::vector<Case>{{4, 600, 250, 300}, {5, 1500, 50000, 50000}, {2, 400, 10, 20}, {3, 1500, 3, 1073700000}}) {
    const SimOptions o = options(c.machine, c.spins, c.bet, c.balance, 7);
    const SimTotals game = runFullGame({o, true});
    EXPECT_EQ(describe(game), describe(runFast(o))) << "machine " << c.machine;
  }
  // Shows that the large-bet case really reaches levels, refills or top-ups, and banking. If a
  // rule change stopped that, the comparison above would still pass but prove less.
  const SimTotals bigBets = runFast(options(5, 1500, 50000, 50000, 7));
  EXPECT_GT(bigBets.levelUps, 0);
  EXPECT_GT(bigBets.refills + bigBets.topUps, 0);
  EXPECT_GT(bigBets.banked, 0);
}

TEST(FullGame, SkippingIdleFramesChangesNothing) {
  const SimOptions o = options(6, 200, 100, 50000, 3);
  EXPECT_EQ(runFullGame({o, false}), runFullGame({o, true}));
}

TEST(FullGame, RefusesWhatItCannotPlay) {
  EXPECT_THROW(runFullGame({options(9, 10), true}), std::invalid_argument);
  EXPECT_THROW(runFullGame({options(1, 10, 7), true}), std::invalid_argument);
  EXPECT_THROW(runFullGame({options(1, 10, 1000, 500), true}), std::invalid_argument);  // cannot pick the bet
}

TEST(Simulation, WorkersSplitTheSpinsAndTheSameSeedGivesTheSameFigures) {
  SimCommandOptions o;
  o.machine = 3;
  o.spins = 301;
  o.threads = 3;
  o.seed = 99;
  const SimTotals together = runSimulation(o);
  SimTotals apart;
  // 301 spins over three workers are 101, 100 and 100, the odd spin going to worker 0, and each
  // worker has its own seed derived from 99. The bet of 3 and balance of 50000 must equal the
  // defaults of SimCommandOptions, which are left unset above.
  for (int i = 0; i < 3; ++i) apart.add(runFullGame({options(3, i == 0 ? 101 : 100, 3, 50000, workerSeed(99, i)), true}));
  EXPECT_EQ(together, apart);
  EXPECT_EQ(runSimulation(o), together);
  o.fast = true;
  EXPECT_EQ(runSimulation(o), together);
}

TEST(Simulation, TheReportHasItsKeysAndHoldsTheExactReturn) {
  const auto r = runVelmora({"sim", "2", "--spins", "3000", "--seed", "5", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  for (const char* key : {"machine", "spins", "bet", "return", "ci95", "exact_return", "within", "spins_per_second",
                          "hit_frequency", "wheels", "box_games", "level_rewards", "refills"})
    EXPECT_TRUE(j.contains(key)) << key;
  EXPECT_EQ(j["spins"], 3000);
  EXPECT_EQ(j["bet"], 3);
  EXPECT_DOUBLE_EQ(j["exact_return"].get<double>(), parReport(2).atBet(3).total.toDouble());
  EXPECT_LE(j["ci95"]["low"].get<double>(), j["return"].get<double>());
  EXPECT_GE(j["ci95"]["high"].get<double>(), j["return"].get<double>());
  // A 95% interval misses the true value in about one run of twenty, so this rests on the seed
  // given above. A change in the order of draws can break it without any figure being wrong.
  EXPECT_TRUE(j["within"].get<bool>()) << r.out;
  EXPECT_GT(j["spins_per_second"].get<double>(), 0);
  EXPECT_TRUE(r.err.empty()) << r.err;  // no progress bar without a terminal
}

TEST(Simulation, BadOptionsAreAClearErrorWithStatusTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const std::vector<Case> cases{{{"sim", "9", "--spins", "10"}, "no machine 9"},
                                {{"sim", "1", "--spins", "0"}, "--spins"},
                                {{"sim", "1"}, "--spins"},
                                {{"sim", "1", "--spins", "10", "--bet", "7"}, "not one of the cabinet's bets"},
                                {{"sim", "1", "--spins", "10", "--threads", "0"}, "--threads"},
                                {{"sim", "1", "--spins", "10", "--balance", "2"}, "does not cover the bet"}};
  for (const Case& c : cases) {
    const auto r = runVelmora(c.args);
    EXPECT_EQ(r.status, 2) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

// ---- scripts with and without skipped frames ----------------------------------------------------

// The game as the command line assembles it for a headless run, over a memory store, with
// every service able to say when it is next due.
struct ScriptedGame {
  std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
  // A fixed starting time instead of the host's clock keeps runs repeatable, which the comparison
  // with stored logs needs.
  std::shared_ptr<SettableWallClock> clock = std::make_shared<SettableWallClock>(1767225600, 0);
  std::unique_ptr<Runtime> rt;
  std::vector<std::string> lines;

  ScriptedGame(std::uint64_t seed, std::vector<std::int32_t> draws) {
    auto random = std::make_shared<ReplayRandom>(std::move(draws), std::make_unique<SeededRandom>(seed));
    rt = std::make_unique<Runtime>(RuntimeParts{store, random, clock, std::make_shared<SilentAudio>()});
    AdNetwork::install(*rt, AdAnswerMode::Fill);
    GameServices::install(*rt, LocalLeaderboard::inMemory());
    rt->provide(std::make_shared<Social>());
    provideNotifications(*rt, NotificationService::inMemory());
    registerScenes(*rt);
    // The sink and the scene listener keep a pointer to this object, so it must not be moved after
    // construction.
    rt->log().setSink([this](const LogLine& l) { lines.push_back(Log::stamp(l)); });
    // Scene changes go through the log as well, so they become part of the compared text.
    rt->setSceneListener([this](const std::string& name) { rt->writeLog("-- scene " + name); });
  }
};

std::string runScript(const std::string& name, bool fast) {
  const auto dir = std::filesystem::path(VELMORA_SOURCE_DIR) / "examples";
  const std::string text = slurp(dir / (name + ".txt"));
  std::uint64_t seed = 0;
  std::string scene, draws;
  // The length is right only if the marker opens the file: with the first line ending at position
  // 30, it takes the 22 characters from 8 to 29.
  std::istringstream head(text.substr(text.find("# args: ") + 8, text.find('\n') - 8));
  for (std::string w; head >> w;) {
    std::string v;
    // Words are read in pairs, option and value, so an option without a value would take the next
    // option as its own.
    head >> v;
    if (w == "--seed") seed = std::stoull(v);
    if (w == "--scene") scene = v;
    if (w == "--draws") draws = v;
  }
  ScriptedGame g(seed, parseDrawList(draws));
  // A script that names a scene skips the usual start, so the defaults must be in the store before
  // that scene loads.
  if (!scene.empty()) profile::applyFirstRunDefaults(*g.store);
  g.rt->loadSceneNow(scene.empty() ? std::string(kStartScene) : scene);
  ScriptRunner runner(*g.rt, 1.0 / 60, g.clock.get());
  runner.setFast(fast);
  runner.frame();
  // The parser gets the whole file, header line included, and has to pass over it.
  runner.run(parseScript(text));
  std::string out;
  // The last line gets a line break too, so a stored log must end with one.
  for (const auto& l : g.lines) out += l + "\n";
  return out;
}

class ExampleScripts : public ::testing::TestWithParam<const char*> {};

// Skipped frames or not, each example logs what its stored log says, byte for byte.
TEST_P(ExampleScripts, LogTheSameWithAndWithoutSkippingIdleFrames) {
  const std::string expected =
      slurp(std::filesystem::path(VELMORA_SOURCE_DIR) / "examples" / (std::string(GetParam()) + ".log"));
  // A missing file reads as an empty string; stopping here tells that apart from a log that
  // differs.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(runScript(GetParam(), false), expected);
  EXPECT_EQ(runScript(GetParam(), true), expected);
}

// Each name needs both a .txt script and a .log file in the examples directory.
INSTANTIATE_TEST_SUITE_P(Examples, ExampleScripts, ::testing::Values("single-spin", "auto-spin", "nudge-replay", "session"));

}  // namespace
}  // namespace velmora
