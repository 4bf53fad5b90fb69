// The spin history and the statistics of seeded sessions of the whole game, and the replay of every recorded spin.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "app/replay_command.h"
#include "app/simulated_player.h"
#include "content/play_statistics.h"
#include "game_fixture.h"
#include "machines/rule_set.h"
#include "profile/profile.h"

namespace velmora {
namespace {

constexpr std::int64_t kSessionSpins = 40;  // past the box game after the 25th spin

struct Session {
  SimTotals books;
  std::vector<SpinRecord> spins;
  std::vector<MachineStatistics> statistics;
};

Session playSession(int machine, std::uint64_t seed) {
  FullGameOptions options;
  options.sim.machine = machine;
  options.sim.spins = kSessionSpins;
  options.sim.seed = seed;
  auto store = std::make_shared<MemoryStore>();
  Session s;
  s.books = runFullGame(options, store);
  SpinQuery all;
  all.last = kSpinHistoryLimit;
  s.spins = store->spins(all);
  s.statistics = playStatistics(*store);
  return s;
}

int replayed(const SpinRecord& spin, std::string& err) {
  std::ostringstream out, errors;
  const int status = replaySpin(spin, true, out, errors);
  err = errors.str();
  return status;
}

class SessionOnEveryMachine : public ::testing::TestWithParam<int> {};

TEST_P(SessionOnEveryMachine, TheHistoryAndTheStatisticsHoldTheBooksAndEverySpinReplaysExactly) {
  const int machine = GetParam();
  const Session s = playSession(machine, 7 + static_cast<std::uint64_t>(machine));

  // Every spin, in order, with the draws it took: odds, symbol odds and at least the three stops.
  ASSERT_EQ(static_cast<std::int64_t>(s.spins.size()), s.books.spins);
  std::int64_t bet = 0, won = 0, largest = 0, wheels = 0, multiplied = 0;
  for (std::size_t i = 0; i < s.spins.size(); ++i) {
    const SpinRecord& r = s.spins[i];
    EXPECT_EQ(r.id, static_cast<std::int64_t>(i) + 1);
    EXPECT_EQ(r.machine, machine);
    EXPECT_GE(r.draws.size(), 5u) << "spin #" << r.id;
    bet += r.bet;
    won += r.win;
    largest = std::max<std::int64_t>(largest, r.win);
    wheels += r.wheel ? 1 : 0;
    multiplied += r.multiplier > 1 ? 1 : 0;
  }
  EXPECT_EQ(bet, s.books.bets);
  EXPECT_EQ(won, s.books.wins);
  EXPECT_EQ(wheels, s.books.wheels);
  EXPECT_EQ(multiplied, s.books.boxedSpins);

  // The statistics: this machine's row and the total, both equal to the books.
  ASSERT_EQ(s.statistics.size(), 2u);
  for (const MachineStatistics& m : s.statistics) {
    const PlayTotals& t = m.totals;
    EXPECT_EQ(t.spins, s.books.spins);
    EXPECT_EQ(t.bet, s.books.bets);
    EXPECT_EQ(t.won, s.books.wins);
    EXPECT_EQ(t.largestWin, largest);
    EXPECT_EQ(t.wheels, s.books.wheels);
    EXPECT_EQ(t.wheelPrizes, s.books.wheelPrizes);
    EXPECT_EQ(t.boxGames, s.books.boxGames);
    EXPECT_GT(t.msPlayed, 0);
    EXPECT_DOUBLE_EQ(m.returnSoFar, static_cast<double>(s.books.wins + s.books.wheelPrizes) / static_cast<double>(s.books.bets));
    EXPECT_GT(m.exactReturn, 0.5);
  }
  EXPECT_EQ(s.statistics.back().totals.machine, 0);

  for (const SpinRecord& r : s.spins) {
    std::string err;
    EXPECT_EQ(replayed(r, err), 0) << "spin #" << r.id << ": " << err;
  }
}

INSTANTIATE_TEST_SUITE_P(Machines, SessionOnEveryMachine, ::testing::Range(1, 9));

// Across the machines' sessions the replays above met each kind of spin that takes other draws
// or state: a fast spin (a sixth draw), a nudge (stops other than the drawn ones), the wheel
// and a pending box multiplier.
TEST(SessionOnEveryMachine, TheSessionsHoldFastSpinsNudgesWheelsAndMultipliers) {
  int fast = 0, nudged = 0, wheels = 0, multiplied = 0;
  for (int machine = 1; machine <= 8; ++machine) {
    for (const SpinRecord& r : playSession(machine, 7 + static_cast<std::uint64_t>(machine)).spins) {
      fast += r.draws.size() == 6 ? 1 : 0;
      const std::size_t third = r.draws.size() - 1;
      const std::array<int, 3> drawn{r.draws[2], r.draws[3], r.draws[third]};
      nudged += drawn != r.stops ? 1 : 0;
      wheels += r.wheel ? 1 : 0;
      multiplied += r.multiplier > 1 ? 1 : 0;
    }
  }
  EXPECT_GT(fast, 0);
  EXPECT_GT(nudged, 0);
  EXPECT_GT(wheels, 0);
  EXPECT_EQ(multiplied, 8);  // one a machine: the spin after the box game
}

// One spin on the first machine that wins (stops 1, 1, 1), after the rewarded video when asked.
SpinRecord playedSpin(bool doubled) {
  testing::GameFixture g({0, 0, 2, 2, 2});
  g.open("machine1");
  g.t.run(1);
  if (doubled) {
    g.tap("watchBtn");
    g.t.run(6);
  }
  g.tap("spinBtn");
  g.t.run(8);
  SpinQuery last;
  last.last = 1;
  const std::vector<SpinRecord> rows = g.t.store->spins(last);
  if (rows.size() != 1) throw std::runtime_error("the spin left no row");
  return rows[0];
}

TEST(Replay, ADoubledSpinIsPlayedWithTheVideoWatchedAndPaysDouble) {
  const SpinRecord spin = playedSpin(true);
  ASSERT_TRUE(spin.doubled);
  ASSERT_EQ(spin.win, 2 * playedSpin(false).win);
  std::string err;
  EXPECT_EQ(replayed(spin, err), 0) << err;
}

TEST(Replay, ARecordThatDoesNotReplayAsStoredIsReportedAsAFault) {
  const SpinRecord spin = playedSpin(false);
  ASSERT_GT(spin.win, 0);
  struct Case {
    const char* what;
    void (*spoil)(SpinRecord&);
  };
  const Case cases[] = {
      {"a win other than the draws give", [](SpinRecord& r) { r.win += 3; }},
      {"stops other than the draws give", [](SpinRecord& r) { r.stops[2] += 1; }},
      {"a draw changed", [](SpinRecord& r) { r.draws[4] = 5; }},
      {"a doubling that was not there", [](SpinRecord& r) { r.doubled = true; }},
  };
  for (const Case& c : cases) {
    SpinRecord spoiled = spin;
    c.spoil(spoiled);
    std::string err;
    EXPECT_EQ(replayed(spoiled, err), 1) << c.what;
    EXPECT_NE(err.find("does not replay as recorded"), std::string::npos) << c.what << ": " << err;
  }
}

}  // namespace
}  // namespace velmora
